#!/usr/bin/env bash
# Makes docs/lexaro.png and docs/lexaro-2x.png: the real program of a build (default:
# build/default) on its real dictionaries, on a private X server, after "etxe" has been looked
# up Basque to English; the second with the desktop's scale set to 2 (Xft.dpi: 192).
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
# shoot FILE: the dialog after the look-up, saved as docs/FILE.
shoot() {
  start_dialog etxe "$program"
  xdotool key --clearmodifiers alt+e
  sleep 0.5
  import -window "$dialog_window" -strip "$source_dir/docs/$1"
  xdotool key --clearmodifiers Escape
  wait "$dialog_pid"
  echo "docs/$1: $(identify -format '%wx%h' "$source_dir/docs/$1")"
}

start_desktop
shoot lexaro.png
# The resource database a desktop's settings daemon (or xrdb) sets.
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:	192'
shoot lexaro-2x.png
