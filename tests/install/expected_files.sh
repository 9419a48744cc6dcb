#!/bin/sh
# The files the installed program is made of, below its prefix, sorted: what
# `cmake --install` and the Debian package must both hold, and nothing else.
# The package's manual pages are compressed.
# Usage: expected_files.sh SOURCE_DIR [package]
set -eu
source="$1"
man=""
[ "${2:-}" = package ] && man=.gz
{
  echo bin/velmora
  echo bin/zorvel
  (cd "$source/library" && find . -type f | sed 's|^\./|share/velmora/library/|')
  echo share/applications/velmora.desktop
  echo share/icons/hicolor/scalable/apps/velmora.svg
  for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/velmora.png"; done
  echo "share/man/man1/velmora.1$man"
  echo "share/man/man1/zorvel.1$man"
  echo share/metainfo/velmora.metainfo.xml
  echo share/doc/velmora/changelog.gz
  echo share/doc/velmora/copyright
} | LC_ALL=C sort
