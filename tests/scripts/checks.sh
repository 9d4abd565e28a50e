# The named checks of the support's script tests, sourced by each: `check
# NAME COMMAND…` runs the command and says "ok" or "FAIL"; `field KEY` is the
# last value a probe wrote under KEY to "$tmp/out"; `kill_client DIR FILTER`
# starts the client on the probe's test in DIR, kills the client once the test
# has said its pid, and waits for the test to end, its pid in `test_pid`;
# `checks_end` prints the closing count and fails when any check did.
failures=0
total=0

check() {
  local name=$1
  shift
  total=$((total + 1))
  if "$@"; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

field() { sed -n "s/^$1 //p" "$tmp/out" | tail -1; }

kill_client() {
  rm -f "$tmp/out"
  (cd "$1" && PROBE_OUT="$tmp/out" exec "$client" "$probe" "--gtest_filter=$2") >/dev/null 2>&1 &
  local client_pid=$!
  for _ in $(seq 1200); do [ -s "$tmp/out" ] && break; sleep 0.05; done
  test_pid=$(field pid)
  kill -KILL "$client_pid"
  wait "$client_pid" 2>/dev/null
  for _ in $(seq 1200); do kill -0 "$test_pid" 2>/dev/null || break; sleep 0.05; done
}

checks_end() {
  echo "$((total - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
