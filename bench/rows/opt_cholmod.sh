#!/usr/bin/env bash
# opt.exe on triangulated vault shells of 50,176 and 99,856 nodes next to CHOLMOD alone on the very
# system opt.exe assembles (opt_bare_solve: its default ordering, analyse + factorise + solve), each a
# process of its own with its peak memory; and a 20-step sizing run of the 50,176-node shell next to
# its single analysis. OpenBLAS runs one thread in every process (OPENBLAS_NUM_THREADS=1), so the rows
# compare work, not the machine's free cores. VORNAK_OPT_BENCH_SIZES (default "224 316") picks the
# shells by nodes per side.
set -euo pipefail
cd "$(dirname "$0")/../.."
fixtures=build-bench/bench/opt_bench_fixtures
bare=build-bench/bench/opt_bare_solve
opt=$(pwd)/build-bench/bin/opt.exe
[ -x "$fixtures" ] && [ -x "$bare" ] && [ -x "$opt" ] || exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export OPENBLAS_NUM_THREADS=1
/usr/bin/python3 - "$tmp" "$fixtures" "$bare" "$opt" "${VORNAK_OPT_BENCH_SIZES:-224 316}" <<'PY'
import os, re, subprocess, sys, time
tmp, fixtures, bare, opt, sizes = sys.argv[1:6]

def run(cmd, cwd=None):
    """Wall time (s), peak resident size (MB) and standard output of one child process."""
    t = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = p.stdout.read().decode()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t
    if os.WEXITSTATUS(status) not in (0, 1) or (cwd is None and status != 0):
        sys.exit(f"{cmd} failed ({status})")
    return wall, usage.ru_maxrss / 1024, out

def row(name, seconds, **counters):
    extra = " ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}" for k, v in counters.items())
    print(f"{name:<60} {seconds:>11.3f} s  {extra}")

for side in sizes.split():
    nodes = int(side) ** 2
    folder = os.path.join(tmp, f"shell{side}")
    subprocess.run([fixtures, "shell", side, folder], check=True)
    system = os.path.join(tmp, f"shell{side}.bin")
    subprocess.run([bare, "dump", folder, system], check=True, stdout=subprocess.DEVNULL)
    _, bare_mb, out = run([bare, "solve", system])
    analyse_s, factor_s, solve_s, bare_s, _, lnz, order = out.split()[:7]
    bare_s = float(bare_s)
    os.remove(system)
    row(f"CHOLMOD alone: analyse+factorise+solve, shell {nodes}", bare_s, analyse_s=float(analyse_s),
        factorise_s=float(factor_s), solve_s=float(solve_s), factor_entries=float(lnz), ordering=order,
        peak_MB=bare_mb)
    _, lin_mb, out = run([bare, "analyse", folder])
    read_s, prep_s, an_s, lin_s, _, eqs = out.split()[:6]
    lin_s = float(lin_s)
    row(f"opt linear analysis alone, shell {nodes}", lin_s, read_s=float(read_s), prepare_s=float(prep_s),
        analyse_s=float(an_s), equations=int(eqs), over_bare=lin_s / bare_s, goal=3, peak_MB=lin_mb,
        peak_over_bare=lin_mb / bare_mb, goal_peak=1.5)
    wall, mb, _ = run([opt], cwd=folder)
    msg = open(os.path.join(folder, "message.txt"), encoding="latin-1").read()
    lcr = re.search(r"lambda_cr: ([0-9.eE+-]+)", msg)
    row(f"opt.exe nmax 0 (analysis and buckling), shell {nodes}", wall, lambda_cr=float(lcr.group(1)) if lcr else 0.0,
        over_bare=wall / bare_s, goal=3, peak_MB=mb, peak_over_bare=mb / bare_mb, goal_peak=1.5)
    if side == sizes.split()[0]:
        single = wall
        sizing = os.path.join(tmp, f"sizing{side}")
        subprocess.run([fixtures, "shell", side, sizing, "20"], check=True)
        wall, mb, _ = run([opt], cwd=sizing)
        msg = open(os.path.join(sizing, "message.txt"), encoding="latin-1").read()
        steps = re.search(r"(\d+) sizing steps?", msg) or re.search(r"(\d+) steps?", msg)
        analyses = re.search(r"(\d+) analyses", msg)
        n_steps = int(steps.group(1)) if steps else 20
        row(f"opt.exe sizing run, shell {nodes}", wall, steps=n_steps,
            analyses=int(analyses.group(1)) if analyses else 0, single_s=single, over_single=wall / single,
            goal=n_steps + 5, over_linear_analysis=wall / lin_s, peak_MB=mb)
PY
