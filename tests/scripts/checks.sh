# The named checks of the support's script tests, sourced by each: `check
# NAME COMMAND…` runs the command and says "ok" or "FAIL"; `field KEY` is the
# last value a probe wrote under KEY to "$tmp/out"; `checks_end` prints the
# closing count and fails when any check did.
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

checks_end() {
  echo "$((total - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
