#!/usr/bin/env bash
# No engine record at a fixed address in the board, evaluation and search
# layers: every function there reaches its state through the context it is
# handed. Lists every data object of the engine's namespace that the three
# layer libraries define and fails on any but the tables filled once at load
# (geometry, rays, with the objects that fill them), the clock's origin and
# the constants; a record such as `BoardState Brd;` would show up here.
#
#   tests/layers/no_fixed_records.sh NM LIBRARY...
#   e.g. tests/layers/no_fixed_records.sh nm build/libvigil_board.a build/libvigil_eval.a build/libvigil_search.a
set -euo pipefail

nm_tool="$1"
shift
loaded='detail::(ReachTable|BetweenTable|RayStepTable|AttackBitsTable|KingDistanceTable|RayLengthTable|RayTable)|\(anonymous namespace\)::(Builder|ClockOrigin)'
constants='Directions|ClosenessTable|(Normal|FewPieces|BareKing|Flat)PassedTable|DefaultOptions|\(anonymous namespace\)::(KindRows|KingLines|RookLines|BishopLines|KnightJumps)'
allowed="^vigil::($loaded|$constants)\$"

objects=$("$nm_tool" -C --defined-only "$@" | awk '$2 ~ /^[bBdDgGsSvV]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' | grep '^vigil::' | sort -u)
[ -n "$objects" ] || { echo "FAIL: no data objects listed at all; is $nm_tool reading the libraries?"; exit 1; }
unexpected=$(echo "$objects" | grep -Ev "$allowed" || true)
echo "data objects defined by the layers: $(echo "$objects" | grep -c .)"
if [ -n "$unexpected" ]; then
    echo "FAIL: state at a fixed address in board, eval or search:"
    echo "$unexpected" | sed 's/^/  /'
    exit 1
fi
echo "no fixed-address engine record in board, eval or search"
