#!/usr/bin/env bash
# Installs what building and testing tolvark needs on Debian 12, as root.
# Only runs apt when something is missing.
set -euo pipefail
# roxygen2 regenerates man/ and NAMESPACE; bayesplot and gridExtra draw the
# main job's picture; withr serves the tests
packages=(r-base-dev r-cran-rstan r-cran-testthat r-cran-codetools r-cran-withr
          r-cran-roxygen2 r-cran-bayesplot r-cran-gridextra libboost1.74-dev libtbb-dev
          cmake g++ make googletest libgtest-dev ${TOLVARK_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
