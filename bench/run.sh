#!/usr/bin/env bash
# Times the real nimtor end to end against the machine's floor for the same work, in the
# same run, and prints the ratios and nimtor's peak memory.
#   large source: floor = cat SRC SRC > OUT (read the source twice, write a file its size)
#   small source: floor = cat SRC > /dev/null as a whole process
# Needs hyperfine (apt-get install hyperfine), GNU time (/usr/bin/time) and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset bench -S "$root" >/dev/null
cmake --build --preset bench >/dev/null
nimtor="$root/build/bench/nimtor"
gen="$root/build/bench/bench/make_source"

"$gen" mixed 1000000 >"$work/mixed.src"
"$gen" labels 100000 >"$work/labels.src"
"$gen" labels 800000 >"$work/labels-1m.src"
"$gen" comments 200000 >"$work/comments.src"
"$gen" long 20000 >"$work/long.src"
"$gen" errors 500000 >"$work/errors.src"
"$gen" mixed 250000 >"$work/mixed-250k.src"
"$gen" mixed 500000 >"$work/mixed-500k.src"
cp "$root"/examples/*.src "$work/"

median() {  # hyperfine JSON -> median seconds of command N
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['median'])" "$1" "$2"
}
peak_kb() { { /usr/bin/time -f "%M" "$nimtor" "$1" 2>&1 >/dev/null || true; } | tail -n 1; }

printf '%-16s %10s %10s %10s %8s %10s %8s %12s %12s\n' source bytes "nimtor ms" "floor ms" ratio "-w ms" "-w ratio" "peak KiB" "size+16MiB"
cd "$work"
for name in mixed-250k mixed-500k mixed labels labels-1m comments long errors; do
  src="$name.src"
  # The plain run prints every warning; -w shows what the assembly itself costs.
  hyperfine -N -i --warmup 2 --runs "$runs" --output=null --export-json "$name.json" \
    "$nimtor $src" "$nimtor -w $src" >/dev/null
  hyperfine --warmup 2 --runs "$runs" --export-json "$name.floor.json" \
    "cat $src $src > floor.out" >/dev/null
  t=$(median "$name.json" 0); w=$(median "$name.json" 1); f=$(median "$name.floor.json" 0)
  size=$(stat -c %s "$src")
  python3 -c "import sys; s,t,f,p,w=int(sys.argv[2]),float(sys.argv[3]),float(sys.argv[4]),int(sys.argv[5]),float(sys.argv[6]); \
print('%-16s %10d %10.1f %10.1f %8.2f %10.1f %8.2f %12d %12d' % (sys.argv[1], s, t*1e3, f*1e3, t/f, w*1e3, w/f, p, s//1024+16384))" \
    "$src" "$size" "$t" "$f" "$(peak_kb "$src")" "$w"
done
for src in $(cd "$root/examples" && ls *.src); do
  hyperfine -N -i --warmup 5 --runs $((runs * 5)) --output=null --export-json ex.json \
    "$nimtor $src" "cat $src" >/dev/null
  t=$(median ex.json 0); f=$(median ex.json 1)
  python3 -c "import sys; t,f=float(sys.argv[3]),float(sys.argv[4]); \
print('%-16s %10s %10.2f %10.2f %8.2f %12s' % (sys.argv[1], sys.argv[2], t*1e3, f*1e3, t/f, sys.argv[5]))" \
    "$src" "$(stat -c %s "$src")" "$t" "$f" "$(peak_kb "$src")"
done
