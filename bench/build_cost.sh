#!/usr/bin/env bash
# Build cost: wall time and peak memory of installing the package, and of
# each translation unit (written as CSV to the file given).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$1
lib=$(mktemp -d)
build=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$lib" "$build" "$logs"' EXIT
git -C "$top" ls-files -z --cached --others --exclude-standard \
  | (cd "$top" && xargs -0 cp --parents -t "$build")
makevars="$build/Makevars.bench"
cat "$top/tools/Makevars.user" > "$makevars"
echo "CXX14 = $top/bench/timed-cxx" >> "$makevars"
export TOLVARK_BUILD_LOG="$out.units"
rm -f "$TOLVARK_BUILD_LOG"
R_MAKEVARS_USER="$makevars" MAKEFLAGS="-j$(nproc)" \
  /usr/bin/time -o "$out.total" -f "total,%e,%M" \
  R CMD INSTALL --no-test-load -l "$lib" "$build" > "$logs/install.log" 2>&1 || {
    tail -n 30 "$logs/install.log"; exit 1; }
{ echo "unit,seconds,peak_kb"; cat "$TOLVARK_BUILD_LOG" "$out.total"; } > "$out"
rm -f "$TOLVARK_BUILD_LOG" "$out.total"
