#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test; then builds it all again with AddressSanitizer and UBSan and runs
# every test once more. Exits non-zero on any failure.
#
#   STROVANE_SANITIZED_TESTS=0 scripts/test.sh   skips the sanitized pass
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTROVANE_WERROR=ON
cmake --build "$BUILD_DIR"
# Widget tests draw offscreen; nothing needs a real display.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

[[ ${STROVANE_SANITIZED_TESTS:-1} == 0 ]] && exit 0

# The same suite with every memory error, leak and undefined operation fatal.
# Child processes (strovane-cli, the probes and helpers) inherit the options.
ASAN_BUILD_DIR=${STROVANE_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTROVANE_WERROR=ON \
  -DSTROVANE_SANITIZE=ON
cmake --build "$ASAN_BUILD_DIR"
# Nothing is suppressed: Qt, FFmpeg and the image libraries run clean here.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -j "$(nproc)"
