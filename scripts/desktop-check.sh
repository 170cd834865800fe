#!/usr/bin/env bash
# Starts the built desktop program on a virtual display as a user would and
# checks the shell: one window titled "Strovane", 458 pixels wide; a second
# start ends at once without a window; a later start with a video (named
# relative to its own folder) shows no window either, and the running window
# shows that video; beside a hung instance a later start fails and says so;
# the caption's close element ends the program with exit status 0. Leaves a
# screenshot for a person to look at.
#
#   scripts/desktop-check.sh [BUILD_DIR] [SCREENSHOT.png]
set -euo pipefail

BUILD_DIR=${1:-build}
SHOT=${2:-$BUILD_DIR/desktop-check.png}
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$BUILD_DIR" "$SHOT"
fi
BIN="$(realpath "$BUILD_DIR/bin/strovane")"
fail() { echo "FAIL: $*" >&2; exit 1; }
# A runtime folder of its own: the instance lock and its socket are there, so
# a program the user has running elsewhere is not the one these starts reach.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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

# The picture's colour in the middle of the preview: r, b or ? (neither).
# The preview lies 226,256 pixels into the window, which has no frame here.
preview_colour() {
  local x y rgb
  x=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ {print $NF}')
  rgb=$(import -window root -crop "1x1+$((x + 226))+$((y + 256))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
  local red=$((16#${rgb:1:2})) blue=$((16#${rgb:5:2}))
  if (( red > 200 && blue < 60 )); then echo r; elif (( blue > 200 && red < 60 )); then echo b; else echo '?'; fi
}
videos="$WORK/vidéos à voir"
mkdir -p "$videos"
for colour in red blue; do
  ffmpeg -loglevel error -f lavfi -i "color=c=$colour:size=640x360:rate=25" -frames:v 10 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$videos/$colour clip.mp4"
done

# "Open With" on a video while the program runs, started in the video's folder.
(cd "$videos" && "$BIN" "blue clip.mp4") && later=0 || later=$?
echo "later start with a video: exit $later"
[[ "$later" == 0 ]] || fail "the later start with a video ended with status $later"
for _ in $(seq 100); do [[ $(preview_colour) == b ]] && break; sleep 0.1; done
[[ $(preview_colour) == b ]] || fail "the running window does not show the video the later start gave"
windows=$(xdotool search --onlyvisible --name '^Strovane$' | wc -l)
[[ "$windows" == 1 ]] || fail "$windows windows are shown after the later start"

# Beside a hung instance a later start gives up, says so and fails; the video
# it gave up on is not opened when the instance goes on.
kill -STOP "$pid"
"$BIN" "$videos/red clip.mp4" 2>"$WORK/told" && hung=0 || hung=$?
kill -CONT "$pid"
echo "later start beside a hung instance: exit $hung: $(cat "$WORK/told")"
[[ "$hung" != 0 ]] || fail "the later start beside a hung instance ended with status 0"
grep -q "red clip.mp4 was not opened" "$WORK/told" || fail "the later start did not say the video was not opened"
sleep 1
[[ $(preview_colour) == b ]] || fail "the video the later start gave up on was opened"

# The close element sits at the right end of the skin's caption bar.
xdotool mousemove --window "$wid" 436 15 click 1
status=0
wait "$pid" || status=$?
echo "closed: exit $status"
[[ "$status" == 0 ]] || fail "the program ended with status $status"
echo "OK"
