#!/usr/bin/env bash
# What a real machine does to a window game: no audio device, the window made tiny and huge, the
# process stopped and continued, focus lost, and the game told to quit (the SDL_QUIT a window's
# close button gives, here from SIGTERM) in the middle of a scene effect, an advert and the exit
# alert. Each must end with exit 0 and nothing on standard error but what is expected. With
# strace, the game must open no internet socket either.
# Usage: window_faults.sh QUILBO EXAMPLES_DIR   (runs itself under xvfb-run)
set -euo pipefail

if [ -z "${QUILBO_FAULTS_INSIDE:-}" ]; then
  export QUILBO_FAULTS_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1200x1100x24 -nolisten tcp" bash "$0" "$@"
fi

quilbo=$1
examples=$2
. "$(dirname "$0")/common.sh" window_faults

# start NAME [options]: the game in a window with its trace, stdout and stderr in $work/NAME.*
start() {
  case=$1
  shift
  "$quilbo" --trace "$work/$case.jsonl" "$@" > "$work/$case.out" 2> "$work/$case.err" &
  pid=$!
  # SDL may make its window again once it knows its renderer, so the window counts once it stays.
  wid=
  local seen=
  for _ in $(seq 300); do
    sleep 0.2
    seen=$(xdotool search --onlyvisible --pid "$pid" --name '^Quilbo$' 2> /dev/null | tail -n 1 || true)
    if [ -n "$seen" ] && [ "$seen" = "$wid" ]; then break; fi
    wid=$seen
  done
  [ -n "$wid" ] || fail "no window showed"
}

# holds NAME TEXT: whether the running game's NAME (jsonl: its trace, rec: its recording), written
# to a hidden file until the game ends, holds a line with TEXT. A game that ended ends the check.
holds() {
  if cat "$work/.$case.$1."?????? 2> /dev/null | grep -qF -- "$2"; then return 0; fi
  kill -0 "$pid" 2> /dev/null || { fail "the game ended before its $1 held $2"; passed; }
  return 1
}

# traced TEXT: waits until the game's trace holds TEXT.
traced() { await "the trace never held $1" holds jsonl "$1"; }
# The menus take taps once they have slid in.
main_menu='"scene":"mainMenu","what":"didEnter"'
hard_menu='"scene":"hardMenu","what":"didEnter"'
board='"scene":"playGUI","what":"didEnter"'

# tap X Y: a click at a content point, through the window's letterbox.
tap() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  local x y
  read -r x y < <(awk -v W="$WIDTH" -v H="$HEIGHT" -v X="$1" -v Y="$2" 'BEGIN {
    s = W / 600; if (H / 1024 < s) s = H / 1024
    printf "%d %d\n", W / 2 + (X - 300) * s, H / 2 + (Y - 512) * s }')
  xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# finish [EXPECTED_STDERR_REGEX]: asks the game to quit and checks it ended well.
finish() {
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  pid=
  [ "$code" -eq 0 ] || fail "exit $code, not 0 (stderr: $(head -c 400 "$work/$case.err"))"
  if [ -n "${1:-}" ]; then
    [ "$(wc -l < "$work/$case.err")" -eq 1 ] && grep -Eq "$1" "$work/$case.err" ||
      fail "stderr is not the one line /$1/: $(cat "$work/$case.err")"
  else
    [ ! -s "$work/$case.err" ] || fail "stderr: $(head -c 400 "$work/$case.err")"
  fi
  grep -q '"kind":"scene"' "$work/$case.jsonl" || fail "the trace holds no scene"
}

# The game time between two trace records, found by their text.
between() {
  awk -v a="$2" -v b="$3" 'index($0, a) && !ta { match($0, /"t":[0-9.]+/); ta = substr($0, RSTART + 4, RLENGTH - 4) }
    index($0, b) && ta && !tb { match($0, /"t":[0-9.]+/); tb = substr($0, RSTART + 4, RLENGTH - 4) }
    END { if (ta && tb) printf "%.0f\n", tb - ta; else print "none" }' "$1"
}

export SDL_AUDIODRIVER=dummy
reference=$work/reference.jsonl
"$quilbo" --headless --script "$examples/lose-hard.txt" --trace "$reference" --out "$work/reference" > /dev/null

case=no-audio
SDL_AUDIODRIVER=no-such-driver start no-audio
traced '"scene":"splash","what":"didEnter"'
await "no line about the audio device" grep -q 'no audio device' "$work/no-audio.err"
finish '^quilbo: no audio device, the game runs silent'

# Each size is held a moment for the game to paint at it; the tap after them is handled only
# once every resize before it was.
start sizes
traced "$main_menu"
for size in "1 1" "8000 8000" "645 1100"; do
  # shellcheck disable=SC2086 # the two numbers
  xdotool windowsize "$wid" $size
  sleep 0.5
done
tap 300 532 # Hard
traced "$hard_menu"
kill -0 "$pid" 2> /dev/null || fail "the game ended when its window was resized"
finish

# A hard board's countdown, with the process stopped for 4 s in the middle: the stop is no game
# time, so the board is lost as long after it began as without the stop.
start stopped --seed 7 --ads fail-load
traced "$main_menu"
tap 300 532 # Hard
traced "$hard_menu"
tap 300 312 # 6 Tiles Hard
traced "$board"
# Some seconds into the 15 s countdown.
sleep 2
holds jsonl '"name":"lost"' && fail "the board was lost before the stop"
kill -STOP "$pid"
sleep 4
kill -CONT "$pid"
traced '"op":"showOverlay","name":"lost"'
finish
want=$(between "$reference" '"name":"playGUI"' '"op":"showOverlay","name":"lost"')
got=$(between "$work/stopped.jsonl" '"name":"playGUI"' '"op":"showOverlay","name":"lost"')
if [ "$got" = none ] || [ "$want" = none ] || [ $((got - want)) -gt 100 ] || [ $((want - got)) -gt 100 ]; then
  fail "board to lost took ${got} ms of game time, not ${want}"
