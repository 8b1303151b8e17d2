#!/usr/bin/env bash
# Seed corpora made by the project's own commands (when the normal build exists).
set -euo pipefail
cd "$(dirname "$0")/.."
dest=$1
cli=build/bin/vornak-cli
mkdir -p "$dest/archive_fuzz"
if [ -x "$cli" ]; then
  for s in vault dome torus twisted; do "$cli" new $s -o "$dest/archive_fuzz/$s.dvl" >/dev/null 2>&1 || true; done
  "$cli" hole "$dest/archive_fuzz/vault.dvl" --add 0.5 0.5 0.1 -o "$dest/archive_fuzz/vault_hole.dvl" >/dev/null 2>&1 || true
fi
mkdir -p "$dest/stl_fuzz"
cp tests/data/stl/*.stl "$dest/stl_fuzz/" 2>/dev/null || true
# A binary twin, when admesh is there to make one.
if command -v admesh >/dev/null && [ -f tests/data/stl/cube_10x5x2.stl ]; then
  admesh -c -b "$dest/stl_fuzz/cube_binary.stl" tests/data/stl/cube_10x5x2.stl >/dev/null 2>&1 || true
fi
# The optimiser's four inputs as one seed (opt.txt, dv.txt, load.txt, out.txt joined by NUL bytes).
mkdir -p "$dest/opt_input_fuzz"
ex=tests/data/exchange
if [ -f $ex/opt_default_auto.txt ]; then
  { cat $ex/opt_default_auto.txt; printf '\0'; printf '0.001 0.025 0.05 0.075'; printf '\0';
    cat $ex/load_one.txt; printf '\0'; cat $ex/out_three.txt; } > "$dest/opt_input_fuzz/three_nodes"
fi
# tree.exe's two inputs as one seed (tree.txt, NUL, surf.txt).
mkdir -p "$dest/tree_input_fuzz"
if [ -f $ex/tree_default.txt ] && [ -f $ex/surf_vault.txt ]; then
  { cat $ex/tree_default.txt; printf '\0'; cat $ex/surf_vault.txt; } > "$dest/tree_input_fuzz/vault"
  { cat $ex/tree_regions.txt; printf '\0'; cat $ex/surf_vault.txt; } > "$dest/tree_input_fuzz/regions"
fi
