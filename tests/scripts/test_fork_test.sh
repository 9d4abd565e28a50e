#!/usr/bin/env bash
# The test client and its fork server on a probe program: a test runs in a
# fork of the server with the client's folder and environment and its own
# static objects, ends the client as it ended itself (pass, failure,
# signal), dies with a killed client, and runs directly when asked to.
#   test_fork_test.sh CLIENT PROBE
set -uo pipefail
client=$1
probe=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

run() {
  rm -f "$tmp/out"
  (cd "$tmp" && PROBE_OUT="$tmp/out" PROBE_VALUE=${PROBE_VALUE:-} "$client" "$probe" \
    "--gtest_filter=$1" >"$tmp/log" 2>&1)
}

# A passing test, twice: each in a fresh fork of one server.
PROBE_VALUE=first run Probe.Passes
status=$?
check "a passing test ends the client with 0" test "$status" -eq 0
check "the test sees the client's environment" test "$(field value)" = first
check "the test runs in the client's folder" test "$(field cwd)" = "$(cd "$tmp" && pwd -P)"
check "the program's static objects are made in the test's process" \
  test "$(field made)" = "$(field pid)"
server=$(field parent)
check "the test's parent is the fork server" \
  grep -q -- --morvek-fork-server "/proc/$server/cmdline"
first_pid=$(field pid)
PROBE_VALUE=second run Probe.Passes
check "a second test is a new process of the same server" \
  test "$(field parent)" = "$server" -a "$(field pid)" != "$first_pid" -a "$(field value)" = second

run Probe.Fails
status=$?
check "a failing test ends the client with 1" test "$status" -eq 1
check "the test's output reaches the client's" grep -q "as asked" "$tmp/log"

run Probe.Aborts
status=$?
check "a test's signal ends the client with it" test "$status" -eq $((128 + 6))

# A client killed (ctest's time limit) takes its test with it.
kill_client "$tmp" Probe.Sleeps
check "a killed client's test is killed" test -n "$test_pid" -a ! -d "/proc/$test_pid"

# MORVEK_TEST_FORK=0 runs the program in the client's own process.
rm -f "$tmp/out"
(cd "$tmp" && PROBE_OUT="$tmp/out" MORVEK_TEST_FORK=0 exec "$client" "$probe" \
  --gtest_filter=Probe.Passes) >/dev/null 2>&1 &
direct=$!
wait "$direct"
check "MORVEK_TEST_FORK=0 runs the test directly" test "$(field pid)" = "$direct"

checks_end
