#!/usr/bin/env bash
# Scripts that are not plain files, on a real machine: a named pipe no one writes to, devices
# that never end. Each must be refused in one line with exit 2 within seconds, not waited on.
# Usage: script_faults.sh QUILBO
set -euo pipefail

quilbo=$1
. "$(dirname "$0")/common.sh" script_faults

# refused NAME PATH EXPECTED_LINE
refused() {
  local code=0
  case=$1
  timeout 10 "$quilbo" --headless --script "$2" --out "$work" > "$work/$1.out" 2> "$work/$1.err" || code=$?
  if [ "$code" -eq 124 ]; then
    fail "still reading after 10 s"
  elif [ "$code" -ne 2 ] || [ "$(cat "$work/$1.err")" != "$3" ]; then
    fail "exit $code, stderr: $(head -c 400 "$work/$1.err")"
  fi
}

mkfifo "$work/fifo"
refused fifo "$work/fifo" "$work/fifo: a pipe with no writer and nothing in it, not a script"
refused zero /dev/zero "/dev/zero: longer than 8 MB, not a script"
refused urandom /dev/urandom "/dev/urandom: longer than 8 MB, not a script"

passed
