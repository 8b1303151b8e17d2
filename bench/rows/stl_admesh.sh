#!/usr/bin/env bash
# STL import next to admesh (Debian's STL tool) on the same 200,000-triangle models as stl_bench:
# `vornak-cli new stl` against `admesh -e` (read, exact edge check, nothing written), each the median of
# seven runs, with the ratio and both peak memories, in bench/run.sh's table layout. Two rows per form:
# the import alone (--print: read, network, summary; like for like with admesh) and the import with the
# design saved (-o: the .dvl written, synchronised to the disk and renamed into place).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build-bench/bench/stl_bench
cli=build-bench/bin/vornak-cli
if ! command -v admesh >/dev/null; then
  printf '%-60s %14s %s\n' "stl_vs_admesh (admesh not installed)" "-" ""
  exit 0
fi
[ -x "$bench" ] && [ -x "$cli" ] || exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-stl-files="$tmp"
for form in binary ascii; do
  /usr/bin/python3 - "$tmp" "$form" "$cli" <<'PY'
import os, resource, statistics, subprocess, sys, time
tmp, form, cli = sys.argv[1], sys.argv[2], sys.argv[3]
model = os.path.join(tmp, f"roof_{form}.stl")
def run(cmd):
    """Median wall time (ms) of seven runs and the largest peak resident size (MB) of one child."""
    times, peak = [], 0.0
    for _ in range(7):
        t = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            fd = os.open(os.devnull, os.O_WRONLY)
            os.dup2(fd, 1); os.dup2(fd, 2)
            os.execv(cmd[0], cmd)
        _, status, usage = os.wait4(pid, 0)
        times.append((time.perf_counter() - t) * 1000)
        if status != 0: sys.exit(f"{cmd} failed")
        peak = max(peak, usage.ru_maxrss / 1024)
    return statistics.median(times), peak
theirs, theirs_mb = run(["/usr/bin/admesh", "-e", model])
goal = 1.0 if form == "binary" else 0.8
for what, args in (("import", ["--print"]), ("import_and_save", ["-o", os.path.join(tmp, "out.dvl")])):
    ours, ours_mb = run([cli, "new", "stl", model] + args)
    name = f"stl_{what}_vs_admesh_e/{form}_200000"
    print(f"{name:<60} {ours:>11.3f} ms admesh_ms={theirs:.4g} ratio={ours / theirs:.3g} goal={goal} "
          f"peak_MB={ours_mb:.4g} admesh_peak_MB={theirs_mb:.4g}")
PY
done
