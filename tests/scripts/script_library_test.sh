#!/usr/bin/env bash
# The scripts' shared library on a machine that lacks packages: the package check names exactly the
# missing ones and goes on, and a failing command is reported with its phase instead of ending the
# script without a word, in either language; and each script asks only for the packages of what it
# does. apt-get and sudo are stand-ins that record what they were asked.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
library="$root/scripts/lib/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get sudo; do
  cat >"$work/bin/$tool" <<'TOOL'
#!/bin/sh
[ "$(basename "$0")" = sudo ] && exec "$@"
echo "$*" >>"$QUENLOR_TEST_RECORD"
TOOL
  chmod +x "$work/bin/$tool"
done

passed=0 failed=0
check() {
  local what="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what" >&2; fi
}

# Runs the package check under the scripts' own shell options; prints its exit status.
run_check() {
  PATH="$work/bin:$PATH" QUENLOR_TEST_RECORD="$work/record" bash -c '
    set -euo pipefail
    source "$1"; shift
    quenlor_install_missing "$@"' check "$library" "$@" >"$work/out" 2>"$work/err"
  echo $?
}
installs() { grep '^install ' "$work/record" 2>/dev/null | sed 's/.* --no-install-recommends //'; }

unknown="quenlor-no-such-package-$$"
rm -f "$work/record"
status="$(run_check bash "$unknown")"
check "a missing package: the check returns success (status $status)" [ "$status" = 0 ]
check "a missing package: only it is installed (asked: '$(installs)')" [ "$(installs)" = "$unknown" ]
check "a missing package: the package list is updated first" grep -sqx "update -qq" "$work/record"
check "a missing package: it is named on the way" grep -qF "$unknown" "$work/out"

rm -f "$work/record"
status="$(run_check bash coreutils)"
check "nothing missing: the check returns success (status $status)" [ "$status" = 0 ]
check "nothing missing: nothing is installed or updated" [ ! -e "$work/record" ]

# A command failing in a phase, in each language.
for case in "en|Compiling|failed in the phase \"Compiling\": the command false ended with status 1" \
            "zh|正在编译…|在“正在编译…”这一步失败：命令 false 以状态 1 结束"; do
  IFS='|' read -r language phase expected <<<"$case"
  QUENLOR_LANG="$language" bash -c '
    set -euo pipefail
    source "$1"
    quenlor_use_texts "$(quenlor_language)"
    quenlor_say "$2"
    false
    echo "went on"' failing "$library" "$phase" >"$work/out" 2>"$work/err"
  status=$?
  check "a failing command ends the script (status $status)" [ "$status" = 1 ]
  check "a failing command is not passed over" bash -c '! grep -q "went on" "$1"' _ "$work/out"
  check "the failure names its phase and command (said: '$(cat "$work/err")')" grep -qF "$expected" "$work/err"
  check "the failure is reported once" [ "$(wc -l <"$work/err")" = 1 ]
done

# Where errors are let pass, as in a clean-up on exit, a failing command is not reported.
bash -c '
  set -euo pipefail
  source "$1"
  cleanup() { set +e; false; kill -0 999999999 2>/dev/null; }
  trap cleanup EXIT
  echo done' passing "$library" >"$work/out" 2>"$work/err"
status=$?
check "a clean-up's failures do not change the end (status $status)" [ "$status" = 0 ]
check "a clean-up's failures are not reported (said: '$(cat "$work/err")')" [ ! -s "$work/err" ]

# Each script on a machine where nothing is installed (dpkg-query finds nothing) and whose build
# fails at once (cmake ends with status 1): it asks apt-get for its whole list, then stops at the
# build. Per script, packages it must ask for and a pattern that none it asks for may match.
mkdir "$work/bare"
for tool in dpkg-query cmake; do printf '#!/bin/sh\nexit 1\n' >"$work/bare/$tool"; chmod +x "$work/bare/$tool"; done
asked_by() {  # script; prints the packages it asked to install, one a line
  rm -f "$work/record"
  DISPLAY=:99 PATH="$work/bare:$work/bin:$PATH" QUENLOR_TEST_RECORD="$work/record" \
    bash "$root/$1" >"$work/out" 2>"$work/err" </dev/null
  installs | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u
}
no_desktop_tools='wine|mingw|^tshark$|^nodejs$|^npm$'
for case in \
  "scripts/run|g++ cmake qt6-base-dev unixodbc tdsodbc qt6-translations-l10n fonts-wqy-zenhei|$no_desktop_tools|^libgtest|^freetds-bin$|^xvfb$" \
  "scripts/demo|g++ cmake qt6-base-dev libssl-dev nlohmann-json3-dev tdsodbc fonts-wqy-zenhei|$no_desktop_tools|^libgtest|^freetds-bin$|^xvfb$" \
  "scripts/test|qt6-base-dev tdsodbc libgtest-dev freetds-bin tshark dpkg-dev desktop-file-utils googletest g++-mingw-w64-i686-posix wine64 locales xvfb|^x11-apps$|^netpbm$|^xfsprogs$" \
  "scripts/package|qt6-base-dev dpkg-dev file|$no_desktop_tools|^libgtest|^xvfb$|^fonts-" \
  "scripts/windows|cmake g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix zip|^qt6|wine|^tshark$|^libgtest" \
  "scripts/screenshot|qt6-base-dev xvfb x11-apps netpbm g++-mingw-w64-x86-64-posix wine64|^tshark$|^nodejs$|^libgtest|^freetds-bin$" \
  "bench/run|qt6-base-dev tdsodbc freetds-bin|$no_desktop_tools|^libgtest|^xfsprogs$" \
  "bench/copy|g++ cmake|$no_desktop_tools|^freetds-bin$|^xfsprogs$"; do
  IFS='|' read -r script required forbidden <<<"$case"
  asked="$(asked_by "$script")"
  check "$script asks for packages (said: '$(cat "$work/out" "$work/err")')" [ -n "$asked" ]
  for package in $required; do
    check "$script asks for $package" grep -qxF "$package" <<<"$asked"
  done
  check "$script asks for none matching '$forbidden' (asked: $(grep -E "$forbidden" <<<"$asked" | tr '\n' ' '))" \
    bash -c '! grep -qE "$1" <<<"$2"' _ "$forbidden" "$asked"
  check "$script stops at its failed build" grep -q . "$work/err"
done

# scripts/run in the language the environment chooses: its first phase and its failed build, the
# Chinese as it has always read.
for case in \
  "en|Checking the packages|run: failed in the phase \"Configuring the build in $root/build-run\": the command cmake -S " \
  "zh|正在检查所需的软件包…|run：在“正在配置编译（$root/build-run）…”这一步失败：命令 cmake -S "; do
  IFS='|' read -r language phase failure <<<"$case"
  QUENLOR_LANG="$language" asked_by scripts/run >/dev/null
  check "scripts/run in $language begins with '$phase' (said: '$(head -n1 "$work/out")')" \
    [ "$(head -n1 "$work/out")" = "$phase" ]
  check "scripts/run in $language names its failed build (said: '$(cat "$work/err")')" \
    grep -qF "$failure" "$work/err"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
