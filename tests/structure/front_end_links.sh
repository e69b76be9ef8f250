#!/usr/bin/env bash
# Which of SDL2, libpng and CLI11 each target links, directly or through the
# libraries it links: only the front ends of the emulated PC need them, so
# the units and the tests of the device side must reach none. Reads CMake's
# own dependency graph (--graphviz) of a configure of the project in
# WORK_DIR with the CMAKE_ARGS given (the cmake program: $CMAKE, else cmake).
#   tests/structure/front_end_links.sh SOURCE_DIR WORK_DIR [CMAKE_ARGS...]
set -euo pipefail

src=$1 work=$2
shift 2
front_ends=(SDL2::SDL2 PNG::PNG CLI11::CLI11)

cmake=${CMAKE:-cmake}
mkdir -p "$work/graph"
log=$("$cmake" -S "$src" -B "$work" -DBUILD_BENCH=OFF "$@" --graphviz="$work/graph/deps.dot" 2>&1) ||
  { printf '%s\n' "$log"; echo "FAIL: the project does not configure"; exit 1; }

# The front-end libraries TARGET reaches, sorted, one line. The graph also
# holds build-order edges (pc waits for the mkfont program, which makes its
# ROM font); a program is never linked into another target, so nothing is
# reached through one.
# reached TARGET [LIBRARIES...]: the libraries of the list (default: the
# front ends) that TARGET reaches.
reached() {
  local dot="$work/graph/deps.dot.${1//::/}"
  local -a wanted=("${front_ends[@]}")
  [ $# -gt 1 ] && wanted=("${@:2}")
  if [ ! -f "$dot" ]; then
    # A target that links nothing has only the file of its dependers.
    [ -f "$dot.dependers" ] || echo "no such target"
    return
  fi
  awk -v root="$1" '
    /\[ label = / {
      match($0, /"node[0-9]+"/); id = substr($0, RSTART, RLENGTH)
      match($0, /label = "[^"]*"/); name[id] = substr($0, RSTART + 9, RLENGTH - 10)
      program[id] = ($0 ~ /shape = egg/)
      next
    }
    / -> / { from[++edges] = $1; to[edges] = $3 }
    END {
      for (id in name) if (name[id] == root) start = id
      seen[start] = 1; queue[1] = start; n = 1
      for (i = 1; i <= n; i++) {
        if (program[queue[i]] && queue[i] != start) continue
        for (e = 1; e <= edges; e++)
          if (from[e] == queue[i] && !seen[to[e]]) { seen[to[e]] = 1; queue[++n] = to[e] }
      }
      for (id in seen) print name[id]
    }' "$dot" | { grep -Fx "${wanted[@]/#/-e}" || true; } | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
# expect TARGET "FRONT-END LIBRARIES IT REACHES (sorted)"
expect() {
  local got
  got=$(reached "$1")
  [ "$got" = "$2" ] || { echo "FAIL: $1 reaches [$got], expected [$2]"; failures=$((failures + 1)); }
}

# The units of both programs and the programs' main modules.
for t in pc screen dialogs real6 net net_passes text problem problem_screen book book_screen training teacher_main \
         generator mapsmith_main; do
  expect "$t" ""
done
# Unit tests of the device side and the units above it.
for t in testsupport screen_test dialogs_test real6_test net_test net_single_test problem_test \
         line_search_test teach_test task_test generator_test; do
  expect "$t" ""
done
# The library of the core, which tools and the Python module use without a
# screen: it reaches neither the screen layer nor the dialogs.
for t in net net_passes text book problem training generator; do
  got=$(reached "$t" screen dialogs)
  [ -z "$got" ] || { echo "FAIL: $t reaches [$got], expected no screen"; failures=$((failures + 1)); }
done
# The book's screen test compares snapshots.
expect book_test "PNG::PNG"
# The programs start a machine: they link every front end.
expect teacher "CLI11::CLI11 PNG::PNG SDL2::SDL2"
expect mapsmith "CLI11::CLI11 PNG::PNG SDL2::SDL2"

[ "$failures" -eq 0 ] || { echo "$failures target(s) link what they should not"; exit 1; }
echo "front-end links: all as expected"
