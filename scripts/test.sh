#!/usr/bin/env bash
# Installs what is missing, builds both presets and runs every suite: the native build on the
# simulated machine (with AddressSanitizer and UBSan, then ThreadSanitizer), the fuzz targets for a
# bounded time each, the Windows build under Wine, and the release package twice (the same bytes).
# Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh || exit 1

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs ctest with the given arguments and adds its counts to the totals.
run_ctest() {
  local status=0
  ctest "$@" 2>&1 | tee "$log" || status=1
  local line total bad
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "test.sh: ctest $* reported no tests"
    failed=$((failed + 1))
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  if [ $status -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
}

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

if build linux; then run_ctest --preset linux; else echo "test.sh: linux build failed"; failed=$((failed + 1)); fi
if build linux-tsan; then run_ctest --preset linux-tsan; else echo "test.sh: linux-tsan build failed"; failed=$((failed + 1)); fi

# Every fuzz target for a bounded time from its seed corpus (fuzz/README.md); a finding fails.
if fuzz/run.sh "${LINKMEND_FUZZ_SECONDS:-10}"; then
  passed=$((passed + 1))
else
  echo "test.sh: fuzzing failed"; failed=$((failed + 1))
fi

if build win32; then
  . scripts/wine-env.sh
  wine_prefix_init
  wine_server_start
  run_ctest --preset win32
  wine_server_stop
else
  echo "test.sh: win32 build failed"; failed=$((failed + 1))
fi

# The release package, built twice in separate build trees, must come out byte for byte the same.
rm -f dist/linkmend-*-win32.zip
first=$(mktemp)
if scripts/package.sh && cp dist/linkmend-*-win32.zip "$first" \
   && scripts/package.sh build/package-again && cmp "$first" dist/linkmend-*-win32.zip; then
  echo "test.sh: the package is reproducible"
  passed=$((passed + 1))
else
  echo "test.sh: packaging failed or two packages differ"; failed=$((failed + 1))
fi
rm -f "$first"

echo
echo "linkmend: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
