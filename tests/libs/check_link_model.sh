#!/bin/sh
# The ELF facts of the link model, read off the built files:
#   check_link_model.sh DYNLIST LIBKVDTR LIBKVDTR2 [KVDIP]
# - both libraries carry the SYMBOLIC flag, need neither each other nor
#   libltdl, and define no portability name;
# - every name they leave undefined without a version is one kvdip exports
#   (the dynamic list), and libkvdtr2 imports the module-loading names;
# - kvdip, when given, needs libkvdtr before libkvdtr2 and neither defines
#   nor imports a name of the IPC_/DTR_ families.
set -u
dynlist=$1
libkvdtr=$2
libkvdtr2=$3
kvdip=${4:-}
status=0
fail() { echo "FAIL: $*"; status=1; }

exported=$(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\);.*/\1/p' "$dynlist")
[ -n "$exported" ] || fail "no names read from $dynlist"

check_library() {
    lib=$1
    name=$(basename "$lib")
    dyn=$(readelf -d "$lib")
    printf '%s\n' "$dyn" | grep -q 'SYMBOLIC' || fail "$name lacks the SYMBOLIC flag"
    if printf '%s\n' "$dyn" | grep 'NEEDED' | grep -Eq 'libltdl|libkvdtr'; then
        fail "$name needs libltdl or the other detection library"
    fi
    # Names the library's own needed libraries (C and C++ runtime, and the
    # sanitizer runtimes in a sanitizer build) define are not portability
    # names; every other undefined name must come from kvdip.
    runtime=$(ldd "$lib" 2>/dev/null | awk '/=> \// {print $3}')
    provided=$(for dep in $runtime; do nm -D --defined-only "$dep" 2>/dev/null | awk '{print $3}' | sed 's/@.*//'; done | sort -u)
    undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//')
    imports=""
    for sym in $undefined; do
        case $sym in
            _ITM_*|__gmon_start__|_Jv_RegisterClasses|__asan_*|__ubsan_*|__lsan_*|__sanitizer_*) continue ;;
        esac
        printf '%s\n' "$provided" | grep -qx "$sym" && continue
        imports="$imports $sym"
        printf '%s\n' "$exported" | grep -qx "$sym" || fail "$name imports $sym, which kvdip does not export"
    done
    defined=$(nm -D --defined-only "$lib" | awk '{print $3}')
    for sym in $exported; do
        printf '%s\n' "$defined" | grep -qx "$sym" && fail "$name defines the portability name $sym"
    done
    echo "$name imports from kvdip:$imports"
}

check_library "$libkvdtr"
check_library "$libkvdtr2"

imports2=$(nm -D --undefined-only "$libkvdtr2" | awk '{print $2}')
for sym in LoadLibrary GetProcAddress FreeLibrary GetModuleFileName; do
    printf '%s\n' "$imports2" | grep -qx "$sym" || fail "libkvdtr2 does not import $sym"
done
for lib in "$libkvdtr" "$libkvdtr2"; do
    defs=$(nm -D --defined-only "$lib" | awk '{print $3}')
    for sym in IPC_GetVersion IPC_Initialize IPC_Close IPC_GetImageCountEx IPC_GetImageInfoEx IPC_GetHolderID \
        IPC_DoAutoLocation2 IPC_IsBlackMat IPC_DetectDocumentTypeEx IPC_GetMarginSize IPC_SetMargin; do
        printf '%s\n' "$defs" | grep -qx "$sym" || fail "$(basename "$lib") does not export $sym"
    done
done
defs1=$(nm -D --defined-only "$libkvdtr" | awk '{print $3}')
for sym in IPC_SKInit IPC_SKClose IPC_CRInit IPC_CRClose; do
    printf '%s\n' "$defs1" | grep -qx "$sym" || fail "libkvdtr does not export $sym"
done
defs2=$(nm -D --defined-only "$libkvdtr2" | awk '{print $3}')
for sym in DTR_Initialize DTR_GetDocumentLocation DLL_Check DLL_Terminate g_dwModelID g_pCDtr gDTR1Lib; do
    printf '%s\n' "$defs2" | grep -qx "$sym" || fail "libkvdtr2 does not export $sym"
done

if [ -n "$kvdip" ]; then
    needed=$(readelf -d "$kvdip" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    first=$(printf '%s\n' "$needed" | grep -n '^libkvdtr\.so' | cut -d: -f1)
    second=$(printf '%s\n' "$needed" | grep -n '^libkvdtr2\.so' | cut -d: -f1)
    if [ -z "$first" ] || [ -z "$second" ] || [ "$first" -gt "$second" ]; then
        fail "kvdip does not need libkvdtr before libkvdtr2"
    fi
    if nm -D "$kvdip" | awk '{print $NF}' | grep -Eq '^(IPC_|DTR_)'; then
        fail "kvdip defines or imports a name of the detection families"
    fi
fi
[ $status -eq 0 ] && echo "link model checked"
exit $status
