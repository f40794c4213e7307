#!/bin/sh
# A plug-in exports exactly its seven functions and is linked -Bsymbolic.
set -u
status=0
for lib in "$@"; do
  names=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
  want="function_s_0 function_s_1 int_fini int_init int_power_saving_mode int_read int_write "
  if [ "$names" != "$want" ]; then
    echo "$lib exports: $names"
    status=1
  fi
  if ! readelf -d "$lib" | grep -q SYMBOLIC; then
    echo "$lib is not linked -Bsymbolic"
    status=1
  fi
  if readelf -d "$lib" | grep NEEDED | grep -q ltdl; then
    echo "$lib needs libltdl"
    status=1
  fi
done
[ $status -eq 0 ] && echo "plug-in exports checked"
exit $status
