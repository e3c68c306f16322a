#!/usr/bin/env bash
# Vigil in a real GUI: Debian's xboard plays one short game between Vigil
# (through polyglot, which translates UCI to the xboard protocol) and one of
# Debian's engines, on a virtual screen (Xvfb), and takes a screenshot of the
# board when the game is over. It also lists how polyglot offers Vigil's UCI
# options to xboard (`feature option=...`), which is what xboard's engine
# settings dialog shows.
#
#   tools/gui/xboard-game.sh [--vigil CMD] [--opponent CMD] [--tc MIN:SEC] [--inc SEC] [--out DIR]
#
# Defaults: build/vigil, stockfish (else toga2, glaurung or ethereal-chess
# from /usr/games), 0:20 a side plus 0.2 s a move, xboard's default pondering
# on, output in build-gui/:
# game.pgn, final.png, settings.png (xboard's dialog of Vigil's settings),
# features.txt and options.txt (polyglot's answer), xboard.debug. Needs the Debian packages
# xboard, polyglot, xvfb, imagemagick and xdotool (apt-get install xboard
# polyglot xvfb imagemagick xdotool stockfish). Not for CI: it runs for the
# length of a game.
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
vigil=$tree/build/vigil
opponent=
tc=0:20
inc=0.2
out=$tree/build-gui
while [ $# -gt 0 ]; do
    case $1 in
        --vigil) vigil=$2; shift 2 ;;
        --opponent) opponent=$2; shift 2 ;;
        --tc) tc=$2; shift 2 ;;
        --inc) inc=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) sed -n '2,18p' "$0" >&2; exit 2 ;;
    esac
done
export PATH=$PATH:/usr/games
for program in xboard polyglot Xvfb import xdotool; do
    command -v $program >/dev/null || { echo "xboard-game: $program is missing (apt-get install xboard polyglot xvfb imagemagick xdotool)" >&2; exit 1; }
done
if [ -z "$opponent" ]; then
    for engine in stockfish toga2 glaurung ethereal-chess; do
        if command -v $engine >/dev/null; then opponent=$engine; break; fi
    done
    [ -n "$opponent" ] || { echo "xboard-game: no opponent found (apt-get install stockfish)" >&2; exit 1; }
fi
vigil=$(command -v "$vigil" || echo "$vigil")
[ -x "$vigil" ] || { echo "xboard-game: $vigil is not a program (make, or --vigil vigil)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/game.pgn" "$out/final.png" "$out/settings.png" "$out/features.txt" "$out/options.txt" "$out/xboard.debug"

# 1. How polyglot offers Vigil's options to an xboard-protocol GUI.
{
    printf 'xboard\nprotover 2\n'
    sleep 3
    printf 'quit\n'
} | polyglot -noini -ec "$vigil" -log false 2>/dev/null | tr -d '\r' | grep '^feature ' >"$out/features.txt" || true
grep -o 'option="[^"]*"' "$out/features.txt" >"$out/options.txt" || true
echo "== Vigil's UCI options as polyglot offers them to xboard ($out/options.txt):"
sed 's/^option="\(.*\)"$/  \1/' "$out/options.txt"
uci=$(printf 'uci\nquit\n' | "$vigil" | grep '^option name ' | sed 's/^option name \(.*\) type \([a-z]*\).*/\1|\2/')
# Four options polyglot turns into xboard's own commands rather than
# engine settings: the hash size (memory), the search threads (cores),
# pondering (hard/easy) and the Gaviota folder (egtpath gaviota); and
# UCI_AnalyseMode, which polyglot sets from xboard's analyze.
mapped() {
    case $1 in
        Hash) grep -q '^feature memory=1' "$out/features.txt" ;;
        Threads) grep -q '^feature smp=1' "$out/features.txt" ;;
        Ponder | UCI_AnalyseMode) true ;;
        GaviotaTbPath) grep -q '^feature egt="gaviota"' "$out/features.txt" ;;
        *) false ;;
    esac
}
missing=0
while IFS='|' read -r name type; do
    # polyglot: spin -> -spin, check -> -check, button -> -button, string -> -string.
    if grep -q "^option=\"$name -$type" "$out/options.txt"; then continue; fi
    if mapped "$name"; then
        echo "  $name ($type): handled by xboard's own command"
    else
        echo "  missing or of another type in xboard's list: $name ($type)" >&2
        missing=$((missing + 1))
    fi
done <<<"$uci"
echo "  $(wc -l <<<"$uci") UCI options, $missing neither offered as their type nor handled by xboard"

# 2. The game on a virtual screen.
display=:$((90 + RANDOM % 10))
Xvfb "$display" -screen 0 1100x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${board:-}" ] && kill "$board" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 2
export DISPLAY=$display
# Two machines from the start: Vigil (first engine, UCI through polyglot)
# plays white; the game is saved to game.pgn when it ends, and the window
# stays open for the screenshot, with the engines' output beside the board.
xboard -fUCI -fcp "$vigil" -fd "$out" -sUCI -scp "$opponent" -sd "$out" \
    -adapterCommand 'polyglot -noini -log false -ec "%fcp" -ed "%fd"' \
    -initialMode TwoMachines -tc "$tc" -inc "$inc" -autoCallFlag true \
    -saveGameFile "$out/game.pgn" -popupExitMessage false -size medium \
    -showCoords true -highlightLastMove true -engineOutputUp true \
    -engineOutputX 0 -engineOutputY 0 -engineOutputW 560 -engineOutputH 630 -debugMode true -nameOfDebugFile "$out/xboard.debug" \
    >/dev/null 2>&1 &
board=$!
# No window manager places the windows: the board goes right of the
# engines' output.
main=$(timeout 30 xdotool search --sync --name '^xboard: ' | head -n 1)
xdotool windowmove "$main" 570 0
echo "== xboard on $display: Vigil ($vigil) against $opponent at $tc + $inc s"
limit=$((10 * 60))
for ((second = 0; second < limit; second++)); do
    if [ -s "$out/game.pgn" ] && grep -q '^\[Result "\(1-0\|0-1\|1/2-1/2\)"\]' "$out/game.pgn"; then break; fi
    kill -0 "$board" 2>/dev/null || { echo "xboard-game: xboard ended before the game did" >&2; exit 1; }
    sleep 1
done
[ -s "$out/game.pgn" ] || { echo "xboard-game: no finished game after $limit s" >&2; exit 1; }
sleep 2  # let the last move and the result be drawn
import -display "$display" -window root -trim +repage "$out/final.png"
# Vigil's settings as xboard shows them: Engine > Engine #1 Settings..., by
# its place in the menu of xboard's medium size.
xdotool mousemove --window "$main" 272 13 click 1
sleep 1
xdotool mousemove --window "$main" 338 118 click 1
if dialog=$(timeout 10 xdotool search --sync --name '^Engine Settings$' | head -n 1); then
    sleep 1
    import -display "$display" -window "$dialog" "$out/settings.png"
    echo "engine settings dialog: $out/settings.png"
else
    echo "xboard-game: the engine settings dialog did not open; no settings.png" >&2
fi
echo "== $(grep -m1 '^\[Result' "$out/game.pgn"), $(grep -c '' "$out/game.pgn") lines of PGN in $out/game.pgn"
grep -m1 -o '{[^}/]*} \(1-0\|0-1\|1/2-1/2\)' "$out/game.pgn" || true
echo "screenshot: $out/final.png"
