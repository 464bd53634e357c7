# Include roots by layer.  A library of layer L sees "L/x.h" through a root
# of its own in the build tree that holds only the folder src/L (without the
# folders of layers nested in it, such as platform/terminal), and the roots
# of what it links.  So an #include of a layer the library does not link
# does not compile.  The allowed order itself is src/layers.txt.
set(VNK_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

file(STRINGS ${PROJECT_SOURCE_DIR}/src/layers.txt vnk_layer_lines REGEX "^[a-z/]+:")
set(VNK_LAYERS)
foreach(line ${vnk_layer_lines})
  string(REGEX REPLACE ":.*" "" name "${line}")
  list(APPEND VNK_LAYERS ${name})
endforeach()

# The include check (cmake/layer_check.cpp) runs before anything of a layer
# compiles, so that an #include that breaks src/layers.txt fails the build
# with the rule it breaks, not only with the compiler's "No such file".  It
# runs again whenever a source of src/ or the layer file changes.
add_executable(layer_check ${CMAKE_CURRENT_LIST_DIR}/layer_check.cpp)
file(GLOB_RECURSE vnk_layer_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
add_custom_command(OUTPUT ${VNK_LAYER_ROOT}/includes-checked
  COMMAND layer_check --src-only ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${VNK_LAYER_ROOT}/includes-checked
  DEPENDS layer_check ${PROJECT_SOURCE_DIR}/src/layers.txt ${vnk_layer_sources}
  COMMENT "Checking every #include of src/ against src/layers.txt"
  VERBATIM)
add_custom_target(vnk_layer_check DEPENDS ${VNK_LAYER_ROOT}/includes-checked)

# vnk_layer(<target> <layer>): <target> is a library of <layer>.
function(vnk_layer target layer)
  if(NOT layer IN_LIST VNK_LAYERS)
    message(FATAL_ERROR "vnk_layer: ${layer} is not in src/layers.txt")
  endif()
  set(root ${VNK_LAYER_ROOT}/${layer})
  set(dest ${root}/${layer})
  set(src ${PROJECT_SOURCE_DIR}/src/${layer})
  file(MAKE_DIRECTORY ${dest})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
  foreach(entry ${entries})
    if("${layer}/${entry}" IN_LIST VNK_LAYERS)
      continue()
    endif()
    if(NOT EXISTS ${dest}/${entry})
      file(CREATE_LINK ${src}/${entry} ${dest}/${entry} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
    add_dependencies(${target} vnk_layer_check)
  endif()
endfunction()
