#!/usr/bin/env bash
# Times nimtor-sim end to end against the machine's floor for the same output, in one run:
# an hour of chip time of bench/sim_ramps.src (three engines ramping with one-tick steps, a
# row of the outputs file at every tick) written with --csv to a file, against cat writing
# a file of the same size. Twice: to a new file, and over an existing one (nimtor-sim
# renames a finished file over it; cat truncates it). Then the library alone on the
# bundled examples' 10 s (Google Benchmark). Needs hyperfine, GNU time and python3.
# RUNS=N sets the runs per median; CPU=K runs everything on processor K (taskset), since
# on a shared virtual machine one processor can be a third slower than another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-10}
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset bench -S "$root" >/dev/null
cmake --build --preset bench >/dev/null
sim="$root/build/bench/nimtor-sim"
cp "$root/bench/sim_ramps.src" "$work/"
cd "$work"
"$sim" --seconds 3600 --csv floor.csv sim_ramps.src

time_both() {  # $1: new or replace; writes $1.sim.json and $1.cat.json
  local prepare_sim=() prepare_cat=()
  if [ "$1" = new ]; then
    prepare_sim=(--prepare "rm -f hour.csv")
    prepare_cat=(--prepare "rm -f copy.csv")
  fi
  sync
  hyperfine -N --warmup 2 --runs "$runs" "${prepare_sim[@]}" --export-json "$1.sim.json" \
    "${pin[*]} $sim --seconds 3600 --csv hour.csv sim_ramps.src" >/dev/null
  sync
  hyperfine --warmup 2 --runs "$runs" "${prepare_cat[@]}" --export-json "$1.cat.json" \
    "${pin[*]} cat floor.csv > copy.csv" >/dev/null
}
time_both new
time_both replace
cmp -s hour.csv floor.csv || { echo "sim_run: the outputs file changed between runs" >&2; exit 1; }
peak=$(/usr/bin/time -f "%M" "$sim" --seconds 3600 --csv hour.csv sim_ramps.src 2>&1 >/dev/null | tail -n 1)
python3 - "$(stat -c %s hour.csv)" "$peak" <<'PY'
import json, os, sys
size, peak = int(sys.argv[1]), int(sys.argv[2])
print("1 h of sim_ramps.src, --csv of %d bytes, peak %d KiB, load %.2f %.2f %.2f" % ((size, peak) + os.getloadavg()))
print("%-8s %10s %10s %10s %10s %8s" % ("file", "sim ms", "user ms", "sys ms", "cat ms", "ratio"))
for case in ("new", "replace"):
    sim = json.load(open(case + ".sim.json"))["results"][0]
    cat = json.load(open(case + ".cat.json"))["results"][0]
    print("%-8s %10.1f %10.1f %10.1f %10.1f %8.2f" % (case, sim["median"] * 1e3, sim["user"] * 1e3,
          sim["system"] * 1e3, cat["median"] * 1e3, sim["median"] / cat["median"]))
PY
"${pin[@]}" "$root/build/bench/bench/sim_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
