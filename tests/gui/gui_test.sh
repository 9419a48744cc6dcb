#!/usr/bin/env bash
# Runs the real window in a real X server and drives it with real input:
# title screen, a line drawn with the mouse through the menu, the drawing
# saved, Exit confirmed. Checks the saved file and keeps a screenshot.
set -euo pipefail
velmora="$1"
out_dir="${2:-$(pwd)}"
menu_point="$3"   # prints where the kit draws a menu entry
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, chosen by the server itself.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

cd "$work"
"$velmora" > "$work/velmora.log" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
  wid="$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window appeared"; cat "$work/velmora.log"; exit 1; }
# The window may be made again while the renderer starts: wait until it stays.
for _ in $(seq 20); do
  sleep 0.3
  again="$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1 || true)"
  [ "$again" = "$wid" ] && xdotool getwindowgeometry "$wid" > /dev/null 2>&1 && break
  wid="$again"
done
xdotool windowfocus --sync "$wid" 2>/dev/null || true

pause() { sleep 0.4; }
key() { xdotool key "$@"; pause; }
# Screen pixel (x, y) to window coordinates: integer scale, centred picture.
click_at() {
  read -r w h < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {split($2, g, "x"); print g[1], g[2]}')
  local s=$(( w / 640 < h / 480 ? w / 640 : h / 480 )); [ "$s" -ge 1 ] || s=1
  local ox=$(( (w - 640 * s) / 2 )) oy=$(( (h - 480 * s) / 2 ))
  xdotool mousemove --window "$wid" $(( ox + $1 * s )) $(( oy + $2 * s )); pause
  xdotool click 1; pause
}

# Clicks on each entry of a menu path, where the kit draws it.
menu() {
  local path=()
  for label in "$@"; do
    path+=("$label")
    click_at $("$menu_point" "${path[@]}")
  done
}

pause
key space                       # title screen
menu Entities Draw Line
click_at 79 97                  # world (1, 1)
click_at 237 176                # world (3, 2)
key Escape                      # no more lines
menu File "Save Diagram"
xdotool type --delay 80 gui; pause
key Return y
import -window "$wid" "$out_dir/gui_test.png"
menu File Exit
key Return                      # Exit, confirmed

for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "the editor did not end after Exit"; exit 1; fi
wait "$app_pid" || { echo "the editor ended with a failure"; cat "$work/velmora.log"; exit 1; }
app_pid=""

[ -f "$work/GUI.SCH" ] || { echo "GUI.SCH was not saved"; ls -la "$work"; exit 1; }
# Slot 0 holds exactly one line, from (1, 1) to (3, 2) on the start-up view.
lines="$(sed -n '9p' "$work/GUI.SCH" | tr -d '\r')"
record="$(sed -n '10p' "$work/GUI.SCH" | tr -d '\r')"
[ "$lines" = "1" ] || { echo "expected one line, file says '$lines'"; cat "$work/GUI.SCH"; exit 1; }
[ "$record" = "1.000  1.000  3.000  2.000  0" ] || { echo "unexpected line record '$record'"; exit 1; }
[ -s "$out_dir/gui_test.png" ] || { echo "no screenshot"; exit 1; }
echo "1 passed, 0 failed"
