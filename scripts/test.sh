#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test. Exits non-zero on any failure.
#
#   scripts/test.sh             the plain suite: what to run while working
#   scripts/test.sh --sanitize  then builds it all again with AddressSanitizer
#                               and UBSan and runs every test once more, as CI
#                               does; expect it to take several times as long
#   scripts/test.sh --cluster   then runs the README's Slurm job array and its
#                               GNU parallel recipe over ssh, on daemons of
#                               their own on this machine (scripts/cluster-check.sh;
#                               as root; a few minutes). CI leaves it out
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
cluster=0
for arg in "$@"; do
  case $arg in
    --sanitize) sanitize=1 ;;
    --cluster) cluster=1 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown argument \"$arg\" (try --help)" >&2; exit 2 ;;
  esac
done

scripts/deps.sh
source scripts/compiler-cache.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER_CACHE[@]}" -DSTROVANE_WERROR=ON
cmake --build "$BUILD_DIR"
# Widget tests draw offscreen; nothing needs a real display.
# A test that hangs fails after ten minutes instead of holding CI to its
# limit; tests that need longer set their own TIMEOUT.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)"

[[ $cluster == 0 ]] || scripts/cluster-check.sh "$BUILD_DIR"

[[ $sanitize == 1 ]] || exit 0

# The same suite with every memory error, leak and undefined operation fatal.
# Child processes (strovane-cli, the probes and helpers) inherit the options.
ASAN_BUILD_DIR=${STROVANE_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER_CACHE[@]}" -DSTROVANE_WERROR=ON \
  -DSTROVANE_SANITIZE=ON
cmake --build "$ASAN_BUILD_DIR"
# Nothing is suppressed: Qt, FFmpeg and the image libraries run clean here,
# except two faults of system libraries that only the desktop test's real X
# display reaches (tests/desktop/DesktopRunTest.cpp says which).
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)"
