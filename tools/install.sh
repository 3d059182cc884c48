#!/usr/bin/env bash
# Builds and installs the package into the project-local library .rlib,
# in parallel and without debug information. Skips the install when .rlib
# already holds a build of the same source. Set TOLVARK_REINSTALL=1 to
# install all the same.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
lib="$top/.rlib"
mkdir -p "$lib"

# The files an install reads, with their contents, and the R and Stan it
# builds against. The C++ tests, benchmarks, CI script and the R tests (an
# install does not copy tests/) do not change what is installed.
installed_from() {
  (cd "$top" && git ls-files -z --cached --others --exclude-standard \
     | grep -zvE '^(tests|bench|\.ci)/|\.md$' \
     | xargs -0 sha256sum 2>/dev/null
   Rscript --vanilla -e 'cat(R.version.string, format(packageVersion("rstan")),
                             format(packageVersion("StanHeaders")), "\n")') \
    | sha256sum | cut -d' ' -f1
}
key=$(installed_from)
stamp="$lib/tolvark.source-sha256"
if [ "${TOLVARK_REINSTALL:-0}" != 1 ] && [ -f "$lib/tolvark/DESCRIPTION" ] &&
   [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  echo "install: skipped, $lib already holds tolvark built from this source"
  exit 0
fi

export R_MAKEVARS_USER="$top/tools/Makevars.user"
export MAKEFLAGS="-j$(nproc)"
# the object files' symbol tables, kept in libs/ as R CMD check's own install
# keeps them, so that a check reusing this install can say which object calls
# what
export _R_SHLIB_BUILD_OBJECTS_SYMBOL_TABLES_=TRUE
# build from a copy so that object files never land in the work tree; the
# log stays beside it, and both go when the script ends
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build="$tmp/tolvark"
mkdir "$build"
git -C "$top" ls-files -z --cached --others --exclude-standard \
  | (cd "$top" && xargs -0 cp --parents -t "$build")
rm -f "$stamp"
R CMD INSTALL --no-test-load -l "$lib" "$build" >"$tmp/install.log" 2>&1 || {
  tail -n 60 "$tmp/install.log"; echo "install: R CMD INSTALL failed"; exit 1; }
# R CMD check --install=check:FILE reads this log instead of installing again
cp "$tmp/install.log" "$lib/tolvark.install.log"
echo "$key" >"$stamp"
echo "install: tolvark installed into $lib"
