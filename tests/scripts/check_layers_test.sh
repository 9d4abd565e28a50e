#!/usr/bin/env bash
# The include-order check on a copy of the tree: it passes as the tree stands,
# and fails on a planted upward include, on a circle between the interface's
# top folders, on an upward include or a circle in the packages, on a circle
# between the studio's files, on a table whose rows of one top folder stand
# apart or share a level, on a stale line of its list, on the rules including
# the screens, on a platform header outside src/gfx/, on one of the GUI
# toolkit's backends anywhere, on an upward include between the root's
# folders, on a stray file or folder at the root, on a folder of the root
# without its README, and on each headless library
# including the screens or the platform.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
total=0

# The tree is copied once; each case's planted file is put back before the next.
planted=()
created=()
fresh() {
  if [ ! -d "$tmp/tree" ]; then
    mkdir -p "$tmp/tree/scripts"
    cp -r "$repo/src" "$tmp/tree/src"
    cp "$repo/scripts/check-layers" "$repo/scripts/layers-allowed.txt" "$tmp/tree/scripts/"
  fi
  local file
  for file in "${planted[@]}"; do
    cp "$repo/$file" "$tmp/tree/$file"
  done
  planted=()
  for file in "${created[@]}"; do
    rm -rf "${tmp:?}/tree/$file"
  done
  created=()
}

# add_file FILE LINE: creates FILE of the copy (a path from the root) holding LINE.
add_file() {
  created+=("$1")
  mkdir -p "$(dirname "$tmp/tree/$1")"
  printf '%s\n' "$2" >"$tmp/tree/$1"
}

# edit FILE EXPR: runs sed's EXPR over FILE of the copy (a path from the root).
edit() {
  planted+=("$1")
  sed -i "$2" "$tmp/tree/$1"
}

# plant LINE FILE: appends LINE to FILE of the copy (a path from the root).
plant() {
  planted+=("$2")
  printf '%s\n' "$1" >>"$tmp/tree/$2"
}

