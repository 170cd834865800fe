#!/usr/bin/env bash
# Installs the Debian 12 packages Strovane needs to build, test and run, and
# only those that are missing. Sourced by run.sh and test.sh; safe to re-run.
set -euo pipefail

STROVANE_PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # the compiler cache the build scripts use: a rebuild in another clone of
  # the sources (a CI run, the sanitizer build) compiles only what changed
  ccache
  # engine: FFmpeg's libraries and the image libraries
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libavfilter-dev
  libjpeg62-turbo-dev libdeflate-dev zlib1g-dev libtiff-dev libgif-dev libimagequant-dev libopenjp2-7-dev
  # the contact sheet's labels: FreeType and fontconfig draw Liberation Sans
  libfreetype-dev libfontconfig-dev
  # desktop program
  qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation fp-utils
  # lupdate, which gathers the desktop program's texts into the translation
  # template, and the CMake package that finds it (Qt6LinguistTools)
  qt6-l10n-tools qt6-tools-dev
  # the desktop's opener (xdg-open), which shows the help in its viewer or the browser
  xdg-utils
  # tests: fixture videos, independent image readers, a display, namespaces
  googletest libgtest-dev ffmpeg imagemagick libopenjp2-tools libtiff-tools emf2svg
  # wmf2svg draws nothing without the fonts libwmf maps its font names to
  libwmf-bin fonts-urw-base35
  # reading a contact sheet's labels back, as a person would
  tesseract-ocr tesseract-ocr-eng
  xvfb xauth util-linux xdotool x11-utils openbox libxcb1-dev
  # benchmarks (bench/, run by hand)
  hyperfine time
  # fuzzing (scripts/fuzz.sh, run by hand): clang with libFuzzer's runtime
  clang libclang-rt-14-dev
  # the Debian package (scripts/package.sh) and its test: the package's
  # dependencies, checks of the package and the desktop entry, the man reader
  dpkg-dev lintian desktop-file-utils man-db
  # what loads strovane-cli's completion, which the package recommends
  bash-completion
  # the batch recipe the tests run (README "Many videos, many machines")
  parallel
)

missing=()
for pkg in "${STROVANE_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then
    SUDO="sudo"
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
