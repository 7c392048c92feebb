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

# Xvfb on a free display (DISPLAY is set to it), then openbox.
start_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  eventually test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  pids+=($!)
  eventually window_manager_runs || fail "openbox did not start"
}

# start_dialog WORD PROGRAM: copies WORD, starts PROGRAM (settings in $work/config, standard
# error in $work/program.err) and waits until its dialog has the focus. Sets dialog_pid and
# dialog_window.
start_dialog() {
  printf '%s' "$1" | xclip -i -selection clipboard 2>/dev/null
  eventually test "$(xclip -o -selection clipboard)" = "$1" || fail "xclip does not serve"
  XDG_CONFIG_HOME=$work/config "$2" 2>"$work/program.err" &
  dialog_pid=$!
  pids+=($dialog_pid)
  eventually xdotool search --onlyvisible --name '^Lexaro$' ||
    fail "$2 shows no dialog: $(cat "$work/program.err")"
  dialog_window=$(xdotool search --onlyvisible --name '^Lexaro$' | head -n1)
  xdotool windowactivate --sync "$dialog_window"
  eventually test "$(xdotool getwindowfocus)" = "$dialog_window" || fail "the dialog gets no focus"
}
