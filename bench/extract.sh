#!/usr/bin/env bash
# Extracting every frame of a 1080p H.264 video (10 s, 30 fps, one keyframe
# every 250 frames, natural-looking noisy content): `strovane-cli extract`
# against the ffmpeg tool writing Frame%d.EXT, per picture format, in one
# paired run (hyperfine, commands alternating round by round;
# medians). Run by hand, niced:
#
#   nice -n 10 bench/extract.sh [FORMAT...]     (default: all eleven)
#
# Environment: RUNS (rounds, default 5), WARMUP=0 (no warm-up round), VIDEO (use this
# file instead of making one), BENCH_4K=1 (a 2 s 4K video: bench/video.sh),
# LONG=0 (skip the 3-minute memory run),
# STROVANE_BUILD_DIR (default build), JPEG_SUBSAMPLING=420 (our JPEGs with the
# colour halved, as the ffmpeg tool's are; default 444).
#
# Columns: our and ffmpeg's median wall time, speed ratio (ffmpeg / ours, more
# is faster), total output size ratio (ours / ffmpeg), our peak memory (max
# RSS), the ffmpeg tool's decode-only time (-f null) as the floor no
# extraction can beat and ours over it, and the machine's 1-minute load
# average after the format's rounds. JPEG, GIF and J2K also show the PSNR of
# one frame of each side against the decoded frame, to show both sides are of
# one quality class (J2K is lossless both sides: "inf").
#
# The ffmpeg side, chosen to match ours in kind:
#   png   defaults (lossless, as ours)
#   jpeg  -q:v 2, ffmpeg's best usual setting; ours is quality 90. ffmpeg
#         halves the colour resolution (4:2:0) where we keep it whole, so its
#         files are smaller; the PSNR columns show ours is not the lesser.
#   bmp   defaults (uncompressed, as ours)
#   tif   -pix_fmt rgb24 -compression_algo deflate -pred sub: lossless RGB,
#         deflate with horizontal prediction, as ours (left alone it would
#         keep the video's 4:2:0 YCbCr, half the data and colour detail, and
#         compress with PackBits)
#   tga   defaults (run-length coded, as ours)
#   j2k   -pix_fmt rgb24 -pred dwt53 -format j2k: a lossless RGB codestream,
#         as ours (left alone it is lossy 4:2:0 YCbCr wrapped in JP2)
#   gif   palettegen=stats_mode=single + paletteuse=new=1, -f image2 (one file
#         per picture, not an animation): a palette made for
#         each picture, as ours (its default palette is made over the whole
#         video, holding every frame in memory until the end)
#   pcx   -pix_fmt rgb24: 24-bit run-length coded, as ours
#   ras   -pix_fmt bgr24 -c:v sunrast: 24-bit, as ours (ours is uncompressed,
#         its writer compresses by default)
#   emf, wmf  ffmpeg has no metafile writer; its BMP is the nearest thing, the
#         same uncompressed DIB without the metafile records
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
RUNS=${RUNS:-5}
WARMUP=${WARMUP:-1}
LONG=${LONG:-1}
for tool in hyperfine ffmpeg compare; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
cli=$(bench_cli "$BUILD_DIR")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
video=$(bench_video "$work" "${VIDEO:-}")
base=$(basename "${video%.*}")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$video")

