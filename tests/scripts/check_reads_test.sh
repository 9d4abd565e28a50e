#!/usr/bin/env bash
# The whole-file reader check on a copy of the tree: it passes as the tree
# stands, and fails on a planted file stream, fopen to read or reading open()
# under src/ui/ and elsewhere, on a stale line of its list and on one without
# its reason; a write, a folder's open, a comment and src/base/ itself pass.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
total=0

mkdir -p "$tmp/tree/scripts"
cp -r "$repo/src" "$tmp/tree/src"
cp "$repo/scripts/check-reads" "$repo/scripts/reads-allowed.txt" "$tmp/tree/scripts/"
cp "$tmp/tree/scripts/reads-allowed.txt" "$tmp/list"

# expect CASE STATUS PATTERN: the check exits with STATUS (0 or 1) and, when
# failing, prints PATTERN.
expect() {
  local name=$1 want=$2 pattern=$3 out status
  total=$((total + 1))
  out=$(python3 "$tmp/tree/scripts/check-reads" "$tmp/tree" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -qF -- "$pattern" <<<"$out"; }; then
    echo "FAIL $name: exit $status (wanted $want), output:"
    echo "$out" | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# plant_case NAME STATUS PATTERN FILE TEXT: FILE of the copy holds TEXT for one case.
plant_case() {
  mkdir -p "$(dirname "$tmp/tree/$4")"
  printf '%s\n' "$5" >"$tmp/tree/$4"
  expect "$1" "$2" "$3"
  rm -f "$tmp/tree/$4"
}

expect "the tree as it stands" 0 ""

plant_case "a file stream under ui" 1 "src/ui/core/planted.cpp:2:" src/ui/core/planted.cpp \
  $'#include <fstream>\nvoid f() { std::ifstream in("x", std::ios::binary); }'
plant_case "an fstream under ui" 1 "src/ui/core/planted.cpp:1:" src/ui/core/planted.cpp \
  'void f() { std::fstream io("x"); }'
plant_case "fopen to read" 1 "src/hub/planted.cpp:1:" src/hub/planted.cpp \
  'void f() { std::FILE* f = std::fopen("x", "rb"); }'
plant_case "a reading open() over two lines" 1 "src/telemetry/planted.cpp:2:" \
  src/telemetry/planted.cpp $'#include <fcntl.h>\nint f() { return ::open("x",\n    O_RDONLY | O_CLOEXEC); }'
plant_case "openat to read" 1 "src/ka/planted.cpp:1:" src/ka/planted.cpp \
  'int f(int d) { return ::openat(d, "x", O_RDONLY); }'
plant_case "fopen to write" 0 "" src/ui/core/planted.cpp \
  'void f() { std::FILE* f = std::fopen("x", "wb"); }'
plant_case "a folder's open" 0 "" src/ui/core/planted.cpp \
  'int f() { return ::open("x", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }'
plant_case "a stream named in a comment" 0 "" src/ui/core/planted.cpp \
  '// not a std::ifstream in(path), nor fopen("x", "rb")'
plant_case "a file stream in src/base/" 0 "" src/base/planted.cpp \
  'void f() { std::ifstream in("x"); }'

cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
echo 'src/ui/core/clock.cpp  # planted' >>"$tmp/tree/scripts/reads-allowed.txt"
expect "a stale line of the list" 1 "src/ui/core/clock.cpp no longer opens a file to read"

cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
sed -i 's|^src/ka/files.cpp .*|src/ka/files.cpp|' "$tmp/tree/scripts/reads-allowed.txt"
expect "a line without its reason" 1 "src/ka/files.cpp has no reason"

passed=$((total - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
