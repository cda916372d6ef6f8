# Shared by the build scripts: one build folder, ccache that survives fresh clones.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELQ_BUILD_DIR:-$repo_root/build}"
jobs="${VELQ_JOBS:-2}"
export CCACHE_BASEDIR="$repo_root"
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime,file_macro"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_COMPRESS=1

configure() {
    cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@"
}
