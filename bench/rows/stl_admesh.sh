#!/usr/bin/env bash
# STL import next to admesh (Debian's STL tool) on the same 200,000-triangle models as stl_bench, in
# bench/run.sh's table layout, with the ratio and both peak memories. Two rows per form:
#   import           `vornak-cli new stl MODEL --print`: reads the file, merges the vertices into nodes,
#                    finds each edge once as a member, keeps the triangles and normals, normalises the
#                    model and prints the design's summary;
#   import_and_save  the same with -o: the .dvl written, synchronised to the disk and renamed into place.
# against `admesh -e MODEL`: reads the file, matches every facet edge with its neighbour's exactly (a hash
# of the edges), computes the volume and prints its statistics, nothing written. Both are whole process
# runs from the page cache. The programs take turns, one run of each per round after a round to warm the
# cache, and each time is the median of its rounds, so a burst of load on a shared machine falls on all
# of them alike.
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
import os, statistics, sys, time
tmp, form, cli = sys.argv[1], sys.argv[2], sys.argv[3]
model = os.path.join(tmp, f"roof_{form}.stl")
rounds = 11
def once(cmd):
    """Wall time (ms) of one run and its peak resident size (MB)."""
    t = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1); os.dup2(fd, 2)
        os.execv(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    ms = (time.perf_counter() - t) * 1000
    if status != 0: sys.exit(f"{cmd} failed")
    return ms, usage.ru_maxrss / 1024
runs = {
    "admesh": ["/usr/bin/admesh", "-e", model],
    "import": [cli, "new", "stl", model, "--print"],
    "import_and_save": [cli, "new", "stl", model, "-o", os.path.join(tmp, "out.dvl")],
}
times = {k: [] for k in runs}
peak = {k: 0.0 for k in runs}
for r in range(rounds + 1):
    for k, cmd in runs.items():
        ms, mb = once(cmd)
        peak[k] = max(peak[k], mb)
        if r > 0: times[k].append(ms)
theirs = statistics.median(times["admesh"])
goal = 1.0 if form == "binary" else 0.8
for what in ("import", "import_and_save"):
    ours = statistics.median(times[what])
    name = f"stl_{what}_vs_admesh_e/{form}_200000"
    print(f"{name:<60} {ours:>11.3f} ms admesh_ms={theirs:.4g} ratio={ours / theirs:.3g} goal={goal} "
          f"peak_MB={peak[what]:.4g} admesh_peak_MB={peak['admesh']:.4g}")
PY
done
