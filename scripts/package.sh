#!/usr/bin/env bash
# Builds the Debian package of Strovane (both programs, the desktop entry, the
# icons, the help, manual pages and bash completion) with CPack, and checks it
# with lintian. Prints the package's path last.
#
#   scripts/package.sh                   configures and builds in build-package/, then packages
#   scripts/package.sh --built DIR       packages what DIR holds, already built
#   scripts/package.sh ... --out DIR     puts the .deb in DIR (default: the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."

# A build folder of its own, without the test suite: the package holds the two
# programs and their files, and building the tests as well took four times as
# long on a 2-core machine.
build_dir=${STROVANE_PACKAGE_BUILD_DIR:-build-package}
built=0
out_dir=""
while (($#)); do
  case $1 in
    --built) build_dir=$2; built=1; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
  esac
done

if [[ $built == 0 ]]; then
  scripts/deps.sh
  source scripts/compiler-cache.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER_CACHE[@]}" -DSTROVANE_WERROR=ON \
    -DSTROVANE_BUILD_TESTS=OFF
  cmake --build "$build_dir"
fi
build_dir=$(cd "$build_dir" && pwd)
out_dir=${out_dir:-$build_dir/package}
mkdir -p "$out_dir"

# CPack stages the install in its own folder below out_dir.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out_dir" >&2
deb=$(ls -t "$out_dir"/strovane_*.deb | head -n 1)

# Warnings are shown; an error fails the package.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
