#!/usr/bin/env bash
# Selections against the ffmpeg tool's equivalents, on the benchmarks' 1080p
# H.264 video looped to 2 minutes (one keyframe every 250 frames): what a
# selection costs besides the pictures it writes. In one paired run per
# selection (hyperfine, commands alternating round by round; medians):
#
#   --keyframes          -skip_frame nokey
#   --every 30           -vf select='not(mod(n,30))'
#   --fps 1              -vf fps=1
#   --from 60s --to 70s  -ss 60 -to 70 before -i (accurate seeking)
#   --scenes             -vf select='gt(scene,0.1)' (which keeps no first frame)
#   --skip-duplicates    -vf mpdecimate
#
# --scenes and --skip-duplicates judge every frame by its picture: their
# rounds also run ours writing every frame (--every 1) and writing only the
# first (--every 1000000, every frame decoded: what decoding costs), in turn
# with the rest, and their rows end with our time over those two.
#
# Run by hand, niced:
#
#   nice -n 10 bench/select.sh
#
# Environment: RUNS (rounds, default 3), WARMUP=0 (no warm-up round), VIDEO
# (use this file instead of making one), LOOPS (copies of the 10 s clip,
# default 12), FORMAT (default jpeg), STROVANE_BUILD_DIR (default build),
# BEFORE (another strovane-cli, e.g. an older build, timed beside ours),
# SELECT (some of: keyframes every30 fps1 range10s scenes dups).
#
# Columns: the files each side wrote, our, the other build's and ffmpeg's
# median wall time, ratios to ffmpeg (ours / ffmpeg, less is faster), and
# the machine's 1-minute load average after the selection's rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
RUNS=${RUNS:-3}
WARMUP=${WARMUP:-1}
LOOPS=${LOOPS:-12}
FORMAT=${FORMAT:-jpeg}
BEFORE=${BEFORE:-}
for tool in hyperfine ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
cli=$(bench_cli "$BUILD_DIR")
[[ -z $BEFORE ]] || BEFORE=$(realpath "$BEFORE")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n ${VIDEO:-} ]]; then
  video=$(realpath "$VIDEO")
else
  video=$(bench_looped_video "$work" "$LOOPS") || exit 1
fi
base=$(basename "${video%.*}")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$video")

read -ra names <<<"${SELECT:-keyframes every30 fps1 range10s}"
declare -A ours_opts=([keyframes]="--keyframes" [every30]="--every 30" [fps1]="--fps 1"
  [range10s]="--from 60s --to 70s" [scenes]="--scenes" [dups]="--skip-duplicates")
declare -A their_in=([keyframes]="-skip_frame nokey" [every30]="" [fps1]="" [range10s]="-ss 60 -to 70" [scenes]=""
  [dups]="")
declare -A their_out=([keyframes]="-fps_mode passthrough" [every30]="-vf 'select=not(mod(n\\,30))' -fps_mode passthrough"
  [fps1]="-vf fps=1" [range10s]="" [scenes]="-vf 'select=gt(scene\\,0.1)' -fps_mode passthrough"
  [dups]="-vf mpdecimate -fps_mode passthrough")
declare -A their_opts=([jpeg]="-q:v 2" [png]="" [bmp]="")

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
# The median over rounds 1..RUNS of one command's time. (Counted from the
# end: a command with a comma in it, as a filter's, comes quoted.)
median_s() {
  for round in $(seq 1 "$RUNS"); do awk -F, -v row="$2" 'NR == row + 1 { print $(NF - 6) }' "$work/$1.$round.csv"; done |
    sort -g | awk '{ t[NR] = $1 } END { printf "%.2f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
count_in() { find "$1" -type f -not -name .strovane-source 2>/dev/null | wc -l; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load_now() { cut -d' ' -f1 /proc/loadavg; }

printf '%d frames of %s, %s, %d cores, %d runs each, load at the start %s\n\n' "$frames" "$(basename "$video")" \
  "$FORMAT" "$(nproc)" "$RUNS" "$(load_now)"
row_format='%-9s %6s %6s %8s %8s %8s %8s %8s %6s\n'
# shellcheck disable=SC2059 # the format is the table's
printf "$row_format" select "files" "ffm." "ours s" "before s" "ffm. s" "ours x" "before x" load
ours=$work/ours
before=$work/before
theirs=$work/theirs
for name in "${names[@]}"; do
  our_cmd="$cli extract --quiet --overwrite --format $FORMAT ${ours_opts[$name]} --out $ours $video"
  before_cmd="$BEFORE extract --quiet --overwrite --format $FORMAT ${ours_opts[$name]} --out $before $video"
  # (hyperfine splits each command into words itself, quotes and backslashes
  # as a shell does.)
  their_cmd="ffmpeg -nostdin -v error -y ${their_in[$name]} -i $video ${their_out[$name]} ${their_opts[$FORMAT]} $theirs/Frame%d.$FORMAT"
  # Each command starts from an empty folder of its own, with nothing left to write back.
  commands=("$our_cmd" "$their_cmd")
  prepare=(--prepare "bash -c 'rm -rf $ours && mkdir $ours && sync'" --prepare "bash -c 'rm -rf $theirs && mkdir $theirs && sync'")
  if [[ -n $BEFORE ]]; then
    commands+=("$before_cmd")
    prepare+=(--prepare "bash -c 'rm -rf $before && mkdir $before && sync'")
  fi
  judged=$([[ $name == scenes || $name == dups ]] && echo 1 || echo 0)
  if ((judged)); then
    for baseline in "--every 1" "--every 1000000"; do
      commands+=("$cli extract --quiet --overwrite --format $FORMAT $baseline --out $work/baseline $video")
      prepare+=(--prepare "bash -c 'rm -rf $work/baseline && mkdir $work/baseline && sync'")
    done
  fi
  # One hyperfine call per round runs the commands once each, so they
  # alternate and share whatever else the machine is doing; round 0 warms up.
  for round in $(seq $((WARMUP ? 0 : 1)) "$RUNS"); do
    hyperfine -N --runs 1 --export-csv "$work/$name.$round.csv" \
      "${prepare[@]}" \
      "${commands[@]}" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
  done
  our_s=$(median_s "$name" 1)
  their_s=$(median_s "$name" 2)
  before_s=-- before_x=--
  if [[ -n $BEFORE ]]; then
    before_s=$(median_s "$name" 3)
    before_x=$(ratio "$before_s" "$their_s")
  fi
  # shellcheck disable=SC2059
  printf "$row_format" "$name" "$(count_in "$ours/$base")" "$(count_in "$theirs")" "$our_s" "$before_s" "$their_s" \
    "$(ratio "$our_s" "$their_s")" "$before_x" "$(load_now)"
  if ((judged)); then
    # (The baselines are the last two commands, 1-based rows of the CSV.)
    last=${#commands[@]}
    every_s=$(median_s "$name" $((last - 1)))
    decode_s=$(median_s "$name" "$last")
    printf '          ours: %s of --every 1 (%s s), %s of decoding alone (%s s)\n' \
      "$(ratio "$our_s" "$every_s")" "$every_s" "$(ratio "$our_s" "$decode_s")" "$decode_s"
  fi
done
echo "x = time / ffmpeg's (less is faster); files: ours and ffmpeg's (the last round's)"
