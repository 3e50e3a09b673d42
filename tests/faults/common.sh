# What every fault check begins with, sourced as `. common.sh NAME`: a work folder, removed at the
# end with any game still running ($pid) stopped first; `fail` to count a failed check of the case
# in $case; `passed` to end with the count.
work=$(mktemp -d "${TEST_TMPDIR:-/tmp}/$1.XXXXXX")
trap 'kill "${pid:-}" 2> /dev/null || true; rm -rf "$work"' EXIT
failures=0
checks=$1
case=$1

fail() {
  echo "FAIL [$case]: $*"
  failures=$((failures + 1))
}

passed() {
  if [ "$failures" -ne 0 ]; then
    echo "$checks: $failures checks failed"
    exit 1
  fi
  echo "$checks: every check passed"
}

# await WHAT COMMAND...: runs COMMAND every tenth of a second until it succeeds, instead of
# sleeping a fixed time that a loaded machine may overrun. After a minute (AWAIT_SECONDS) the case
# fails with WHAT and the check ends there.
await() {
  local what=$1 tries i
  shift
  tries=$((${AWAIT_SECONDS:-60} * 10))
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what (waited ${AWAIT_SECONDS:-60} s)"
  passed
}
