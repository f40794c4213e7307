#!/bin/sh
# kvdip must export every portability name that a detection library imports,
# and define no name of either library's export families.
set -u
kvdip=$1
symbols=$(nm -D --defined-only "$kvdip" | awk '{print $3}')
status=0
for name in GlobalAlloc GlobalFree CopyMemory lstrcat lstrcpy itoa LOWORD \
    GetPrivateProfileInt GetWindowsDirectory FindResource LoadResource LockResource \
    MAKEINTRESOURCE LoadLibrary GetProcAddress FreeLibrary GetModuleFileName; do
  if ! printf '%s\n' "$symbols" | grep -qx "$name"; then
    echo "kvdip does not export $name"
    status=1
  fi
done
if printf '%s\n' "$symbols" | grep -E '^(IPC_|DTR_)'; then
  echo "kvdip defines names of the detection libraries"
  status=1
fi
[ $status -eq 0 ] && echo "kvdip exports checked"
exit $status
