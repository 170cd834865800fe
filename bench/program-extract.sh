#!/usr/bin/env bash
# The desktop program's "Extract all frames" against strovane-cli extract on
# the same 1080p video (10 s at 30 fps, as bench/extract.sh makes it), per
# format, rounds taken in turn, medians. The program runs on a virtual
# display under openbox and is clicked with xdotool. Run by hand, niced:
#
#   nice -n 10 bench/program-extract.sh [FORMAT...]   (default: BMP PNG JPEG)
#
# Environment: ROUNDS (default 3), VIDEO (use this file), STROVANE_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh
BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target program_extract_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
video=$(bench_video "$work" "${VIDEO:-}")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$video")
formats=("$@")
[[ ${#formats[@]} -gt 0 ]] || formats=(BMP PNG JPEG)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for format in "${formats[@]}"; do
  "$BUILD_DIR/bin/program_extract_bench" "$video" "$format" "$frames" "${ROUNDS:-3}" | tail -1
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
