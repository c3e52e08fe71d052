#!/usr/bin/env bash
# The Debian package of this build tree: made with CPack into a folder of its own, unpacked into a
# scratch root, its files, its dependencies and its installed program checked.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; exit 1; }
deb="$work/out/quenlor_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls -R "$work/out"; exit 1; }
dpkg-deb -x "$deb" "$work/root"

expected="usr/bin/quenlor
usr/share/applications/quenlor.desktop
usr/share/icons/hicolor/256x256/apps/quenlor.png
usr/share/icons/hicolor/32x32/apps/quenlor.png
usr/share/icons/hicolor/48x48/apps/quenlor.png
usr/share/icons/hicolor/scalable/apps/quenlor.svg
usr/share/man/man1/quenlor.1.gz"
actual="$(cd "$work/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  echo "files in the package differ:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true
  exit 1
fi

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in unixodbc tdsodbc "fonts-wqy-zenhei | fonts-noto-cjk" qt6-translations-l10n libqt6widgets6 libodbc2; do
  grep -qF "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = quenlor ] || { echo "wrong package name"; exit 1; }

desktop-file-validate "$work/root/usr/share/applications/quenlor.desktop"
zcat "$work/root/usr/share/man/man1/quenlor.1.gz" | grep -qF "Quenlor $version"

answer="$("$work/root/usr/bin/quenlor" --version)"
[ "$answer" = "Quenlor $version" ] || { echo "--version answered: $answer"; exit 1; }
"$work/root/usr/bin/quenlor" --help | grep -q -- '--version'
echo "quenlor_${version}_amd64.deb: $(wc -l <<<"$actual") files, Depends: $depends"
