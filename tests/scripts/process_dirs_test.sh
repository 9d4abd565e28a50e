#!/usr/bin/env bash
# The folders the test support makes for a test process (its settings, its
# font set, its kept folder) go when the process ends: a test run in a fork
# of its program's server or directly, passed or failed, with a death test's
# child. A kept folder given a file stays; what a killed test left goes when
# a later test ends, and a folder of a process still running stays.
# With a test program, its first few tests do the same.
#   process_dirs_test.sh CLIENT PROBE [PROGRAM]
set -uo pipefail
client=$(readlink -f "$1")
probe=$(readlink -f "$2")
program=${3:+$(readlink -f "$3")}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp/tmp
mkdir "$TMPDIR" "$tmp/work"
unset XDG_CONFIG_HOME
export GTEST_DEATH_TEST_STYLE=threadsafe
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# The support's folders left in the temporary folder (a kept one only when
# empty), one a line.
left() {
  find "$TMPDIR" -mindepth 1 -maxdepth 1 \( -name 'morvek-config-*' -o -name 'morvek-fonts-*' \
    -o -name 'morvek-test-*' -o -name 'morvek-owner-*' -o -name 'morvek-kept-*' -empty \) \
    -printf '%f\n' | sort
}
none_left() {
  local found
  found=$(left)
  [ -z "$found" ] || { echo "left: $found"; return 1; }
}

run() {
  rm -f "$tmp/out"
  (cd "$tmp/work" && PROBE_OUT="$tmp/out" "$client" "$probe" "--gtest_filter=$1" \
    >"$tmp/log" 2>&1)
}

run Probe.Passes
check "a test in a fork passes" test $? -eq 0
check "its settings folder is the support's, in the temporary folder" \
  test "${TMPDIR}/morvek-config-" = "$(field XDG_CONFIG_HOME | sed 's/config-.*/config-/')"
check "its font set is the support's, in the temporary folder" \
  test "${TMPDIR}/morvek-fonts-" = "$(field FONTCONFIG_FILE | sed 's/fonts-.*/fonts-/')"
check "a test's fork leaves none of its folders" none_left

run Probe.Fails
check "a failed test in a fork fails" test $? -eq 1
check "a failed test leaves none" none_left

run Probe.KeepsNothing
check "a kept folder left empty is made in the temporary folder" \
  test "$(dirname "$(field kept)")" = "$TMPDIR"
check "an empty kept folder goes" none_left

run Probe.EndsAChild
check "a death test passes" test $? -eq 0
check "a death test's child leaves none" none_left

run Probe.EndsAChildWithAFolder
check "a death test whose child makes a test's folder passes" test $? -eq 0
check "its child leaves none, nor the test's folder" none_left

rm -f "$tmp/out"
(cd "$tmp/work" && PROBE_OUT="$tmp/out" MORVEK_TEST_FORK=0 "$client" "$probe" \
  --gtest_filter='Probe.Passes:Probe.Fails:Probe.KeepsNothing:Probe.EndsAChild*' \
  >"$tmp/log" 2>&1)
check "the tests run in one process end as they did" test $? -eq 1
check "one process running them leaves none" none_left

run Probe.KeepsAFile
kept=$(field kept)
check "a kept folder given a file stays with it" test -f "$kept/left.txt"
run Probe.Passes
check "a later test leaves it" test -f "$kept/left.txt"
rm -rf "$kept"

# A test that dies of a signal, and one killed with its client, leave their
# folders; the next test to end takes them.
run Probe.Aborts 2>/dev/null
check "an aborted test ends its client with its signal" test $? -eq $((128 + 6))
kill_client "$tmp/work" Probe.Sleeps
check "the killed test is gone" test -n "$test_pid" -a ! -d "/proc/$test_pid"
check "what they left stays until a later test ends" test -n "$(left)"
# Named as the support names them: of this script's process (running), of a
# process that ended in another pid namespace, and tests' folders with a file
# in each, of this script's process and of one that ended here.
ns=$(stat -L -c %i /proc/self/ns/pid)
(exit 0) &
ended=$!
wait "$ended"
mkdir "$TMPDIR/morvek-fonts-$$-$ns-abcdef" "$TMPDIR/morvek-config-$ended-$((ns + 1))-abcdef" \
  "$TMPDIR/morvek-test-abcdef" "$TMPDIR/morvek-owner-$$-$ns-abcdef" \
  "$TMPDIR/morvek-test-ghijkl" "$TMPDIR/morvek-owner-$ended-$ns-ghijkl"
touch "$TMPDIR/morvek-test-abcdef/in" "$TMPDIR/morvek-test-ghijkl/in"
run Probe.Passes
check "a later test takes what ended processes left, a test's folder whole" \
  test "$(left)" = "$(printf '%s\n' "morvek-config-$ended-$((ns + 1))-abcdef" \
    "morvek-fonts-$$-$ns-abcdef" "morvek-owner-$$-$ns-abcdef" "morvek-test-abcdef" | sort)"
check "a running process's test folder keeps its file" test -f "$TMPDIR/morvek-test-abcdef/in"
rm -rf "$TMPDIR"/morvek-*abcdef

if [ -n "$program" ]; then
  name=$(basename "$program")
  for t in $("$program" --gtest_list_tests | awk '/^[^ ]/ { s = $1 } /^  / { print s $1 }' |
    head -3); do
    (cd "$tmp/work" && "$client" "$program" "--gtest_filter=$t" >"$tmp/log" 2>&1)
    check "$name's $t passes" test $? -eq 0
    check "$name's $t leaves none" none_left
  done
fi

checks_end
