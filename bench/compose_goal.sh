#!/usr/bin/env bash
# The goal table of nimtor-compose: every bundled example run on the simulator to a levels
# file (nimtor-sim examples/X.src --seconds 60 --csv), composed back with tolerance 0, and
# compared: the example's words against the composed program's, and the time nimtor-compose
# takes end to end (hyperfine, median of RUNS runs, default 10). Each composed program is run
# again for 60 s and its levels file must be the example's byte for byte. Needs hyperfine
# and python3; builds the bench preset first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset bench -S "$root" >/dev/null
cmake --build --preset bench >/dev/null
bin="$root/build/bench"
cd "$work"
echo "| example | rows | example words | composed words | engines | compose ms |"
echo "|---|---:|---:|---:|---:|---:|"
for src in "$root"/examples/*.src; do
  name=$(basename "$src" .src)
  cp "$src" .
  free=$("$bin/nimtor" -o "$name.hand" "$name.src" | sed -n 's/^Free memory: //p')
  "$bin/nimtor-sim" "$name.src" --seconds 60 --csv "$name.csv"
  "$bin/nimtor-compose" --tolerance 0 --json -o "$name.composed" "$name.csv" > "$name.json"
  "$bin/nimtor-sim" "$name.composed.src" --seconds 60 --csv "$name.again.csv"
  cmp -s "$name.csv" "$name.again.csv" || { echo "compose_goal: $name composed differs" >&2; exit 1; }
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$name.time.json" \
    "$bin/nimtor-compose --tolerance 0 -q -o $name.composed $name.csv" >/dev/null 2>&1
  python3 - "$name" "$free" <<'EOF'
import json, sys
name, free = sys.argv[1], int(sys.argv[2])
report = json.load(open(f"{name}.json"))
rows = sum(1 for _ in open(f"{name}.csv")) - 1
median = json.load(open(f"{name}.time.json"))["results"][0]["median"] * 1000
print(f"| {name}.src | {rows} | {96 - free} | {report['words']} | {len(report['engines'])} | {median:.1f} |")
EOF
done
