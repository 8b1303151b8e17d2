#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table of every row: name, time, and the comparison
# each program reports in its counters. Extra rows come from bench/rows/*.sh scripts (external tools).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
printf '%-60s %14s %s\n' "benchmark" "time" "counters"
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  "$b" --benchmark_format=json --benchmark_min_time=0.5 2>/dev/null | /usr/bin/python3 -c '
import json, sys
d = json.load(sys.stdin)
for r in d["benchmarks"]:
    if r.get("run_type") == "aggregate": continue
    unit = r.get("time_unit", "ns")
    extra = " ".join(f"{k}={v:.4g}" for k, v in r.items()
                     if k not in ("name","run_name","run_type","repetitions","repetition_index","threads",
                                  "iterations","real_time","cpu_time","time_unit","family_index",
                                  "per_family_instance_index","aggregate_name","label") and isinstance(v,(int,float)))
    name, real, label = r["name"], r["real_time"], r.get("label", "")
    print(f"{name:<60} {real:>11.3f} {unit:<2} {extra} {label}")
'
done
for s in bench/rows/*.sh; do
  [ -x "$s" ] && "$s"
done
exit 0
