# Shared set-up of the build scripts: dependencies, compiler cache, paths.
# Sourced, not run.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/install-deps.sh"

# The compiler cache keys on paths relative to the source root, so a fresh
# clone in another folder reuses what an earlier build compiled.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() { # <build dir> <build type> [cmake args...]
  local dir=$1 type=$2
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
