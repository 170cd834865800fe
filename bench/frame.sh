#!/usr/bin/env bash
# One picture per fresh process, as a script that wants a thumbnail or a
# still at a given time runs it: `strovane-cli frame --time` against the
# ffmpeg tool's accurate seek (`-ss T -i V -frames:v 1`), and `frame --fast`
# against its keyframe seek (`-noaccurate_seek`), at 10 times spread over the
# benchmarks' 1080p H.264 video looped to 2 minutes (one keyframe every 250
# frames, B-frames). Every round runs each command once at each time, the
# commands one after another, so they share whatever else the machine does;
# a round's figure is the sum over the 10 times, the table shows the median
# round (wall and CPU seconds) and the ratio to the tool. Run by hand, niced:
#
#   nice -n 10 bench/frame.sh
#
# Environment: RUNS (rounds, default 5, after one warm-up round), VIDEO (use
# this file instead of making one), FORMAT (default png), STROVANE_BUILD_DIR
# (default build), CLI (time this strovane-cli instead of building one),
# BEFORE (another strovane-cli, e.g. an older build, timed beside ours).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
RUNS=${RUNS:-5}
FORMAT=${FORMAT:-png}
BEFORE=${BEFORE:-}
for tool in ffmpeg ffprobe python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
if [[ -n ${CLI:-} ]]; then
  cli=$(realpath "$CLI")
else
  cli=$(bench_cli "$BUILD_DIR")
fi
[[ -z $BEFORE ]] || BEFORE=$(realpath "$BEFORE")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n ${VIDEO:-} ]]; then
  video=$(realpath "$VIDEO")
else
  video=$(bench_looped_video "$work" 12) || exit 1
fi
length_ms=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video" |
  awk '{ printf "%d", $1 * 1000 }')

python3 - "$cli" "$BEFORE" "$video" "$length_ms" "$FORMAT" "$RUNS" "$work" <<'EOF'
import os, statistics, subprocess, sys, time

cli, before, video, length, fmt, runs, work = sys.argv[1:]
length, runs = int(length), int(runs)
# From 0.1 s on, a tenth of the video apart.
times = [100 + i * (length // 10) for i in range(10)]
out = os.path.join(work, "out." + fmt)

def ours(binary, extra):
    return lambda ms: [binary, "frame", video, "--time", str(ms), "--format", fmt, "--out", out] + extra

def tool(extra):
    return lambda ms: ["ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", "%.3f" % (ms / 1000)] + extra + \
        ["-i", video, "-frames:v", "1", out]

commands = [("ours", ours(cli, [])), ("ffmpeg -ss", tool([]))]
if before:
    commands.append(("before", ours(before, [])))
commands += [("ours --fast", ours(cli, ["--fast"])), ("ffmpeg -noaccurate_seek", tool(["-noaccurate_seek"]))]

def run(argv):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        return None, None, err
    return wall, usage.ru_utime + usage.ru_stime, err

wall = {name: [] for name, _ in commands}
cpu = {name: [] for name, _ in commands}
failed = set()
for r in range(runs + 1):
    sums = {name: [0.0, 0.0] for name, _ in commands}
    for ms in times:
        for name, argv in commands:
            if name in failed:
                continue
            w, c, err = run(argv(ms))
            if w is None:
                print("%s failed at %d ms: %s" % (name, ms, err.strip()), file=sys.stderr)
                failed.add(name)
                continue
            sums[name][0] += w
            sums[name][1] += c
    if r == 0:
        continue  # warm-up: the files and libraries in the page cache
    for name, _ in commands:
        wall[name].append(sums[name][0])
        cpu[name].append(sums[name][1])

load = open("/proc/loadavg").read().split()[0]
print("%s, %d ms; %d times from 100 ms; %s; %d cores; %d rounds; load after %s" %
      (os.path.basename(video), length, len(times), fmt, os.cpu_count(), runs, load))
print("%-24s %8s %8s %8s" % ("command", "wall s", "cpu s", "x tool"))
for name, _ in commands:
    if name in failed:
        print("%-24s failed" % name)
        continue
    reference = "ffmpeg -noaccurate_seek" if "fast" in name else "ffmpeg -ss"
    w, c = statistics.median(wall[name]), statistics.median(cpu[name])
    ratio = "" if name.startswith("ffmpeg") or reference in failed else \
        "%.2f" % (w / statistics.median(wall[reference]))
    print("%-24s %8.2f %8.2f %8s" % (name, w, c, ratio))
print("x tool: wall time over the ffmpeg tool's with the same kind of seek (less is faster)")
EOF
