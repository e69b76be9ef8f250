#!/usr/bin/env bash
# tools/demo with the built Teacher and booktool: the training log beside
# the screenshots, a header row, then the walks and the demo's commands in
# order, the last one at the count of the map it saved; and its learning
# curve, a PNG of 800 x 500.
#   tests/run/demo_test.sh PROJECT_ROOT TEACHER BOOKTOOL
set -euo pipefail

project=$1
out=$(mktemp -d /tmp/demo_test.XXXXXX)
trap 'rm -rf "$out"' EXIT
. "$(dirname "$0")/expect.sh"

status=0
TEACHER=$2 BOOKTOOL=$3 "$project/tools/demo" "$out" >"$out/demo.out" 2>&1 || status=$?
expect_eq "status" "$status" 0
log="$out/train-log.csv"
[ -f "$log" ] || { echo "FAIL: no $log"; cat "$out/demo.out"; exit 1; }

expect_eq "header" "$(head -n 1 "$log")" \
  "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event"
expect_eq "commands" "$(awk -F, 'NR > 1 && $11 != "" { print $11 }' "$log" | paste -sd ' ')" "page mode save quit"
expect_eq "walks" "$(awk -F, 'NR > 1 && $11 == "" && $3 != "G" && $3 != "H"' "$log")" ""
[ "$(awk -F, 'NR > 1 && $3 == "G"' "$log" | wc -l)" -ge 3 ] || fail "fewer than 3 gradient walks"
# The quit's count is the counter of the map saved then (the last 4 bytes
# of the single-encoded map, little-endian).
saved=$(od -An -tu4 -j 116 -N 4 "$out/trained.map" | tr -d ' ')
expect_eq "count at the quit" "$(tail -n 1 "$log" | cut -d, -f2)" "$saved"

png="$out/learning-curve.png"
expect_eq "PNG signature" "$(od -An -tx1 -N 8 "$png" | tr -d ' ')" "89504e470d0a1a0a"
expect_eq "width and height" "$(od -An -tu1 -j 16 -N 8 "$png" | tr -s ' ')" " 0 0 3 32 0 0 1 244"
[ "$(stat -c %s "$png")" -gt 10000 ] || fail "the curve's PNG is nearly empty"
grep -qF "learning-curve.png" "$out/demo.out" || fail "the demo does not name the curve"

expect_none_failed "demo_test"
