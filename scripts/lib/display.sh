# A display for Wine windows (sourced): the user's own, or a virtual one on
# Xvfb started here. Xvfb is started directly (not through xvfb-run, which
# would end the persistent Wine processes attached to it when it exits).

# display_ensure: sets DISPLAY; starts Xvfb when there is no display.
# Sets display_started=1 and xvfb_pid when it started one.
display_ensure() {
  display_started=0
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local number_file i
  number_file=$(mktemp)
  # -displayfd: the server takes the first free display number itself and
  # writes it to the descriptor once it accepts clients.
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for i in $(seq 1 100); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  export DISPLAY=":$(tr -dc 0-9 <"$number_file")"
  rm -f "$number_file"
  display_started=1
  [ "$DISPLAY" != : ] || { echo "Xvfb did not start" >&2; return 1; }
}

# display_screenshot FILE.png: the whole display as a PNG, as it is shown.
# ImageMagick's import reads the screen's pixels (XGetImage of the root);
# xwd -root would draw black every window with a colormap of its own lying
# wholly inside another such window, as Wine's dialogs inside their owner.
display_screenshot() {
  import -silent -display "$DISPLAY" -window root "png:$1"
}
