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
# The package's description (packaging/description.txt, in the Debian
# package and the AppStream file alike) names every format the conversions
# write: export-NAME's NAME, and the picture and the page.
debian="$(sed -n '/^set(CPACK_DEBIAN_PACKAGE_DESCRIPTION /,/")$/p' "$build/CPackConfig.cmake")"
[ -n "$debian" ] || { echo "FAIL: no Debian description in CPackConfig.cmake" >&2; status=1; }
for word in $(printf '%s\n' "$help" | grep -o 'velmora [a-z][a-z-]*' | sed 's/^velmora //' | sort -u); do
  case "$word" in
    export-*) format="${word#export-}" ;;
    render) format=PNG ;;
    print) format=PDF ;;
    *) continue ;;
  esac
  grep -qi -- "$format" "$build/packaging/velmora.metainfo.xml" \
    || { echo "FAIL: the AppStream file does not name $format ($word)" >&2; status=1; }
  printf '%s' "$debian" | grep -qi -- "$format" \
    || { echo "FAIL: the Debian description does not name $format ($word)" >&2; status=1; }
done
exit $status