formats=("$@")
[[ ${#formats[@]} -gt 0 ]] || formats=(bmp png jpeg tif tga pcx ras gif emf wmf j2k)
declare -A ffmpeg_opts=(
  [png]="" [jpeg]="-q:v 2" [bmp]="" [tga]="" [emf]="" [wmf]=""
  [tif]="-pix_fmt rgb24 -compression_algo deflate -pred sub"
  [j2k]="-pix_fmt rgb24 -c:v jpeg2000 -pred dwt53 -format j2k"
  [gif]="-vf split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1 -f image2"
  [pcx]="-pix_fmt rgb24" [ras]="-pix_fmt bgr24 -c:v sunrast"
)
# The ffmpeg side's file name extension: it writes BMP for the metafiles.
declare -A ext=([png]=png [jpeg]=jpeg [bmp]=bmp [tif]=tif [tga]=tga [j2k]=j2k [gif]=gif [pcx]=pcx [ras]=ras
  [emf]=bmp [wmf]=bmp)

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
# The median over rounds 1..RUNS of one command's time.
median_s() {
  for round in $(seq 1 "$RUNS"); do awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$work/$1.$round.csv"; done |
    sort -g | awk '{ t[NR] = $1 } END { printf "%.2f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
bytes_in() { find "$1" -type f -not -name .strovane-source -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
count_in() { find "$1" -type f -not -name .strovane-source | wc -l; }
max_rss_mib() { /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 && awk '{ printf "%.0f", $1 / 1024 }' "$work/rss"; }
psnr_vs() { compare -metric PSNR "$1" "$2" null: 2>&1 || true; }

# The references for PSNR: the middle frame as decoded. Strovane turns
# untagged HD video into RGB with the BT.709 matrix; the ffmpeg tool keeps
# the video's YUV in its JPEGs, which readers turn into RGB with BT.601 (its
# J2Ks are RGB converted with BT.601). Each side is measured against the frame
# converted as its files mean it, so the figure is the encoding loss alone.
middle=$((frames / 2))
pick="select=eq(n\\,$((middle - 1)))"
ffmpeg -nostdin -v error -i "$video" -vf "$pick,scale=in_color_matrix=bt709,format=rgb24" -frames:v 1 "$work/ref709.ppm"
# (Below 720 lines Strovane takes untagged video as BT.601 too.)
height=$(ffprobe -v error -select_streams v:0 -show_entries stream=height -of csv=p=0 "$video")
our_ref=$work/ref709.ppm
((height >= 720)) || our_ref=$work/ref601.ppm
ffmpeg -nostdin -v error -i "$video" -vf "$pick,scale=in_color_matrix=bt601,format=rgb24" -frames:v 1 "$work/ref601.ppm"

ours=$work/ours
theirs=$work/theirs
load_now() { cut -d' ' -f1 /proc/loadavg; }
printf '%d frames of %s, %d cores, %d runs each, load at the start %s\n\n' "$frames" "$(basename "$video")" \
  "$(nproc)" "$RUNS" "$(load_now)"
row_format='%-5s %8s %8s %7s %7s %8s %8s %8s %8s %8s %6s\n'
# shellcheck disable=SC2059 # the format is the table's
printf "$row_format" format "ours s" "ffm. s" speed size "our MiB" "floor s" "floor x" "our dB" "ffm. dB" load
for format in "${formats[@]}"; do
  e=${ext[$format]:?unknown format $format}
  mkdir -p "$ours" "$theirs"
  our_cmd="$cli extract --quiet --overwrite --format $format --out $ours $video"
  [[ $format != jpeg || -z ${JPEG_SUBSAMPLING:-} ]] || our_cmd+=" --jpeg-subsampling $JPEG_SUBSAMPLING"
  # shellcheck disable=SC2086 # the options are words
  their_cmd="ffmpeg -nostdin -v error -y -i $video ${ffmpeg_opts[$format]} $theirs/Frame%d.$e"
  floor_cmd="ffmpeg -nostdin -v error -i $video -f null -"
  # One hyperfine call per round runs the three commands once each, so they
  # alternate and share whatever else the machine is doing; round 0 warms up.
  # Each starts with nothing left to write back: the ffmpeg tool leaves its
  # files to the page cache, where we sync each picture before it is renamed
  # into place, and neither should pay for the other's writes.
  for round in $(seq $((WARMUP ? 0 : 1)) "$RUNS"); do
    hyperfine -N --runs 1 --export-csv "$work/$format.$round.csv" \
      --prepare "bash -c 'rm -rf $ours/$base && sync'" --prepare "bash -c 'rm -rf $theirs && mkdir $theirs && sync'" \
      --prepare "sync" \
      "$our_cmd" "$their_cmd" "$floor_cmd" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
  done
  our_s=$(median_s "$format" 1)
  their_s=$(median_s "$format" 2)
  floor_s=$(median_s "$format" 3)
  [[ $(count_in "$ours/$base") -eq $frames ]] || { echo "$format: ours wrote $(count_in "$ours/$base") files" >&2; exit 1; }
  [[ $(count_in "$theirs") -eq $frames ]] || { echo "$format: ffmpeg wrote $(count_in "$theirs") files" >&2; exit 1; }
  size=$(awk -v a="$(bytes_in "$ours/$base")" -v b="$(bytes_in "$theirs")" 'BEGIN { printf "%.2f", a / b }')
  speed=$(awk -v a="$our_s" -v b="$their_s" 'BEGIN { printf "%.2f", b / a }')
  floor_x=$(awk -v a="$our_s" -v b="$floor_s" 'BEGIN { printf "%.2f", a / b }')
  our_db="" their_db=""
  if [[ $format == jpeg || $format == j2k || $format == gif ]]; then
    our_db=$(psnr_vs "$our_ref" "$ours/$base/Frame$middle.$format")
    their_db=$(psnr_vs "$work/ref601.ppm" "$theirs/Frame$middle.$e")
  fi
  rm -rf "$ours/$base" "$theirs"
  rss=$(max_rss_mib $our_cmd)
  rm -rf "$ours/$base"
  # shellcheck disable=SC2059
  printf "$row_format" "$format" "$our_s" "$their_s" "$speed" "$size" "$rss" "$floor_s" "$floor_x" "$our_db" \
    "$their_db" "$(load_now)"
done
echo "speed = ffmpeg time / ours (more is faster); size = our bytes / ffmpeg's; floor x = ours / decode-only"

if [[ $LONG != 0 ]]; then
  # The same clip looped to 3 minutes: memory must not grow with the length.
  long=$work/long.mp4
  ffmpeg -nostdin -v error -stream_loop 17 -i "$video" -c copy "$long"
  long_frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$long")
  mkdir -p "$ours"
  rss=$(max_rss_mib "$cli" extract --quiet --overwrite --format jpeg --out "$ours" "$long")
  written=$(count_in "$ours/long")
  rm -rf "$ours/long"
  echo "3-minute video ($long_frames frames, jpeg): our peak memory $rss MiB, $written files"
fi
