#!/usr/bin/env bash
# uci-session.sh VERSION COMMAND [ARGUMENTS...]: plays a scripted UCI session
# with the engine that COMMAND starts (a Windows vigil.exe through
# tests/windows/wine-run), as a GUI would, and fails on any step it gets
# wrong:
#   - uci: `id name Vigil VERSION`, `id author`, options, then `uciok`;
#   - isready: `readyok`;
#   - a think with a clock for Black after 1.e4 (4 s each, no increment):
#     lines with a depth, then a legal `bestmove` within half the clock;
#   - go infinite from the start position: still thinking after a second and
#     a half, then `stop`, answered within 2 s with a legal `bestmove`;
#   - quit: the program ends with exit code 0.
# Windows programs end their lines with "\r\n"; the "\r" is dropped.
set -euo pipefail
version=$1
shift

log=$(mktemp "${TMPDIR:-/tmp}/vigil-uci-session.XXXXXX")
trap 'rm -f "$log"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- the engine's output so far:"
    cat "$log"
    exit 1
}

coproc ENGINE { "$@" 2>>"$log"; }
engine_pid=$ENGINE_PID
engine_out=${ENGINE[0]}
engine_in=${ENGINE[1]}

send() {
    echo "> $1" >>"$log"
    printf '%s\n' "$1" >&"$engine_in"
}

now_ms() {
    date +%s%3N
}

# next_line DEADLINE_MS: reads one line into $line before the deadline (in
# the milliseconds of now_ms) and keeps it in $seen; fails at the end of the
# engine's output, returns 1 at the deadline.
next_line() {
    local left=$(($1 - $(now_ms)))
    [ $left -gt 0 ] || return 1
    if ! IFS= read -r -t "$((left / 1000)).$(printf '%03d' $((left % 1000)))" line <&"$engine_out"; then
        [ $(now_ms) -ge "$1" ] && return 1
        fail "the engine closed its output"
    fi
    line=${line%$'\r'}
    echo "< $line" >>"$log"
    seen+="$line"$'\n'
}

# expect PATTERN SECONDS: reads lines until one matches the extended regular
# expression PATTERN, within SECONDS; the line is left in $line, every line
# read in $seen.
seen=
expect() {
    local deadline=$(($(now_ms) + $2 * 1000))
    seen=
    while next_line $deadline; do
        [[ $line =~ $1 ]] && return 0
    done
    fail "no line matching '$1' within $2 s"
}

# expect_none PATTERN MILLISECONDS: no line matching PATTERN comes in that time.
expect_none() {
    local deadline=$(($(now_ms) + $2))
    seen=
    while next_line $deadline; do
        [[ $line =~ $1 ]] && fail "'$line' within $2 ms"
    done
    return 0
}

# The legal moves of the side to move in the start position, and of Black
# after 1.e4: every pawn one or two squares ahead, and the knights' four.
white_moves=(b1a3 b1c3 g1f3 g1h3)
black_moves=(b8a6 b8c6 g8f6 g8h6)
for file in a b c d e f g h; do
    white_moves+=("${file}2${file}3" "${file}2${file}4")
    black_moves+=("${file}7${file}6" "${file}7${file}5")
done
# is_one_of MOVE LIST...
is_one_of() {
    local move=$1
    shift
    for legal in "$@"; do [ "$move" = "$legal" ] && return 0; done
    return 1
}
best_move() {
    echo "$line" | awk '{ print $2 }'
}

send uci
expect '^uciok$' 30
grep -qx "id name Vigil $version" <<<"$seen" || fail "no 'id name Vigil $version' before uciok"
grep -q '^id author ' <<<"$seen" || fail "no 'id author' before uciok"
grep -q '^option name Hash type spin ' <<<"$seen" || fail "no Hash option before uciok"
send isready
expect '^readyok$' 10
echo "handshake: passed"

send ucinewgame
send 'position startpos moves e2e4'
started=$(now_ms)
send 'go wtime 4000 btime 4000'
expect '^bestmove ' 4
took=$(($(now_ms) - started))
grep -Eq '^info .*depth [0-9]+' <<<"$seen" || fail "no info line with a depth before the clock think's bestmove"
move=$(best_move)
is_one_of "$move" "${black_moves[@]}" || fail "bestmove $move is not a legal move for Black after 1.e4"
[ $took -lt 2000 ] || fail "the clock think took $took ms of Black's 4000"
echo "think with a clock: bestmove $move after $took ms of Black's 4000"

send 'position startpos'
send 'go infinite'
expect_none '^bestmove ' 1500
stopped=$(now_ms)
send stop
expect '^bestmove ' 2
took=$(($(now_ms) - stopped))
move=$(best_move)
is_one_of "$move" "${white_moves[@]}" || fail "bestmove $move is not a legal move in the start position"
echo "go infinite, stop: bestmove $move $took ms after stop"

send quit
exec {engine_in}>&-
status=0
wait "$engine_pid" || status=$?
[ $status -eq 0 ] || fail "the engine ended with exit code $status after quit"
echo "quit: exit code 0"
echo "UCI session passed"
