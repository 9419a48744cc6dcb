#!/bin/sh
# The desktop entry, the AppStream file and the manual pages through the
# validators a distribution runs on them; any complaint fails.
# Usage: validate_packaging.sh SOURCE_DIR BUILD_DIR
set -u
source="$1"
build="$2"
status=0
check() {
  what="$1"
  shift
  # The success line's mark is a question mark outside a UTF-8 locale.
  if out="$("$@" 2>&1)" && [ -z "$(printf '%s' "$out" | grep -v ' Validation was successful\.$')" ]; then
    echo "ok: $what"
  else
    printf 'FAIL: %s\n%s\n' "$what" "$out" >&2
    status=1
  fi
}
check "velmora.desktop" desktop-file-validate "$source/packaging/velmora.desktop"
grep -qx 'Exec=velmora --workspace %f' "$source/packaging/velmora.desktop" || { echo "FAIL: Exec line" >&2; status=1; }
check "velmora.metainfo.xml" appstreamcli validate --no-net "$build/packaging/velmora.metainfo.xml"
for page in velmora zorvel; do
  check "$page.1" groff -ww -man -Tutf8 -z "$build/packaging/$page.1"
done
# The page covers every option and conversion the program's help lists.
help="$("$build/velmora" --help)"
text="$(groff -man -Tascii -P-cbou "$build/packaging/velmora.1" 2>/dev/null)"
for word in $(printf '%s\n' "$help" | grep -o -- '--[a-z-]*\|velmora [a-z-]*' | sed 's/^velmora //' | sort -u); do
  [ "$word" = "--" ] && continue
  printf '%s' "$text" | grep -q -- "$word" || { echo "FAIL: the manual page does not mention $word" >&2; status=1; }
done
exit $status
