#!/usr/bin/env bash
# The whole-file reader check on a copy of the tree: it passes as the tree
# stands, and fails on each form of reading open planted under src/ (a file
# stream, a wide one, a file buffer's open(), fopen or SDL_RWFromFile to
# read, SDL_LoadFile, open() or openat() without a write mode, in a .cpp, an
# .inl or an .inc, also over lines), on a new read in a listed file, on a
# count above what a file holds, on a stale line of its list and on one
# without its count or reason; also on an unqualified open() in a file that
# includes no <fcntl.h>, a file buffer reached through a pointer, each
# stream opened through a type alias (here or in a header it includes), and each call of
# a helper the list names (update::sha256_file, std::filesystem::copy_file,
# also through a namespace alias; gfx::read_png and the other path readers,
# unqualified inside their namespace or through a using, handed on as a
# function, a member one through its object) in a file not listed, and each
# open() of one stream (again after its close, of a member declared in a
# header, or its initialiser); a write, a folder's open, another function
# named open, copy_file or as a helper elsewhere, a stream declared without a
# file and opened once, a comment and src/base/ itself pass. --counts prints
# the counts the tree holds.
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

plant_case "open() with no access flag, which reads" 1 "src/ui/core/planted.cpp:1:" \
  src/ui/core/planted.cpp 'int f() { return ::open("x", O_CLOEXEC); }'
plant_case "open() with its flags in a variable" 1 "src/telemetry/planted.cpp:1:" \
  src/telemetry/planted.cpp 'int f(int flags) { return ::open("x", flags); }'
plant_case "openat without O_RDONLY" 1 "src/ka/planted.cpp:1:" src/ka/planted.cpp \
  'int f(int d) { return ::openat(d, "x", O_NONBLOCK); }'
plant_case "a file buffer's open() over lines" 1 "src/runtime/planted.cpp:4:" \
  src/runtime/planted.cpp $'#include <fstream>\nvoid f() { std::filebuf fb;\n  fb\n      .open("x", std::ios::in); }'
plant_case "a wide file stream" 1 "src/hub/planted.cpp:1:" src/hub/planted.cpp \
  'void f() { std::wifstream in("x"); }'
plant_case "fopen with its mode in a variable" 1 "src/net/planted.cpp:1:" src/net/planted.cpp \
  'void f(const char* mode) { std::FILE* f = std::fopen("x", mode); }'
plant_case "SDL_RWFromFile to read over lines" 1 "src/gfx/planted.cpp:1:" src/gfx/planted.cpp \
  $'void f() { auto* rw = SDL_RWFromFile(\n    "x",\n    "rb"); }'
plant_case "SDL_LoadFile" 1 "src/gfx/planted.cpp:1:" src/gfx/planted.cpp \
  'void f() { std::size_t n = 0; void* p = SDL_LoadFile("x", &n); }'
plant_case "a file stream in an .inl" 1 "src/ui/core/planted.inl:1:" src/ui/core/planted.inl \
  'inline void f() { std::ifstream in("x"); }'
plant_case "a file stream in an .inc" 1 "src/ui/core/planted.inc:1:" src/ui/core/planted.inc \
  'std::ifstream in("x");'
plant_case "writes by each form" 0 "" src/ui/core/planted.cpp \
  $'int f() { return ::open("x", O_WRONLY | O_CREAT | O_CLOEXEC, 0644); }\nvoid g() { SDL_RWFromFile("x", "wb"); std::ofstream out("x"); }\nvoid h() { std::filebuf fb; fb.open("x", std::ios::out | std::ios::binary); }'
plant_case "other functions named open" 0 "" src/ui/core/planted.cpp \
  $'#include <fcntl.h>\nstruct Doc { static Doc open(const char* path, int depth); };\nbool open(int row, int at);\nvoid f(Doc& d) { Doc::open("x", 1); d.open("x", 2); ui::open("x", 3); }'

plant_case "an unqualified open() with its flags in a variable, no <fcntl.h>" 1 \
  "src/ui/core/planted.cpp:2:" src/ui/core/planted.cpp \
  $'#include "base/fd.h"\nint f(const char* p, int flags) { return open(p, flags); }'
plant_case "a file's own open() of as many arguments" 0 "" src/rules/planted.cpp \
  $'struct Walk {\n  void open(int n, int depth);\n  void f() { open(1, 0); }\n};'
plant_case "a file buffer reached through a pointer" 1 "src/runtime/planted.cpp:3:" \
  src/runtime/planted.cpp \
  $'#include <fstream>\nvoid f() { auto fb = std::make_unique<std::filebuf>();\n  fb->open("x", std::ios::binary); }'
