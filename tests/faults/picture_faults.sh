#!/usr/bin/env bash
# A picture whose header declares 60000 by 60000 pixels (14.4 GB decoded) in a file of a few dozen
# bytes, drawn by a headless run's screenshots under a cap on the address space that a decode of
# it would run into: the run must name the picture once, play on and write its screenshots whole.
# Usage: picture_faults.sh QUILBO   (exit 77, skipped, where the game cannot run under the cap at
# all, as a sanitizer build cannot)
set -euo pipefail

quilbo=$1
. "$(dirname "$0")/common.sh" picture_faults
cap_kb=$((1536 * 1024))

# An installed layout, so the game takes these assets for its own.
mkdir -p "$work/bin" "$work/share"
cp "$quilbo" "$work/bin/quilbo"
cp -r "$(dirname "$0")/../../assets" "$work/share/quilbo"
printf 'seed 7\nwait 3200\ntap 300 392\nwait 800\ntap 300 312\nwait 5500\nscreenshot board\n' > "$work/board.txt"

# run NAME: the board's screenshot under the cap; stderr in $work/NAME.err, exit code echoed.
run() {
  local code=0
  (ulimit -v "$cap_kb" && exec timeout 120 "$work/bin/quilbo" --headless --script "$work/board.txt" \
    --out "$work/$1") > /dev/null 2> "$work/$1.err" || code=$?
  echo "$code"
}

if [ "$(run good)" -ne 0 ]; then
  echo "skipped: the game does not run under a cap of $cap_kb KB here: $(head -c 300 "$work/good.err")"
  exit 77
fi

/usr/bin/python3 - "$work/share/quilbo/images/tile-back-2.png" << 'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 60000, 60000, 8, 6, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b'')) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY

case=huge
code=$(run huge)
expected="quilbo: cannot load image $work/share/quilbo/images/tile-back-2.png: declares 60000 by 60000 pixels, more than the game draws"
if [ "$code" -ne 0 ]; then
  fail "exit $code, not 0: $(head -c 400 "$work/huge.err")"
fi
if [ "$(cat "$work/huge.err")" != "$expected" ]; then
  fail "standard error is not the one line naming the picture: $(head -c 600 "$work/huge.err")"
fi
# The screenshot is a whole PNG: its last chunk is IEND.
if ! tail -c 12 "$work/huge/board.png" 2> /dev/null | grep -q IEND; then
  fail "the board's screenshot is missing or not whole"
fi
passed
