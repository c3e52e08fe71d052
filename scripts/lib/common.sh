# Shared by the scripts: the Debian packages the project needs, installed only when missing.

QUENLOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

QUENLOR_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  unixodbc unixodbc-dev tdsodbc freetds-bin
  tshark
  dpkg-dev file desktop-file-utils
  libssl-dev nlohmann-json3-dev
  xvfb x11-apps netpbm fonts-wqy-zenhei fonts-liberation fonts-dejavu-core
  # The Windows build: MinGW-w64 of the posix thread model, GoogleTest's source, Wine, a Chinese locale.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  googletest wine64 locales zip
)
# Only the safety copy's benchmark (bench/copy) needs these, for its reflink file system.
QUENLOR_BENCH_PACKAGES=(xfsprogs)
# Node.js and npm run the tedious client in the stand-in server's tests: Debian's, unless there is one.
command -v npm >/dev/null 2>&1 || QUENLOR_PACKAGES+=(nodejs npm)

# One line per phase of a script. A user-facing script sets QUENLOR_CHINESE=1 and passes the Chinese
# text as the second argument. The line names the phase that a failure is reported in.
quenlor_say() {
  if [ "${QUENLOR_CHINESE:-0}" = 1 ] && [ -n "${2:-}" ]; then quenlor_phase="$2"; else quenlor_phase="$1"; fi
  echo "$quenlor_phase"
}

# A script that stops on an error says where and on which command, never ending without a word.
# Subshells and command substitutions fail into the line that ran them, which reports it; where
# errors are let pass (set +e, as in a clean-up), nothing ends and nothing is said.
quenlor_phase=""
quenlor_report_failure() {
  local status="$1" command="$2"
  [ "$BASH_SUBSHELL" -eq 0 ] || return 0
  case "$-" in *e*) ;; *) return 0 ;; esac
  local script="${0##*/}"
  if [ "${QUENLOR_CHINESE:-0}" = 1 ]; then
    echo "$script：在“${quenlor_phase:-准备运行}”这一步失败：命令 $command 以状态 $status 结束。" >&2
  else
    echo "$script: failed in the phase \"${quenlor_phase:-Setting up}\": the command $command ended with status $status." >&2
  fi
}
set -o errtrace
trap 'quenlor_report_failure "$?" "$BASH_COMMAND"' ERR

quenlor_install_missing() {
  local installed missing=() pkg
  # One query for all of them. dpkg-query exits 1 when any name was never installed, which is the
  # very case this is for: its output, not its exit status, says what is there.
  installed="$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "$@" 2>/dev/null || true)"
  installed="$(awk '$2 == "ii" {print $1}' <<<"$installed")"
  for pkg in "$@"; do
    grep -qxF "$pkg" <<<"$installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  quenlor_say "Installing missing packages: ${missing[*]}" "正在安装缺少的软件包：${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds into the given folder, showing the build's progress; further arguments go
# to cmake. QUENLOR_TARGETS, when set, names the targets to build instead of all.
quenlor_build() {
  local dir="$1"; shift
  local first=""
  [ -f "$dir/CMakeCache.txt" ] || first=1
  quenlor_say "Configuring the build in $dir" "正在配置编译（$dir）…"
  cmake -S "$QUENLOR_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  if [ -n "$first" ]; then
    quenlor_say "Compiling (the first build takes a few minutes)" "正在编译（首次约需 2 至 5 分钟）…"
  else
    quenlor_say "Compiling what changed" "正在编译改动的部分…"
  fi
  local targets=()
  for target in ${QUENLOR_TARGETS:-}; do targets+=(--target "$target"); done
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

# Configures and builds the Windows program for ARCH (x86_64 or i686) into the given folder with
# Debian's MinGW-w64; further arguments go to cmake.
quenlor_build_windows() {
  local arch="$1" dir="$2"; shift 2
  quenlor_say "Building the Windows program ($arch) in $dir"
  cmake -S "$QUENLOR_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$QUENLOR_ROOT/cmake/mingw-w64-$arch.cmake" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
