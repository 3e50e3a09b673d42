#!/usr/bin/env bash
# A headless run killed (SIGKILL) while it writes a large screenshot, a dump and its trace, again
# and again at other moments: each output path then holds the whole file from before or a whole new
# one, never a part of one; what a kill leaves beside them is hidden. A run stopped by SIGINT or
# SIGTERM leaves nothing beside them at all.
# Usage: output_faults.sh QUILBO
set -euo pipefail
quilbo=$1
. "$(dirname "$0")/common.sh" output_faults

# whole: every output is a whole PNG, a whole JSON document or whole JSON lines.
whole() {
  python3 - "$work/out/big.png" "$work/out/big.json" "$work/trace.jsonl" << 'EOF'
import json, sys
png, dump, trace = sys.argv[1:]
bad = []
data = open(png, 'rb').read()
if not (data.startswith(b'\x89PNG') and data.endswith(b'IEND\xaeB`\x82')): bad.append(png)
try: json.load(open(dump))
except ValueError: bad.append(dump)
text = open(trace).read()
try:
    assert text.endswith('\n')
    for line in text.splitlines(): json.loads(line)
except (ValueError, AssertionError): bad.append(trace)
print(' '.join(bad))
EOF
}

{
  echo "seed 3"
  echo "wait 3200"
  for _ in $(seq 12); do
    echo "screenshot big"
    echo "dump big.json"
    echo "frames 1"
  done
} > "$work/script.txt"
# A wide screen makes a screenshot of some megabytes, slow enough to be caught writing it.
run=("$quilbo" --headless --script "$work/script.txt" --visible 30000x1024 --trace "$work/trace.jsonl"
  --out "$work/out")

case=whole-run
"${run[@]}" > /dev/null 2> "$work/err.txt" || fail "exit $?: $(cat "$work/err.txt")"
bad=$(whole)
[ -z "$bad" ] || fail "not whole: $bad"

case=killed
for i in $(seq 10); do
  "${run[@]}" > /dev/null 2>&1 &
  pid=$!
  sleep "0.$((i * 7 % 10))$((i % 10))"
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  pid=
  bad=$(whole)
  [ -z "$bad" ] || fail "killed after 0.$((i * 7 % 10))$((i % 10)) s, not whole: $bad"
done
others=$(find "$work/out" -type f ! -name big.png ! -name big.json ! -name '.big.png.??????' ! -name '.big.json.??????')
[ -z "$others" ] || fail "beside the outputs, not hidden: $others"
find "$work" -name '.*.??????' -delete

# started: whether the run has begun writing its trace (or already ended).
started() { [ -n "$(find "$work" -maxdepth 1 -name '.trace.jsonl.??????')" ] || ! kill -0 "$pid" 2> /dev/null; }

# Job control, so the runs in the background take SIGINT as they would in a terminal.
set -m
for signal in INT TERM; do
  case=$signal
  "${run[@]}" > /dev/null 2>&1 &
  pid=$!
  # Once its trace is being written, as a fixed wait may come before that on a loaded machine.
  await "the run never began its trace" started
  kill -"$signal" "$pid" 2> /dev/null || true
  code=0
  wait "$pid" 2> /dev/null || code=$?
  pid=
  [ "$code" -eq $((128 + $(kill -l "$signal"))) ] || fail "exit $code: the run was not stopped by the signal"
  left=$(find "$work" -name '.*.??????' -printf '%f ')
  [ -z "$left" ] || fail "left behind: $left"
  bad=$(whole)
  [ -z "$bad" ] || fail "not whole: $bad"
done

passed
