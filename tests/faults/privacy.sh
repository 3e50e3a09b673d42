#!/usr/bin/env bash
# Nothing leaves the machine: a headless game opens no internet socket, and the advert service's
# key shows in nothing the game writes (console, errors, traces, dumps, screenshots).
# Usage: privacy.sh QUILBO EXAMPLES_DIR KEY_HEADER
set -euo pipefail
quilbo=$1
examples=$2
key=$(sed -n 's/.*QUILBO_AD_SDK_KEY "\([^"]*\)".*/\1/p' "$3")
[ -n "$key" ] || { echo "privacy: no key in $3"; exit 1; }
work=$(mktemp -d "${TEST_TMPDIR:-/tmp}/privacy.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

for script in "$examples"/*.txt; do
  name=$(basename "$script" .txt)
  "$quilbo" --headless --script "$script" --trace "$work/$name.jsonl" --out "$work/$name" \
    > "$work/$name.out" 2> "$work/$name.err" || true
done
"$quilbo" --demo --out "$work/demo" > "$work/demo.out" 2> "$work/demo.err" || true
if grep -rlF -- "$key" "$work"; then
  echo "privacy: the advert key shows in the files above"
  failures=$((failures + 1))
fi

if command -v strace > /dev/null 2>&1; then
  # LeakSanitizer cannot run under a tracer; the other builds check leaks.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -e trace=socket,connect -o "$work/strace" \
    "$quilbo" --headless --script "$examples/win-easy.txt" --out "$work/strace-out" > /dev/null 2>&1
  if grep -E 'socket\((AF_INET|AF_INET6)' "$work/strace"; then
    echo "privacy: the headless game opened an internet socket"
    failures=$((failures + 1))
  fi
else
  echo "privacy: strace is not installed; the socket check did not run"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "privacy: nothing leaves the machine"
exit "$failures"
