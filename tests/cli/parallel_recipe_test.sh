#!/usr/bin/env bash
# The README's GNU parallel recipe, run as it stands on this machine
# (HOSTS=:) over a few small videos: every video is extracted by exactly one
# shard, and the shards' manifests together list each one once.
#
#   parallel_recipe_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

recipe=$(awk '/<!-- parallel recipe -->/ { on = 1; next } /<!-- end -->/ { on = 0 } on' "$source_dir/README.md" |
  sed 's/^    //')
[[ $recipe == *"parallel "* ]] || fail "no recipe between the markers in README.md"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir videos
names=(alpha beta gamma delta epsilon)
for name in "${names[@]}"; do
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=64x48:rate=25:duration=2 \
    -c:v libx264 -pix_fmt yuv420p "videos/$name.mp4"
done

PATH=$build_dir/bin:$PATH HOSTS=: bash -euo pipefail -c "$recipe" || fail "the recipe failed"

for name in "${names[@]}"; do
  # --fps 1 over 2 s at 25 fps: the frames shown at 0 s and 1 s.
  [[ $(ls "pictures/$name") == $'Frame1.bmp\nFrame26.bmp' ]] || fail "pictures/$name holds: $(ls "pictures/$name")"
done
listed=$(cat pictures/manifest-1.csv pictures/manifest-2.csv pictures/manifest-3.csv | grep -v '^video,' |
  cut -d, -f1 | sort | uniq -c | awk '{ print $1 }' | sort -u)
[[ $listed == 2 ]] || fail "each video should have two rows in one manifest: $(cat pictures/manifest-*.csv)"
[[ $(cat pictures/manifest-*.csv | grep -vc '^video,') == $((2 * ${#names[@]})) ]] || fail "rows missing"
echo "the README's parallel recipe extracted ${#names[@]} videos in 3 shards"
