#!/bin/sh
# Makes the working folder the editor starts in, with the starter library in
# its defiles and diagrams folders. Files the user changed are kept.
set -e
dir="$1"
here="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$dir/defiles" "$dir/diagrams"
if [ -d "$here/library" ]; then
  for sub in defiles diagrams; do
    [ -d "$here/library/$sub" ] || continue
    for f in "$here/library/$sub"/*; do
      [ -e "$f" ] || continue
      [ -e "$dir/$sub/$(basename "$f")" ] || cp "$f" "$dir/$sub/"
    done
  done
  for f in "$here/library"/*.sch "$here/library"/*.SCH; do
    [ -e "$f" ] || continue
    [ -e "$dir/$(basename "$f")" ] || cp "$f" "$dir/"
  done
fi
