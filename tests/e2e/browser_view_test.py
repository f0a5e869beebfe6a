#!/usr/bin/env python3
"""The station in a web browser, as a person without a display gets it.

Starts `scripts/run --serve-browser` (the same start path a person uses, told
to skip setup and build and to write its address to a ready file), opens the
printed address in headless Chromium through its DevTools protocol (over a
pipe), and operates the station through the page only: the page shows the
station, its main window moves by its title bar, a click on the terminal and
Shift+PgUp connect the serial port, and `help` and Enter typed in the page
reach the virtual controller's console (read through its control interface).
Keeps a screenshot of the page. Then ends scripts/run as Ctrl+C would and
checks that nothing it started still serves.

Exit 0 passed, 1 failed, 77 skipped (no Chromium).
"""
import argparse
import base64
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
STATION_TITLE = '"VYR-ETH - '


class Failure(Exception):
    pass


def wait_for(what, probe, seconds):
    """Polls probe() until it returns something true; its value, or Failure."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what} (waited {seconds} s)")
        time.sleep(0.1)


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON
    messages ended by a NUL byte, the browser reading fd 3 and writing fd 4."""

    def __init__(self, chromium, profile, log):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def give_pipes():
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,900",
             "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, close_fds=False,
            preexec_fn=give_pipes)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""

    def call(self, method, params=None, session=None, seconds=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + seconds
        while True:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                reply = json.loads(raw)
                if reply.get("id") == self.next_id:
                    if "error" in reply:
                        raise Failure(f"{method}: {reply['error']}")
                    return reply.get("result", {})
            if time.monotonic() > deadline:
                raise Failure(f"Chromium did not answer {method}")
            ready, _, _ = select.select([self.from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self.from_browser, 65536)
                if not chunk:
                    raise Failure("Chromium closed its DevTools pipe")
                self.buffer += chunk

    def close(self):
        try:
            self.call("Browser.close", seconds=5)
        except (Failure, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


class Page:
    """One tab of the browser, attached in flat mode."""

    def __init__(self, devtools, url):
        self.devtools = devtools
        target = devtools.call("Target.createTarget", {"url": url})["targetId"]
        self.session = devtools.call("Target.attachToTarget",
                                     {"targetId": target, "flatten": True})["sessionId"]

    def call(self, method, params=None):
        return self.devtools.call(method, params, self.session)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def mouse(self, kind, x, y, buttons=0, button="none"):
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "clickCount": 1})

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1, "left")
        self.mouse("mouseReleased", x, y, 0, "left")

    def drag(self, x0, y0, x1, y1):
        self.mouse("mouseMoved", x0, y0)
        self.mouse("mousePressed", x0, y0, 1, "left")
        time.sleep(0.5)  # a press held, as a hand does before it drags
        steps = 10
        for i in range(1, steps + 1):
            self.mouse("mouseMoved", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 1)
            time.sleep(0.08)
        self.mouse("mouseReleased", x1, y1, 0, "left")

    def key(self, key, code, keycode, text="", modifiers=0):
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": keycode,
                "nativeVirtualKeyCode": keycode, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": keycode,
                                             "nativeVirtualKeyCode": keycode,
                                             "modifiers": modifiers})

    def type(self, text):
        for c in text:
            self.key(c, "Key" + c.upper(), ord(c.upper()), c)


# What the page shows: its title and the VNC canvas, with how much of it is
# not black (sampled) and where it lies in the page.
CANVAS_STATE = """(() => {
  const c = document.querySelector('#noVNC_container canvas') || document.querySelector('canvas');
  if (!c || !c.width) return {title: document.title, width: 0};
  const r = c.getBoundingClientRect();
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0, samples = 0, sum = 0;
  for (let i = 0; i < d.length; i += 4 * 97) {
    samples++; sum += d[i] + d[i + 1] + d[i + 2];
    if (d[i] + d[i + 1] + d[i + 2] > 48) lit++;
  }
  return {title: document.title, width: c.width, height: c.height, lit: lit / samples, sum: sum,
          left: r.left, top: r.top, scale: r.width / c.width};
})()"""


def station_window(display):
    """The station's main window on the X display: (title, x, y, width, height),
    absolute, title bar included; None when not listed."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if STATION_TITLE in line:
            m = re.search(r'"(VYR-ETH - [^"]*)".*?(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)',
                          line)
            if m:
                w, h, x, y = (int(v) for v in m.group(2, 3, 4, 5))
                if w > 100 and h > 100:
                    return m.group(1), x, y, w, h
    return None


def controller_rx(port):
    """The bytes the controller's console received, escaped, in order."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(b"rx\n")
        data = b""
        while not re.search(rb"^(ok|err)", data, re.M):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    reads = []
    for line in data.decode(errors="replace").splitlines():
        if line.startswith(("ok", "err")):
            break
        reads.append(line.split(" ", 1)[1] if " " in line else "")
    return "".join(reads)


