#!/usr/bin/env bash
# Each backend builds on the engine and its own folder only: what two of them need belongs in the
# engine (src/platform), so a backend can be built, changed or dropped alone.
# Usage: backend_includes.sh SOURCE_DIR
set -uo pipefail
src=$1/src
backends=(sdl web headless)
found=0
for backend in "${backends[@]}"; do
  for other in "${backends[@]}"; do
    [ "$other" = "$backend" ] && continue
    if grep -rnE "^#include \"platform/$other/" "$src/platform/$backend"; then found=1; fi
  done
done
# The browser build compiles the web backend's sources and no other backend's.
if grep -nE 'platform/(sdl|headless)/' "$src/web/web.cmake"; then found=1; fi
if [ "$found" -ne 0 ]; then
  echo "a backend reaches into another backend's folder (above); move what they share into src/platform"
  exit 1
fi
