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

status=0
names=()
for source in "${harnesses[@]}"; do
  name="$(basename "$source" .cpp)"
  name="${name#fuzz_}"
  if ! "$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
      -fno-sanitize-recover=undefined -Isrc "$source" -o "$work/$name" 2>"$work/$name.build"; then
    echo "fuzz: $source does not build:" >&2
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
