#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
# The tests build a tree of their own, ./build/test, and never touch the
# program folder ./scripts/run.sh uses. The test build leaves the benchmark
# programs and debug information out: same optimisation as the program, a
# shorter build.
build="${ORVO_TEST_BUILD_DIR:-$root/build/test}"
ORVO_BUILD_DIR="$build" "$root/scripts/build.sh" -DORVO_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
cd "$build"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
status=0
ctest --output-on-failure -j"$(nproc)" --timeout 600 || status=$?

# Fuzz build: clang with the sanitizers, only the fuzz targets and what they
# need; each fuzzer runs for a bounded time as a test.
fuzz_build="${ORVO_FUZZ_BUILD_DIR:-$root/build/fuzz}"
fuzz_status=0
{
  cmake -S "$root" -B "$fuzz_build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVO_FUZZ=ON -DORVO_BUILD_GUI=OFF -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" >/dev/null &&
  cmake --build "$fuzz_build" -j"$(nproc)" --target fuzz_json fuzz_kit fuzz_dispatch &&
  ctest --test-dir "$fuzz_build" --output-on-failure -j"$(nproc)"
} || fuzz_status=$?

if [ "$status" -ne 0 ]; then exit "$status"; fi
exit "$fuzz_status"
