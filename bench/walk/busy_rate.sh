#!/usr/bin/env bash
# Headless Teacher trainings beside one busy process per core, with the
# default threads (all cores) against --threads 1, and the same on the
# machine as it is (run it when the machine is otherwise free):
#
#   bench/walk/busy_rate.sh [REPS]
#
# The tasks: a map of 64 neurons and 2 time steps with a book of 4
# examples, one of 57 neurons and 2 time steps with 54 examples, and
# teacher_rate.sh's task (64 neurons, 10 time steps, 1000 examples); each
# run is `Enter Enter Enter wait N Esc wait 1 Esc`. Prints, per task and
# load, the median seconds (and their range over REPS runs, default 5) of
# each thread setting and the ratio default / --threads 1. The busy
# processes are shell loops started here and ended by their ids. BUILD=DIR
# runs another build (default build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${BUILD:-$root/build}/bin
reps=${1:-5}
for p in teacher mkmap; do
  [ -x "$bin/$p" ] || { echo "busy_rate: $bin/$p is missing; build first (./run build)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/busy-rate.XXXXXX)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

# task NAME SIZE TIME EXAMPLES WAIT
task() {
  local d=$work/$1
  mkdir -p "$d"
  "$bin/mkmap" --size "$2" --time "$3" --characteristic 0.35 --low -0.3 --high 0.3 -o "$d/task.map" >/dev/null
  printf 'A\nB\n\nx %d\n' $(($2 - 2)) >"$d/task.ptn"
  awk -v n="$4" -v e=$(($2 - 2)) 'BEGIN {
    srand(5)
    for (done = 0; done < n; done += r + b) {
      r = n - done >= 20 ? 10 : int((n - done + 1) / 2); b = n - done >= 20 ? 10 : n - done - r
      print r, b
      for (k = 0; k < r + b; ++k) {
        line = ""
        for (i = 0; i < e; ++i) line = line sprintf("%.6f ", 2 * rand() - 1)
        print line
        print (k < r ? "R" : "L")
      }
    }
  }' >"$d/task.pbl"
  cp "$d/task.map" "$d/start"
  printf 'Enter Enter Enter\nwait %s\nEsc\nwait 1\nEsc\n' "$5" >"$d/keys"
}
task small 64 2 4 40000
task medium 57 2 54 40000
task large 64 10 1000 60000

# run NAME [ARGS]: seconds of one training.
run() {
  local d=$work/$1 t0 t1
  shift
  cp "$d/start" "$d/task.map"
  t0=$(date +%s.%N)
  (cd "$d" && "$bin/teacher" --keys keys "$@" >/dev/null)
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}

# stats TIMES...: the median and the range.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {
    m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%.3f %.3f-%.3f\n", m, a[1], a[NR]
  }'
}

# measure LOAD: both settings REPS times, in turn, for every task.
measure() {
  local name k one=() all=() m1 r1 ma ra
  for name in small medium large; do
    one=() all=()
    for k in $(seq "$reps"); do
      one+=("$(run "$name" --threads 1)")
      all+=("$(run "$name")")
    done
    read -r m1 r1 < <(stats "${one[@]}")
    read -r ma ra < <(stats "${all[@]}")
    printf '%-5s %-6s --threads 1: %s s (%s)  default: %s s (%s)  default / 1: %s\n' "$1" "$name" "$m1" "$r1" "$ma" "$ra" \
      "$(awk -v a="$ma" -v b="$m1" 'BEGIN {printf "%.2f", a / b}')"
  done
}

cores=$(nproc)
echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $cores cores; medians of $reps runs (range)"
measure free
for _ in $(seq "$cores"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
sleep 1
measure busy
stop_busy
