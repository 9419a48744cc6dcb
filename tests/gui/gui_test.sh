#!/usr/bin/env bash
# Runs the real window in a real X server and drives it with real input:
# title screen, a line drawn with the mouse through the menu, the drawing
# saved, Exit confirmed. Checks the saved file and keeps a screenshot.
# On the way: the title, the picture filling windows of laptop and desktop
# sizes with clicks mapped there, and the close button in a pick and in a
# field, answered with Cancel; Ctrl+Z and Ctrl+Y from the real keyboard;
# the title's mark of unsaved changes, set and cleared, and Ctrl+S.
# Then, on the example, a connection whose pin number is written: the host's
# pointer stays where the hand put it, and the saved file is the one the
# same clicks make headless.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
velmora="$1"
out_dir="${2:-$(pwd)}"
menu_point="$3"   # prints where the kit draws a menu entry
close_request="$4"  # sends the window manager's close request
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
# No reset when the last client leaves: a client arriving during the reset,
# like the second editor below, can find no server.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# A loaded machine can take several seconds over the server's first start.
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "the X server did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# What the X server said, and whether it still runs, when a window fails.
server_state() {
  if kill -0 "$xvfb_pid" 2>/dev/null; then echo "the X server on $DISPLAY runs"; else echo "the X server has ended"; fi
  cat "$work/xvfb.log"
}
# The server answers before any client is started.
for _ in $(seq 100); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation > /dev/null 2>&1 || { echo "the X server does not answer"; server_state; exit 1; }

cd "$work"
# Starts the editor with the arguments given and waits for its window.
start_editor() {
  "$velmora" "$@" > "$work/velmora.log" 2>&1 &
  app_pid=$!
  wid=""
  for _ in $(seq 300); do
    wid="$(xdotool search --onlyvisible --name '^Velmora' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window appeared"; cat "$work/velmora.log"; server_state; exit 1; }
  # The window may be made again while the renderer starts: wait until it stays.
  for _ in $(seq 20); do
    sleep 0.3
    again="$(xdotool search --onlyvisible --name '^Velmora' 2>/dev/null | head -n1 || true)"
    [ "$again" = "$wid" ] && xdotool getwindowgeometry "$wid" > /dev/null 2>&1 && break
    wid="$again"
  done
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
}
# Waits for the editor to end after Exit.
editor_ended() {
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then echo "the editor did not end after Exit"; exit 1; fi
  wait "$app_pid" || { echo "the editor ended with a failure"; cat "$work/velmora.log"; exit 1; }
  app_pid=""
}
start_editor

pause() { sleep 0.4; }
key() { xdotool key "$@"; pause; }
# The picture: the largest 4:3 rectangle in the window, centred.
picture() {
  read -r w h < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {split($2, g, "x"); print g[1], g[2]}')
  pw=$w; ph=$(( w * 3 / 4 ))
  if [ "$ph" -gt "$h" ]; then ph=$h; pw=$(( h * 4 / 3 )); fi
  px=$(( (w - pw) / 2 )); py=$(( (h - ph) / 2 ))
}
# Screen pixel (x, y) to window coordinates: the middle of the pixel there.
click_at() {
  picture
  xdotool mousemove --window "$wid" $(( px + (2 * $1 + 1) * pw / 1280 )) $(( py + (2 * $2 + 1) * ph / 960 )); pause
  xdotool click 1; pause
}
title_is() {
  local got; got="$(xdotool getwindowname "$wid")"
  [ "$got" = "$1" ] || { echo "window title '$got', expected '$1'"; exit 1; }
}
colour_at() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }
# Resizes the window and checks that the picture fills it: the grey menu bar
# starts and ends at the picture's edges, black bars lie beside it.
resize_to() {
  xdotool windowmove "$wid" 0 0
  xdotool windowsize --sync "$wid" "$1" "$2" 2>/dev/null || xdotool windowsize "$wid" "$1" "$2"; sleep 0.6
  picture
  [ "$w" = "$1" ] && [ "$h" = "$2" ] || { echo "window is ${w}x${h}, not $1x$2"; exit 1; }
  import -window "$wid" "$work/shot.png"
  local left=$(( px + 2 )) right=$(( px + pw - 3 ))
  [ "$(colour_at $left 4)" = "AAAAAA" ] && [ "$(colour_at $right 4)" = "AAAAAA" ] ||
    { echo "at $1x$2 the menu bar does not span the ${pw}x${ph} picture"; exit 1; }
  if [ "$px" -gt 1 ]; then
    [ "$(colour_at $(( px - 2 )) 4)" = "000000" ] && [ "$(colour_at $(( px + pw + 1 )) 4)" = "000000" ] ||
      { echo "at $1x$2 the picture is wider than ${pw}"; exit 1; }
  fi
  # The picture's last row is the prompt line's black; the frame above it.
  [ "$(colour_at $(( px + pw / 2 )) $(( py + ph * 461 / 480 )))" = "00AAAA" ] ||
    { echo "at $1x$2 the frame's bottom is not where the ${ph}-row picture puts it"; exit 1; }
}
close_button() { "$close_request" "$wid"; pause; }

