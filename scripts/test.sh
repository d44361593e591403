#!/usr/bin/env bash
# Builds Mirovox and runs every test: the plain build, then the tests again
# under AddressSanitizer (leak detection on) + UndefinedBehaviorSanitizer
# (with float-to-integer overflow checks), then the threading
# stress test under ThreadSanitizer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Sanitizer reports go to files, shown when a run fails: a report made while
# a test captures standard error, or in a death test's child, is kept whole.
run_ctest() {
  local dir=$1
  shift
  rm -rf "$dir/sanitizer-logs" && mkdir -p "$dir/sanitizer-logs"
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@"; then
    for f in "$dir"/sanitizer-logs/*; do
      [ -e "$f" ] && { echo "== $f"; cat "$f"; }
    done
    return 1
  fi
}

echo "== Build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
run_ctest build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIROVOX_BUILD_BENCH=OFF \
  -DMIROVOX_SANITIZE=address,undefined,float-cast-overflow >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$PWD/build-asan/sanitizer-logs/asan" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$PWD/build-asan/sanitizer-logs/ubsan" \
  run_ctest build-asan

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROVOX_BUILD_BENCH=OFF \
  -DMIROVOX_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target codan_stress_test
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$PWD/build-tsan/sanitizer-logs/tsan" \
  run_ctest build-tsan -R '^CodanStress\.'
