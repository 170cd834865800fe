#!/usr/bin/env bash
# Two builds of strovane-cli side by side on the benchmark video: a change to
# the engine that must not cost speed (a new picture path for some sources)
# is shown to leave the others as they were. Each format's rounds alternate
# the two builds (hyperfine), and the pictures are compared byte for byte.
#
#   nice -n 10 bench/builds.sh BASE_CLI [FORMAT...]     (default: bmp png jpeg)
#
# BASE_CLI is the other build's strovane-cli (for instance one built from the
# last release in a worktree). Environment: RUNS (rounds, default 5), VIDEO
# (use this file instead of making one), BENCH_4K=1 (the 4K video of
# bench/video.sh), STROVANE_BUILD_DIR (default build).
#
# Columns: the base's and this build's median wall time, their ratio (this
# over base: 1.00 is the same speed, below is faster) and whether every
# picture is the same file.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:?usage: bench/builds.sh BASE_CLI [FORMAT...]}
shift
formats=("$@")
[[ ${#formats[@]} -gt 0 ]] || formats=(bmp png jpeg)
ours=${STROVANE_BUILD_DIR:-build}/bin/strovane-cli
runs=${RUNS:-5}
source bench/video.sh
command -v hyperfine > /dev/null || { echo "bench/builds.sh needs hyperfine" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
video=$(bench_video "$work" "${VIDEO:-}")
echo "video: $video; base: $base; this: $ours; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-6s %10s %10s %8s %s\n' format base_s this_s ratio same_files
for format in "${formats[@]}"; do
  mkdir -p "$work/base" "$work/this"
  hyperfine -N --runs "$runs" --warmup 1 --export-json "$work/$format.json" \
    "$base extract $video --format $format --out $work/base --overwrite --quiet" \
    "$ours extract $video --format $format --out $work/this --overwrite --quiet" > /dev/null
  read -r baseTime thisTime < <(python3 -c "
import json,sys
r=json.load(open(sys.argv[1]))['results']
print(r[0]['median'], r[1]['median'])" "$work/$format.json")
  same=yes
  diff -rq "$work/base" "$work/this" > /dev/null || same=no
  printf '%-6s %10.2f %10.2f %8.2f %s\n' "$format" "$baseTime" "$thisTime" \
    "$(python3 -c "print($thisTime / $baseTime)")" "$same"
  rm -rf "$work/base" "$work/this"
done
