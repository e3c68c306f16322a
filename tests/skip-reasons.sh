#!/bin/sh
# Prints why each skipped test was skipped, from a CTest log
# (build/Testing/Temporary/LastTest.log): GoogleTest writes the reason on
# the line after "file:line: Skipped".
log=${1:-Testing/Temporary/LastTest.log}
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
    /: Skipped$/ { want = 1; next }
    want { reasons[name] = $0; want = 0 }
    END {
        count = 0
        for (n in reasons) count++
        if (count == 0) exit
        print "Why the skipped tests were skipped:"
        for (n in reasons) print "  " n ": " reasons[n] | "sort"
        close("sort")
    }
' "$log"
