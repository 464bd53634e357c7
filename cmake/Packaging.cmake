# The Debian package ("make deb"): the program in <prefix>/bin, the help
# library where the program looks for it (<prefix>/share/vornak), the manual
# page, and README and copyright in <prefix>/share/doc/vornak.  Built with
# CPack's DEB generator from a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr; the package installs under the prefix the
# program was built for, so that it finds its help library.  Its
# dependencies come from dpkg-shlibdeps (dpkg-dev, part of build-essential).
set(VNK_DEB_MAINTAINER "The Vornak developers" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "FidoNet outbound manager and Version 7 nodelist browser for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Vornak shows and edits the Binkley-style outbound of a FidoNet mailer in a\n"
    "terminal: netmail packets, attach lists, ArcMail bundles, file requests,\n"
    "busy flags, no-connect counters and ticks.  It checks every address typed\n"
    "against a Version 7 nodelist through its own B-tree engine, and compiles\n"
    "that nodelist from the weekly text nodelist and its nodediffs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VNK_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Packaging builds nothing: what it installs is built first (make deb,
# and the package test runs after the build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
