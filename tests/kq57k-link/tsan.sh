#!/bin/sh
# Builds the KQ-57K link suites with the thread checker and runs those labelled
# "concurrency" (loads and saves in the worker while the GUI thread reads the models).
# Usage: tests/kq57k-link/tsan.sh [build folder, default build-tsan]
set -eu
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-build-tsan}"
cmake -G Ninja -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$BUILD_DIR" --target tst_kq57kconcurrency
export QT_QPA_PLATFORM=offscreen
# Qt itself is not built with the checker: races reported inside its libraries only are not ours.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$(pwd)/tests/kq57k-link/tsan.supp"
exec ctest --test-dir "$BUILD_DIR" -L concurrency --output-on-failure
