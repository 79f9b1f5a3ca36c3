#!/usr/bin/env bash
# Builds the fuzz targets (linux-fuzz preset) and runs each for a bounded time from its seed
# corpus in fuzz/corpus/. A finding stops the run with a non-zero status and leaves the input in
# build/linux-fuzz/findings/.
# Usage: fuzz/run.sh [seconds per target, default 10] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-10}
shift || true
build=build/linux-fuzz
cmake --preset linux-fuzz >/dev/null
if ! cmake --build --preset linux-fuzz >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(xml_depth data_file log_config config_store anti_hijack hosts text_file netsh_name)
fi
mkdir -p "$build/findings"
# Recording the allocation stack of every block costs the file targets a sixth to a fifth of
# their time. A finding's report still names the faulting stack; to see where its memory was
# allocated and freed, run the input again with ASAN_OPTIONS=malloc_context_size=30.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0}"
status=0
for target in "${targets[@]}"; do
  # New inputs go to a working corpus in the build tree; the seeds stay as they are.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/${target}_fuzzer" "$work" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 -detect_leaks=0 \
      -artifact_prefix="$build/findings/${target}-" -print_final_stats=1 >"$build/$target.log" 2>&1; then
    echo "fuzz: $target found a failing input:"
    tail -n 40 "$build/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  fi
done
exit $status
