#!/usr/bin/env bash
# admesh (Debian's STL tool) reading the same 200,000-triangle models as stl_bench, as a yardstick
# for BM_ImportStl: one row per form, in bench/run.sh's table layout (median of five runs).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build-bench/bench/stl_bench
if ! command -v admesh >/dev/null; then
  printf '%-60s %14s %s\n' "admesh_read (admesh not installed)" "-" ""
  exit 0
fi
[ -x "$bench" ] || exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-stl-files="$tmp"
for form in ascii binary; do
  # -c: read and summarise only, no checks or repairs.
  /usr/bin/python3 - "$tmp/roof_$form.stl" "admesh_read/${form}_200000" <<'PY'
import os, statistics, subprocess, sys, time
path, name = sys.argv[1], sys.argv[2]
times = []
for _ in range(5):
    t = time.perf_counter()
    subprocess.run(["admesh", "-c", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - t) * 1000)
mb = os.path.getsize(path) / 1e6
print(f"{name:<60} {statistics.median(times):>11.3f} ms MB={mb:.4g} triangles=200000 ")
PY
done
