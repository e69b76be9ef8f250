#!/usr/bin/env bash
# Fails when a library of the core keeps mutable state in static storage: a
# variable at namespace scope, an inline variable or a function's static
# that is not a constant. Such state would be shared by every net, book,
# walk and training of a process. The build runs it on each library of the
# core folders once it is built.
#   tests/structure/no_mutable_globals.sh LIBRARY.a...
# Reads the symbol tables (objdump): an object in a writable data section
# (.data, .bss, their thread-local forms) whose name belongs to a unit of
# the core. Constants live in read-only sections and pass.
set -euo pipefail

# The namespaces of the units in net/, text/, book/, problem/, training/
# and generator/.
units='^(net|real6|text|vesk|probl|bfgs|teacher|mapsmith)::'
# What may stay, with the reason:
#   real6::FaultFlag - the 6-byte real's sticky fault flag, one per thread,
#   as a processor keeps its floating-point status flags: the arithmetic
#   operators raise it, and they take no state.
allowed='^real6::FaultFlag$'

status=0
for lib in "$@"; do
  found=$(objdump -t -C "$lib" | awk -F'\t' -v units="$units" -v allowed="$allowed" '
    # A symbol line: "VALUE FLAGS SECTION<tab>SIZE NAME"; flags are seven
    # characters, F for a function, d or f for debugging and file names.
    NF >= 2 && $1 ~ /^[0-9a-f]+ / {
      flags = substr($1, 18, 7)
      section = substr($1, 26)
      if (flags ~ /[Ffd]/) next
      if (section !~ /^\.(data|bss|tdata|tbss)(\.|$)/ || section ~ /^\.data\.rel\.ro/) next
      name = $2
      sub(/^[0-9a-f]+ +/, "", name)
      sub(/^guard variable for /, "", name)
      gsub(/\[abi:cxx11\]/, "", name)
      if (name ~ units && name !~ allowed) print section " " name
    }' | sort -u)
  if [ -n "$found" ]; then
    echo "$lib: mutable state in static storage (keep it in the values the routines are passed):" >&2
    printf '%s\n' "$found" | sed 's/^/  /' >&2
    status=1
  fi
done
exit $status
