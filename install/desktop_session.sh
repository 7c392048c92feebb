# Sourced by the release test and the screenshot script: a private X server with openbox, and
# the program started on it with a word on the clipboard. The caller defines fail() and calls
# begin_session first.

# begin_session NAME: a scratch folder $work and the array pids, whose processes end (last
# started first) and folder goes when the script exits, however it exits.
begin_session() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-$1.XXXXXX")
  pids=()
  trap end_session EXIT
}
end_session() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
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

# The display numbers LEXARO_TEST_DISPLAYS allows, one a line, as the tests read it: one number
# ("95") or a range ("90-99"), tried in turn; unset or empty, none (Xvfb picks a free one). A
# malformed value fails, so that a typo cannot take a display meant to be left alone.
allowed_displays() {
  local setting=${LEXARO_TEST_DISPLAYS:-} first last
  [ -n "$setting" ] || return 0
  if [[ $setting =~ ^([0-9]+)(-([0-9]+))?$ ]]; then
    first=$((10#${BASH_REMATCH[1]}))
    last=$((10#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
    if ((last >= first && last - first < 1000)); then
      seq "$first" "$last"
      return 0
    fi
  fi
  fail "LEXARO_TEST_DISPLAYS is neither a number nor a range such as 90-99"
}

# start_server [NUMBER]: Xvfb on display NUMBER, or on one it picks; true once it accepts
# connections (it then writes its number to $work/display), false when it ends first (the
# display is taken) or never gets that far.
start_server() {
  local xvfb i
  : >"$work/display"
  exec 3>"$work/display"
  # -noreset: a server resets whenever its last client leaves (a tool run between two waits),
  # and a client connecting meanwhile, such as openbox starting, is refused.
  Xvfb ${1:+":$1"} -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for i in $(seq 100); do
    if [ -s "$work/display" ]; then
      pids+=("$xvfb")
      return 0
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  return 1
}

# Xvfb on a free display allowed by LEXARO_TEST_DISPLAYS (DISPLAY is set to it), then openbox.
start_desktop() {
  local numbers number started=
  numbers=$(allowed_displays) || exit 1
  if [ -z "$numbers" ]; then
    start_server && started=1
  fi
  for number in $numbers; do
    if start_server "$number"; then
      started=1
      break
    fi
  done
  [ -n "$started" ] || fail "Xvfb did not start${numbers:+ on any display of $LEXARO_TEST_DISPLAYS}"
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  pids+=("$!")
  eventually window_manager_runs || fail "openbox did not start"
}

# start_dialog WORD PROGRAM: copies WORD, starts PROGRAM (settings in $work/config, the user's
# own dictionaries in $XDG_DATA_HOME when the caller sets it, else none, standard error in
# $work/program.err) and waits until its dialog has the focus. Sets dialog_pid and
# dialog_window.
start_dialog() {
  printf '%s' "$1" | xclip -i -selection clipboard 2>/dev/null
  eventually test "$(xclip -o -selection clipboard)" = "$1" || fail "xclip does not serve"
  XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=${XDG_DATA_HOME:-$work/data} "$2" \
    2>"$work/program.err" &
  dialog_pid=$!
  pids+=("$dialog_pid")
  eventually xdotool search --onlyvisible --name '^Lexaro$' ||
    fail "$2 shows no dialog: $(cat "$work/program.err")"
  dialog_window=$(xdotool search --onlyvisible --name '^Lexaro$' | head -n1)
  xdotool windowactivate --sync "$dialog_window"
  eventually test "$(xdotool getwindowfocus)" = "$dialog_window" || fail "the dialog gets no focus"
}
