#!/bin/sh
# No mutable global state in the program's libraries: no object in a
# writable data section (.data, .bss, thread-local, or writable data with
# relocations; read-only data and constants are fine) in any library given.
# What the compiler and the sanitizers add on their own is not counted.
#
#   globals_check.sh <library.a>...
#
# The terminal backend keeps its one toolkit session and the flag its signal
# handler sets; its library is not given to this check.
status=0
for lib in "$@"; do
  found=$(objdump -t -C "$lib" | awk '{
    for (i = 1; i <= NF; i++) if ($i == "O") {
      sec = $(i + 1); name = ""
      for (j = i + 3; j <= NF; j++) name = name " " $j
      if (sec ~ /^\.(bss|data|tbss|tdata)(\.|$)/ && sec !~ /^\.data\.rel\.ro/ &&
          name !~ /DW\.ref\./ && name !~ /guard variable/ && name !~ /__ioinit/ &&
          name !~ /__odr_asan|__asan_/)
        print sec name
      break
    }
  }')
  if [ -n "$found" ]; then
    echo "$(basename "$lib") holds mutable global state:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# libraries, no mutable global state"
exit $status