plant_case "a new call of update::sha256_file" 1 \
  'scripts/reads-allowed.txt: src/hub/planted.cpp is not listed; it holds 1 reading open: `src/hub/planted.cpp  1  # why`' \
  src/hub/planted.cpp 'void f(const std::filesystem::path& p) { auto d = update::sha256_file(p); }'
plant_case "std::filesystem::copy_file" 1 "src/ka/planted.cpp:1:" src/ka/planted.cpp \
  'void f() { std::error_code ec; std::filesystem::copy_file("a", "b", ec); }'
plant_case "copy_file through a namespace alias, over lines" 1 "src/hub/mods/planted.cpp:4:" \
  src/hub/mods/planted.cpp $'namespace fs = std::filesystem;\nvoid f() {\n  fs::\n      copy_file("a", "b"); }'
plant_case "other functions named copy_file" 0 "" src/ui/core/planted.cpp \
  $'bool copy_file(int a, int b);\nvoid f(Doc& d) { copy_file(1, 2); ui::copy_file("a", "b"); d.copy_file("a", "b"); }'

# Helpers that open the path they are given, each call counted where it
# stands: qualified, unqualified inside the helper's namespace, through a
# using, handed on as a function, and a member helper through its object.
plant_case "a call of gfx::read_png" 1 "src/ui/core/planted.cpp:1: opens a file to read by gfx::read_png()" \
  src/ui/core/planted.cpp 'void f(const std::filesystem::path& p) { auto i = gfx::read_png(p); }'
plant_case "ka::map_import::read_limited over lines" 1 "src/ui/install/planted.cpp:4:" \
  src/ui/install/planted.cpp $'namespace ka {\nvoid f(const Path& p) {\n  map_import::\n      read_limited(p, 9); }\n}'
plant_case "an unqualified call inside the helper's namespace" 1 "src/rules/difftest/planted.cpp:2:" \
  src/rules/difftest/planted.cpp $'namespace difftest::extra {\nvoid f(const Path& p) { auto t = read_text(p); }\n}'
plant_case "an unqualified call through a using" 1 "src/ka/planted.cpp:2:" src/ka/planted.cpp \
  $'using namespace ka::unpack;\nvoid f(const Path& p) { auto a = inspect(p); }'
plant_case "a helper handed on as a function" 1 "src/ui/shell/planted.cpp:2:" src/ui/shell/planted.cpp \
  $'namespace ui {\nvoid f(Script& s) { s.read = read_whole_file; }\n}'
plant_case "a member helper called through its object" 1 "src/ui/studio/planted.cpp:1:" \
  src/ui/studio/planted.cpp 'void f(const studio::Workspace& ws) { auto b = ws.read_bytes("x"); }'
plant_case "a call of depth::model::load_plan" 1 \
  "src/depth/planted.cpp:1: opens a file to read by depth::model::load_plan()" src/depth/planted.cpp \
  'void f(const Path& p) { auto plan = depth::model::load_plan(p, 8, runtime); }'
plant_case "functions of the helpers' names elsewhere" 0 "" src/studio/planted.cpp \
  $'namespace studio::guarded {\nint f(int fd, char* b) { return ::read(fd, b, 4); }\n}\nnamespace studio {\nvoid g() { auto t = read_text("x"); auto u = base::read_text("y", 9); inspect(1); }\n}'

# A stream opened twice in a file listed for one: each open() counts.
listed_for_one() {
  printf '%s\n' "$2" >"$tmp/tree/$1"
  echo "$1  1  # planted" >>"$tmp/tree/scripts/reads-allowed.txt"
}
listed_for_one src/ka/install/planted.cpp \
  $'void f() {\n  std::ifstream in(".env", std::ios::binary);\n  in.close();\n  in.open(other, std::ios::binary); }'
expect "a stream opened again after its close" 1 "src/ka/install/planted.cpp:4: opens a file to read by a file stream's open()"
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
listed_for_one src/ka/install/planted.cpp \
  $'void f() {\n  std::ifstream in;\n  in.open(a);\n  if (!in) in.open(b); }'
expect "a stream declared without a file, opened twice" 1 "src/ka/install/planted.cpp:4:"
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
listed_for_one src/ka/install/planted.cpp $'void f() {\n  std::ifstream in;\n  in.open(a); }'
expect "a stream declared without a file, opened once" 0 ""
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
listed_for_one src/ka/install/planted.cpp \
  $'namespace ka::install {\nnamespace {\nstd::string read_text(const Path& p) { std::ifstream in(p); return {}; }\n}\nvoid g() { read_text(a); }\n}'
