# Wine prefix handling shared by the scripts (sourced, not run).
# A prefix lives in a build tree; it is created on first use (32-bit, quiet,
# null graphics driver unless asked for X11), and one persistent wineserver
# serves it with its standard streams detached so that no test runner waits
# on Wine's helper processes.

export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml=;winemenubuilder.exe=d"}

# wine_modem_lines HOST_TREE: the Wine processes started from here on give
# the test rig's COM ports, pseudo-terminals, the modem lines of a real port
# (DTR and RTS seen by the far end, CTS, DSR, DCD and RING set by it), so
# that a wait for a serial event pends as on a PC. The native tree builds a
# preload library for them (sim/modem_lines) and a wine that loads it into
# Wine's processes only; this puts that wine first on PATH. Without it the
# ports have no modem lines and every such wait fails at once.
wine_modem_lines() {
  local bin=$1/modem-lines/bin
  [ -x "$bin/wine" ] || return 0
  case ":$PATH:" in *":$bin:"*) return 0 ;; esac
  export PATH="$bin:$PATH"
}

# wine_prefix_ensure PREFIX [null|x11]
# Creates PREFIX if missing and makes sure its wineserver runs.
wine_prefix_ensure() {
  local prefix=$1 driver=${2:-null}
  local top; top=$(dirname "$prefix")
  mkdir -p "$prefix"
  (
    flock 9
    export WINEPREFIX=$prefix
    if [ ! -f "$prefix/.vyr-ready" ]; then
      wineserver -k 9>&- 2>/dev/null || true
      rm -rf "$prefix"; mkdir -p "$prefix"
      wine_server_start "$prefix"
      wine wineboot --init >/dev/null 2>&1 9>&-
      if [ "$driver" = null ]; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
      else
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 9>&-
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 9>&-
      fi
      # COM1..COM4 point at stable links beside the prefix; a test or the run
      # script points such a link at the pseudo-terminal of its far end.
      # Higher numbers stay unmapped, so opening them fails as on a PC
      # without such a port (Wine gives /dev/ttyS0 the first free number).
      mkdir -p "$top/ports"
      local n
      for n in 1 2 3 4; do
        wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$top/ports/com$n" /f >/dev/null 2>&1 9>&-
      done
      # Drive S: for tests of the network drive root; C: is the prefix's own.
      mkdir -p "$top/drive_s"
      ln -sfn "$top/drive_s" "$prefix/dosdevices/s:"
      # Restart so the port and drive mappings are read afresh.
      wineserver -k 9>&- || true
      sleep 0.5
      touch "$prefix/.vyr-ready"
    fi
    wine_prefix_fonts "$prefix"
    if ! wine_server_running; then
      wine_server_start "$prefix"
      # The first program of a new server session starts Wine's services
      # (services, winedevice, explorer), which inherit its standard streams
      # and outlive it. Start them here, detached, so that they never hold a
      # test runner's output pipe open.
      wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$top/.wine-prefix.lock"
}

# wine_prefix_fonts PREFIX: Debian's fonts-wine in the prefix's Fonts folder
# (Marlett for caption buttons, check marks and arrows; the faces of dialogs
# and message boxes). This Wine does not take them from its data folder, so
# without the copy caption buttons show letters. Adds only what is missing.
wine_prefix_fonts() {
  local fonts=/usr/share/wine/fonts target=$1/drive_c/windows/Fonts
  [ -d "$fonts" ] && [ -d "$target" ] || return 0
  cp -n "$fonts"/* "$target/" 2>/dev/null || true
}

# wine_desktop_keep PREFIX KEEPER.exe: starts the desktop keeper of a test
# prefix once, so that Wine's desktop process outlives each test process, and
# waits until its window exists: the desktop process is then the keeper's
# child, detached from any test runner's output.
wine_desktop_keep() {
  local prefix=$1 keeper=$2 top pidfile ready
  top=$(dirname "$prefix"); pidfile=$top/desktop-keeper.pid; ready=$top/desktop-keeper.ready
  [ -f "$keeper" ] || return 0
  (
    flock 9
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
    rm -f "$ready"
    WINEPREFIX=$prefix setsid wine "$keeper" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 9>&- &
    echo $! >"$pidfile"
    local i
    for i in $(seq 1 100); do [ -e "$ready" ] && break; sleep 0.1; done
  ) 9>"$top/.desktop-keeper.lock"
}

# wine_server_start PREFIX: a persistent server, detached from our streams and
# from the lock descriptor. If one runs already the new one just exits.
wine_server_start() {
  WINEPREFIX=$1 setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- &
  # give the server a moment to publish its socket
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    WINEPREFIX=$1 wine_server_running && return 0
    sleep 0.1
  done
  return 0
}

wine_server_running() {
  # wineserver names its folder after the prefix's device and inode, in hex
  local dev ino
  dev=$(stat -c %d "$WINEPREFIX") || return 1
  ino=$(stat -c %i "$WINEPREFIX") || return 1
  local socket
  for socket in /tmp/.wine-"$(id -u)"/server-"$(printf %x "$dev")-$(printf %x "$ino")"/socket \
                /tmp/wine-*/server-"$(printf %x "$dev")-$(printf %x "$ino")"/socket; do
    [ -S "$socket" ] && return 0
  done
  return 1
}

# wine_prefix_stop PREFIX: ends the wineserver of this prefix only.
wine_prefix_stop() {
  [ -d "$1" ] && WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
}
