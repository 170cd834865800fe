#!/usr/bin/env bash
# What opening a long video costs: frame 1 on screen with its size and count,
# and the information dialog at its first and a later activation, against
# the ffprobe tool opening the same file in the same run. Medians of 3 runs
# (each a fresh process) after one run that warms the page cache.
# Run by hand: bench/open.sh [BUILD_DIR] [VIDEO ...]
# Without videos it makes a 1-hour 1080p H.264 MP4 and a 1-hour 1080p MPEG-2
# program stream (about 1.3 GB together) in $STROVANE_BENCH_DIR (default
# /tmp/strovane-bench), kept for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true
cmake --build "$BUILD_DIR" --target open_bench >/dev/null

videos=("$@")
if ((${#videos[@]} == 0)); then
  dir=${STROVANE_BENCH_DIR:-/tmp/strovane-bench}
  mkdir -p "$dir"
  q=(-nostdin -loglevel fatal -y)
  if [[ ! -f $dir/hour.mp4 ]]; then
    ffmpeg "${q[@]}" -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 60 -c:v libx264 -preset ultrafast \
      -crf 32 -g 250 -bf 2 -pix_fmt yuv420p "$dir/minute.mp4"
    ffmpeg "${q[@]}" -stream_loop 59 -i "$dir/minute.mp4" -c copy "$dir/hour.mp4"
  fi
  if [[ ! -f $dir/hour.mpg ]]; then
    ffmpeg "${q[@]}" -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 -c:v mpeg2video -b:v 1500k \
      -g 12 -bf 2 -f vob "$dir/minute.mpg"
    ffmpeg "${q[@]}" -stream_loop 59 -i "$dir/minute.mpg" -c copy -f vob "$dir/hour.mpg"
  fi
  videos=("$dir/hour.mp4" "$dir/hour.mpg")
fi

median() { sort -n | sed -n 2p; }
ms() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "($e - $s) * 1000" | bc; }

for video in "${videos[@]}"; do
  echo "== $video ($(du -h "$video" | cut -f1), $(nproc) cores)"
  "$BUILD_DIR/bin/open_bench" "$video" >/dev/null # warms the page cache
  runs=()
  for _ in 1 2 3; do runs+=("$("$BUILD_DIR/bin/open_bench" "$video")"); done
  col() { printf '%s\n' "${runs[@]}" | cut -d' ' -f"$1" | median; }
  printf "frames:                          %9s\n" "$(col 4)"
  printf "open and show frame 1:           %9s ms\n" "$(col 1)"
  printf "information dialog, first time:  %9s ms\n" "$(col 2)"
  printf "information dialog, again:       %9s ms\n" "$(col 3)"
  probe=$(for _ in 1 2 3; do ms ffprobe -v error -show_streams "$video"; done | median)
  printf "ffprobe -show_streams (same run): %8.1f ms\n" "$probe"
done
