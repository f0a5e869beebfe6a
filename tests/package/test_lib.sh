# Small helpers for the release package tests (sourced): named checks that
# count failures, and a scratch folder removed when the test ends.

tests_failed=0 tests_run=0

# pass NAME / fail NAME WHY: one line per check.
pass() { tests_run=$((tests_run + 1)); echo "  ok    $1"; }
fail() { tests_run=$((tests_run + 1)); tests_failed=$((tests_failed + 1)); echo "  FAIL  $1: $2"; }

# expect_equal NAME EXPECTED ACTUAL
expect_equal() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected [$2], got [$3]"; fi
}

# scratch_dir: a folder of this test's own, removed at exit.
scratch_dir() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vyr-eth-package-test.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}

# finish: the summary line and the exit status.
finish() {
  if [ "$tests_failed" -eq 0 ]; then
    echo "== $(basename "$0"): all $tests_run checks passed"
    exit 0
  fi
  echo "== $(basename "$0"): $tests_failed of $tests_run checks FAILED"
  exit 1
}
