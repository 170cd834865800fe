#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang in a build folder of their own and
# runs each for a given time, one after another, in one process at low priority.
#
#   scripts/fuzz.sh [seconds per harness, default 600] [harness ...]
#
# The seed corpus is made here, locally: tiny videos by the ffmpeg tool, a few
# settings files, a few frame buffers. Corpora grow in fuzz-work/<harness>/
# and are reused by later runs; crashes land in fuzz-work/<harness>/findings/.
# A finding worth keeping goes into tests/hardening/ as a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-600}
shift || true
HARNESSES=("$@")
((${#HARNESSES[@]})) || HARNESSES=(video_fuzzer registry_text_fuzzer encoder_fuzzer)

BUILD_DIR=${STROVANE_FUZZ_BUILD_DIR:-build-fuzz}
WORK=${STROVANE_FUZZ_WORK:-fuzz-work}
SANITIZERS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTROVANE_FUZZ=ON -DSTROVANE_BUILD_GUI=OFF -DSTROVANE_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$SANITIZERS" -DCMAKE_CXX_FLAGS="$SANITIZERS"
nice cmake --build "$BUILD_DIR" -j2 --target "${HARNESSES[@]}"

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)

seed_videos() {
  local dir=$1 src="testsrc2=size=32x24:rate=10:duration=0.5"
  local -a kinds=(
    "mp4|-c:v libx264 -g 3 -bf 2"
    "mkv|-c:v ffv1"
    "avi|-c:v mjpeg"
    "mpg|-c:v mpeg2video -bf 2"
    "mov|-c:v mpeg4 -bf 1"
    "webm|-c:v libvpx-vp9 -deadline realtime"
    "asf|-c:v wmv2"
    "flv|-c:v flv1"
    "ts|-c:v mpeg2video"
    "y4m|-pix_fmt yuv420p"
    "gif|-pix_fmt pal8"
    "h264|-c:v libx264"
  )
  local kind
  for kind in "${kinds[@]}"; do
    local ext=${kind%%|*} args=${kind#*|}
    # shellcheck disable=SC2086
    ffmpeg -v error -y -f lavfi -i "$src" $args "$dir/seed.$ext" </dev/null
  done
  ffmpeg -v error -y -f lavfi -i "sine=duration=0.2:sample_rate=8000" "$dir/seed.wav" </dev/null
  ffmpeg -v error -y -f lavfi -i "$src" -f lavfi -i "sine=duration=0.5:sample_rate=8000" \
    -c:v libx264 -c:a aac -shortest "$dir/seed-audio.mp4" </dev/null
}

seed_registry() {
  local dir=$1
  printf 'STROVANE REGISTRY Version 1\n' >"$dir/empty.reg"
  printf 'STROVANE REGISTRY Version 1\n\n[Software\\Halvorix\\strovane]\n"format folder"="Bmp"\n@="default"\n"empty"=hex(1):\n"bin"=hex(3):00,ff,10\n\n[Software\\Halvorix\\strovane\\child]\n"q"="a \\"quote\\" \\\\ back\\nline\\x01"\n' >"$dir/full.reg"
  printf 'STROVANE REGISTRY Version 1\r\n; a comment\r\n[A]\r\n"x" = "y"\r\n[A\\B\\C]\r\n' >"$dir/crlf.reg"
  printf 'STROVANE REGISTRY Version 1\n[Ünï\\日本]\n"名"="値"\n' >"$dir/utf8.reg"
}

# A FrameBits buffer: header, then rows of stride bytes (stride = 3*width
# rounded up to 32).
frame_bits() {
  local width=$1 height=$2 stride=$(((3 * $1 + 31) / 32 * 32))
  printf 'SVFB\x01\x00\x01\x00'
  printf "\\x$(printf %02x $((width & 255)))\\x$(printf %02x $((width >> 8)))\\x00\\x00"
  printf "\\x$(printf %02x $((height & 255)))\\x$(printf %02x $((height >> 8)))\\x00\\x00"
  printf "\\x$(printf %02x $((stride & 255)))\\x$(printf %02x $((stride >> 8)))\\x00\\x00"
  head -c 12 /dev/zero
  head -c $((stride * height)) /dev/zero | tr '\0' '\200'
}

seed_encoder() {
  local dir=$1 format
  for format in 0 1 2 3 4 5 6 7 8 9 10; do
    { printf "\\x$(printf %02x "$format")\\x00\\x0e\\x00\\x08\\x00"; printf 'some pixels 0123456789abcdef'; } \
      >"$dir/alloc-$format"
    { printf "\\x$(printf %02x "$format")\\x01"; frame_bits 5 3; } >"$dir/wrap-$format"
  done
}

run_harness() {
  local harness=$1 dir="$WORK/$1"
  mkdir -p "$dir/corpus" "$dir/seeds" "$dir/findings" "$dir/tmp"
  case $harness in
    video_fuzzer) seed_videos "$dir/seeds" ;;
    registry_text_fuzzer) seed_registry "$dir/seeds" ;;
    encoder_fuzzer) seed_encoder "$dir/seeds" ;;
  esac
  local -a limits=(-max_len=65536 -timeout=30 -rss_limit_mb=2048)
  [[ $harness == registry_text_fuzzer ]] && limits=(-max_len=8192 -timeout=10 -rss_limit_mb=1024)
  [[ $harness == encoder_fuzzer ]] && limits=(-max_len=32768 -timeout=20 -rss_limit_mb=2048)
  echo "== $harness for ${SECONDS_EACH}s"
  local rc=0
  STROVANE_FUZZ_TMP="$dir/tmp" nice -n 10 "$BUILD_DIR/bin/$harness" "${limits[@]}" \
    -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" "$dir/seeds" >"$dir/last-run.log" 2>&1 || rc=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY' "$dir/last-run.log" || true
  if ((rc != 0)); then
    echo "$harness stopped with status $rc; see $dir/last-run.log and $dir/findings/"
    return 1
  fi
}

status=0
for harness in "${HARNESSES[@]}"; do
  run_harness "$harness" || status=1
done
exit $status
