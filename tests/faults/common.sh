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
