#!/usr/bin/env bash
# The Debian package as a user gets it: built from this build tree by
# scripts/package.sh (lintian: no errors), installed with dpkg -i, both
# programs run from /usr/bin, the desktop entry valid, the manual pages
# readable, the bash completion found and completing; then removed, which
# keeps the machine's settings store, and purged, which takes it away,
# leaving the machine as it was.
#
#   package_test.sh SOURCE_DIR BUILD_DIR
#
# Exits 77 (skipped) where it may not install packages: not root, or a
# strovane package installed already that it must not replace.
set -euo pipefail
source_dir=$1
build_dir=$2

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
# One install at a time on the machine, whichever build tree asks.
exec 9>/var/lock/strovane-package-test.lock
flock -w 900 9
if dpkg-query -W -f='${Status}' strovane 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a strovane package is installed already; not replacing it"
  exit 77
fi

work=$(mktemp -d)
installed=0
# The purge takes the machine's settings store away: one already there (left
# by an earlier install) waits in the work folder and comes back at the end.
store=/var/lib/strovane
if [[ -e $store ]]; then
  mv "$store" "$work/kept-store"
fi
cleanup() {
  if [[ $installed == 1 ]]; then
    dpkg --purge strovane >/dev/null || echo "could not remove the package" >&2
  fi
  # Whatever store is there now was made by this test's run.
  rm -rf "$store"
  if [[ -e $work/kept-store ]]; then
    mv "$work/kept-store" "$store"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

deb=$("$source_dir/scripts/package.sh" --built "$build_dir" --out "$work/package" | tail -n 1)
[[ -f $deb ]] || fail "no package made"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/strovane-cli ./usr/bin/strovane ./usr/lib/strovane/strovane \
  ./usr/lib/strovane/strovane_help.chm ./usr/share/applications/strovane.desktop \
  ./usr/share/icons/hicolor/scalable/apps/strovane.svg ./usr/share/man/man1/strovane-cli.1.gz \
  ./usr/share/man/man1/strovane.1.gz ./usr/share/bash-completion/completions/strovane-cli; do
  grep -q " $path\( \|$\)" <<<"$contents" || fail "the package holds no $path"
done

installed=1
dpkg -i "$deb" >/dev/null

version=$(/usr/bin/strovane-cli --version)
[[ $version == "strovane-cli "* ]] || fail "strovane-cli --version said \"$version\""

ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=64x48:rate=25:duration=1 \
  -c:v mpeg4 "$work/clip.avi"
info=$(cd "$work" && /usr/bin/strovane-cli info clip.avi --json)
grep -q '"FrameCount": 25' <<<"$info" || fail "info said: $info"
(cd "$work" && /usr/bin/strovane-cli extract clip.avi --fps 5 --name f_%03d --quiet --manifest m.csv)
[[ -f $work/clip/f_001.bmp && -f $work/clip/f_021.bmp ]] || fail "extract wrote: $(ls "$work/clip")"

# The desktop program starts from its link and keeps running until stopped.
status=0
HOME=$work STROVANE_REGISTRY_DIR=$work/registry QT_QPA_PLATFORM=offscreen \
  timeout 10 /usr/bin/strovane >"$work/gui.log" 2>&1 || status=$?
[[ $status == 124 ]] || fail "strovane ended with $status: $(cat "$work/gui.log")"

desktop-file-validate /usr/share/applications/strovane.desktop

MANPAGER=cat MANWIDTH=80 man strovane-cli >"$work/man.txt" 2>&1 || fail "man strovane-cli: $(cat "$work/man.txt")"
grep -q -- "--skip-existing" "$work/man.txt" || fail "the manual page lacks the extract options"
grep -q "MANY VIDEOS" "$work/man.txt" || fail "the manual page lacks its batch section"
man -l /usr/share/man/man1/strovane.1.gz >/dev/null 2>&1 </dev/null || fail "man strovane"

# bash-completion loads a command's completion when it is first completed, from
# the file named after the command; "complete -p" shows it only after that.
# Each line: the words typed, then what must be among the answers.
[[ -f /usr/share/bash-completion/bash_completion ]] ||
  fail "bash-completion is not installed (scripts/deps.sh installs it; the package recommends it)"
completions=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion strovane-cli || exit 1
  complete -p strovane-cli
  answers() {
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
    "$function" strovane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "$*: ${COMPREPLY[*]}"
  }
  function=$(complete -p strovane-cli | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
  answers strovane-cli ext
  answers strovane-cli extract --skip
  answers strovane-cli frame --format j
' 2>&1) || fail "the bash completion was not found: $completions"
for expected in "complete -F _strovane_cli strovane-cli" "strovane-cli ext: extract" \
  "strovane-cli extract --skip: --skip-duplicates --skip-existing" "strovane-cli frame --format j: jpeg jpg j2k"; do
  grep -qxF -- "$expected" <<<"$completions" || fail "the completion said: $completions"
done

# A run as root keeps the settings in the machine's store. The program is
# closed as a user closes it, by the caption's close element, on a virtual
# display.
[[ ! -e $store ]] || fail "$store is there before the program ran"
# The suite runs with Qt drawing offscreen; this run wants the real display.
HOME=$work QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  /usr/bin/strovane & pid=$!
  # A busy machine (CI builds beside it) may take a while to show the window
  # and to take the click: wait for it, and click again while it stays.
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --name "^Strovane\$" 2>/dev/null | head -1 || true)
    [[ -n $wid ]] && break
    sleep 0.1
  done
  [[ -n $wid ]] || { echo "no window within a minute"; kill "$pid"; exit 1; }
  for _ in $(seq 12); do
    sleep 1
    xdotool mousemove --window "$wid" 436 15 click 1 2>/dev/null || true
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  wait "$pid"' >"$work/run.log" 2>&1 || fail "the desktop program did not run and close: $(cat "$work/run.log")"
[[ -f $store/registry/system.reg ]] || fail "the run stored no settings in $store/registry"

dpkg -r strovane >/dev/null
[[ -f $store/registry/system.reg ]] || fail "dpkg -r took the machine's settings away"
dpkg --purge strovane >/dev/null
installed=0
[[ ! -e $store ]] || fail "dpkg --purge left $store behind"

echo "package $deb installed, checked, removed and purged"
