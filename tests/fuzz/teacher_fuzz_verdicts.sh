#!/bin/sh
# The verdicts of teacher_fuzz, tried on stand-ins for Teacher that do one
# wrong thing each: every one must be reported with its inputs kept, and a
# stand-in that does nothing wrong must pass.
# Usage: teacher_fuzz_verdicts.sh TEACHER_FUZZ SOURCE_DIR
set -u
fuzz=$1
src=$2
tmp=$(mktemp -d /tmp/teacher_fuzz_verdicts.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failed=0

# stand-in NAME BODY: a program that runs BODY in the run's directory, with
# $log the screen log it was given.
stand_in() {
  cat >"$tmp/$1" <<EOS
#!/bin/sh
log=
while [ \$# -gt 0 ]; do [ "\$1" = --screen-log ] && log=\$2; shift; done
$2
EOS
  chmod +x "$tmp/$1"
}

# expect NAME STATUS TEXT: teacher_fuzz on the stand-in ends with STATUS and
# says TEXT; a failed run names inputs that are still there.
expect() {
  out=$("$fuzz" --teacher "$tmp/$1" --seeds "$src/examples" "$src/tests/fuzz/corpus/fuzz_ptn" \
        "$src/tests/fuzz/corpus/fuzz_pbl" --runs 3 --timeout 2 --work "$tmp/work-$1" 2>&1)
  status=$?
  if [ "$status" != "$2" ]; then
    echo "$1: status $status, expected $2: $out"; failed=1; return
  fi
  case "$out" in
    *"$3"*) ;;
    *) echo "$1: no \"$3\" in: $out"; failed=1; return ;;
  esac
  if [ "$2" = 1 ]; then
    inputs=$(printf '%s\n' "$out" | sed -n 's/^  inputs: //p')
    [ -n "$inputs" ] || { echo "$1: no inputs named: $out"; failed=1; }
    for f in $inputs; do [ -f "$f" ] || { echo "$1: $f was not kept"; failed=1; }; done
  fi
}

stand_in good 'echo " Count =" >"$log"; exit 3'
stand_in crash 'kill -SEGV $$'
stand_in hang 'sleep 30'
stand_in fault 'exit 70'
stand_in sanitizer 'echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow" >&2'
stand_in untrained 'printf x >>separable.map'
stand_in cut 'echo " Count =" >"$log"; head -c 50 separable.map >m; mv m separable.map'
stand_in book 'printf x >>separable.pbl'
stand_in leftover 'touch .separable.map.1.0'
stand_in held 'echo "heap: 2 blocks (10 bytes) still allocated at exit" >&2; exit 3'
stand_in leak 'echo "heap: 2 blocks (10 bytes) still allocated at exit" >&2; exit 0'

expect good 0 "3 runs of seed 1"
expect crash 1 "ended by signal"
expect hang 1 "a hang"
expect fault 1 "exit status 70"
expect sanitizer 1 "AddressSanitizer"
expect untrained 1 "training was never reached"
expect cut 1 "not whole"
expect book 1 "the problem book changed"
expect leftover 1 "files left in the directory: .separable.map.1.0"
expect held 0 "3 runs of seed 1"
expect leak 1 "still allocated at exit"
exit $failed