def port_serves(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return True
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True, help="holds host/ and win/")
    parser.add_argument("--out", required=True, help="run folder, logs and screenshot")
    args = parser.parse_args()

    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("SKIPPED: Chromium is not installed (scripts/setup installs Debian's chromium)")
        return SKIPPED

    started = time.monotonic()

    def note(what):
        print(f"[{time.monotonic() - started:5.1f} s] {what}", flush=True)

    os.makedirs(args.out, exist_ok=True)
    ready = os.path.join(args.out, "ready")
    shot = os.path.join(args.out, "browser-view.png")
    for stale in (ready, shot):
        if os.path.exists(stale):
            os.remove(stale)
    run_log = open(os.path.join(args.out, "run.log"), "w")
    env = dict(os.environ, VYR_BUILD_DIR=args.build_dir, VYR_RUN_DIR=os.path.join(args.out, "run"))
    env.pop("DISPLAY", None)
    run = subprocess.Popen([os.path.join(args.source_dir, "scripts", "run"), "--serve-browser",
                            "--no-build", "--ready-file", ready],
                           stdin=subprocess.DEVNULL, stdout=run_log, stderr=subprocess.STDOUT,
                           env=env)
    devtools = None
    profile = tempfile.mkdtemp(prefix="vyr-browser-view-")
    try:
        wait_for("scripts/run wrote its ready file",
                 lambda: os.path.exists(ready) or run.poll() is not None, 240)
        if run.poll() is not None:
            raise Failure(f"scripts/run ended early ({run.returncode}); see {run_log.name}")
        info = dict(line.split("=", 1) for line in open(ready).read().splitlines() if "=" in line)
        url, display, control_port = info["url"], info["display"], int(info["control_port"])
        if not re.fullmatch(r"http://127\.0\.0\.1:\d+/vnc\.html\?autoconnect=1.*", url):
            raise Failure(f"unexpected address {url}")
        http_port = int(re.search(r":(\d+)/", url).group(1))
        note(f"scripts/run serves {url} (display {display})")

        devtools = DevTools(chromium, profile, open(os.path.join(args.out, "chromium.log"), "w"))
        page = Page(devtools, url)
        view = wait_for("the page shows the station",
                        lambda: (lambda s: s if s and s.get("width") == 1024 and s.get("lit", 0) > 0.05
                                 and "VYR-ETH" in s.get("title", "") else None)(
                            page.evaluate(CANVAS_STATE)), 30)
        note(f"page '{view['title']}': canvas {view['width']}x{view['height']}, "
             f"{view['lit']:.0%} lit, scale {view['scale']:.2f}")

        def at(x, y):  # display pixels to page pixels
            return view["left"] + x * view["scale"], view["top"] + y * view["scale"]

        title, x, y, w, h = wait_for("the station's window is on the display",
                                     lambda: station_window(display), 30)
        note(f"station window '{title}' at {x},{y} {w}x{h}")

        # A click makes it the active window; its title bar (the top of the
        # window) moves it. Wine may take the first press for the activation
        # only, so a drag that moved nothing is tried again.
        page.click(*at(x + w // 2, y + h // 2))
        moved = None
        for _ in range(3):
            page.drag(*at(x + w // 2, y + 10), *at(x + w // 2 + 60, y + 10 + 40))
            try:
                moved = wait_for("moved", lambda: (lambda s: s if s and (s[1], s[2]) != (x, y)
                                                   else None)(station_window(display)), 3)
                break
            except Failure:
                pass
        if not moved:
            raise Failure("the station's window did not move by its title bar (3 drags)")
        _, x, y, w, h = moved
        note(f"dragged by its title bar to {x},{y}")

        # Click into the terminal, connect (Shift+PgUp), type help and Enter.
        page.click(*at(x + w // 2, y + h // 2))
        shift = {"key": "Shift", "code": "ShiftLeft", "windowsVirtualKeyCode": 16}
        page_up = {"key": "PageUp", "code": "PageUp", "windowsVirtualKeyCode": 33, "modifiers": 8}
        for kind, key in (("keyDown", shift), ("keyDown", page_up), ("keyUp", page_up),
                          ("keyUp", shift)):
            page.call("Input.dispatchKeyEvent", dict(key, type=kind))
        wait_for("the station connected (Shift+PgUp through the page)",
                 lambda: (station_window(display) or ("",))[0] == "VYR-ETH - Connected", 15)
        note("connected through the page's keyboard")
        before = page.evaluate(CANVAS_STATE)["sum"]
        page.type("help")
        page.key("Enter", "Enter", 13, "\r")
        received = wait_for("the controller received help and Enter typed in the page",
                            lambda: (lambda rx: rx if re.search(r"help\\[rn]", rx) else None)(
                                controller_rx(control_port)), 15)
        note(f"controller received {received!r}")
        wait_for("the boot monitor's answer shows in the page",
                 lambda: page.evaluate(CANVAS_STATE)["sum"] != before, 10)
        settled = [None]

        def still():  # the same picture twice, 0.3 s apart: the last update has arrived
            now = page.evaluate(CANVAS_STATE)["sum"]
            same, settled[0] = now == settled[0], now
            return same
        wait_for("the page stops changing", lambda: still() or time.sleep(0.3), 10)
        png = base64.b64decode(page.call("Page.captureScreenshot", {"format": "png"})["data"])
        with open(shot, "wb") as f:
            f.write(png)
        note(f"screenshot of the page: {shot}")

        devtools.close()
        devtools = None
        run.send_signal(signal.SIGINT)  # as Ctrl+C
        try:
            run.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("scripts/run did not end within 30 s of Ctrl+C")
        for what, port in (("noVNC", http_port), ("the controller", control_port)):
            if port_serves(port):
                raise Failure(f"{what} still serves on port {port} after scripts/run ended")
        display_lock = f"/tmp/.X{display.lstrip(':')}-lock"
        wait_for("the VNC X server ended", lambda: not os.path.exists(display_lock), 10)
        note("scripts/run ended everything it started")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}; logs in {args.out}")
        return 1
    finally:
        if devtools:
            devtools.close()
        if run.poll() is None:
            run.send_signal(signal.SIGTERM)
            try:
                run.wait(timeout=30)
            except subprocess.TimeoutExpired:
                run.kill()
                run.wait()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
