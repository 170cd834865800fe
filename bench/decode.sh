#!/usr/bin/env bash
# Decode speed of the video file component on a 1080p H.264 file (10 s,
# 30 fps, one keyframe every 250 frames), against the ffmpeg tool on the same
# file in the same run. Run by hand: bench/decode.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
cmake --build "$BUILD_DIR" --target video_bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
VIDEO="$WORK/testsrc2-1080p.mp4"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 \
  -c:v libx264 -preset veryfast -bf 3 -g 250 -pix_fmt yuv420p "$VIDEO"

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }

echo "== Strovane ($(nproc) cores)"
"$BUILD_DIR/bin/video_bench" "$VIDEO"
echo "== ffmpeg tool, same file"
t=$(seconds ffmpeg -nostdin -threads 0 -i "$VIDEO" -f null -)
printf "decode only (-f null):     %6.2f s = %.1f fps\n" "$t" "$(echo "300 / $t" | bc -l)"
t=$(seconds ffmpeg -nostdin -threads 0 -i "$VIDEO" -f rawvideo -pix_fmt rgb24 -y /dev/null)
printf "decode + RGB (rawvideo):   %6.2f s = %.1f fps\n" "$t" "$(echo "300 / $t" | bc -l)"
t=$(seconds ffprobe -v error -show_entries stream=width "$VIDEO")
printf "ffprobe open:              %6.1f ms\n" "$(echo "$t * 1000" | bc -l)"
total=0
for ms in 1234 4567 7890 2345 9012; do
  t=$(seconds ffmpeg -nostdin -ss "$(echo "$ms / 1000" | bc -l)" -i "$VIDEO" -frames:v 1 -f null -)
  total=$(echo "$total + $t" | bc -l)
done
printf "accurate seek + 1 frame (mean of 5, whole process): %6.1f ms\n" "$(echo "$total * 200" | bc -l)"
