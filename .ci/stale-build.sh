#!/usr/bin/env bash
# Fails unless an edit to a kernel header makes the next install recompile
# every translation unit: installs a copy of the tree into a temporary
# library, touches src/kernels/stop.h (included by every unit through host.h
# or the kernels), installs again from the same copy and counts the compile
# lines of the second log against the .cpp files under src/. Also fails when
# a header under src/ is not named in src/Makevars.in, where an edit to it would
# rebuild nothing, or a unit is missing from its OBJECTS, which would leave
# it out of the library.
set -uo pipefail
cd "$(dirname "$0")/.."

unlisted=()
while IFS= read -r header; do
  grep -q -E "(^|[[:space:]])${header//./\\.}([[:space:]]|$)" src/Makevars.in || unlisted+=("$header")
done < <(cd src && find . -name '*.h' | sed 's|^\./||' | sort)
if [ ${#unlisted[@]} -gt 0 ]; then
  echo "stale-build: FAILED, headers not named in src/Makevars.in: ${unlisted[*]}" >&2
  exit 1
fi
mapfile -t sources < <(cd src && find . -name '*.cpp' | sed 's|^\./||' | sort)
unbuilt=()
for unit in "${sources[@]}"; do
  grep -q -E "(^|[[:space:]])${unit%.cpp}\.o([[:space:]]|$)" src/Makevars.in || unbuilt+=("$unit")
done
if [ ${#unbuilt[@]} -gt 0 ]; then
  echo "stale-build: FAILED, units not in OBJECTS of src/Makevars.in: ${unbuilt[*]}" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lib" "$work/pkg"
tar --exclude=./.git -cf - . | tar -xf - -C "$work/pkg"
find "$work/pkg/src" \( -name '*.o' -o -name '*.so' \) -delete

install() {
  # No --preclean: a clean build would recompile everything and prove nothing.
  R CMD INSTALL --no-test-load --library="$work/lib" "$work/pkg" >"$1" 2>&1
}

if ! install "$work/first.log"; then
  cat "$work/first.log"
  echo "stale-build: the first install failed" >&2
  exit 1
fi
if [ ! -e "$work/pkg/src/${sources[0]%.cpp}.o" ]; then
  echo "stale-build: the first install left no objects to reuse" >&2
  exit 1
fi
sleep 1
touch "$work/pkg/src/kernels/stop.h"
if ! install "$work/second.log"; then
  cat "$work/second.log"
  echo "stale-build: the second install failed" >&2
  exit 1
fi

missing=()
for unit in "${sources[@]}"; do
  grep -q -E -- "-c +${unit//./\\.} +-o +${unit%.cpp}\.o" "$work/second.log" || missing+=("$unit")
done
if [ ${#missing[@]} -gt 0 ]; then
  cat "$work/second.log"
  echo "stale-build: FAILED, not recompiled after touching src/kernels/stop.h: ${missing[*]}" >&2
  exit 1
fi
echo "stale-build: all ${#sources[@]} units recompiled after touching src/kernels/stop.h"