# expect CASE STATUS PATTERN: the check exits with STATUS (0 or 1) and, when
# failing, prints PATTERN.
expect() {
  local name=$1 want=$2 pattern=$3 out status
  total=$((total + 1))
  out=$(python3 "$tmp/tree/scripts/check-layers" "$tmp/tree" 2>&1)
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

fresh
plant '#include "ui/shell/app/app.h"' src/ui/core/clock.cpp
expect "an upward include in ui" 1 'src/ui/core/clock.cpp:'

fresh
plant '#include "rules/game/game.h"' src/rules/content/units.cpp
expect "an upward include in rules" 1 'rules/content/ includes rules/game/ above it'

fresh
plant '#include "ui/battle/layout.h"' src/ui/battle/sheet/band.cpp
expect "a named subfolder including its parent" 1 'ui/battle/sheet/ includes ui/battle/ above it'

fresh
plant '#include "ui/map/view/view_state.h"' src/ui/draw/sprite_fog.cpp
expect "a circle between the interface's top folders" 1 'src/ui/: folder circle draw/ -> map/ -> draw/'

fresh
plant '#include "ui/map/view/view_state.h"' src/ui/draw/sprite_fog.cpp
expect "the circle's upward include" 1 'ui/draw/ includes ui/map/view/ above it'

fresh
edit scripts/check-layers 's|("shell/app",),|("shell/app",),\n        ("map/extra",),|'
expect "a top folder's rows apart in the table" 1 'the rows of ui/map/ are apart in the ui table'

fresh
edit scripts/check-layers 's|("telemetry",),|("telemetry", "cloud_view"),|'
expect "two top folders of the interface on one level" 1 'shares a level between top folders'

fresh
plant '#include "pack/check/check.h"' src/pack/compile/compile.cpp
expect "an upward include in the packages" 1 'pack/compile/ includes pack/check/ above it'

fresh
plant '#include "pack/load/package.h"' src/pack/triggers/parse.h
expect "the story's tables reaching the package parse" 1 'src/pack/: folder circle load/ -> triggers/ -> load/'

fresh
plant '#include "studio/brush.h"' src/studio/workspace.h
expect "the studio's workspace including a tool that includes it" 1 'src/studio/: file circle brush -> workspace -> brush'

fresh
plant '#include "studio/workspace.h"' src/studio/edit.h
expect "a header the workspace includes including it back" 1 'src/studio/: file circle edit -> workspace -> edit'

fresh
plant 'src/ui/core/clock.cpp -> src/ui/shell/exit.h  # gone' scripts/layers-allowed.txt
expect "a stale line of the list" 1 'is no longer an upward include'

fresh
plant 'src/ui/core/clock.cpp -> src/ui/shell/exit.h' scripts/layers-allowed.txt
expect "a line without its reason" 1 "expected 'src/FILE -> src/INCLUDED  # why'"

fresh
plant '#include "ui/core/clock.h"' src/rules/world/rng.cpp
expect "the rules including the screens" 1 'rules/ never includes ui/'

fresh
plant '#include "ui/core/clock.h"' src/trailer/shot.cpp
expect "the trailer scripts including the screens" 1 'trailer/ never includes ui/'

fresh
plant '#include "gfx/window.h"' src/ka/ini.cpp
expect "the formats including the platform layer" 1 'ka/ never includes gfx/'

fresh
plant '#include <SDL2/SDL.h>' src/ui/core/clock.cpp
expect "SDL outside the platform layer" 1 'only src/gfx/ includes platform headers'

fresh
plant '#include <ft2build.h>' src/gfx/text.cpp
expect "FreeType inside the platform layer" 0 ""

fresh
plant '#include <imgui.h>' src/ui/core/clock.cpp
expect "the GUI toolkit outside the platform layer" 1 'only src/gfx/ includes platform headers'

fresh
plant '#include <imgui.h>' src/gfx/gui.cpp
expect "the GUI toolkit inside the platform layer" 0 ""

fresh
plant '#include <backends/imgui_impl_sdl.h>' src/gfx/gui.cpp
expect "a GUI toolkit backend, even in the platform layer" 1 'no GUI toolkit backend is used'

fresh
plant '#include "imgui_impl_opengl3.h"' src/gfx/gui.cpp
expect "a GUI toolkit backend by its plain name" 1 'no GUI toolkit backend is used'

fresh
plant '#include "rules/game/game.h"' src/ka/ini.cpp
expect "an upward include between the root's folders" 1 'ka/ includes rules/ above it'

fresh
plant '#include "ka/ini.h"' src/runtime/lab.cpp
expect "the runtime including the formats" 1 'runtime/ includes ka/ above it'

fresh
plant 'src/ka/ini.cpp -> src/rules/game/game.h  # gone' scripts/layers-allowed.txt
expect "a stale line of the root's list" 1 'is no longer an upward include'

fresh
plant '#include "rules/game/game.h"' src/ka/ini.cpp
plant 'src/ka/ini.cpp -> src/rules/game/game.h  # listed' scripts/layers-allowed.txt
expect "a listed upward include between the root's folders" 0 ""

fresh
add_file src/stray.cpp '// a service left at the root'
expect "a source file at the root" 1 'src/stray.cpp: the root holds main.cpp and folders only'

fresh
add_file src/misc/misc.cpp '// a folder of no row'
expect "a folder the root's order does not name" 1 "src/misc/: not a folder of the root's order"

fresh
planted+=(src/base/README.md)
rm "$tmp/tree/src/base/README.md"
expect "a folder of the root without its README" 1 'src/base/: no README.md'

for folder in pack wire net editor studio cloud telemetry hub; do
  fresh
  add_file "src/$folder/planted.cpp" '#include "gfx/window.h"'
  expect "$folder/ including the platform layer" 1 "$folder/ never includes gfx/"
  fresh
  add_file "src/$folder/planted.cpp" '#include "ui/core/clock.h"'
  expect "$folder/ including the screens" 1 "$folder/ never includes ui/"
done

passed=$((total - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
