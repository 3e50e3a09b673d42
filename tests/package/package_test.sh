#!/usr/bin/env bash
# The game as a packager and a parent get it: the desktop entry and metainfo validate; a
# `cmake --install --strip` prefix holds everything and its program plays a script headless from
# another folder, as the build does, and without its assets says where it looked, in one line.
# Given the folder tests/package/build-debs filled (CI builds the packages once, so the tests need
# not), the same of the Debian packages: lintian finds nothing unexplained, and both packages
# unpacked into a scratch root play.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR [DEB_DIR]
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
debs=${3:-}
# Not under the build folder: a program there counts as the build tree's and plays its assets.
work=$(mktemp -d "${TMPDIR:-/tmp}/quilbo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
id=org.quilbo.quilbo

# The built ones: data/*.in with every language of po/ in them.
desktop=$build/data/$id.desktop
metainfo=$build/data/$id.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate failed: $out"
if grep -E '^(W|E|I|P):' <<< "$out"; then fail "appstreamcli has something to say"; fi
for po in "$src"/po/*.po; do
  lang=$(basename "$po" .po)
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=" "$desktop" 2> /dev/null || fail "the desktop entry has no $key[$lang]"
  done
  for tag in name summary developer_name p keyword; do
    grep -q "<$tag xml:lang=\"$lang\">" "$metainfo" 2> /dev/null || fail "the metainfo has no <$tag xml:lang=\"$lang\">"
  done
done

"$build/quilbo" --headless --script "$src/examples/win-easy.txt" --trace "$work/built.jsonl" \
  --out "$work/built-shots" > /dev/null

# plays NAME PROGRAM ASSETS: the program at PROGRAM plays the script from a folder of its own, the
# same game as the build, and once its ASSETS folder is gone says that it looked there.
plays() {
  local name=$1 program=$2 assets=$3 code=0
  mkdir -p "$work/$name-elsewhere"
  (cd "$work/$name-elsewhere" &&
    "$program" --headless --script "$src/examples/win-easy.txt" --trace played.jsonl --out shots \
      > played.out 2> played.err) || code=$?
  [ "$code" -eq 0 ] || fail "$name: the program exited $code: $(cat "$work/$name-elsewhere/played.err")"
  [ ! -s "$work/$name-elsewhere/played.err" ] ||
    fail "$name: the program said: $(cat "$work/$name-elsewhere/played.err")"
  cmp -s "$work/$name-elsewhere/played.jsonl" "$work/built.jsonl" ||
    fail "$name: the program plays another game than the built one"

  mv "$assets" "$assets-gone"
  (cd "$work/$name-elsewhere" &&
    "$program" --headless --script "$src/examples/win-easy.txt" --out shots2 > /dev/null 2> gone.err) || true
  mv "$assets-gone" "$assets"
  grep -qF "cannot find the game's assets in $assets" "$work/$name-elsewhere/gone.err" ||
    fail "$name: without its assets it did not say where it looked: $(head -n 3 "$work/$name-elsewhere/gone.err")"
}

# has NAME ROOT FILE...: each FILE is under ROOT.
has() {
  local name=$1 root=$2
  shift 2
  for f in "$@"; do [ -e "$root/$f" ] || fail "$name holds no $f"; done
}

prefix=$work/prefix
cmake --install "$build" --strip --prefix "$prefix" > "$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
has "the install" "$prefix" bin/quilbo share/quilbo/DroidSans-Bold.ttf share/quilbo/DejaVuSans.ttf \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/icons/hicolor/256x256/apps/$id.png \
  share/man/man6/quilbo.6 share/doc/quilbo/copyright share/doc/quilbo/CREDITS.md
if [ -e "$prefix/bin/quilbo" ]; then
  readelf -S "$prefix/bin/quilbo" | grep -q '\.debug_info' && fail "cmake --install --strip left debug sections"
  plays install "$prefix/bin/quilbo" "$prefix/share/quilbo"
fi

if [ -n "$debs" ]; then
  changes=$(find "$debs" -maxdepth 1 -name 'quilbo_*.changes' | head -n 1)
  dsc=$(find "$debs" -maxdepth 1 -name 'quilbo_*.dsc' | head -n 1)
  deb=$(find "$debs" -maxdepth 1 -name 'quilbo_*.deb' | head -n 1)
  data=$(find "$debs" -maxdepth 1 -name 'quilbo-data_*_all.deb' | head -n 1)
  if [ -z "$changes" ] || [ -z "$dsc" ] || [ -z "$deb" ] || [ -z "$data" ]; then
    fail "$debs lacks the .changes, the .dsc, quilbo or quilbo-data: $(ls "$debs")"
  else
    # Every tag shown, pedantic ones too; a tag that is not overridden for a reason fails.
    code=0
    lint=$(lintian --display-info --pedantic --display-experimental --fail-on error,warning,info \
      "$dsc" "$changes" 2>&1) || code=$?
    lint=$(grep -v '^running with root privileges' <<< "$lint" || true)
    [ "$code" -eq 0 ] || fail "lintian exited $code: $lint"
    [ "$code" -ne 0 ] || [ -z "$lint" ] || echo "lintian: $lint"

    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "quilbo is in section $(dpkg-deb -f "$deb" Section)"
    [ "$(dpkg-deb -f "$deb" Version)" = 1.6 ] || fail "quilbo is version $(dpkg-deb -f "$deb" Version), not 1.6"
    for lib in 'quilbo-data (= 1.6)' libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0; do
      dpkg-deb -f "$deb" Depends | grep -qF "$lib" || fail "quilbo does not depend on $lib"
    done
    [ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "quilbo-data is not for every architecture"

    root=$work/root
    dpkg -x "$deb" "$root"
    has quilbo "$root" usr/games/quilbo usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
      usr/share/icons/hicolor/256x256/apps/$id.png usr/share/man/man6/quilbo.6.gz usr/share/doc/quilbo/copyright
    [ ! -e "$root/usr/share/quilbo" ] || fail "quilbo holds data that belongs in quilbo-data"
    dpkg -x "$data" "$root"
    has quilbo-data "$root" usr/share/quilbo/DroidSans-Bold.ttf usr/share/quilbo/Galindo-Regular.ttf \
      usr/share/quilbo/images/farm/1.png usr/share/quilbo/sounds/animals/1.wav usr/share/doc/quilbo-data/copyright

    # DejaVu Sans and Noto Sans Bold are their font packages' files, as installed here, put in the
    # scratch root as the dependencies would be.
    for font in dejavu/DejaVuSans.ttf noto/NotoSans-Bold.ttf; do
      name=${font#*/}
      package=fonts-${font%%/*}-core
      link=$(readlink "$root/usr/share/quilbo/$name" || true)
      [ "$link" = "../fonts/truetype/$font" ] || fail "$name is not a link to $package's: '$link'"
      dpkg-deb -f "$data" Depends | grep -q "$package" || fail "quilbo-data does not depend on $package"
      installed=$(dpkg -L "$package" | grep "/$name\$")
      mkdir -p "$root/usr/share/fonts/truetype/${font%%/*}"
      cp "$installed" "$root/usr/share/fonts/truetype/${font%%/*}/"
    done
    cmp -s /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$src/assets/DejaVuSans.ttf" ||
      fail "the tree's DejaVuSans.ttf is not fonts-dejavu-core's"

    plays package "$root/usr/games/quilbo" "$root/usr/share/quilbo"
  fi
fi

[ "$failures" -eq 0 ] && echo "package: validated, installed${debs:+, packaged} and played"
exit "$failures"
