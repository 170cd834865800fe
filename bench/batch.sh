#!/usr/bin/env bash
# A batch of short videos: `strovane-cli extract --list` over all of them in
# one process, against a shell loop that calls the ffmpeg tool once per video
# (the usual script), writing every frame of each video into its own folder.
# One run of each side, taken in turn; the figure is the wall time ratio.
# Run by hand, niced:
#
#   nice -n 10 bench/batch.sh [FORMAT]      (default: jpeg)
#
# Environment: VIDEOS (count, default 50), SECONDS_EACH (default 4),
# SIZE (default 640x360), STROVANE_BUILD_DIR (default build).
#
# The videos: H.264 in MP4 at 25 fps, moving noisy test pictures, one
# keyframe every 50 frames. The ffmpeg side writes what we write: JPEG at
# -q:v 2 (ours is quality 90 with full colour resolution), PNG and BMP with
# its defaults.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
COUNT=${VIDEOS:-50}
LENGTH=${SECONDS_EACH:-4}
SIZE=${SIZE:-640x360}
format=${1:-jpeg}
declare -A ffmpeg_opts=([png]="" [jpeg]="-q:v 2" [bmp]="")
[[ -v "ffmpeg_opts[$format]" ]] || { echo "batch.sh: format png, jpeg or bmp, not \"$format\"" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "needs ffmpeg (scripts/deps.sh installs it)" >&2; exit 1; }
[[ -f "$BUILD_DIR/build.ninja" || -f "$BUILD_DIR/Makefile" ]] ||
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target strovane-cli >/dev/null
cli=$(realpath "$BUILD_DIR/bin/strovane-cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/videos" "$work/ours" "$work/ffmpeg"
echo "making $COUNT videos of $LENGTH s at $SIZE..." >&2
for i in $(seq -w 1 "$COUNT"); do
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$SIZE:rate=25,noise=alls=6:allf=t+u" -t "$LENGTH" \
    -vf "hue=h=$((10#$i * 7))" -c:v libx264 -preset veryfast -crf 22 -g 50 -pix_fmt yuv420p \
    "$work/videos/clip$i.mp4"
done
ls "$work"/videos/*.mp4 >"$work/list.txt"
sync

now() { date +%s.%N; }

start=$(now)
"$cli" extract --list "$work/list.txt" --out "$work/ours" --format "$format" --quiet
ours=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

start=$(now)
while read -r video; do
  name=$(basename "${video%.*}")
  mkdir "$work/ffmpeg/$name"
  # shellcheck disable=SC2086
  ffmpeg -nostdin -v error -i "$video" ${ffmpeg_opts[$format]} "$work/ffmpeg/$name/Frame%d.$format"
done <"$work/list.txt"
theirs=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

count() { find "$1" -type f -not -name .strovane-source | wc -l; }
printf '%s videos, %s pictures (ours) / %s (ffmpeg), %s\n' "$COUNT" "$(count "$work/ours")" \
  "$(count "$work/ffmpeg")" "$format"
printf 'strovane-cli --list: %.1f s   ffmpeg loop: %.1f s   speed (ffmpeg / ours): %.2fx   load %s\n' \
  "$ours" "$theirs" "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')" "$(cut -d' ' -f1-3 /proc/loadavg)"
