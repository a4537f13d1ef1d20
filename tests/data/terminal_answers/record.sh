#!/bin/bash
# Records what each real terminal emulator and multiplexer answers to the probe's questions, one
# file each here (<name>.answers), for the tests' table of terminals. The test suite does NOT run
# this: the recorded files are its fixture, kept in the repository. Run it again by hand, with the
# emulators installed (all Debian packages), when a question or an emulator changes:
#
#   tests/data/terminal_answers/record.sh BUILD_DIR [NAME...]
#
# BUILD_DIR holds the built src/record_terminal_answers. Each emulator runs on an X server of this
# script's own (Xvfb), foot on weston on it; each is asked for 100 x 30 cells.
set -u
build_dir=${1:?usage: record.sh BUILD_DIR [NAME...]}
shift
recorder=$(realpath "$build_dir/src/record_terminal_answers")
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$recorder" ] || { echo "no $recorder: build the record_terminal_answers target" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "${weston_pid:-}" "${xvfb_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT

# The first display number from 180 on that no X server holds.
display=180
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=":$display" LANG=C.UTF-8 LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY TMUX TMUX_PANE STY COLORTERM TERM_PROGRAM TERM_PROGRAM_VERSION VTE_VERSION \
  KONSOLE_VERSION KITTY_WINDOW_ID LC_ALL LC_CTYPE
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'set -g allow-passthrough on\n' >"$work/tmux.conf"
export TMUX_TMPDIR="$work"

version() { dpkg-query -W -f '${Package} ${Version}' "$1"; }

# record NAME DESCRIPTION PACKAGES -- COMMAND...: COMMAND runs the recorder, which writes $out.
record() {
  local name=$1 description=$2 packages=$3
  shift 4
  out="$work/$name.out"
  timeout 40 "$@" >"$work/$name.log" 2>&1 </dev/null
  if [ ! -s "$out" ]; then
    echo "$name: nothing recorded ($*); see below" >&2
    tail -5 "$work/$name.log" >&2
    return
  fi
  local versions="" package
  for package in $packages; do versions+="${versions:+, }$(version "$package")"; done
  {
    echo "source: $description; Debian $versions; recorded $(date -u +%F) on Xvfb by record.sh"
    cat "$out"
  } >"$here/$name.answers"
  echo "$name: $(grep '^replies' "$here/$name.answers")"
}

# Every emulator, or those named on the command line.
selection=("$@")
wanted() {
  [ ${#selection[@]} -eq 0 ] && return 0
  local w
  for w in "${selection[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

run() {
  local name=$1
  wanted "$name" || return 0
  out="$work/$name.out"
  case $name in
    xterm)
      record xterm "xterm" xterm -- xterm -geometry 100x30 -e "$recorder" "$out" ;;
    xterm-vt340)
      record xterm-vt340 "xterm -ti vt340" xterm -- \
        xterm -ti vt340 -geometry 100x30 -e "$recorder" "$out" ;;
    kitty)
      record kitty "kitty" kitty -- kitty -o initial_window_width=100c \
        -o initial_window_height=30c -o remember_window_size=no "$recorder" "$out" ;;
    konsole)
      record konsole "konsole" konsole -- konsole --separate --nofork \
        -p TerminalColumns=100 -p TerminalRows=30 -e "$recorder" "$out" ;;
    mlterm)
      record mlterm "mlterm" mlterm -- mlterm -g 100x30 -e "$recorder" "$out" ;;
    foot)
      # weston's headless backend has no seat, without which foot does not start.
      weston --backend=x11-backend.so --use-pixman --socket=wayland-answers --width=1600 --height=1000 \
        >"$work/weston.log" 2>&1 &
      weston_pid=$!
      sleep 2
      WAYLAND_DISPLAY=wayland-answers record foot "foot on weston's X11 backend" \
        "foot weston" -- foot --window-size-chars=100x30 "$recorder" "$out"
      kill "$weston_pid"; wait "$weston_pid" 2>/dev/null ;;
    xfce4-terminal)
      record xfce4-terminal "xfce4-terminal (VTE)" "xfce4-terminal libvte-2.91-0" -- \
        xfce4-terminal --disable-server --geometry 100x30 -x "$recorder" "$out" ;;
    gnome-terminal)
      record gnome-terminal "gnome-terminal (VTE), in its own D-Bus session" \
        "gnome-terminal libvte-2.91-0" -- dbus-run-session -- \
        gnome-terminal --wait --geometry 100x30 -- "$recorder" "$out" ;;
    alacritty)
      record alacritty "alacritty" alacritty -- alacritty -o window.dimensions.columns=100 \
        -o window.dimensions.lines=30 -e "$recorder" "$out" ;;
    st)
      record st "st (stterm)" stterm -- stterm -g 100x30 -e "$recorder" "$out" ;;
    urxvt)
      record urxvt "rxvt-unicode" rxvt-unicode -- urxvt -geometry 100x30 -e "$recorder" "$out" ;;
    tmux-in-xterm-vt340)
      record tmux-in-xterm-vt340 "tmux (allow-passthrough on) in xterm -ti vt340" "tmux xterm" -- \
        xterm -ti vt340 -geometry 100x30 -e tmux -L answers-xterm -f "$work/tmux.conf" \
        new-session "$recorder --no-kitty --passthrough $out" ;;
    tmux-in-kitty)
      record tmux-in-kitty "tmux (allow-passthrough on) in kitty" "tmux kitty" -- \
        kitty -o initial_window_width=100c -o initial_window_height=30c \
        -o remember_window_size=no tmux -L answers-kitty -f "$work/tmux.conf" \
        new-session "$recorder --no-kitty --passthrough $out" ;;
    screen-in-xterm)
      record screen-in-xterm "GNU screen in xterm" "screen xterm" -- \
        xterm -geometry 100x30 -e screen -c /dev/null "$recorder" --no-kitty "$out" ;;
  esac
}

for name in xterm xterm-vt340 kitty konsole mlterm foot xfce4-terminal gnome-terminal alacritty \
  st urxvt tmux-in-xterm-vt340 tmux-in-kitty screen-in-xterm; do
  run "$name"
done
