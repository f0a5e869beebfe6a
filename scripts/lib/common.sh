# Shared by the scripts (sourced): where things are, and installing what is
# missing before anything is built.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${VYR_BUILD_DIR:-$root/build}

# Runs scripts/setup when a tool or package the bench needs is missing.
ensure_setup() {
  local missing=0
  for tool in cmake g++ i686-w64-mingw32-g++-posix i686-w64-mingw32-windres wine Xvfb xwd convert; do
    command -v "$tool" >/dev/null 2>&1 || missing=1
  done
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing=1
  [ -d /usr/include/gtest ] || missing=1
  dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed" || missing=1
  if [ $missing -eq 1 ]; then
    echo "== installing what is missing (scripts/setup)"
    "$root/scripts/setup"
  fi
}

# Configures and builds both trees: the native one first, since the Windows
# tree's tests use its bench programs and the virtual controller.
build_all() {
  cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Debug \
        -DVYR_WIN_BUILD_DIR="$build/win" >/dev/null
  cmake --build "$build/host" -j"$(nproc)"
  cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DVYR_HOST_BUILD_DIR="$build/host" >/dev/null
  cmake --build "$build/win" -j"$(nproc)"
}
