# A display for Wine windows (sourced): the user's own, or a virtual one on
# Xvfb started here. Xvfb is started directly (not through xvfb-run, which
# would end the persistent Wine processes attached to it when it exits).

# display_ensure: sets DISPLAY; starts Xvfb when there is no display.
# Sets display_started=1 and xvfb_pid when it started one.
display_ensure() {
  display_started=0
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  display_started=1
}

# display_screenshot FILE.png: the whole display as a PNG.
display_screenshot() {
  xwd -root -silent -display "$DISPLAY" | convert xwd:- "$1"
}
