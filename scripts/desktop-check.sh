#!/usr/bin/env bash
# Starts the built desktop program on a virtual display as a user would and
# checks the shell: one window titled "Strovane", 458 pixels wide; a second
# start ends at once without a window; the caption's close element ends the
# program with exit status 0. Leaves a screenshot for a person to look at.
#
#   scripts/desktop-check.sh [BUILD_DIR] [SCREENSHOT.png]
set -euo pipefail

BUILD_DIR=${1:-build}
SHOT=${2:-$BUILD_DIR/desktop-check.png}
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$BUILD_DIR" "$SHOT"
fi
BIN="$BUILD_DIR/bin/strovane"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$BIN" &
pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name '^Strovane$' 2>/dev/null | head -1 || true)
  [[ -n "$wid" ]] && break
  sleep 0.1
done
[[ -n "$wid" ]] || fail "no window titled Strovane appeared"
sleep 1 # let it paint
width=$(xwininfo -id "$wid" | awk '/Width:/ {print $2}')
echo "window $wid: $(xwininfo -id "$wid" | awk '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ {printf "%s ", $NF}')"
[[ "$width" == 458 ]] || fail "the window is $width pixels wide, not 458"
import -window root "$SHOT"
echo "screenshot: $SHOT"

start=$(date +%s%N)
"$BIN" && second=0 || second=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "second start: exit $second after $elapsed ms"
[[ "$second" == 0 ]] || fail "the second start ended with status $second"
windows=$(xdotool search --onlyvisible --name '^Strovane$' | wc -l)
[[ "$windows" == 1 ]] || fail "$windows windows are shown after the second start"

# The close element sits at the right end of the skin's caption bar.
xdotool mousemove --window "$wid" 436 15 click 1
status=0
wait "$pid" || status=$?
echo "closed: exit $status"
[[ "$status" == 0 ]] || fail "the program ended with status $status"
echo "OK"
