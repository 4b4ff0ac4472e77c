#!/usr/bin/env bash
# Runs a small part of the test suite (small n) under valgrind's memcheck
# against an installed build, failing on any memory error: invalid reads and
# writes, use of uninitialised values, bad frees. Leaks are not counted: R
# keeps much of its memory until exit.
#
#   VALGRIND_TEST_FILTER=regex   which test files to run (default below)
#   VANTRIX_LIB=dir              test the build in dir instead of installing
set -uo pipefail
cd "$(dirname "$0")/.."

filter="${VALGRIND_TEST_FILTER:-registration|faults|frame|profile|polynomial}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

lib="${VANTRIX_LIB:-}"
if [ -z "$lib" ]; then
  lib="$work/lib"
  mkdir -p "$lib"
  mkdir -p "$work/pkg"
  tar --exclude=./.git -cf - . | tar -xf - -C "$work/pkg"
  find "$work/pkg/src" \( -name '*.o' -o -name '*.so' \) -delete
  if ! R CMD INSTALL --library="$lib" "$work/pkg" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "valgrind: install failed" >&2
    exit 1
  fi
fi

VANTRIX_LIB="$lib" VANTRIX_TEST_MAX_N=19 VANTRIX_TEST_FILTER="$filter" \
  R -d "valgrind --error-exitcode=1 --leak-check=no" \
    --vanilla --no-echo -f tools/run-tests.R >"$work/tests.log" 2>&1
rc=$?
cat "$work/tests.log"

errors="$(sed -n 's/^==[0-9]*== ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$work/tests.log" | tail -n 1)"
echo "valgrind: ${errors:-no} errors reported (files matching '$filter')"
if [ "$rc" -ne 0 ] || grep -q -E '^==[0-9]+== (Invalid|Conditional jump|Use of uninitialised|Mismatched|Source and destination)' "$work/tests.log"; then
  echo "valgrind: FAILED (exit $rc)" >&2
  exit 1
fi
