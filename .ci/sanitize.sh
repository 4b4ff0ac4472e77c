#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# into a side library and runs the whole test suite against the stock R,
# with the sanitizer runtimes preloaded, up to n = 22: every path of the
# transforms below their staged regions; the larger cases run in the full
# test command. Fails when the build or a test fails, or when any sanitizer
# report appears in the output: a runtime that is preloaded into an
# uninstrumented R does not always abort on its own.
set -uo pipefail
cd "$(dirname "$0")/.."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
lib="$work/lib"
mkdir -p "$lib"

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cat >"$work/Makevars" <<MAKEVARS
CXX17FLAGS = $flags
CXXFLAGS = $flags
LDFLAGS = -fsanitize=address,undefined
MAKEVARS

# Built from a copy, so that no instrumented object is left in src/ for a
# later plain build to pick up. The test load would fail: the runtimes must
# come first in the process, which only the preload below arranges.
mkdir -p "$work/pkg"
tar --exclude=./.git -cf - . | tar -xf - -C "$work/pkg"
find "$work/pkg/src" \( -name '*.o' -o -name '*.so' \) -delete
if ! R_MAKEVARS_USER="$work/Makevars" R CMD INSTALL --no-test-load \
    --library="$lib" "$work/pkg" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "sanitize: the sanitized build failed" >&2
  exit 1
fi
if ! grep -q -- "-fsanitize=address,undefined" "$work/install.log"; then
  cat "$work/install.log"
  echo "sanitize: the build did not use the sanitizer flags" >&2
  exit 1
fi

preload="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)"
# detect_leaks=0: R keeps much of its memory until exit, and that is not ours.
# allow_user_segv_handler=1: R installs its own handler for C stack overflow.
LD_PRELOAD="$preload" \
ASAN_OPTIONS="detect_leaks=0:allow_user_segv_handler=1:halt_on_error=1:abort_on_error=1:detect_odr_violation=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
VANTRIX_LIB="$lib" VANTRIX_TEST_MAX_N=22 \
  Rscript tools/run-tests.R >"$work/tests.log" 2>&1
rc=$?
cat "$work/tests.log"

reports="$(grep -c -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|UndefinedBehaviorSanitizer|AddressSanitizer:DEADLYSIGNAL' "$work/tests.log")"
echo "sanitize: $reports sanitizer reports"
if [ "$rc" -ne 0 ] || [ "$reports" -ne 0 ]; then
  echo "sanitize: FAILED (test run exit $rc)" >&2
  exit 1
fi
