#!/usr/bin/env bash
# The Debian packages of this build tree, made with CPack into a folder of their own: quenlor-cli
# (the command line, which a server without a desktop installs alone) and quenlor (the window, which
# depends on it). Each is unpacked into a scratch root, its files and dependencies checked, and
# the installed programs run: the command line alone, then with the window beside it.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; exit 1; }
cli_deb="$work/out/quenlor-cli_${version}_amd64.deb"
window_deb="$work/out/quenlor_${version}_amd64.deb"
for deb in "$cli_deb" "$window_deb"; do
  [ -f "$deb" ] || { echo "no $deb"; ls -R "$work/out"; exit 1; }
done

# The package's files, one a line, sorted.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort; }
expect_files() {  # deb, expected files
  local actual
  actual="$(files_of "$1")"
  if [ "$actual" != "$(LC_ALL=C sort <<<"$2")" ]; then
    echo "files in $(basename "$1") differ:"
    diff <(LC_ALL=C sort <<<"$2") <(echo "$actual") || true
    exit 1
  fi
}
expect_files "$cli_deb" "usr/bin/quenlor
usr/share/man/en/man1/quenlor.1.gz
usr/share/man/man1/quenlor.1.gz
usr/share/man/zh_CN/man1/quenlor.1.gz"
expect_files "$window_deb" "usr/lib/quenlor/quenlor-window
usr/share/applications/quenlor.desktop
usr/share/icons/hicolor/256x256/apps/quenlor.png
usr/share/icons/hicolor/32x32/apps/quenlor.png
usr/share/icons/hicolor/48x48/apps/quenlor.png
usr/share/icons/hicolor/scalable/apps/quenlor.svg"

[ "$(dpkg-deb -f "$cli_deb" Package)" = quenlor-cli ] || fail "wrong name of the command line's package"
[ "$(dpkg-deb -f "$window_deb" Package)" = quenlor ] || fail "wrong name of the window's package"

# The command line's package: the database client, and nothing of Qt, X, OpenGL or fonts.
cli_depends="$(dpkg-deb -f "$cli_deb" Depends)"
for needed in unixodbc tdsodbc libodbc2; do
  grep -qF "$needed" <<<"$cli_depends" || fail "quenlor-cli's Depends lacks $needed: $cli_depends"
done
forbidden="$(tr ',|' '\n\n' <<<"$cli_depends" | sed 's/^ *//; s/ .*//' |
  grep -iE '^(libqt|qt[0-9]|libx|x11|xserver|xorg|libxcb|libgl|libegl|libopengl|libwayland|libfontconfig|libfreetype|fonts-)' || true)"
[ -z "$forbidden" ] || fail "quenlor-cli depends on a window system's packages: $forbidden (Depends: $cli_depends)"

# The window's package: the command line of the same version, Qt, a Chinese font, Qt's Chinese texts.
window_depends="$(dpkg-deb -f "$window_deb" Depends)"
for needed in "quenlor-cli (= $version)" "fonts-wqy-zenhei | fonts-noto-cjk" qt6-translations-l10n libqt6widgets6; do
  grep -qF "$needed" <<<"$window_depends" || fail "quenlor's Depends lacks $needed: $window_depends"
done

# The command line installed alone: it answers, repairs' help included, loads no Qt, and says
# that the window program is missing when a window is asked for.
dpkg-deb -x "$cli_deb" "$work/cli"
quenlor="$work/cli/usr/bin/quenlor"
zcat "$work/cli/usr/share/man/man1/quenlor.1.gz" | grep -F "Quenlor $version" >/dev/null
# The English manual page, which man finds under an English locale, and the Chinese one, which it
# finds under zh_CN; the default one quotes the Chinese window.
english_page="$(zcat "$work/cli/usr/share/man/en/man1/quenlor.1.gz")"
grep -F "Quenlor $version" <<<"$english_page" >/dev/null || fail "the English manual page lacks its version"
grep -F 'Continue the repair? [y/N]' <<<"$english_page" >/dev/null || fail "the English manual page is not English"
if LC_ALL=C grep -P '[^\x00-\x7f]' <<<"$english_page"; then fail "the English manual page holds text beyond ASCII"; fi
chinese_page="$(zcat "$work/cli/usr/share/man/zh_CN/man1/quenlor.1.gz")"
grep -F "Quenlor $version" <<<"$chinese_page" >/dev/null || fail "the Chinese manual page lacks its version"
for said in '.SH 退出状态' '修复可能删除数据' '继续修复？[y/N]'; do
  grep -F -- "$said" <<<"$chinese_page" >/dev/null || fail "the Chinese manual page is not Chinese: it lacks $said"
done
zcat "$work/cli/usr/share/man/man1/quenlor.1.gz" | grep -F '继续修复？[y/N]' >/dev/null || fail "the default manual page lost the Chinese window's question"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
answer="$("${no_display[@]}" "$quenlor" --version)"
[ "$answer" = "Quenlor $version" ] || fail "--version answered: $answer"
"${no_display[@]}" "$quenlor" --help | grep -- '--version' >/dev/null
"${no_display[@]}" "$quenlor" repair --help | grep -F 'quenlor repair' >/dev/null
# The language: --lang, else QUENLOR_LANG, else the locale.
locale_only=("${no_display[@]}" -u LC_ALL -u LC_MESSAGES -u QUENLOR_LANG LANG=en_US.UTF-8)
answer="$("${locale_only[@]}" "$quenlor" repair --help | sed -n 1p)"
[ "$answer" = "Usage: quenlor repair [OPTION]... DATAFILE" ] || fail "repair --help under an English locale answered: $answer"
answer="$("${locale_only[@]}" QUENLOR_LANG=en "$quenlor" --lang zh --help | sed -n 1p)"
[ "$answer" = "用法：quenlor [-S 服务器[,端口]] [-U 登录名]" ] || fail "--lang zh --help answered: $answer"
if LD_TRACE_LOADED_OBJECTS=1 "$quenlor" | grep -i 'qt'; then fail "quenlor loads Qt"; fi
status=0
"${no_display[@]}" "$quenlor" -S host >/dev/null 2>"$work/err" || status=$?
[ "$status" = 3 ] && grep -qF 'quenlor repair' "$work/err" || fail "without a display (status $status): $(cat "$work/err")"
status=0
QT_QPA_PLATFORM=offscreen "$quenlor" -S host >/dev/null 2>"$work/err" || status=$?
[ "$status" = 3 ] && grep -qF 'quenlor-window' "$work/err" || fail "without the window (status $status): $(cat "$work/err")"

# With the window's package beside it: the window program is found and answers.
dpkg-deb -x "$window_deb" "$work/cli"
desktop-file-validate "$work/cli/usr/share/applications/quenlor.desktop"
answer="$("${no_display[@]}" "$quenlor" -S host --version)"
[ "$answer" = "Quenlor $version" ] || fail "the window program's --version answered: $answer"
status=0
"${no_display[@]}" "$quenlor" -P secret-value >"$work/said" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "-P was answered with status $status: $(cat "$work/err")"
if grep -qF secret-value "$work/said" "$work/err"; then fail "the password was repeated"; fi

echo "quenlor-cli_${version}_amd64.deb Depends: $cli_depends"
echo "quenlor_${version}_amd64.deb Depends: $window_depends"
