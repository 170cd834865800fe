#!/usr/bin/env bash
# What a screen reader or a desktop test robot sees of the desktop program
# while "Extract all frames" runs: the time to read the window's whole
# accessibility tree over AT-SPI (role, name, states and children of every
# node, one call each, as bench/a11y_tree.py does it) during the run, against
# the same read at rest. Every call is answered by the window's thread, so the
# ratio shows how much of that thread the run leaves to the desktop.
#
# The program runs on the benchmarks' 1080p video (bench/video.sh) on a
# virtual display under openbox, with a D-Bus session and an AT-SPI bus of
# its own and Qt's accessibility bridge always on. "Extract all frames" is
# clicked with xdotool where the tree says the button is; the reads during the
# run go on until the last picture is written, and the run is taken ROUNDS
# times (a busy window gives few reads a run). Prints the median read at rest,
# the median and the worst read during the runs, their ratio (the medians'),
# and the run's median time from the click to the last picture. Run by hand,
# niced:
#
#   nice -n 10 bench/accessibility-during-run.sh [FORMAT]   (default: BMP)
#
# Environment: READS (reads at rest, default 20), ROUNDS (runs, default 3),
# READ_TIMEOUT (seconds one read may take, default 30; a longer one prints as
# "> 30 s (timeout)"), VIDEO (use this file), STROVANE_BUILD_DIR (default
# build; its bin/strovane is run as it is, not rebuilt). Installs the few
# Debian packages it needs beyond scripts/deps.sh when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/video.sh
BUILD_DIR=${STROVANE_BUILD_DIR:-build}
program=$(realpath -m "$BUILD_DIR/bin/strovane")
format=${1:-BMP} # as the output format list shows it
if [[ ! -x $program ]]; then
  echo "no program at $program: build the strovane target of $BUILD_DIR first" >&2
  exit 1
fi

# The AT-SPI bus and its registry, a session bus to find it on, and Debian's
# Python with GLib's D-Bus for the reader; the rest is in scripts/deps.sh.
needed=(at-spi2-core dbus-daemon libglib2.0-bin python3-gi gir1.2-glib-2.0 xvfb openbox xdotool x11-utils ffmpeg)
missing=()
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each background job gets a process group of its own, which also holds what
# it starts (the AT-SPI bus launcher's bus daemon and registry): the cleanup
# ends each group by its id.
set -m
work=$(mktemp -d)
started=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  local group i
  exec 2>/dev/null # the shell's word on each job it ends here
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill -TERM -- "-${started[i]}" 2>/dev/null || true; done
  for group in "${started[@]}"; do
    for _ in $(seq 50); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$group" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 10 s for a command to succeed.
await() {
  local what=$1
  shift
  for _ in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "$what did not start" >&2
  return 1
}

video=$(bench_video "$work" "${VIDEO:-}")
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$video")

mkdir -p "$work/runtime" "$work/registry" "$work/config" "$work/out"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export STROVANE_REGISTRY_DIR=$work/registry
# The stored settings the window starts with: the format and the output folder.
printf '%s\n\n[Software\\Halvorix\\strovane]\n"format folder"="%s"\n"time folder"="1 minute"\n"outpath folder"="%s"\n' \
  "STROVANE REGISTRY Version 1" "$format" "$work/out" >"$work/registry/system.reg"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
await "Xvfb" grep -q . "$work/display"
DISPLAY=:$(head -1 "$work/display")
export DISPLAY
openbox >"$work/openbox.log" 2>&1 &
started+=($!)
await "openbox" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

dbus-daemon --session --nofork --address="unix:path=$work/session-bus" >"$work/dbus.log" 2>&1 &
started+=($!)
await "the D-Bus session" test -S "$work/session-bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
started+=($!)
await "the AT-SPI bus" gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.GetNameOwner org.a11y.Bus

QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$program" "$video" >"$work/strovane.log" 2>&1 &
pid=$!
started+=("$pid")

echo "$frames frames of $(basename "$video") as $format, $(nproc) cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# In the background, so that an interrupt is acted on at once, not after it.
/usr/bin/python3 bench/a11y_tree.py "$pid" "$work/out/$(basename "${video%.*}")" "$frames" \
  --reads "${READS:-20}" --rounds "${ROUNDS:-3}" --timeout "${READ_TIMEOUT:-30}" &
started+=($!)
status=0
wait $! || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if ((status != 0)) && [[ -s $work/strovane.log ]]; then
  echo "the program said:" >&2
  tail -20 "$work/strovane.log" >&2
fi
exit "$status"
