#!/usr/bin/env bash
# Fails when man/ or NAMESPACE differ from what roxygen2 makes of the
# comments in R/: regenerates them in a copy of the tree and compares.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tar --exclude=./.git -cf - . | tar -xf - -C "$work"
(cd "$work" && Rscript -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)' >roxygen.log 2>&1) || {
  cat "$work/roxygen.log"; echo "docs: roxygen2 failed" >&2; exit 1; }
if ! diff -ru man "$work/man" || ! diff -u NAMESPACE "$work/NAMESPACE"; then
  echo "docs: man/ or NAMESPACE is out of date; run roxygen2::roxygenise(load_code = roxygen2::load_source)" >&2
  exit 1
fi
echo "docs: man/ and NAMESPACE match the roxygen comments"