expect "a call of a helper in its own file" 1 "src/ka/install/planted.cpp:5: opens a file to read by ka::install::read_text()"
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
rm -f "$tmp/tree/src/ka/install/planted.cpp"

# A stream member declared in a header, opened in its source.
printf '%s\n' '#include <fstream>' 'struct Reader { std::ifstream file_; };' >"$tmp/tree/src/ui/core/planted.h"
printf '%s\n' '#include "ui/core/planted.h"' 'void open_it(Reader& r) {' '  r.file_.open(path); }' \
  >"$tmp/tree/src/ui/core/planted.cpp"
expect "a stream of a header opened in its source" 1 "src/ui/core/planted.cpp:3:"
printf '%s\n' '#include "ui/core/planted.h"' 'Reader::Reader(const Path& p)' '    : file_(p, std::ios::binary) {}' \
  >"$tmp/tree/src/ui/core/planted.cpp"
expect "a stream of a header opened by its initialiser" 1 "src/ui/core/planted.cpp:3: opens a file to read by a file stream"
rm -f "$tmp/tree/src/ui/core/planted.h" "$tmp/tree/src/ui/core/planted.cpp"

# Two streams through an alias in a file listed for one.
printf '%s\n' 'using In = std::ifstream;' 'void f() { In a("x"); In b("y"); }' \
  >"$tmp/tree/src/ui/core/planted.cpp"
echo 'src/ui/core/planted.cpp  1  # planted' >>"$tmp/tree/scripts/reads-allowed.txt"
expect "two streams through an alias in a file listed for one" 1 \
  'raise the count to 2 with the reason: `src/ui/core/planted.cpp  2  # why`'
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
rm -f "$tmp/tree/src/ui/core/planted.cpp"

# An alias in a header, a stream through it in another file.
printf '%s\n' '#include <fstream>' 'typedef std::basic_ifstream<char> Input;' >"$tmp/tree/src/ui/core/planted.h"
printf '%s\n' '#include "ui/core/planted.h"' 'void f() {' '  Input in("x"); }' >"$tmp/tree/src/ui/core/planted.cpp"
expect "a stream through an alias of another file" 1 "src/ui/core/planted.cpp:3:"
rm -f "$tmp/tree/src/ui/core/planted.h" "$tmp/tree/src/ui/core/planted.cpp"

echo 'helper  update::hash_file' >>"$tmp/tree/scripts/reads-allowed.txt"
expect "a helper without its reason" 1 "the helper update::hash_file has no reason"
cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"

# The first file of the list, its line and its count.
first=$(grep -m1 '^src/' "$tmp/list" | awk '{print $1}')
count=$(grep -m1 '^src/' "$tmp/list" | awk '{print $2}')

cp -r "$tmp/tree/src" "$tmp/src"
printf '%s\n' 'void planted_read() { std::ifstream in("x"); }' >>"$tmp/tree/$first"
expect "a new read in a listed file" 1 "$first holds $((count + 1)) reading open"
out=$(python3 "$tmp/tree/scripts/check-reads" --counts "$tmp/tree" 2>&1)
total=$((total + 1))
if grep -qx -- "$first  $((count + 1))  # .*" <<<"$out" && ! grep -q '^# --- not listed' <<<"$out"; then
  echo "ok   --counts gives the file's new count"
else
  echo "FAIL --counts gives the file's new count, output:"
  echo "$out" | head -20
  failures=$((failures + 1))
fi
rm -rf "$tmp/tree/src" && mv "$tmp/src" "$tmp/tree/src"

sed "s|^$first  *$count |$first  $((count + 1)) |" "$tmp/list" >"$tmp/tree/scripts/reads-allowed.txt"
expect "a count above what the file holds" 1 "lower the count to $count"

sed "s|^$first  *[0-9]* *#|$first  #|" "$tmp/list" >"$tmp/tree/scripts/reads-allowed.txt"
expect "a line without its count" 1 "not \`src/FILE  COUNT  # why\`: $first  #"

cp "$tmp/list" "$tmp/tree/scripts/reads-allowed.txt"
echo 'src/ui/core/clock.cpp  1  # planted' >>"$tmp/tree/scripts/reads-allowed.txt"
expect "a stale line of the list" 1 "src/ui/core/clock.cpp no longer opens a file to read"

sed "s|^\($first[ 0-9]*\)#.*|\1|" "$tmp/list" >"$tmp/tree/scripts/reads-allowed.txt"
expect "a line without its reason" 1 "$first has no reason"

passed=$((total - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
