#!/usr/bin/env bash
# The rate of a headless Teacher training run against the bare walk's, on a
# task like walk_bench's: a map of 64 neurons and 10 time steps (mkmap,
# characteristic 0.35, weights in [-0.3, 0.3)), a pattern of 62 entries and
# a book of 1000 examples (50 pages of 10 + 10); with TASK=breast-cancer,
# on the breast-cancer example (examples/breast-cancer: its map, pattern
# and training book), without the bare walks.
#
#   [TASK=breast-cancer] bench/walk/teacher_rate.sh [THREADS [N1 [N2]]]
#
# Runs `Enter Enter Enter wait N Esc wait 1 Esc` for N = N1 and N2 (the
# keyboard is tested once per presentation, so the run trains for about N
# presentations; default 20000 and 120000) with --threads THREADS (default:
# all cores) and takes the rate from the difference, which leaves out the
# start and the save. The Count of the saved maps tells how many of those
# presentations had backward passes (27 operations each, 10 without), and
# walk_bench's BM_TotalG and BM_TotalH on the same thread count (before and
# after the runs) what the bare walks take for them. Each run is made three
# times and the quickest counts. BUILD=DIR runs another build (default
# build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${BUILD:-$root/build}/bin
threads=${1:-0}
n1=${2:-20000}
n2=${3:-120000}
task=${TASK:-64x10}
needs=(teacher mkmap)
# The bare walks: walk_bench's (the screen drawn headless), else
# walk_threads_bench's (no screen).
walks=walk_bench
[ -x "$bin/walk_bench" ] || walks=walk_threads_bench
[ "$task" = breast-cancer ] || needs+=("$walks")
for p in "${needs[@]}"; do
  [ -x "$bin/$p" ] || { echo "teacher_rate: $bin/$p is missing; build first (./run build)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/teacher-rate.XXXXXX)
trap 'rm -rf "$work"' EXIT
if [ "$task" = breast-cancer ]; then
  for f in map ptn pbl; do cp "$root/examples/breast-cancer/breast-cancer.$f" "$work/task.$f"; done
else
"$bin/mkmap" --size 64 --time 10 --characteristic 0.35 --low -0.3 --high 0.3 -o "$work/task.map" >/dev/null
printf 'A\nB\n\nx 62\n' >"$work/task.ptn"
awk 'BEGIN {
  srand(5)
  for (p = 0; p < 50; ++p) {
    print "10 10"
    for (k = 0; k < 20; ++k) {
      line = ""
      for (i = 0; i < 62; ++i) line = line sprintf("%.6f ", 2 * rand() - 1)
      print line
      print (k % 2 ? "L" : "R")
    }
  }
}' >"$work/task.pbl"
fi
cp "$work/task.map" "$work/start"

threadArg=()
[ "$threads" = 0 ] || threadArg=(--threads "$threads")

# The Count of a saved map: its last 4 bytes.
count() {
  od -An -t d4 -j $(($(stat -c %s "$1") - 4)) -N 4 "$1" | tr -d ' '
}

# run N: seconds of the run, then the Count of its saved map.
run() {
  cp "$work/start" "$work/task.map"
  printf 'Enter Enter Enter\nwait %s\nEsc\nwait 1\nEsc\n' "$1" >"$work/keys"
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$work" && "$bin/teacher" --keys keys "${threadArg[@]}" >/dev/null)
  t1=$(date +%s.%N)
  echo "$t0 $t1 $(count "$work/task.map")"
}

# The bare walks, before and after the runs (the machine may be shared).
bare() {
  if [ "$walks" = walk_bench ]; then
    "$bin/walk_bench" --benchmark_filter="BM_Total[GH]/threads:$threads/" --benchmark_min_time=0.5 \
      --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_TotalG/ {g = $7} /^"BM_TotalH/ {h = $7} END {print g, h}'
  else
    "$bin/walk_threads_bench" --benchmark_filter="BM_Walk[GH]/1000/$threads/" --benchmark_min_time=0.5 \
      --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_WalkG/ {g = $7} /^"BM_WalkH/ {h = $7} END {print g, h}'
  fi
}

# Each run three times; the quickest counts.
best() {
  local k t0 t1 c s=""
  for k in 1 2 3; do
    read -r t0 t1 c < <(run "$1")
    s=$(awk -v s="$s" -v d="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" -v c="$c" \
        'BEGIN {split(s, x, " "); if (s == "" || d < x[1]) print d, c; else print s}')
  done
  echo "$s"
}
if [ "$task" = breast-cancer ]; then
  read -r d1 c1 < <(best "$n1")
  read -r d2 c2 < <(best "$n2")
  awk -v d1="$d1" -v d2="$d2" -v n1="$n1" -v n2="$n2" -v threads="$threads" 'BEGIN {
    printf "breast-cancer, threads %s: %d more presentations in %.3f s more: %.0f presentations/s\n",
      threads ? threads : "all", n2 - n1, d2 - d1, (n2 - n1) / (d2 - d1)
  }'
  exit 0
fi
read -r g1 h1 < <(bare)
read -r d1 c1 < <(best "$n1")
read -r d2 c2 < <(best "$n2")
read -r g2 h2 < <(bare)
rateG=$(awk -v a="$g1" -v b="$g2" 'BEGIN {print (a + b) / 2}')
rateH=$(awk -v a="$h1" -v b="$h2" 'BEGIN {print (a + b) / 2}')

awk -v d1="$d1" -v d2="$d2" -v c1="$c1" -v c2="$c2" -v n1="$n1" -v n2="$n2" \
    -v rg="$rateG" -v rh="$rateH" -v threads="$threads" 'BEGIN {
  p = n2 - n1; dt = d2 - d1; dc = c2 - c1
  # 27 operations per presentation with a backward pass, 10 without; the
  # walks and the line search add a few per walk, left out here.
  g = (dc - 10 * p) / 17; if (g < 0) g = 0; if (g > p) g = p
  h = p - g
  rate = p / dt; bare = p / (g / rg + h / rh)
  printf "threads %s: %d more presentations (%d with backward passes) in %.3f s more\n", threads ? threads : "all", p, g, dt
  printf "training %.0f presentations/s; the bare walks (TotalG %.0f/s, TotalH %.0f/s) %.0f/s: %.0f %%\n", rate, rg, rh, bare, 100 * rate / bare
}'
