#!/usr/bin/env bash
# Builds every fuzz/fuzz_*.cpp with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each on a copy of its seed corpus
# (fuzz/corpus/<name>/ for fuzz/fuzz_<name>.cpp) for FUZZ_SECONDS (default
# 60), all harnesses at once. Fails on any crash, sanitizer report, failed
# property check (a trap) or build error; prints the inputs run per harness.
#
# Needs clang-14 and libclang-rt-14-dev.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
cxx="${FUZZ_CXX:-clang++-14}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

harnesses=(fuzz/fuzz_*.cpp)
if [ ! -e "${harnesses[0]}" ]; then
  echo "fuzz: no harnesses found" >&2
  exit 1
fi

# The kernel units (src/kernels/*.cpp) are compiled once and linked into
# every harness; all compiles run side by side.
flags=(-std=c++17 -g -O1 -fno-sanitize-recover=undefined -Isrc)
mkdir -p "$work/kernels"
kernel_objects=()
build_pids=()
for unit in src/kernels/*.cpp; do
  object="$work/kernels/$(basename "$unit" .cpp).o"
  kernel_objects+=("$object")
  # fuzzer-no-link: instrumented for coverage, without libFuzzer's main().
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$unit" -o "$object" 2>"$object.build" &
  build_pids+=($!)
done
status=0
for i in "${!build_pids[@]}"; do
  if ! wait "${build_pids[$i]}"; then
    echo "fuzz: ${kernel_objects[$i]##*/} does not build:" >&2
    cat "${kernel_objects[$i]}.build" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1

all_names=()
build_pids=()
for source in "${harnesses[@]}"; do
  name="$(basename "$source" .cpp)"
  name="${name#fuzz_}"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined "$source" "${kernel_objects[@]}" -o "$work/$name" \
    2>"$work/$name.build" &
  build_pids+=($!)
  all_names+=("$name")
done
names=()
for i in "${!all_names[@]}"; do
  name="${all_names[$i]}"
  if ! wait "${build_pids[$i]}"; then
    echo "fuzz: fuzz/fuzz_$name.cpp does not build:" >&2
    cat "$work/$name.build" >&2
    status=1
    continue
  fi
  mkdir -p "$work/corpus-$name" "$work/crash-$name"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$work/corpus-$name/"; fi
  names+=("$name")
done

pids=()
for name in "${names[@]}"; do
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$work/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$work/crash-$name/" "$work/corpus-$name" \
      >"$work/$name.log" 2>&1 &
  pids+=($!)
done

for i in "${!names[@]}"; do
  name="${names[$i]}"
  wait "${pids[$i]}"
  rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)"
  corpus="$(find "$work/corpus-$name" -type f | wc -l)"
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/crash-$name")" ]; then
    echo "fuzz: $name FAILED (exit $rc) after ${runs:-?} inputs" >&2
    grep -E -A 30 'ERROR: |runtime error|deadly signal' "$work/$name.log" | head -n 60 >&2
    for artifact in "$work/crash-$name"/*; do
      [ -e "$artifact" ] || continue
      echo "fuzz: failing input $(basename "$artifact") (hex):" >&2
      od -An -tx1 -v "$artifact" | head -n 20 >&2
    done
    status=1
  else
    echo "fuzz: $name ran ${runs:-?} inputs in ${seconds}s, corpus grew to $corpus, no failures"
  fi
done
exit "$status"
