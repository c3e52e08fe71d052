#!/usr/bin/env bash
# The scripts' shared library on a machine that lacks packages: the package check names exactly the
# missing ones and goes on, and a failing command is reported with its phase instead of ending the
# script without a word. apt-get and sudo are stand-ins that record what they were asked.
set -uo pipefail
library="$(cd "$(dirname "$0")/../../scripts/lib" && pwd)/common.sh"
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
for case in "0|Compiling|failed in the phase \"Compiling\": the command false ended with status 1" \
            "1|正在编译…|在“正在编译…”这一步失败：命令 false 以状态 1 结束"; do
  IFS='|' read -r chinese phase expected <<<"$case"
  QUENLOR_CHINESE="$chinese" bash -c '
    set -euo pipefail
    source "$1"
    quenlor_say "$2" "$2"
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

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
