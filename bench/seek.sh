#!/usr/bin/env bash
# Exact seeks as the preview's slider makes them, on a 1080p H.264 video with
# one keyframe every 250 frames (10 s, 30 fps, so the middle is 150 frames
# past the only keyframe before it; scene cuts add no keyframes): Seek + the
# frame that follows, medians of wall and CPU time, and of the packets
# decoded. Given a longer VIDEO made the same way (60 s: the middle, frame
# 901, lies 150 frames past the keyframe at frame 751), those show where the
# seek started: about 155 packets from that keyframe, 405 from the one before.
# Then a drag of the preview's slider as the program makes it: frames drawn
# per second while it moves, and the time from the release to the exact frame.
# Run by hand, niced:  nice -n 10 bench/seek.sh [VIDEO] [RUNS] [DRAG_RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh
BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target seek_bench drag_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
video=$(bench_video "$work" "${1:-}")
echo "== Strovane ($(nproc) cores): $(basename "$video")"
"$BUILD_DIR/bin/seek_bench" "$video" "${2:-9}"
echo "== The preview's slider, dragged and released (frames drawn off the window's thread)"
"$BUILD_DIR/bin/drag_bench" "$video" "${3:-3}"
