#!/usr/bin/env bash
# The layering check on small trees of one file each: what it lets through
# and what it refuses, with the line it says.
#   tests/structure/layering_test.sh
set -euo pipefail

check=$(dirname "$0")/layering.sh
tmp=$(mktemp -d /tmp/layering_test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0

# case FILE LINE EXPECTED: a tree whose only source FILE holds "// x" and
# then LINE; EXPECTED is what the check says (empty: it passes).
case_() {
  local file=$1 line=$2 expected=$3 tree out status=0
  tree=$(mktemp -d "$tmp/tree.XXXXXX")
  mkdir -p "$tree/$(dirname "$file")"
  printf '// x\n%s\n' "$line" >"$tree/$file"
  out=$("$check" "$tree" 2>&1) || status=$?
  if [ -z "$expected" ] && { [ "$status" -ne 0 ] || [ -n "$out" ]; }; then
    echo "FAIL: $file with [$line] is refused: $out"; failures=$((failures + 1))
  elif [ -n "$expected" ] && { [ "$status" -eq 0 ] || [ "$out" != "$expected" ]; }; then
    echo "FAIL: $file with [$line]: expected [$expected], got [$out] (status $status)"
    failures=$((failures + 1))
  fi
}

case_ screen/cells.cpp '#include "pc/adapter.h"' ""
case_ dialogs/dledit.h '#include "net/real6.h"' ""
case_ problem/walk.cpp '#include "book/book.h"' ""
case_ tools/booktool/main.cpp '#include "training/bfgs.h"' ""
case_ pc/adapter.cpp '#include "pc/draw_lock.h"' ""
case_ pc/adapter.cpp '#include <screen/tograph.h>' ""
case_ tests/pc/x_test.cpp '#include "training/teacher.h"' ""
case_ bench/walk/walk_bench.cpp '#include "tools/mkfont/psf.h"' ""
case_ book/book.h '#include "text/text_file.h"' ""
# book/ and problem/ no longer use each other
case_ book/book.h '#include "problem/ptn.h"' \
  "book/book.h:2: includes problem/ptn.h: problem/ is not below book/"
# upwards
case_ pc/adapter.cpp '#include "screen/tograph.h"' \
  "pc/adapter.cpp:2: includes screen/tograph.h: screen/ is not below pc/"
case_ net/net.h '  #  include "dialogs/dledit.h"' \
  "net/net.h:2: includes dialogs/dledit.h: dialogs/ is not below net/"
case_ screen/text.cpp '#include "tools/mkfont/psf.h"' \
  "screen/text.cpp:2: includes tools/mkfont/psf.h: tools/ is not below screen/"
# sideways, on one level: the network core draws nothing
case_ net/map_save.cpp '#include "screen/tograph.h"' \
  "net/map_save.cpp:2: includes screen/tograph.h: screen/ is not below net/"
case_ screen/frames.cpp '#include "net/net.h"' \
  "screen/frames.cpp:2: includes net/net.h: net/ is not below screen/"
case_ training/teach.cpp '#include "generator/mapsmith.h"' \
  "training/teach.cpp:2: includes generator/mapsmith.h: generator/ is not below training/"
# outside the layering
case_ screen/keys.cpp '#include "tests/support/key_feeder.h"' \
  "screen/keys.cpp:2: includes tests/support/key_feeder.h, of a folder outside the layering"
case_ stats/mean.cpp '#include "pc/heap.h"' \
  "stats/mean.cpp:1: folder stats/ has no level in the layering"

# A build tree inside the source tree is not looked at.
tree=$(mktemp -d "$tmp/tree.XXXXXX")
mkdir -p "$tree/build/pc"
: >"$tree/build/CMakeCache.txt"
printf '#include "training/teacher.h"\n' >"$tree/build/pc/rom_font.cpp"
"$check" "$tree" >/dev/null || { echo "FAIL: a build tree is checked"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "layering check: all cases as expected"
