#!/usr/bin/env bash
# Makes docs/lexaro.png and docs/lexaro-2x.png: the real program of a build (default:
# build/default) on its real dictionaries, on a private X server, after "etxe" has been looked
# up Basque to English; the second on a desktop set to 192 dots per inch (Xft.dpi).
#   docs/screenshot.sh [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$source_dir/build/default}/lexaro/LEXARO.EXE
fail() { printf 'screenshot: %s\n' "$*" >&2; exit 1; }
# shellcheck source=install/desktop_session.sh
source "$source_dir/install/desktop_session.sh"
begin_session screenshot

[ -x "$program" ] || fail "no $program: build first"
grep -qa '^1=&Euskaratik,EUI' "$(dirname "$program")/LEXARO.CFG" ||
  fail "$(dirname "$program") does not hold the real dictionaries"
start_desktop
for shot in "96 lexaro.png" "192 lexaro-2x.png"; do
  read -r dpi name <<<"$shot"
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
  start_dialog etxe "$program"
  xdotool key --clearmodifiers alt+e
  sleep 0.5
  import -window "$dialog_window" -strip "$source_dir/docs/$name"
  xdotool key --clearmodifiers Escape
  wait "$dialog_pid"
  echo "docs/$name: $(identify -format '%wx%h' "$source_dir/docs/$name")"
done
