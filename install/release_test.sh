#!/usr/bin/env bash
# The release as a user gets it, from a clean copy of the source tree:
#   1. the README's "Installing" recipe, exactly as written (Release, no preset), which must
#      build without a compiler warning;
#   2. its installation into a scratch prefix, and the installed `lexaro` started on a private
#      X server: a look-up in its first dictionary and "Bai" leave the translation that the
#      installed lxdict gives on the clipboard, so the program found its folder;
#   3. the Debian source and binary packages (dpkg-buildpackage), the binary package's contents
#      (deb_test.cmake: files, icons, AppStream metainfo, Built-Using), its dictionaries (the
#      recipe's, byte for byte: compare_dictionaries.sh) and lintian --pedantic
#      on both, which fails on any tag but the experimental ones (debian/*lintian-overrides
#      give the reasons for the few overridden).
# Run from anywhere; the work happens in a temporary folder that is removed afterwards.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

say() { printf '\n== release test: %s\n' "$*"; }
fail() { printf 'release test: %s\n' "$*" >&2; exit 1; }
# shellcheck source=install/desktop_session.sh
source "$source_dir/install/desktop_session.sh"
begin_session release

# The recipe as the README gives it; a change there must be made here as well.
recipe_apt='sudo apt-get install build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev zlib1g-dev fonts-liberation2 lttoolbox-dev libxml2-dev libhunspell-dev apertium-eu-en apertium-eu-es apertium-eng-spa'
# The second line: the programs and packages of the dictionaries' content steps, the [train]
# list of dicts/content/packages.txt, as debian/control's Build-Depends name them too.
recipe_content="sudo apt-get install python3 hunspell hunspell-eu hunspell-es hunspell-en-us $(
  "$source_dir/install/package_var.sh" LEXARO_TRAIN_PACKAGES | xargs)"
recipe_configure='cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release'
recipe_build='cmake --build build-release'
recipe_install='sudo cmake --install build-release'

readme_recipe() {
  awk '/^## Installing/ { section = 1; next }
       section && /^```/ { if (block) exit; block = 1; next }
       block' "$source_dir/README.md" | sed 's/[[:space:]]*#.*$//'
}
check_readme() {
  local want got
  want=$(printf '%s\n' "$recipe_apt" "$recipe_content" "$recipe_configure" "$recipe_build" \
    "$recipe_install")
  got=$(readme_recipe)
  [ "$got" = "$want" ] || fail "the README's recipe is not the one tested here:
$got
instead of:
$want"
  local package
  for package in ${recipe_apt#sudo apt-get install } ${recipe_content#sudo apt-get install }; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      fail "the README's build dependency $package is not installed"
  done
}

# The tracked files as they are in the working tree (changes not yet committed included).
export_tree() {
  mkdir -p "$1"
  git -C "$source_dir" ls-files -z -c -o --exclude-standard |
    (cd "$source_dir" && tar --null -T - -cf -) | tar -C "$1" -xf -
}

try_installed_program() {
  local prefix=$1 program_dir=$1/lib/lexaro
  local button extension key want clip
  button=$(grep -m1 -a '^1=' "$program_dir/LEXARO.CFG" | tr -d '\r')
  extension=${button##*,}
  key=$(printf '%s' "$button" | sed -n 's/^1=[^&]*&\(.\).*/\1/p' | tr '[:upper:]' '[:lower:]')
  want=$("$prefix/bin/lxdict" lookup --json "$program_dir/LEXARO.$extension" etxe |
    sed -n 's/.*"result": "\([^"]*\)".*/\1/p')
  [ -n "$want" ] || fail "lxdict finds no translation of etxe in LEXARO.$extension"

  start_desktop
  start_dialog etxe "$prefix/bin/lexaro"
  # One run types both: the server queues them for the dialog, which takes them in turn.
  xdotool key --clearmodifiers "alt+$key" Return
  local status=0
  wait "$dialog_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the installed lexaro ended with $status: $(cat "$work/program.err")"
  clip=$(xclip -o -selection clipboard)
  [ "$clip" = "$want" ] ||
    fail "after Bai the clipboard holds '$clip', not '$want': $(cat "$work/program.err")"
  echo "installed lexaro: etxe -> $clip, still on the clipboard after it ended"
}

say "the README's recipe"
check_readme
export_tree "$work/recipe"
(cd "$work/recipe" && $recipe_configure >/dev/null && $recipe_build) | tee "$work/recipe.log"
# The user's build never stops on a warning, but CI keeps the code free of them.
if grep -q 'warning:' "$work/recipe.log"; then
  grep -A3 'warning:' "$work/recipe.log" | head -n 40
  fail "the recipe's build gives warnings"
fi

say "installing into a scratch prefix"
prefix=$work/prefix
cmake --install "$work/recipe/build-release" --prefix "$prefix" >/dev/null
[ -x "$prefix/lib/lexaro/LEXARO.EXE" ] || fail "no $prefix/lib/lexaro/LEXARO.EXE"
try_installed_program "$prefix"

say "the Debian package"
export_tree "$work/package/lexaro"
(cd "$work/package/lexaro" &&
  DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc >"$work/package.log" 2>&1) ||
  { tail -n 40 "$work/package.log"; fail "dpkg-buildpackage failed"; }
deb=$(ls "$work"/package/lexaro_*.deb)
cmake -DDEB="$deb" -DDPKG_DEB=dpkg-deb -DWORK_DIR="$work/deb-contents" -DAPPSTREAMCLI=appstreamcli \
  -P "$source_dir/install/deb_test.cmake"
"$source_dir/install/compare_dictionaries.sh" "$deb" "$work/recipe/build-release/lexaro"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$work"/package/lexaro_*.changes
echo "packages $(basename "$work"/package/lexaro_*.dsc) and $(basename "$deb"):" \
  "lintian --pedantic reports no tag"
