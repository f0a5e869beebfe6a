# Shared by the scripts (sourced): where things are, and installing what is
# missing before anything is built.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${VYR_BUILD_DIR:-$root/build}

# Installs what is missing (scripts/setup is quick when nothing is).
ensure_setup() {
  "$root/scripts/setup"
}

# Configures and builds both trees: the native one first, since the Windows
# tree's tests use its fixture programs and the virtual controller.
build_all() {
  cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Debug \
        -DVYR_WIN_BUILD_DIR="$build/win" >/dev/null
  cmake --build "$build/host" -j"$(nproc)"
  cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DVYR_HOST_BUILD_DIR="$build/host" >/dev/null
  cmake --build "$build/win" -j"$(nproc)"
}