# Clicks on each entry of a menu path, where the kit draws it.
menu() {
  local path=()
  for label in "$@"; do
    path+=("$label")
    click_at $("$menu_point" "${path[@]}")
  done
}

pause
title_is "Velmora - temp1111.sch"
key space                       # title screen
# Started in an empty folder, the window says on the command line where it
# made the empty library folders.
grep -qx "velmora: made the folders defiles and diagrams in $(pwd -P), empty: nothing to place yet (velmora --workspace works in a folder that holds the starter library)" "$work/velmora.log" ||
  { echo "no word of the empty folders made:"; cat "$work/velmora.log"; exit 1; }
resize_to 1366 768              # a laptop screen
menu Entities Draw Line
click_at 79 97                  # world (1, 1)
click_at 237 176                # world (3, 2)
key Escape                      # no more lines
title_is "Velmora - temp1111.sch *"
menu File "Save Diagram"
xdotool type --delay 80 gui; pause
key Return y
import -window "$wid" "$out_dir/gui_test.png"
title_is "Velmora - gui.sch"
resize_to 1920 1080             # a desktop screen
# The close button in a pick: the quit question, Cancel, the pick goes on
# from its first point.
menu Entities Draw Line
click_at 79 97                  # world (1, 1)
close_button
key Escape                      # Cancel
click_at 395 255                # world (5, 3)
key Escape
# And in a field: Cancel keeps what was typed.
menu File "Save Diagram"
xdotool type --delay 80 gu; pause
close_button
key Escape
xdotool type --delay 80 i2; pause
key Return y
title_is "Velmora - gui2.sch"
# A wheel notch away from the user at the menu bar: the view halves around
# the point under the pointer, screen pixel (158, 136).
picture
xdotool mousemove --window "$wid" $(( px + 317 * pw / 1280 )) $(( py + 273 * ph / 960 )); pause
xdotool click 4; pause
menu File "Save Diagram"
xdotool type --delay 80 gui3; pause
key Return y
# Ctrl+Z at the menu bar takes the wheel's zoom back, Ctrl+Y brings it again.
key ctrl+z
menu File "Save Diagram"
xdotool type --delay 80 gui4; pause
key Return y
key ctrl+y
menu File "Save Diagram"
xdotool type --delay 80 gui5; pause
key Return y
title_is "Velmora - gui5.sch"
cp "$work/GUI5.SCH" "$work/GUI5-menu.SCH"
# A change marks the title; undone back to the saved drawing it clears, and
# Ctrl+S saves under the name with no question and clears it.
menu Entities Draw Line
click_at 79 97                  # world (1, 1)
click_at 237 255                # world (3, 3)
key Escape
title_is "Velmora - gui5.sch *"
key ctrl+z
title_is "Velmora - gui5.sch"
key ctrl+y
title_is "Velmora - gui5.sch *"
key ctrl+s
title_is "Velmora - gui5.sch"
menu File Exit
key Return                      # Exit, confirmed

editor_ended

