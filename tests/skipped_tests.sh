#!/usr/bin/env bash
# Lists the tests that were skipped in the last ctest run of each build
# directory given, with the reason each one gave, read from ctest's log:
#   tests/skipped_tests.sh build build-asan
# A GoogleTest skip leaves "FILE:LINE: Skipped", its message and
# "[  SKIPPED ] NAME" in the output; a test program skipped as a whole
# (exit status 77) says why on a line beginning with "SKIP: ".
set -euo pipefail

found=""
for dir in "$@"; do
  log="$dir/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || continue
  lines=$(awk -v build="$dir" '
    function say(name, why) { printf "  %s (%s): %s\n", name, build, why == "" ? "no reason given" : why }
    /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); grab = 0; next }
    /^[^ ]+:[0-9]+: Skipped$/ { grab = 1; why = ""; next }
    grab && /^\[  SKIPPED \] / {
      name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
      say(name, why); grab = 0; next
    }
    grab { why = why (why == "" ? "" : " ") $0; next }
    /^SKIP: / { say(test, substr($0, 7)) }
  ' "$log")
  if [ -n "$lines" ]; then
    [ -n "$found" ] || echo "run test: skipped tests, and why:"
    found=1
    printf '%s\n' "$lines"
  fi
done
[ -n "$found" ] || echo "run test: no test was skipped"
