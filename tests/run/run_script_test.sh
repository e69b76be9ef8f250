#!/usr/bin/env bash
# The project's ./run script for a newcomer, run for real in a copy of the
# project whose build and programs are stand-ins:
# - the first run says that it configures and builds, and shows the build's
#   lines; a run with nothing to build prints nothing of the build;
# - from the project's root the programs start in build/try/, a copy of
#   examples/, and say so in one line; training there never changes
#   examples/; from any other directory they start there, silently;
# - tests/skipped_tests.sh lists the skipped tests of ctest's log and why;
# - ./run format hands the tracked C++ sources, and only those, to
#   clang-format.
#   tests/run/run_script_test.sh PROJECT_ROOT
set -euo pipefail

project=$1
tmp=$(mktemp -d /tmp/run_script_test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/expect.sh"

root="$tmp/project"
mkdir -p "$root/tests" "$tmp/stubs" "$tmp/elsewhere"
cp "$project/run" "$root/"
cp -R "$project/examples" "$root/"
cp "$project/tests/skipped_tests.sh" "$root/tests/"

# cmake: configuring makes the cache; a build prints the lines in
# $tmp/build-lines and, the first time, makes the programs. Each program
# notes where it started and "trains" the map there (appends to it).
cat >"$tmp/stubs/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "-S" ]; then
  mkdir -p build && : >build/CMakeCache.txt
  echo "-- The CXX compiler identification is GNU"
  exit 0
fi
cat "$STUB_LINES"
mkdir -p build/bin
for p in teacher mapsmith; do
  printf '#!/usr/bin/env bash\npwd -P >"%s"\nprintf x >>separable.map\n' "$STUB_CWD" >"build/bin/$p"
  chmod +x "build/bin/$p"
done
STUB
chmod +x "$tmp/stubs/cmake"
export PATH="$tmp/stubs:$PATH" STUB_LINES="$tmp/build-lines" STUB_CWD="$tmp/cwd"
original=$(cksum <"$root/examples/separable.map")

# 1. First run from the root: configure, build with progress, build/try.
printf '%s\n' "[ 10%] Built target pc" "[ 50%] Building CXX object training/teach.cpp.o" \
  "[100%] Built target teacher" >"$tmp/build-lines"
out=$(cd "$root" && ./run teacher)
expect_has "first run" "$out" "run: first run: configuring the build in build/ ..."
expect_has "first run" "$out" "run: building teacher in build/ ..."
expect_has "first run" "$out" "[ 50%] Building CXX object training/teach.cpp.o"
expect_has "first run" "$out" "run: build done"
expect_has "first run" "$out" "run: working in build/try/"
grep -qF "Built target" <<<"$out" && fail "first run: lines of targets already built are shown"
grep -qF "compiler identification" <<<"$out" && fail "first run: cmake's configure chatter is shown"
expect_eq "first run: started in" "$(cat "$tmp/cwd")" "$root/build/try"
expect_eq "first run: examples/ untouched" "$(cksum <"$root/examples/separable.map")" "$original"
for f in separable.ptn separable.pbl README.md; do
  cmp -s "$root/examples/$f" "$root/build/try/$f" || fail "build/try/$f is no copy of examples/$f"
done
expect_eq "first run: the copy was trained" "$(wc -c <"$root/build/try/separable.map")" \
  "$(($(wc -c <"$root/examples/separable.map") + 1))"

# 2. Nothing to build: only the one line about build/try; the trained copy
#    is kept, a copy deleted there comes back.
printf '%s\n' "[ 10%] Built target pc" "[100%] Built target teacher" >"$tmp/build-lines"
rm -f "$root/build/try/separable.ptn"
out=$(cd "$root" && ./run mapsmith)
expect_eq "second run" "$out" \
  "run: working in build/try/, a copy of examples/ (start from another directory to work there)"
expect_eq "second run: started in" "$(cat "$tmp/cwd")" "$root/build/try"
expect_eq "second run: the trained copy is kept" "$(wc -c <"$root/build/try/separable.map")" \
  "$(($(wc -c <"$root/examples/separable.map") + 2))"
cmp -s "$root/examples/separable.ptn" "$root/build/try/separable.ptn" || fail "a deleted copy is not made again"
expect_eq "second run: examples/ untouched" "$(cksum <"$root/examples/separable.map")" "$original"

# 3. From another directory: start there, nothing printed.
cp "$root/examples/separable.map" "$tmp/elsewhere/"
out=$(cd "$tmp/elsewhere" && "$root/run" teacher)
expect_eq "elsewhere" "$out" ""
expect_eq "elsewhere: started in" "$(cat "$tmp/cwd")" "$(cd "$tmp/elsewhere" && pwd -P)"

# 4. The skipped tests of a ctest log, with their reasons.
mkdir -p "$tmp/b/Testing/Temporary"
cat >"$tmp/b/Testing/Temporary/LastTest.log" <<'LOG'
1/3 Test: Suite.Runs
Output:
----------------------------------------------------------
[ RUN      ] Suite.Runs
[       OK ] Suite.Runs (0 ms)
<end of output>
2/3 Test: Suite.NeedsRoot
Output:
----------------------------------------------------------
[ RUN      ] Suite.NeedsRoot
/src/tests/x_test.cpp:12: Skipped
needs root to mount
a tmpfs
[  SKIPPED ] Suite.NeedsRoot (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Suite.NeedsRoot
<end of output>
3/3 Test: window_test
Output:
----------------------------------------------------------
SKIP: Xvfb is not installed
<end of output>
LOG
out=$("$root/tests/skipped_tests.sh" "$tmp/b")
expect_eq "skipped tests" "$out" "run test: skipped tests, and why:
  Suite.NeedsRoot ($tmp/b): needs root to mount a tmpfs
  window_test ($tmp/b): Xvfb is not installed"
out=$("$root/tests/skipped_tests.sh" "$tmp/none")
expect_eq "no skipped test" "$out" "run test: no test was skipped"

# 5. ./run format: the tracked .cpp and .h files, formatted in place or
#    checked; untracked ones (a build tree) and other files are left alone.
fmt="$tmp/fmt"
mkdir -p "$fmt/sub" "$fmt/build"
cp "$project/run" "$fmt/"
touch "$fmt/a.cpp" "$fmt/sub/b.h" "$fmt/notes.txt" "$fmt/build/gen.cpp"
git -C "$fmt" init -q
git -C "$fmt" add run a.cpp sub/b.h notes.txt
printf '#!/usr/bin/env bash\necho "$*" >>"%s"\n' "$tmp/clang-format-args" >"$tmp/stubs/clang-format"
chmod +x "$tmp/stubs/clang-format"
(cd "$fmt/sub" && ../run format) || fail "format: failed"
(cd "$fmt" && ./run format --check) || fail "format --check: failed"
expect_eq "format" "$(cat "$tmp/clang-format-args")" "--style=file -i a.cpp sub/b.h
--style=file --dry-run --Werror a.cpp sub/b.h"
status=0
(cd "$fmt" && ./run format --bogus 2>/dev/null) || status=$?
expect_eq "format with a bad option: status" "$status" 2

expect_none_failed "run script"
