#!/usr/bin/env bash
# Rebuilds sized.dvl and its results file: a small vault sized by the real opt.exe. Where the optimiser
# of this build writes no check.txt or buckle.txt yet, stand-ins computed from its forces and
# displacements (same file forms) are added, so every results mode has something to draw.
# usage: tests/data/results/make_sized.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?build folder}" && pwd)/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
cp "$bin/opt.exe" "$work/app/opt-real.exe"
cat >"$work/app/opt.exe" <<'SH'
#!/usr/bin/env bash
set -e
cd "$(dirname "$0")"
./opt-real.exe "$@"
[ -f check.txt ] && [ -f buckle.txt ] && exit 0
python3 - <<'PY'
import math
forces = [l.split() for l in open("force.txt") if l.strip()]
widths = {int(t[0]): float(t[3]) for t in (l.split() for l in open("optmem.txt") if l.strip())}
peak = max(max(abs(float(x)) for x in f[3:]) for f in forces) or 1.0
with open("check.txt", "w") as out:
    out.write("member node1 node2 width L N_Ed N_cr chi u_section u_shear u_vonmises u_flexural u_ltb "
              "u_interaction ratio governing\n")
    for f in forces:
        n = (float(f[9]) - float(f[3])) / 2
        m = max(math.hypot(float(f[7]), float(f[8])), math.hypot(float(f[13]), float(f[14])))
        u = [abs(n) / peak, 0.3 * m / peak, abs(n) / peak * 0.9, 1.3 * (abs(n) + m) / peak if n < 0 else 0.0,
             0.5 * m / peak, (abs(n) + m) / peak]
        names = ["section", "shear", "vonmises", "flexural", "ltb", "interaction"]
        g = max(range(6), key=lambda i: u[i])
        out.write(" ".join([f[0], f[1], f[2], "%g" % widths[int(f[0])], "0", "%g" % n, "100",
                            "0.8" if n < 0 else "1"] + ["%.6g" % x for x in u] + ["%.6g" % u[g], names[g]]) + "\n")
disp = [l.split() for l in open("disp.txt") if l.strip()]
big = max(math.sqrt(sum(float(x) ** 2 for x in d[1:4])) for d in disp) or 1.0
with open("buckle.txt", "w") as out:
    out.write("lambda_cr 4.2 6.8 9.1\n")
    for d in disp:
        # The mode of a stand-in: the static shape turned across the span.
        out.write(" ".join([d[0]] + ["%.6g" % (float(x) / big) for x in (d[2], d[1], d[3])] + ["0", "0", "0"]) + "\n")
PY
SH
chmod +x "$work/app/opt.exe"
export VORNAK_APPDIR=$work/app
cli=$bin/vornak-cli
"$cli" new vault -o "$work/sized.dvl"
"$cli" generate lattice "$work/sized.dvl" --max-length 0.3 --min-length 0.2
"$cli" load "$work/sized.dvl" --nodes 10,12,14 --vertical 15
"$cli" optimize "$work/sized.dvl" --auto >/dev/null
cp "$work/sized.dvl" "$work/sized.dvl.results.json" "$here/"
"$cli" results "$here/sized.dvl" --top 5
# The same design after an edit, with the results of the state before it: out of date.
"$cli" load "$work/sized.dvl" --nodes 16 --vertical 5 -o "$here/stale.dvl"
cp "$here/sized.dvl.results.json" "$here/stale.dvl.results.json"
