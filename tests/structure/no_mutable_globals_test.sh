#!/usr/bin/env bash
# The check of the core's libraries for mutable state in static storage, on
# a small library of its own: what it finds and what it lets through.
#   tests/structure/no_mutable_globals_test.sh CXX
set -euo pipefail

check=$(dirname "$0")/no_mutable_globals.sh
cxx=${1:-c++}
tmp=$(mktemp -d /tmp/no_mutable_globals_test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/unit.cpp" <<'CPP'
#include <string>
namespace probl {
int counter = 0;                                // found
inline int shared = 3;                          // found
namespace { std::string name = "x"; }           // found: written by its initialiser
thread_local bool flag = false;                 // found
constexpr int table[] = {1, 2, 3};              // passes: a constant
inline constexpr char message[] = "Out of memory!";  // passes
int Use() {
    static int calls = 0;                       // found
    static const int fixed = 4;                 // passes
    return ++calls + table[shared] + fixed + int(name.size()) + message[0] + flag + counter;
}
}  // namespace probl
namespace real6 {
inline thread_local bool FaultFlag = false;     // passes: the one allowed
bool Faulted() { return FaultFlag; }
}  // namespace real6
namespace other {
int elsewhere = 0;                              // passes: not a unit of the core
}
CPP
"$cxx" -std=c++20 -O2 -c "$tmp/unit.cpp" -o "$tmp/unit.o"
ar rcs "$tmp/libunit.a" "$tmp/unit.o"

status=0
out=$("$check" "$tmp/libunit.a" 2>&1) || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: the check passes a library with mutable state"; exit 1; }
failures=0
for name in 'probl::counter' 'probl::shared' 'probl::(anonymous namespace)::name' 'probl::flag' \
            'probl::Use()::calls'; do
  grep -qF " $name" <<<"$out" || { echo "FAIL: $name is not found"; failures=$((failures + 1)); }
done
for name in 'probl::table' 'probl::message' 'fixed' 'FaultFlag' 'other::elsewhere'; do
  ! grep -qF "$name" <<<"$out" || { echo "FAIL: $name is refused"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || { printf '%s\n' "$out"; exit 1; }
echo "mutable state check: all cases as expected"
