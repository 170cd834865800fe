# Sourced by run.sh and test.sh: the compiler cache's options for cmake, in
# COMPILER_CACHE (empty where ccache is missing). Paths under the sources are
# hashed relative to them, so another clone of the same sources (a CI run)
# reuses what this one compiled.
COMPILER_CACHE=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  COMPILER_CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
