# The station in a web browser (sourced): a VNC X server (TigerVNC's Xvnc)
# on a free display, listening on loopback only; openbox managing the X
# top-level windows (the Wine virtual desktop of the station's prefix draws
# the title bars of its windows, which move inside it); noVNC served by
# websockify on a free loopback port. Without a password only because
# nothing listens beyond 127.0.0.1. Everything started here is ended by PID
# in browser_stop.

# free_port: a TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# port_open PORT: something accepts connections on 127.0.0.1:PORT.
port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# browser_start LOGDIR: starts Xvnc, openbox and websockify; exports DISPLAY.
# Sets browser_url (the address to open), browser_pids and browser_display.
browser_start() {
  local logs=$1 tries rfb_port http_port number_file display_number i
  browser_pids=()
  mkdir -p "$logs"
  number_file=$logs/display-number
  for tries in 1 2 3; do  # a port taken between choosing and binding: choose again
    rfb_port=$(free_port)
    rm -f "$number_file"
    # -displayfd: the server takes the first free display number itself and
    # writes it to the descriptor once it accepts clients.
    Xvnc -displayfd 5 -geometry 1024x768 -depth 24 -desktop "VYR-ETH station" \
      -rfbport "$rfb_port" -localhost -interface 127.0.0.1 -nolisten tcp \
      -SecurityTypes None -AlwaysShared -AcceptSetDesktopSize=0 \
      5>"$number_file" >"$logs/xvnc.log" 2>&1 &
    local xvnc=$!
    for i in $(seq 1 100); do
      [ -s "$number_file" ] && port_open "$rfb_port" && break
      kill -0 "$xvnc" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$number_file" ] && port_open "$rfb_port"; then
      browser_pids+=("$xvnc"); break
    fi
    kill "$xvnc" 2>/dev/null || true; wait "$xvnc" 2>/dev/null || true
  done
  [ ${#browser_pids[@]} = 1 ] || { echo "the VNC server did not start; see $logs/xvnc.log" >&2; return 1; }
  display_number=$(tr -dc 0-9 <"$number_file")
  browser_display=:$display_number
  export DISPLAY=$browser_display

  openbox --sm-disable >"$logs/openbox.log" 2>&1 &
  browser_pids+=($!)

  local novnc=/usr/share/novnc started=0
  for tries in 1 2 3; do
    http_port=$(free_port)
    websockify --web "$novnc" "127.0.0.1:$http_port" "127.0.0.1:$rfb_port" \
      >"$logs/websockify.log" 2>&1 &
    local websockify=$!
    for i in $(seq 1 100); do
      port_open "$http_port" && break
      kill -0 "$websockify" 2>/dev/null || break
      sleep 0.1
    done
    if port_open "$http_port"; then browser_pids+=("$websockify"); started=1; break; fi
    kill "$websockify" 2>/dev/null || true; wait "$websockify" 2>/dev/null || true
  done
  [ $started = 1 ] || { echo "websockify did not start; see $logs/websockify.log" >&2; return 1; }
  browser_url="http://127.0.0.1:$http_port/vnc.html?autoconnect=1&resize=scale"
}

# browser_stop: ends what browser_start started, newest first.
browser_stop() {
  local i
  for ((i = ${#browser_pids[@]} - 1; i >= 0; i--)); do
    kill "${browser_pids[$i]}" 2>/dev/null || true
    wait "${browser_pids[$i]}" 2>/dev/null || true
  done
  browser_pids=()
}
