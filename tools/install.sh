#!/usr/bin/env bash
# Builds and installs the package into the project-local library .rlib,
# in parallel and without debug information.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$top/.rlib"
export R_MAKEVARS_USER="$top/tools/Makevars.user"
export MAKEFLAGS="-j$(nproc)"
# build from a copy so that object files never land in the work tree
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
git -C "$top" ls-files -z --cached --others --exclude-standard \
  | (cd "$top" && xargs -0 cp --parents -t "$build")
R CMD INSTALL --no-test-load -l "$top/.rlib" "$build" >"$build.log" 2>&1 || {
  tail -n 60 "$build.log"; echo "install: R CMD INSTALL failed"; exit 1; }
rm -f "$build.log"
echo "install: tolvark installed into $top/.rlib"
