# Shared by the scripts: the Debian packages each needs, installed only when missing; the language
# and the texts of what they say; the report of a failing phase; the builds.

QUENLOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The Debian packages, by need: each script installs the lists of what it does, and no others.
# Building the programs: the compiler, CMake, Qt and unixODBC's headers. Configuring the project
# configures the stand-in server too (testserver/), so its OpenSSL and JSON headers are needed as well.
QUENLOR_BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev libgl-dev unixodbc-dev libssl-dev nlohmann-json3-dev)
# Reaching a server: unixODBC and the FreeTDS ODBC driver (the command line and the window).
QUENLOR_CLIENT_PACKAGES=(unixodbc tdsodbc)
# The window in Chinese: Qt's own Chinese texts and a Chinese font.
QUENLOR_WINDOW_PACKAGES=(qt6-translations-l10n fonts-wqy-zenhei)
# The tests beyond those: GoogleTest (its packages for this build, its source for the Windows one),
# FreeTDS's own clients (tsql; bsqldb), Wireshark's tshark, the fonts the window's tests lay out
# with, what the package's test runs (dpkg-dev and file for CPack, desktop-file-validate), and xz for
# the data file reader's compressed real files.
QUENLOR_TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest freetds-bin tshark fonts-liberation fonts-dejavu-core
  dpkg-dev file desktop-file-utils xz-utils
)
# The fuzz targets (fuzz/run, which the tests run briefly): Debian's clang and its libFuzzer.
QUENLOR_FUZZ_PACKAGES=(cmake make clang libclang-rt-dev)
QUENLOR_TEST_PACKAGES+=(clang libclang-rt-dev)
# Node.js and npm run the tedious client in the stand-in server's tests: Debian's, unless there is one.
command -v npm >/dev/null 2>&1 || QUENLOR_TEST_PACKAGES+=(nodejs npm)
# The Debian package: CPack reads the programs' libraries with dpkg-shlibdeps and file.
QUENLOR_PACKAGING_PACKAGES=(dpkg-dev file)
# The Windows program: CMake and Debian's MinGW-w64 of the posix thread model.
QUENLOR_WINDOWS_PACKAGES=(
  cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686
)
# The Windows program run under Wine (its tests, its screenshot): Wine with its own faces (Tahoma,
# for the English window), the locales, an X server of its own and a Chinese font.
QUENLOR_WINE_PACKAGES=(wine64 fonts-wine locales xvfb fonts-wqy-zenhei)
# The screenshot of the Linux window: an X server and the tools that capture and convert its picture.
QUENLOR_SCREENSHOT_PACKAGES=(xvfb x11-apps netpbm)
# The benchmark of whole runs (bench/run): FreeTDS's bsqldb, which sends the same batches, strace,
# which counts a run's flushes, and time, which measures the export's memory.
QUENLOR_BENCH_PACKAGES=(freetds-bin strace time)
# The benchmark of the window's start (bench/window_start): an X server, and the tools that find the
# window and capture it.
QUENLOR_BENCH_WINDOW_PACKAGES=(xvfb x11-utils x11-apps)
# The safety copy's benchmark (bench/copy), run as root: its reflink file system.
QUENLOR_BENCH_XFS_PACKAGES=(xfsprogs)

# The language a script for the tool's users speaks, by the program's rule: QUENLOR_LANG when it
# names zh or en (in either case); else the first of LC_ALL, LC_MESSAGES and LANG that is set and
# not empty, English when its language (before "_", "." or "@") is en; else, and when none is set,
# Chinese.
quenlor_language() {
  local named="${QUENLOR_LANG:-}" variable locale
  case "${named,,}" in zh | en) echo "${named,,}"; return 0 ;; esac
  for variable in LC_ALL LC_MESSAGES LANG; do
    locale="${!variable:-}"
    [ -n "$locale" ] || continue
    if [ "${locale%%[_.@]*}" = en ]; then echo en; else echo zh; fi
    return 0
  done
  echo zh
}

# The texts the library prints come from the catalogue of one language (texts_zh.sh, texts_en.sh).
# The developers' scripts speak English; scripts/demo and scripts/run call
# quenlor_use_texts "$(quenlor_language)".
quenlor_use_texts() {
  source "$QUENLOR_ROOT/scripts/lib/texts_$1.sh"
}
quenlor_use_texts en

# One line per phase of a script. The line names the phase that a failure is reported in.
quenlor_say() {
  quenlor_phase="$1"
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
  echo "$(quenlor_text_failed "$script" "${quenlor_phase:-$quenlor_text_setting_up}" "$command" "$status")" >&2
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
  quenlor_say "$quenlor_text_installing_packages${missing[*]}"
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
  quenlor_say "$(quenlor_text_configuring "$dir")"
  cmake -S "$QUENLOR_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  if [ -n "$first" ]; then
    quenlor_say "$quenlor_text_compiling_first"
  else
    quenlor_say "$quenlor_text_compiling_changes"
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
