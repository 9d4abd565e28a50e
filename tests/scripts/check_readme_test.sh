#!/usr/bin/env bash
# The README's check on a copy of the tree: it passes as the tree stands, and
# fails each way on planted faults: a flag, an environment name, a build
# setting or a script setting the code has and the README lacks, and a README
# row (or a line of the developers' list) that names what the code lacks.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
total=0

# The files the check reads, copied once; each case's changed files are put
# back before the next.
mkdir -p "$tmp/tree/tests"
cp -r "$repo/src" "$repo/cmake" "$repo/scripts" "$repo/CMakeLists.txt" "$repo/README.md" "$tmp/tree/"
cp -r "$repo/tests/support" "$tmp/tree/tests/"
(cd "$repo" && find tests \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
  xargs -0 cp --parents -t "$tmp/tree")
changed=()
fresh() {
  local file
  for file in "${changed[@]}"; do
    cp "$repo/$file" "$tmp/tree/$file"
  done
  changed=()
}

# plant LINE FILE: appends LINE to FILE of the copy (a path from the root).
plant() {
  changed+=("$2")
  printf '%s\n' "$1" >>"$tmp/tree/$2"
}

# insert ANCHOR LINE FILE: puts LINE after FILE's first line that holds ANCHOR.
insert() {
  changed+=("$3")
  awk -v anchor="$1" -v line="$2" '{ print } !done && index($0, anchor) { print line; done = 1 }' \
    "$repo/$3" >"$tmp/tree/$3"
}

# strike PATTERN FILE: deletes FILE's lines that match PATTERN (grep -F).
strike() {
  changed+=("$2")
  grep -vF -- "$1" "$repo/$2" >"$tmp/tree/$2"
}

# expect CASE STATUS PATTERN: the check exits with STATUS (0 or 1) and, when
# failing, prints PATTERN.
expect() {
  local name=$1 want=$2 pattern=$3 out status
  total=$((total + 1))
  out=$(python3 "$tmp/tree/scripts/check-readme" "$tmp/tree" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -qF -- "$pattern" <<<"$out"; }; then
    echo "FAIL $name: exit $status (wanted $want), output:"
    echo "$out" | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

fresh
expect "the tree as it stands" 0 ""

# Flags.
fresh
plant 'bool planted(const Args& args) { return has_option(args, "--planted"); }' src/ui/shell/entry.cpp
expect "a flag the code parses and the README lacks" 1 'src/ui/shell/entry.cpp:'
fresh
plant 'bool planted(const Args& args) { return has_option(args, "--planted"); }' src/ui/shell/entry.cpp
expect "the message names the flag" 1 'the program parses --planted'
fresh
plant 'bool planted(const std::string& a) { return a == "--planted-compare"; }' src/hub/export.cpp
expect "a flag compared with an argument" 1 'the program parses --planted-compare'
fresh
plant 'const std::vector<std::string> planted{"curl", "--planted-curl", "--url"};' src/net/update/curl.cpp
expect "a child program's command line" 0 ""
fresh
plant '// if (args[i] == "--planted-comment")' src/ui/shell/task.cpp
expect "a flag in a comment" 0 ""
fresh
strike '| `--editor` |' README.md
expect "a flag's row removed" 1 'the program parses --editor'
fresh
insert '| `--editor` |' '| `--planted-row` | nothing |' README.md
expect "a row of a flag parsed nowhere" 1 'lists --planted-row, which the program parses nowhere'

# Environment settings.
fresh
plant 'const char* planted() { return std::getenv("MORVEK_PLANTED"); }' src/hub/source.cpp
expect "an environment name the README lacks" 1 'MORVEK_PLANTED is read from the environment'
fresh
plant 'auto planted() { return env_text("MORVEK_PLANTED_HELPER"); }' src/ui/staging/replay.cpp
expect "a name read through a helper" 1 'MORVEK_PLANTED_HELPER is read from the environment'
fresh
plant 'auto planted(std::string n) { return std::getenv(("MORVEK_PLANTED_" + n).c_str()); }' src/hub/source.cpp
expect "names built from a prefix" 1 'MORVEK_PLANTED_* is read from the environment'
fresh
plant '#ifdef MORVEK_PLANTED_DEFINITION' src/hub/source.cpp
plant '#endif' src/hub/source.cpp
plant '// std::getenv("MORVEK_PLANTED_COMMENT")' src/hub/source.cpp
expect "a compile definition and a comment" 0 ""
fresh
plant 'bool planted() { return std::getenv("MORVEK_SCENE_PLANTED"); }' src/ui/staging/stage.cpp
expect "a staged scene, on the developers' list" 0 ""
fresh
strike '| `MORVEK_HUB` |' README.md
expect "an environment row removed" 1 'src/hub/source.cpp:16: MORVEK_HUB is read from the environment'
fresh
insert '| `MORVEK_HUB` |' '| `MORVEK_PLANTED_GONE` | nothing |' README.md
expect "a row of a name nothing reads" 1 'lists MORVEK_PLANTED_GONE, which nothing under src/ reads'
fresh
plant 'MORVEK_PLANTED_STALE  # read nowhere' scripts/dev-settings.txt
expect "a stale line of the developers' list" 1 'MORVEK_PLANTED_STALE is read nowhere'
fresh
plant 'MORVEK_KA_DIR' scripts/dev-settings.txt
expect "a line of the list without its reason" 1 "expected 'MORVEK_NAME  # why'"
fresh
plant 'MORVEK_KA_DIR  # planted twice' scripts/dev-settings.txt
expect "a name in the README and on the list" 1 'MORVEK_KA_DIR is also on scripts/dev-settings.txt'

# Build settings.
fresh
plant 'option(MORVEK_PLANTED_OPTION "planted" OFF)' CMakeLists.txt
expect "an option the README lacks" 1 'the build setting MORVEK_PLANTED_OPTION is missing'
fresh
plant 'set(MORVEK_PLANTED_CACHE "a (planted) value"' src/CMakeLists.txt
plant '    CACHE STRING "planted")' src/CMakeLists.txt
expect "a cache variable over two lines" 1 'the build setting MORVEK_PLANTED_CACHE is missing'
fresh
plant 'set(MORVEK_PLANTED_PLAIN "not in the cache")' cmake/Morvek.cmake
expect "a plain variable" 0 ""
fresh
strike '| `MORVEK_WERROR` |' README.md
expect "a build setting's row removed" 1 'the build setting MORVEK_WERROR is missing'
fresh
insert '| `MORVEK_WERROR` |' '| `MORVEK_PLANTED_BUILD` | nothing |' README.md
expect "a build row no CMake file defines" 1 'lists MORVEK_PLANTED_BUILD, which no option()'

# The scripts' settings.
fresh
plant 'if [ "${MORVEK_PLANTED_SCRIPT:-}" = 1 ]; then :; fi' scripts/test
expect "a script setting the README lacks" 1 'scripts/test:'
fresh
strike '| `MORVEK_SKIP_ASAN` |' README.md
expect "a script setting's row removed" 1 'MORVEK_SKIP_ASAN is read from the environment'

# A table gone.
fresh
strike '| Build setting |' README.md
expect "no table of build settings" 1 'README.md: no table of build settings'

passed=$((total - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