[ -f "$work/GUI.SCH" ] || { echo "GUI.SCH was not saved"; ls -la "$work"; exit 1; }
# Slot 0 holds exactly one line, from (1, 1) to (3, 2) on the start-up view.
lines="$(sed -n '9p' "$work/GUI.SCH" | tr -d '\r')"
record="$(sed -n '10p' "$work/GUI.SCH" | tr -d '\r')"
[ "$lines" = "1" ] || { echo "expected one line, file says '$lines'"; cat "$work/GUI.SCH"; exit 1; }
[ "$record" = "1.000  1.000  3.000  2.000  0" ] || { echo "unexpected line record '$record'"; exit 1; }
[ -s "$out_dir/gui_test.png" ] || { echo "no screenshot"; exit 1; }
[ -f "$work/GUI2.SCH" ] || { echo "GUI2.SCH was not saved"; ls -la "$work"; exit 1; }
[ ! -e "$work/.SCH" ] || { echo "the close button confirmed the empty name field"; exit 1; }
lines="$(sed -n '9p' "$work/GUI2.SCH" | tr -d '\r')"
record="$(sed -n '11p' "$work/GUI2.SCH" | tr -d '\r')"
[ "$lines" = "2" ] || { echo "expected two lines after the pick, file says '$lines'"; cat "$work/GUI2.SCH"; exit 1; }
[ "$record" = "1.000  1.000  5.000  3.000  0" ] || { echo "unexpected line record after the close '$record'"; exit 1; }
view="$(sed -n '1p' "$work/GUI3.SCH" 2>/dev/null | tr -d '\r')"
[ "$view" = "1.000  0.747  5.044  3.778" ] || { echo "the wheel notch gave the view '$view'"; exit 1; }
cmp -s "$work/GUI4.SCH" "$work/GUI2.SCH" || { echo "Ctrl+Z did not give back the drawing of GUI2.SCH"; exit 1; }
cmp -s "$work/GUI5-menu.SCH" "$work/GUI3.SCH" || { echo "Ctrl+Y did not give back the drawing of GUI3.SCH"; exit 1; }
lines="$(sed -n '9p' "$work/GUI5.SCH" | tr -d '\r')"
[ "$lines" = "3" ] || { echo "Ctrl+S did not save the third line: the file says '$lines' lines"; exit 1; }
ls -A "$work" | grep -q '^\.velmora-' && { echo "Exit left a recovery file"; ls -la "$work"; exit 1; }

# The example: R1 pin 2 to R2 pin 1, R1's pin number written beside its
# lead. After the scale the program moves its cursor to the screen's corner
# as it always did; the host's pointer stays at the click that placed the
# number. The same clicks as a headless script save the same file.
library="$(cd "$here/../../library" && pwd)"
mkdir "$work/example"
cp "$library/EXAMPLE.SCH" "$work/example/"
cd "$work/example"
start_editor EXAMPLE.SCH
key space
connection=(Nconnections "Make Connection")
headless="key Space
menu Nconnections > Make Connection
key A
click 158 215
click 355 136
type 2
key Enter
click 189 191
type 0.1
key Enter
type 1
key Enter
key Esc
key Enter
key Esc
key N
key N
menu File > Save Diagram
type gui6
key Enter
key y
"
menu "${connection[@]}"
key a
click_at 158 215                # inside R1, world (2, 2.5)
click_at 355 136                # inside R2, world (4.5, 1.5)
xdotool type --delay 80 2; pause
key Return                      # source pin 2
click_at 189 191                # its number beside the lead, world (2.4, 2.2)
eval "$(xdotool getmouselocation --shell)"; before="$X $Y"
xdotool type --delay 80 0.1; pause
key Return                      # the scale: the number is written
eval "$(xdotool getmouselocation --shell)"; after="$X $Y"
[ "$before" = "$after" ] || { echo "the pointer jumped from $before to $after after the pin number"; exit 1; }
xdotool type --delay 80 1; pause
key Return                      # destination pin 1
key Escape                      # no number for it
key Return                      # Is this Okay? Yes
key Escape                      # no wire segment
key n n
menu File "Save Diagram"
xdotool type --delay 80 gui6; pause
key Return y
menu File Exit
key Return
editor_ended
[ -f GUI6.SCH ] || { echo "GUI6.SCH was not saved"; ls -la; exit 1; }
mkdir "$work/headless"
cp "$library/EXAMPLE.SCH" "$work/headless/"
printf '%s' "$headless" > "$work/headless.txt"
(cd "$work/headless" && "$velmora" --script "$work/headless.txt" EXAMPLE.SCH) ||
  { echo "the headless run failed"; exit 1; }
cmp -s GUI6.SCH "$work/headless/GUI6.SCH" ||
  { echo "the window saved another file than the headless run"; diff GUI6.SCH "$work/headless/GUI6.SCH" | head; exit 1; }
grep -q $'^2\r$' GUI6.SCH || { echo "no pin number in GUI6.SCH"; exit 1; }
echo "1 passed, 0 failed"
