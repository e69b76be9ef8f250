#!/usr/bin/env bash
# The libraries of the network core draw nothing: none of them refers to a
# function or datum that the screen library defines. The check is shown to
# find such references in a library that draws (Mapsmith's dialog and main
# module) before it is trusted with the others.
#   links_no_screen.sh SCREEN_LIB DRAWING_LIB CORE_LIB...
set -euo pipefail
screen=$1 drawing=$2
shift 2
# The screen library's own definitions (weak ones are template and inline
# copies that any library may hold).
defined=$(nm -g --defined-only "$screen" | awk 'NF == 3 && $2 ~ /^[TDBRG]$/ { print $3 }' | sort -u)
[ -n "$defined" ] || { echo "FAIL: $screen defines nothing"; exit 1; }
uses() { nm -g --undefined-only "$1" | awk '{ print $NF }' | sort -u | comm -12 - <(printf '%s\n' "$defined"); }
[ -n "$(uses "$drawing")" ] || { echo "FAIL: the check finds no use of the screen in $drawing"; exit 1; }
failures=0
for lib in "$@"; do
  got=$(uses "$lib")
  if [ -n "$got" ]; then
    echo "FAIL: $(basename "$lib") refers to the screen: $(c++filt <<<"$got" | head -5 | tr '\n' ' ')"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "no library of the core refers to the screen ($# checked)"
