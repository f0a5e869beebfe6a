#!/usr/bin/env bash
# scripts/floors against small trees of its own: a tree whose includes point
# down passes; an include that points up, one into another layer's support,
# a circle of two files, a header whose namespace is not its name, and a room
# the table lacks each fail and are named.
set -uo pipefail
floors=$(cd "$(dirname "$0")/../.." && pwd)/scripts/floors
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME: a fresh tree with a clean floor plan.
tree() {
  root=$work/$1
  mkdir -p "$root/src/state" "$root/src/app" "$root/tests/expect" "$root/tests/windows/support" \
           "$root/tests/e2e/support"
  echo '#pragma once' >"$root/src/state/app_state.h"
  echo '#include "state/app_state.h"' >"$root/src/app/main_window.cpp"
  printf '#pragma once\nnamespace kvcl_lines {\n}\n' >"$root/tests/expect/kvcl_lines.h"
  printf '#include "expect/kvcl_lines.h"\n#include "state/app_state.h"\nnamespace far_end {\n}\n' \
    >"$root/tests/windows/support/far_end.h"
  printf '#include "support/far_end.h"\n' >"$root/tests/windows/serial_test.cpp"
  printf '#pragma once\nnamespace station_session {\n}\n' >"$root/tests/e2e/support/station_session.h"
}

# check NAME WANT_STATUS TEXT: runs the floors on tree NAME.
check() {
  out=$(FLOORS_ROOT=$work/$1 "$floors" --quiet 2>&1)
  status=$?
  if [ "$status" != "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL $1: status $status (want $2), output:"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

tree clean
check clean 0 "includes a room may not make: 0"

tree up
echo '#include "app/main_window.cpp"' >>"$work/up/src/state/app_state.h"
check up 1 "src/state/app_state.h -> src/app/main_window.cpp"

tree other_layer
echo '#include "e2e/support/station_session.h"' >>"$work/other_layer/tests/windows/serial_test.cpp"
check other_layer 1 "tests/windows/serial_test.cpp -> tests/e2e/support/station_session.h"

tree circle
echo '#include "b.h"' >"$work/circle/tests/windows/support/a.h"
echo '#include "a.h"' >"$work/circle/tests/windows/support/b.h"
check circle 1 "tests/windows/support/a.h <-> tests/windows/support/b.h"

tree unnamed
printf '#pragma once\nnamespace helpers {\n}\n' >"$work/unnamed/tests/windows/support/box_watcher.h"
check unnamed 1 "  tests/windows/support/box_watcher.h"

tree unknown_room
mkdir -p "$work/unknown_room/tests/helpers"
printf '#pragma once\nnamespace x {\n}\n' >"$work/unknown_room/tests/helpers/x.h"
check unknown_room 1 "rooms without a row in the table (scripts/floors): tests/helpers"

exit $((failures > 0))
