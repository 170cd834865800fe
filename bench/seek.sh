#!/usr/bin/env bash
# Exact seeks as the preview's slider makes them, on a 1080p H.264 video with
# one keyframe every 250 frames (10 s, 30 fps, so the middle is 150 frames
# past the only keyframe before it; scene cuts add no keyframes): Seek + the
# frame that follows, medians of wall and CPU time.
# Run by hand, niced:  nice -n 10 bench/seek.sh [VIDEO] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target seek_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
video=${1:-}
if [[ -z $video ]]; then
  video=$work/gop250-1080p.mp4
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30,noise=alls=8:allf=t+u,gblur=sigma=0.6" \
    -t 10 -c:v libx264 -preset veryfast -crf 20 -g 250 -sc_threshold 0 -bf 3 -pix_fmt yuv420p "$video"
fi
echo "== Strovane ($(nproc) cores): $(basename "$video")"
"$BUILD_DIR/bin/seek_bench" "$video" "${2:-9}"
