#!/usr/bin/env bash
# With BUILD_TESTING and BUILD_BENCH off, the project configures on a machine
# without GoogleTest and Google Benchmark (CMake is told not to find them),
# and still has the programs and mkfont but no test: read from CMake's
# dependency graph of a configure in WORK_DIR (the cmake program: $CMAKE,
# else cmake). A target that links GoogleTest would fail the configure.
#   tests/structure/without_tests.sh SOURCE_DIR WORK_DIR [CMAKE_ARGS...]
set -euo pipefail

src=$1 work=$2
shift 2
cmake=${CMAKE:-cmake}
graph="$work/graph/deps.dot"

mkdir -p "$work/graph"
log=$("$cmake" -S "$src" -B "$work" -DBUILD_TESTING=OFF -DBUILD_BENCH=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      "$@" --graphviz="$graph" 2>&1) ||
  { printf '%s\n' "$log"; echo "FAIL: the project does not configure without GoogleTest"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
labels=$(sed -n 's/.*\[ label = "\([^"]*\)".*/\1/p' "$graph" | sort -u)
for t in teacher mapsmith mkfont; do
  grep -qFx "$t" <<<"$labels" || fail "no target $t"
done
left=$(grep -E '_test$|^GTest::|^benchmark::' <<<"$labels" || true)
[ -z "$left" ] || fail "tests or their libraries are still there: $(tr '\n' ' ' <<<"$left")"
[ ! -f "$work/CTestTestfile.cmake" ] || fail "tests are registered with CTest"

[ "$failures" -eq 0 ] || exit 1
echo "without tests: the programs and mkfont, no test"
