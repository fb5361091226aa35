#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from the committed seed corpus and fails on
# any finding. Usage: tests/fuzz/run.sh [seconds per target] [build directory]
# New inputs go to a scratch corpus, so the committed one never changes; a faulty input
# is saved under the scratch directory and printed. One input taking 30 s is a hang: a
# busy machine can stall a sound one for several seconds, so the limit is not tighter.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build/fuzz}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nimtor-fuzz.XXXXXX")"
status=0
# Each target runs on one processor, so as many run at once as there are processors.
jobs="${FUZZ_JOBS:-$(nproc)}"
fuzz() {
  local target="$1"
  mkdir -p "$scratch/$target" "$scratch/findings"
  "$build/tests/fuzz/${target}_fuzz" "$scratch/$target" "$root/tests/fuzz/corpus/$target" \
    -dict="$root/tests/fuzz/$target.dict" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/findings/$target-" \
    > "$scratch/$target.log" 2>&1
}
targets=(assemble operands sim compose lsp)
pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzzing $target for ${seconds}s"
  fuzz "$target" &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "${targets[$i]}:"
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|Done )' "$scratch/${targets[$i]}.log" || true
done
# libFuzzer also saves inputs that merely ran slowly (slow-unit-*); those are not faults.
faults="$(find "$scratch/findings" -type f ! -name '*slow-unit-*')"
if [ -n "$faults" ] || [ "$status" -ne 0 ]; then
  echo "fuzzing found faults:"
  for log in "$scratch"/*.log; do tail -n 40 "$log"; done
  for finding in $faults; do
    echo "== $finding"; od -c "$finding" | head -n 20
  done
  exit 1
fi
rm -rf "$scratch"
echo "fuzzing: no findings"
