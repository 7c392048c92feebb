#!/usr/bin/env bash
# The release as a user gets it, from a clean copy of the source tree:
#   1. the README's "Installing" recipe, exactly as written (Release, no preset);
#   2. its installation into a scratch prefix, and the installed `lexaro` started on a private
#      X server: a look-up in its first dictionary and "Bai" leave the translation that the
#      installed lxdict gives on the clipboard, so the program found its folder;
#   3. the Debian package (dpkg-buildpackage), its contents (deb_test.cmake) and lintian,
#      which fails on any error or warning.
# Run from anywhere; the work happens in a temporary folder that is removed afterwards.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

work=$(mktemp -d /tmp/lexaro-release.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

say() { printf '\n== release test: %s\n' "$*"; }
fail() { printf 'release test: %s\n' "$*" >&2; exit 1; }

# The recipe as the README gives it; a change there must be made here as well.
recipe_apt='sudo apt-get install build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev zlib1g-dev fonts-liberation2 lttoolbox-dev apertium-eu-en apertium-eu-es'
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
  want=$(printf '%s\n' "$recipe_apt" "$recipe_configure" "$recipe_build" "$recipe_install")
  got=$(readme_recipe)
  [ "$got" = "$want" ] || fail "the README's recipe is not the one tested here:
$got
instead of:
$want"
  local package
  for package in ${recipe_apt#sudo apt-get install }; do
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

# Waits up to ten seconds for a command to succeed.
eventually() {
  local i
  for i in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

window_manager_runs() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

start_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  local i
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  pids+=($!)
  eventually window_manager_runs || fail "openbox did not start"
}

try_installed_program() {
  local prefix=$1 program_dir=$1/lib/lexaro
  local button extension key want window clip
  button=$(grep -m1 -a '^1=' "$program_dir/LEXARO.CFG" | tr -d '\r')
  extension=${button##*,}
  key=$(printf '%s' "$button" | sed -n 's/^1=[^&]*&\(.\).*/\1/p' | tr '[:upper:]' '[:lower:]')
  want=$("$prefix/bin/lxdict" lookup --json "$program_dir/LEXARO.$extension" etxe |
    sed -n 's/.*"result": "\([^"]*\)".*/\1/p')
  [ -n "$want" ] || fail "lxdict finds no translation of etxe in LEXARO.$extension"

  start_desktop
  printf 'etxe' | xclip -i -selection clipboard
  eventually test "$(xclip -o -selection clipboard)" = etxe || fail "xclip does not serve"
  XDG_CONFIG_HOME=$work/config "$prefix/bin/lexaro" 2>"$work/lexaro.err" &
  local lexaro=$!
  pids+=($lexaro)
  eventually xdotool search --onlyvisible --name '^Lexaro$' ||
    fail "the installed lexaro shows no dialog: $(cat "$work/lexaro.err")"
  window=$(xdotool search --onlyvisible --name '^Lexaro$' | head -n1)
  xdotool windowactivate --sync "$window"
  eventually test "$(xdotool getwindowfocus)" = "$window" || fail "the dialog gets no focus"
  xdotool key --clearmodifiers "alt+$key"
  sleep 0.3
  xdotool key --clearmodifiers Return
  local status=0
  wait "$lexaro" || status=$?
  [ "$status" -eq 0 ] || fail "the installed lexaro ended with $status: $(cat "$work/lexaro.err")"
  clip=$(xclip -o -selection clipboard)
  [ "$clip" = "$want" ] ||
    fail "after Bai the clipboard holds '$clip', not '$want': $(cat "$work/lexaro.err")"
  echo "installed lexaro: etxe -> $clip, still on the clipboard after it ended"
}

say "the README's recipe"
check_readme
export_tree "$work/recipe"
(cd "$work/recipe" && $recipe_configure >/dev/null && $recipe_build)

say "installing into a scratch prefix"
prefix=$work/prefix
cmake --install "$work/recipe/build-release" --prefix "$prefix" >/dev/null
[ -x "$prefix/lib/lexaro/LEXARO.EXE" ] || fail "no $prefix/lib/lexaro/LEXARO.EXE"
try_installed_program "$prefix"

say "the Debian package"
export_tree "$work/package/lexaro"
(cd "$work/package/lexaro" &&
  DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/package.log" 2>&1) ||
  { tail -n 40 "$work/package.log"; fail "dpkg-buildpackage failed"; }
deb=$(ls "$work"/package/lexaro_*.deb)
cmake -DDEB="$deb" -DDPKG_DEB=dpkg-deb -DWORK_DIR="$work/deb-contents" \
  -P "$source_dir/install/deb_test.cmake"
lintian --fail-on error,warning "$work"/package/lexaro_*.changes
echo "package $(basename "$deb"): lintian reports no error and no warning"
