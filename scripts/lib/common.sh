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
