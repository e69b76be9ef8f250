# The checks of the shell tests, sourced by them: each failure is told and
# counted in $failures; the test ends with `expect_none_failed NAME`.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected [$3], got [$2]"; }
expect_has() { grep -qF -- "$3" <<<"$2" || fail "$1: no [$3] in [$2]"; }
expect_none_failed() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
  echo "$1: all checks passed"
}
