# Shared by the scripts: the Debian packages the project needs, installed only when missing.

QUENLOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

QUENLOR_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  unixodbc unixodbc-dev tdsodbc freetds-bin
  tshark
  libssl-dev
  xvfb x11-apps netpbm fonts-wqy-zenhei fonts-liberation fonts-dejavu-core
  # The Windows build: MinGW-w64 of the posix thread model, GoogleTest's source, Wine, a Chinese locale.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  googletest wine64 locales zip
)
# Node.js and npm run the tedious client in the stand-in server's tests: Debian's, unless there is one.
command -v npm >/dev/null 2>&1 || QUENLOR_PACKAGES+=(nodejs npm)

quenlor_install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds into the given folder; further arguments go to cmake.
quenlor_build() {
  local dir="$1"; shift
  cmake -S "$QUENLOR_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Configures and builds the Windows program for ARCH (x86_64 or i686) into the given folder with
# Debian's MinGW-w64; further arguments go to cmake.
quenlor_build_windows() {
  local arch="$1" dir="$2"; shift 2
  cmake -S "$QUENLOR_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$QUENLOR_ROOT/cmake/mingw-w64-$arch.cmake" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
