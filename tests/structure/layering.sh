#!/usr/bin/env bash
# No folder includes a header of a folder above it in the layering of the
# units; folders on one level do not include each other. tests/ and bench/
# may include anything. A folder with C++ sources that has no level fails
# the check until it is given one.
#   tests/structure/layering.sh SOURCE_DIR
set -euo pipefail

# Each folder and its level, from the bottom up.
# The network core and the screen layer stand side by side: the core draws
# nothing and reports its failures as values.
levels="
pc        0
net       1
screen    1
dialogs   2
text      2
book      3
problem   4
training  5
generator 5
tools     6
python    7
"

# Includes the layering forbids but the code still has, one FOLDER:INCLUDED
# a line; none today.
known_exceptions="
"

src=$1
cd "$src"
folders=()
for d in */; do
  d=${d%/}
  case $d in tests | bench) continue ;; esac
  [ -f "$d/CMakeCache.txt" ] && continue  # a build tree
  [ -n "$(find "$d" -name '*.cpp' -o -name '*.h' | head -n 1)" ] && folders+=("$d")
done

for d in "${folders[@]}"; do find "$d" -name '*.cpp' -o -name '*.h'; done | sort |
  awk -v levels="$levels" -v exceptions="$known_exceptions" '
    BEGIN {
      n = split(levels, rows, "\n")
      for (i = 1; i <= n; i++) if (split(rows[i], f, " ") == 2) level[f[1]] = f[2]
      n = split(exceptions, rows, "\n")
      for (i = 1; i <= n; i++) if (split(rows[i], f, " ") == 1) allowed[f[1]] = 1
    }
    {
      file = $0; folder = file; sub(/\/.*/, "", folder)
      if (!(folder in level)) {
        if (!(folder in told)) printf "%s:1: folder %s/ has no level in the layering\n", file, folder
        told[folder] = 1; bad++
        next
      }
      line = 0
      while ((getline text < file) > 0) {
        line++
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\//) continue
        inc = text; sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc); to = inc; sub(/\/.*/, "", to); sub(/".*/, "", inc)
        if (to == folder || (folder ":" to) in allowed) continue
        if (!(to in level)) {
          printf "%s:%d: includes %s, of a folder outside the layering\n", file, line, inc; bad++
        } else if (level[to] >= level[folder]) {
          printf "%s:%d: includes %s: %s/ is not below %s/\n", file, line, inc, to, folder; bad++
        }
      }
      close(file)
    }
    END { exit bad > 0 }'