fi
echo "window_faults: board to lost in ${got} ms of game time with a 4 s stop, ${want} ms headless"
awk '{ match($0, /"t":[0-9.]+/); t = substr($0, RSTART + 4, RLENGTH - 4) + 0; if (t < last) bad = 1; last = t }
  END { exit bad }' "$work/stopped.jsonl" || fail "game time went back"

# The focus is held a moment elsewhere and back for the game to see each change.
start focus
traced "$main_menu"
xlogo &
other=$!
xdotool search --sync --name '^xlogo$' windowfocus 2> /dev/null || true
sleep 1
xdotool windowfocus "$wid" 2> /dev/null || true
sleep 1
kill "$other" 2> /dev/null || true
wait "$other" 2> /dev/null || true
tap 300 532 # still takes a click
traced "$hard_menu"
kill -0 "$pid" 2> /dev/null || fail "the game ended when focus went and came back"
finish

start mid-effect
traced "$main_menu"
tap 300 532
traced '"op":"showOverlay","name":"hardMenu"'
finish

start mid-advert --ads manual --ad-delay 0
traced "$main_menu"
tap 300 532
traced "$hard_menu"
tap 300 312
traced '"kind":"ad","op":"show"'
finish
grep -q '"kind":"ad","op":"show"' "$work/mid-advert.jsonl" || fail "no advert was up when the game quit"

start mid-alert
traced "$main_menu"
xdotool key --window "$wid" Escape
traced '"op":"alert"'
finish
grep -q '"op":"alert"' "$work/mid-alert.jsonl" || fail "no alert was up when the game quit"

# The keyboard alone: the first arrow shows the ring on the first button, Enter presses it, and
# the recording of those keys replays headless to the same menu.
start keyboard --record "$work/keyboard.rec"
traced "$main_menu"
xdotool key --window "$wid" Down
await "the recording never held the Down key" holds rec "key down up"
xdotool key --window "$wid" Return
traced '"op":"showOverlay","name":"easyMenu"'
finish
grep -q '"op":"showOverlay","name":"easyMenu"' "$work/keyboard.jsonl" || fail "Down and Return did not open the easy menu"
grep -q '^key enter down$' "$work/keyboard.rec" || fail "the recording does not hold 'key enter down'"
"$quilbo" --headless --script "$work/keyboard.rec" --trace "$work/keyboard-replay.jsonl" --out "$work/keyboard-replay" \
  > /dev/null 2>&1 || fail "the recording of the keys did not replay"
grep -q '"op":"showOverlay","name":"easyMenu"' "$work/keyboard-replay.jsonl" ||
  fail "the replayed keys did not open the easy menu"

# An output that cannot be written stops the game as soon as it fails, with one line that says
# so, instead of ending as if all were well.
# stops_when_full OPTION WHAT: the game with OPTION /dev/full, whose line names WHAT.
stops_when_full() {
  case=full-$2
  "$quilbo" "$1" /dev/full > "$work/$case.out" 2> "$work/$case.err" &
  pid=$!
  local code=0
  for _ in $(seq 300); do
    sleep 0.2
    kill -0 "$pid" 2> /dev/null || break
  done
  if kill -0 "$pid" 2> /dev/null; then
    fail "the game played on with its $2 failing"
    kill -TERM "$pid"
  fi
  wait "$pid" || code=$?
  pid=
  [ "$code" -eq 3 ] || fail "exit $code, not 3"
  [ "$(wc -l < "$work/$case.err")" -eq 1 ] && grep -q "cannot write the $2 /dev/full" "$work/$case.err" ||
    fail "stderr is not the one line about the $2: $(cat "$work/$case.err")"
}
stops_when_full --trace trace
stops_when_full --record recording

# A game killed while it plays leaves the trace and the recording that were there before it, whole.
echo "an older trace" > "$work/killed.jsonl"
echo "an older recording" > "$work/killed.rec"
start killed --record "$work/killed.rec"
traced "$main_menu"
tap 300 532
await "the recording never held the tap" holds rec "touch ended"
kill -KILL "$pid"
wait "$pid" 2> /dev/null || true
pid=
[ "$(cat "$work/killed.jsonl")" = "an older trace" ] || fail "the trace from before is gone: $(head -c 200 "$work/killed.jsonl")"
[ "$(cat "$work/killed.rec")" = "an older recording" ] || fail "the recording from before is gone"
# What it had written is kept beside them, hidden, for whoever looks.
ls "$work"/.killed.rec.?????? > /dev/null 2>&1 || fail "no hidden recording of the killed game"
rm -f "$work"/.killed.*

# Every game above ended one way or another; none left a hidden file beside its outputs.
case=hidden
left=$(find "$work" -name '.*.??????' -printf '%f ')
[ -z "$left" ] || fail "left beside the outputs: $left"

if command -v strace > /dev/null 2>&1; then
  case=network
  # LeakSanitizer cannot run under a tracer; the cases above check leaks.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=socket -o "$work/network.strace" "$quilbo" --seed 3 --trace "$work/network.jsonl" \
    > "$work/network.out" 2>&1 &
  pid=$!
  traced "$main_menu"
  pkill -TERM -P "$pid" 2> /dev/null || true
  kill -TERM "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  pid=
  if grep -E 'socket\((AF_INET|AF_INET6|PF_INET)' "$work/network.strace"; then fail "the window game opened an internet socket"; fi
else
  echo "window_faults: strace is not installed; the network check did not run"
fi

passed
