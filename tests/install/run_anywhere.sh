#!/bin/sh
# An installed velmora, run from a folder of its own with nothing of the
# build tree on the way: its version, conversions through the print program
# beside it, and the workspace made from the library beside it on first use
# and left as the user changed it on the next.
# Usage: run_anywhere.sh VELMORA LIBRARY_DIR SOURCE_DIR VERSION
set -eu
velmora="$1"
library="$2"
source="$3"
version="$4"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir "$tmp/elsewhere" "$tmp/home"
cd "$tmp/elsewhere"
run() { env -i PATH=/usr/bin:/bin HOME="$tmp/home" "$velmora" "$@"; }

[ "$(run --version)" = "velmora $version" ] || fail "--version says $(run --version)"

run export-netlist "$library/EXAMPLE.SCH" out.nlt || fail "export-netlist"
cmp -s out.nlt "$source/library/EXAMPLE.NLT" || fail "the netlist differs from the kept one"
run print "$library/EXAMPLE.SCH" out.pdf || fail "print (through the print program beside the editor)"
[ "$(head -c 5 out.pdf)" = "%PDF-" ] || fail "print made no PDF"

printf 'key Space\nmenu File > Save Diagram\ntype first\nkey Enter\nkey y\n' > save.txt
run --workspace --script save.txt --screenshot shot.png || fail "--workspace"
ws="$tmp/home/Velmora"
for f in $(cd "$source/library" && find defiles diagrams -type f) EXAMPLE.SCH; do
  cmp -s "$source/library/$f" "$ws/$f" || fail "$f was not copied into the workspace"
done
[ -f "$ws/FIRST.SCH" ] || fail "the editor did not work in the workspace"
[ -f shot.png ] || fail "the screenshot was not written where the program was started"
[ ! -e defiles ] && [ ! -e FIRST.SCH ] || fail "the editor worked in the folder it was started in"

printf 'changed\r\n' > "$ws/diagrams/RES.DIA"
rm "$ws/defiles/DIP8.DEF"
printf 'key Space\n' > start.txt
run --workspace --script start.txt || fail "--workspace, the second time"
[ "$(cat "$ws/diagrams/RES.DIA")" = "$(printf 'changed\r')" ] || fail "a changed library file was written over"
cmp -s "$source/library/defiles/DIP8.DEF" "$ws/defiles/DIP8.DEF" || fail "a removed library file was not copied again"
[ -f "$ws/FIRST.SCH" ] || fail "the user's schematic went"
echo "run from elsewhere: all checks passed"
