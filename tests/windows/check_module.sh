#!/bin/sh
# check_module.sh OBJDUMP DLL: checks a Windows build of the module as a host
# sees it, with the target's objdump:
#   - the export table names exactly one function, EngineInit, undecorated;
#   - every DLL it imports is part of Windows itself (the C++ runtime,
#     libgcc and winpthread are linked in);
#   - EngineInit and every operation it hands out return with a plain `ret`:
#     the caller removes the arguments (a callee that removes them ends
#     with `ret $n`).
set -u
objdump=$1
dll=$2
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

headers=$("$objdump" -p "$dll") || { echo "FAIL: $objdump cannot read $dll"; exit 1; }
echo "$dll: $(echo "$headers" | grep -m1 'Magic')"

exports=$(echo "$headers" | awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
                                 on && NF == 0 { on = 0 }
                                 on { print $NF }')
echo "exports: $(echo $exports)"
[ "$exports" = "EngineInit" ] || fail "the module must export EngineInit and nothing else"

imports=$(echo "$headers" | awk '/DLL Name:/ { print $NF }')
echo "imports: $(echo $imports)"
[ -n "$imports" ] || fail "no import table found"
for name in $imports; do
    case $(echo "$name" | tr 'A-Z' 'a-z') in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | user32.dll | advapi32.dll | ntdll.dll | api-ms-win-*.dll) ;;
        *) fail "imports $name, which is not part of Windows" ;;
    esac
done

# One line per function: its name, then whether any of its returns pops arguments.
returns=$("$objdump" -d -C --no-show-raw-insn "$dll" | awk '
    /^[0-9a-f]+ <.*>:$/ { if (name != "") print name "|" pops; name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); pops = 0; next }
    /\tret +\$/ { pops = 1 }
    END { if (name != "") print name "|" pops }' |
    grep -E '^(EngineInit|vigil::operations::[A-Za-z]+\()')
checked=$(echo "$returns" | grep -c .)
echo "entry and operations checked for their returns: $checked"
[ "$checked" -eq 14 ] || fail "expected EngineInit and 13 operations among the module's symbols, found $checked"
echo "$returns" | grep '|1$' | while IFS='|' read -r name pops; do
    echo "FAIL: $name removes its own arguments"
done | grep . && failed=1

[ $failed -eq 0 ] && echo "module check passed"
exit $failed
