#!/usr/bin/env bash
# Compares the bench speed of two commits, built alike.
#
# Where the optimised code happens to lie moves a build's time by a few per
# cent, as much as a small change is worth, and two builds of one source made
# in different directories lie differently. So both commits are built in the
# same build directory, once per code placement (a set of alignment flags
# given to the compiler for both), and every placement's pair is run in turn,
# old and new, pinned to one processor. The ratio of each pair's CPU time is
# taken, so that a host whose load drifts still gives an honest figure; the
# verdict is the median of the ratios, per placement and over all of them.
#
#   tools/speed/compare-builds.sh [options] OLD NEW
#     --pairs N       runs of each build per placement (default 10)
#     --depth D       bench depth (default 10; the full bench is 12)
#     --cpu C         the processor to run on (default 1)
#     --placement F   compiler flags of one placement, repeatable (default: none,
#                     "-falign-functions=64", "-falign-functions=32 -falign-loops=16")
#     --work DIR      scratch directory (default ${TMPDIR:-/tmp}/vigil-compare)
#
# OLD and NEW are any commits of this repository. A ratio below 1 means NEW is
# faster. The two builds' node counts are printed first: when they differ the
# commits search different trees and the ratio compares different work.
set -euo pipefail

pairs=10
depth=10
cpu=1
work="${TMPDIR:-/tmp}/vigil-compare"
placements=()

usage() {
    sed -n '/^#   tools/,/^[^#]/{/^#/p}' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
        --pairs) pairs="$2"; shift 2 ;;
        --depth) depth="$2"; shift 2 ;;
        --cpu) cpu="$2"; shift 2 ;;
        --placement) placements+=("$2"); shift 2 ;;
        --work) work="$2"; shift 2 ;;
        -h|--help) usage ;;
        --*) echo "unknown option $1" >&2; usage ;;
        *) break ;;
    esac
done
[ $# -eq 2 ] || usage
for number in "$pairs" "$depth" "$cpu"; do
    [[ "$number" =~ ^[0-9]+$ ]] || { echo "not a number: $number" >&2; exit 2; }
done
[ "${#placements[@]}" -gt 0 ] ||
    placements=("" "-falign-functions=64" "-falign-functions=32 -falign-loops=16")

repo=$(git rev-parse --show-toplevel)
old=$(git -C "$repo" rev-parse --verify --quiet "$1^{commit}") || { echo "no such commit: $1" >&2; exit 2; }
new=$(git -C "$repo" rev-parse --verify --quiet "$2^{commit}") || { echo "no such commit: $2" >&2; exit 2; }

# A scratch clone that borrows the repository's objects, so that any of its
# commits can be checked out without touching the working tree.
source="$work/source"
mkdir -p "$work/bin"
rm -f "$work"/ratios-*
[ -d "$source/.git" ] || git clone --quiet --shared --no-checkout "$repo" "$source"

build() {  # build SHA PLACEMENT-INDEX FLAGS OUTPUT
    local dir="$source/build-$2"
    git -C "$source" checkout --quiet --force --detach "$1"
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$3" > /dev/null
    cmake --build "$dir" --target vigil-tool -j "${JOBS:-$(nproc)}" > /dev/null
    cp "$dir/vigil-tool" "$4"
}

nodes() {
    taskset -c "$cpu" "$1" bench "$depth" | sed -n 's/^Nodes searched: //p'
}

cpu_seconds() {  # user + system time of one bench run
    /usr/bin/time -f '%U %S' taskset -c "$cpu" "$1" bench "$depth" 2>&1 > /dev/null |
        awk 'END { printf "%.3f\n", $1 + $2 }'
}

summary() {  # the median, lowest and highest of the ratios on stdin
    sort -g | awk '{ r[NR] = $1 }
        END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
              printf "median %.3f  (%.3f to %.3f, %d pairs)\n", m, r[1], r[NR], NR }'
}

for i in "${!placements[@]}"; do
    echo "building placement $i: '${placements[$i]}'"
    build "$old" "$i" "${placements[$i]}" "$work/bin/old-$i"
    build "$new" "$i" "${placements[$i]}" "$work/bin/new-$i"
    old_nodes=$(nodes "$work/bin/old-$i")
    new_nodes=$(nodes "$work/bin/new-$i")
    echo "  nodes at depth $depth: old $old_nodes, new $new_nodes"
    [ "$old_nodes" = "$new_nodes" ] || echo "  warning: the two builds search different trees"
    : > "$work/ratios-$i"
done

# The placements take turns within each round, and old and new swap who
# goes first from one round to the next.
for ((k = 1; k <= pairs; k++)); do
    for i in "${!placements[@]}"; do
        if ((k % 2)); then
            o=$(cpu_seconds "$work/bin/old-$i"); n=$(cpu_seconds "$work/bin/new-$i")
        else
            n=$(cpu_seconds "$work/bin/new-$i"); o=$(cpu_seconds "$work/bin/old-$i")
        fi
        awk -v n="$n" -v o="$o" 'BEGIN { printf "%.4f\n", n / o }' >> "$work/ratios-$i"
        echo "round $k placement $i: old ${o} s, new ${n} s"
    done
done

echo "CPU time new / old, bench $depth:"
for i in "${!placements[@]}"; do
    printf '  %-42s %s\n' "'${placements[$i]}'" "$(summary < "$work/ratios-$i")"
done
printf '  %-42s %s\n' "all placements" "$(cat "$work"/ratios-* | summary)"
