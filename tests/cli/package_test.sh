#!/usr/bin/env bash
# The Debian package as a user gets it: built from this build tree by
# scripts/package.sh (lintian: no errors), installed with dpkg -i, both
# programs run from /usr/bin, the desktop entry valid, the manual pages
# readable; then removed, leaving the machine as it was.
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
cleanup() {
  if [[ $installed == 1 ]]; then
    dpkg --purge strovane >/dev/null || echo "could not remove the package" >&2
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

bash -c 'source /usr/share/bash-completion/completions/strovane-cli && complete -p strovane-cli' >/dev/null ||
  fail "the bash completion does not load"

echo "package $deb installed, checked and removed"
