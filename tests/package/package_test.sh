#!/usr/bin/env bash
# The package as a packager and a parent get it: the desktop entry and metainfo validate, the Debian
# package builds from the build folder, unpacks into a scratch root, and the unpacked program plays
# a script headless from another folder with the assets it installed; without them it says where
# it looked, in one line.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
# Not under the build folder: a program there counts as the build tree's and plays its assets.
work=$(mktemp -d "${TMPDIR:-/tmp}/quilbo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

out=$(desktop-file-validate "$src"/data/*.desktop 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$src"/data/*.metainfo.xml 2>&1) || fail "appstreamcli validate failed: $out"
if grep -E '^(W|E):' <<< "$out"; then fail "appstreamcli has warnings or errors"; fi

(cd "$build" && cpack -G DEB -B "$work/cpack" > "$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
deb=$(find "$work/cpack" -maxdepth 1 -name 'quilbo_*.deb' | head -n 1)
if [ -z "$deb" ]; then
  fail "no .deb was made"
else
  [ "$(dpkg-deb -f "$deb" Package)" = quilbo ] || fail "the package is not named quilbo"
  [ "$(dpkg-deb -f "$deb" Version)" = 1.6 ] || fail "version $(dpkg-deb -f "$deb" Version), not 1.6"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section), not games"
  for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0; do
    dpkg-deb -f "$deb" Depends | grep -q "$lib" || fail "it does not depend on $lib"
  done
  root=$work/root
  dpkg -x "$deb" "$root"
  for f in usr/bin/quilbo usr/share/quilbo/DroidSans-Bold.ttf usr/share/applications/org.quilbo.Quilbo.desktop \
    usr/share/metainfo/org.quilbo.Quilbo.metainfo.xml usr/share/icons/hicolor/256x256/apps/org.quilbo.Quilbo.png \
    usr/share/man/man6/quilbo.6 usr/share/doc/quilbo/copyright usr/share/doc/quilbo/CREDITS.md; do
    [ -e "$root/$f" ] || fail "the package holds no $f"
  done

  mkdir -p "$work/elsewhere"
  cd "$work/elsewhere"
  code=0
  "$root/usr/bin/quilbo" --headless --script "$src/examples/win-easy.txt" --trace installed.jsonl --out shots \
    > installed.out 2> installed.err || code=$?
  [ "$code" -eq 0 ] || fail "the installed program exited $code: $(cat installed.err)"
  [ ! -s installed.err ] || fail "the installed program said: $(cat installed.err)"
  "$build/quilbo" --headless --script "$src/examples/win-easy.txt" --trace built.jsonl --out built-shots > /dev/null
  cmp -s installed.jsonl built.jsonl || fail "the installed program plays another game than the built one"

  mv "$root/usr/share/quilbo" "$root/usr/share/quilbo-gone"
  "$root/usr/bin/quilbo" --headless --script "$src/examples/win-easy.txt" --out shots2 > /dev/null 2> gone.err || true
  grep -q "cannot find the game's assets in $root/usr/bin/../share/quilbo" gone.err ||
    grep -q "cannot find the game's assets in .*usr/share/quilbo" gone.err ||
    fail "without its assets it did not say where it looked: $(head -n 3 gone.err)"
fi

[ "$failures" -eq 0 ] && echo "package: validated, built, installed and played"
exit "$failures"
