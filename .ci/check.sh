#!/usr/bin/env bash
# R CMD check of the built package; fails on any ERROR or WARNING. The PDF
# manual is skipped: CI has no LaTeX, and the Rd files are checked anyway. The
# vignette is built (knitr, rmarkdown and pandoc must be installed).
set -euo pipefail
src=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
R CMD build "$src" >build.log 2>&1 || { cat build.log; exit 1; }
_R_CHECK_CRAN_INCOMING_=false _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false \
  R CMD check --as-cran --no-manual vantrix_*.tar.gz >check.log 2>&1 || true
grep -E '^\* checking .*\.\.\. (NOTE|WARNING|ERROR)|^Status' -A4 vantrix.Rcheck/00check.log || true
if grep -q -E '^Status: .*(ERROR|WARNING)' vantrix.Rcheck/00check.log || ! grep -q '^Status' vantrix.Rcheck/00check.log; then
  cat check.log
  exit 1
fi
