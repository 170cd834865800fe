#!/usr/bin/env bash
# Time to encode and write one 1080p frame in each picture format: Strovane's
# writer against the ffmpeg tool writing the same frame in the same format,
# measured side by side in one paired hyperfine run. Run by hand:
#
#   bench/encode.sh [VIDEO]      (default: a natural-looking frame made by ffmpeg)
#
# Both sides run as a process that loads the frame from a PPM file and writes
# one picture, so each figure includes start-up and loading; the "load only"
# row measures that part for each, and the "net" columns subtract it. The
# writer's in-process times follow the table. RUNS=N sets hyperfine's runs.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
RUNS=${RUNS:-10}
for tool in hyperfine ffmpeg compare; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
[[ -f "$BUILD_DIR/build.ninja" || -f "$BUILD_DIR/Makefile" ]] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target image_encode_bench >/dev/null
bench=$(realpath "$BUILD_DIR/bin/image_encode_bench")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frame=$work/frame.ppm
if [[ $# -ge 1 ]]; then
  ffmpeg -nostdin -v error -i "$1" -frames:v 1 -vf scale=1920:1080,format=rgb24 -f image2 -c:v ppm "$frame"
else
  ffmpeg -nostdin -v error -f lavfi -i mandelbrot=size=1920x1080:start_scale=0.3:end_scale=0.3 \
    -f lavfi -i gradients=s=1920x1080:c0=0x203060:c1=0xc08040:c2=0x40a080:n=3 -filter_complex \
    '[0:v][1:v]blend=all_mode=screen,noise=alls=6:allf=t,gblur=sigma=0.7,format=rgb24' \
    -frames:v 1 -f image2 -c:v ppm "$frame"
fi

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
median_ms() { awk -F, -v row="$2" 'NR == row + 1 { printf "%.1f", $4 * 1000 }' "$1"; }
size_of() { if [[ -f "$1" ]]; then stat -c %s "$1"; else echo "-"; fi; }
psnr_of() { compare -metric PSNR "$frame" "$1" null: 2>&1 || true; }

# hyperfine's own warnings (outliers on a busy machine) would break the table.
paired() { hyperfine -N --runs "$RUNS" "$@" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }; }

paired --warmup 2 --export-csv "$work/load.csv" "$bench read $frame" "ffmpeg -nostdin -v error -y -i $frame -f null -"
our_load=$(median_ms "$work/load.csv" 1)
their_load=$(median_ms "$work/load.csv" 2)

printf '\n%-5s %10s %10s %9s %9s %10s %10s %8s %8s\n' format "ours ms" "ffmpeg ms" "ours net" "ffm. net" \
  "ours B" "ffmpeg B" "ours dB" "ffm. dB"
printf '%-5s %10s %10s\n' load "$our_load" "$their_load"
# ffmpeg picks its encoder from the extension; it writes no metafiles.
declare -A ffmpeg_ext=([bmp]=bmp [gif]=gif [png]=png [jpeg]=jpeg [pcx]=pcx [tga]=tga [j2k]=j2k [ras]=ras [tif]=tif)
for format in bmp gif png jpeg emf wmf pcx tga j2k ras tif; do
  ours=$work/ours.$format
  commands=("$bench write $format $frame $ours")
  ext=${ffmpeg_ext[$format]:-}
  theirs=$work/ffmpeg.$ext
  [[ -n $ext ]] && commands+=("ffmpeg -nostdin -v error -y -i $frame $theirs")
  paired --warmup 1 --export-csv "$work/$format.csv" "${commands[@]}"
  our_ms=$(median_ms "$work/$format.csv" 1)
  their_ms=$( [[ -n $ext ]] && median_ms "$work/$format.csv" 2 || echo "-")
  our_net=$(awk -v a="$our_ms" -v b="$our_load" 'BEGIN { printf "%.1f", a - b }')
  their_net=$( [[ -n $ext ]] && awk -v a="$their_ms" -v b="$their_load" 'BEGIN { printf "%.1f", a - b }' || echo "-")
  our_db="" their_db=""
  if [[ $format == gif || $format == jpeg || $format == j2k ]]; then
    our_db=$(psnr_of "$ours")
    their_db=$(psnr_of "$theirs")
  fi
  printf '%-5s %10s %10s %9s %9s %10s %10s %8s %8s\n' "$format" "$our_ms" "$their_ms" "$our_net" "$their_net" \
    "$(size_of "$ours")" "$( [[ -n $ext ]] && size_of "$theirs" || echo -)" "$our_db" "$their_db"
done

echo
echo "In-process encode and write, ${RUNS} runs per format:"
"$bench" time "$frame" "$work" "$RUNS"
