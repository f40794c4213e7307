#!/bin/sh
# A shared library made of the imaging objects alone exports exactly the four
# IPC_ entry points (no class or helper leaks out of the hidden visibility)
# and leaves the portability names undefined for the loading program, importing
# no portability name that the service does not export.
set -u
lib=$1
defined=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort)
expected=$(printf '%s\n' IPC_CRClose IPC_CRInit IPC_SKClose IPC_SKInit | sort)
status=0
if [ "$defined" != "$expected" ]; then
  echo "exported: $defined"
  echo "expected: $expected"
  status=1
fi
# Portability names that the service does not export must not be imported.
unexported="GlobalReAlloc GlobalLock GlobalUnlock GlobalFlags GlobalSize ZeroMemory VirtualAlloc
VirtualFree GetProcessHeap HeapAlloc HeapFree SetLastError GetLastError HIWORD LOBYTE HIBYTE
PeekMessage TranslateMessage DispatchMessage PostMessage GetTickCount Sleep"
imports=$(nm -D --undefined-only "$lib" | awk '{print $2}')
for name in $unexported; do
  if printf '%s\n' "$imports" | grep -qx "$name"; then
    echo "$name is imported but the service does not export it"
    status=1
  fi
done
undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}')
for name in GlobalAlloc GlobalFree CopyMemory; do
  if ! printf '%s\n' "$undefined" | grep -qx "$name"; then
    echo "$name is not left undefined"
    status=1
  fi
done
[ $status -eq 0 ] && echo "imaging exports checked"
exit $status
