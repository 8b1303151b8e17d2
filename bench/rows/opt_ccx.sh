#!/usr/bin/env bash
# Rows of opt.exe next to CalculiX on the same frames, each as a whole process: one analysis of the
# 5,041-node grid (CalculiX: B31, one element per member), and a whole sizing run of the default vault
# network (CalculiX: one analysis of its final frame).
set -euo pipefail
cd "$(dirname "$0")/../.."
fixtures=build-bench/bench/opt_bench_fixtures
opt=$(pwd)/build-bench/bin/opt.exe
[ -x "$fixtures" ] && [ -x "$opt" ] || { echo "opt rows: build-bench is missing (run bench/run.sh)"; exit 0; }
if ! command -v ccx >/dev/null; then
  printf '%-60s %14s %s\n' "opt_ccx" "skipped" "ccx is not installed (apt-get install calculix-ccx)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # runs "$@" in folder $1, prints the wall time in seconds
  local dir=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

row() {  # name, ours, theirs
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.1f", b / a }')
  printf '%-60s %11.3f s  ccx=%.3f s speedup=%s\n' "$1" "$2" "$3" "$ratio"
}

mkdir -p "$work/grid" "$work/vault"
"$fixtures" grid "$work/grid"
"$fixtures" inp "$work/grid"
ours=$(seconds "$work/grid" "$opt")
theirs=$(seconds "$work/grid" ccx -i frame)
grep -q "displacements" "$work/grid/frame.dat" 2>/dev/null || theirs=nan
row "opt.exe analysis, grid 5041 nodes 9940 members" "$ours" "$theirs"

"$fixtures" vault "$work/vault"
ours=$(seconds "$work/vault" "$opt")
"$fixtures" inp "$work/vault"
theirs=$(seconds "$work/vault" ccx -i frame)
analyses=$(grep -o '[0-9]* analyses' "$work/vault/message.txt" | head -1)
row "opt.exe sizing run, default vault ($analyses)" "$ours" "$theirs"
