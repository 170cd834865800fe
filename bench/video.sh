# The benchmarks' video, defined once so that their figures are of the same
# thing: 1080p H.264, 10 s at 30 fps, one keyframe every 250 frames (scene
# cuts add none), noisy moving test pictures. Sourced by the bench scripts.
#
#   video=$(bench_video "$work" "${VIDEO:-}")   # the given file, or one made in $work
#   video=$(bench_looped_video "$work" 12)       # that video 12 times over, a keyframe every 250
#   cli=$(bench_cli "$BUILD_DIR")                # strovane-cli of that build, built first
#
# BENCH_4K=1 makes the same pictures at 3840x2160 for 2 s (60 frames) instead:
# the size where a picture's encoder work nears the writer pool's budget.

bench_video() {
  local work=$1 given=${2:-}
  if [[ -n $given ]]; then
    realpath "$given"
    return
  fi
  local size=1920x1080 name=1080p seconds=10
  [[ ${BENCH_4K:-0} == 0 ]] || { size=3840x2160 name=2160p seconds=2; }
  local video=$work/gop250-$name.mp4
  echo "making a $name test video..." >&2
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$size:rate=30,noise=alls=8:allf=t+u,gblur=sigma=0.6" \
    -t $seconds -c:v libx264 -preset veryfast -crf 20 -g 250 -sc_threshold 0 -bf 3 -pix_fmt yuv420p "$video" || return 1
  echo "$video"
}

bench_looped_video() {
  local work=$1 loops=$2 clip
  clip=$(bench_video "$work" "") || return 1
  local video=$work/looped-$loops.mp4
  ffmpeg -nostdin -v error -stream_loop $((loops - 1)) -i "$clip" -c copy "$video" || return 1
  echo "$video"
}

bench_cli() {
  local build=$1
  [[ -f "$build/build.ninja" || -f "$build/Makefile" ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target strovane-cli >/dev/null
  realpath "$build/bin/strovane-cli"
}
