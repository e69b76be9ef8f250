#!/usr/bin/env bash
# Runs the same training with the teacher of two builds and compares the
# maps they save and their training logs, byte for byte: the same map, files
# and key script must give the same map, and the same log, in every build.
#
#   tests/training/same_map.sh BIN_DIR_A BIN_DIR_B
#
# Each BIN_DIR holds a built teacher (and its ega.fnt). Passing the same
# directory twice checks that two runs of one build agree. The first run
# walks with all cores, the second with one worker thread.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR_A BIN_DIR_B" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin_a=$(cd "$1" && pwd)
bin_b=$(cd "$2" && pwd)
examples="$here/../../examples"
work=$(mktemp -d /tmp/same_map.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Training in page mode with a bump and holes, ended with Esc (which saves).
cat >"$work/run.keys" <<'KEYS'
Enter Enter Enter
wait 400
F8
wait-text " Page  1 "
F6
wait-text "Are you to Bump"
"y"
wait-text "Enter bump Level"
Enter
wait 300
F7
wait-text "How many entries"
"1" Enter
wait 600
Esc
KEYS

run() {  # run NAME BIN_DIR [MACHINE OPTION...]
  local dir="$work/$1" bin="$2"
  shift 2
  mkdir -p "$dir"
  cp "$examples"/separable.map "$examples"/separable.ptn "$examples"/separable.pbl "$dir"/
  local status=0
  (cd "$dir" && "$bin/teacher" --video headless "$@" --keys "$work/run.keys" --train-log train.csv \
                >/dev/null 2>"$dir/stderr") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "same_map: $bin/teacher ended with status $status" >&2
    cat "$dir/stderr" >&2
    exit 1
  fi
  if cmp -s "$examples/separable.map" "$dir/separable.map"; then
    echo "same_map: $bin/teacher did not save a trained map" >&2
    exit 1
  fi
}

run a "$bin_a"
run b "$bin_b" --threads 1
if ! cmp "$work/a/separable.map" "$work/b/separable.map"; then
  echo "same_map: the maps saved by $1 and $2 differ" >&2
  exit 1
fi
if ! cmp "$work/a/train.csv" "$work/b/train.csv"; then
  echo "same_map: the training logs of $1 and $2 differ" >&2
  exit 1
fi
echo "same_map: $1 and $2 saved the same map ($(wc -c <"$work/a/separable.map") bytes)" \
     "and wrote the same training log ($(wc -l <"$work/a/train.csv") rows)"
