#!/usr/bin/python3
"""Debian's TFTP server in.tftpd (package tftpd-hpa) as a reference server
for the stand-in tftp.exe: it takes the loopback socket this script binds
(127.0.0.1, a free port) as an inetd-started server does, so it answers from
the first packet on, with no port chosen in advance and no daemon on port 69.
It runs with --secure (changes root into ROOT, as Debian configures it) and
--create, as the user nobody. ROOT is made afresh and empty; READY gets
"port=N" and "root=ROOT" before the server takes over this process (same
PID), or "unavailable=REASON" when it cannot run here (the script then waits
to be stopped, so the tests skip and say why).

usage: bench_interop_tftpd.py ROOT READY
"""
import os
import shutil
import signal
import socket
import sys

IN_TFTPD = "/usr/sbin/in.tftpd"


def write_ready(ready, text):
    with open(ready + ".tmp", "w") as out:
        out.write(text)
    os.replace(ready + ".tmp", ready)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, ready = os.path.abspath(sys.argv[1]), sys.argv[2]
    if not os.access(IN_TFTPD, os.X_OK):
        reason = "in.tftpd is missing: install tftpd-hpa"
    elif os.geteuid() != 0:
        reason = "in.tftpd --secure changes root into its folder, which needs root: run the tests as root"
    else:
        reason = None
    if reason:
        write_ready(ready, "unavailable=%s\n" % reason)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        while True:
            signal.pause()
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    os.chmod(root, 0o777)  # the server writes as nobody
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    os.dup2(server.fileno(), 0)
    write_ready(ready, "port=%d\nroot=%s\n" % (server.getsockname()[1], root))
    # inetd style: requests come on standard input; the server stays for
    # further requests (at most an hour between two) until it is stopped.
    os.execv(IN_TFTPD, ["in.tftpd", "--timeout", "3600", "--create", "--secure", "--user", "nobody", root])


if __name__ == "__main__":
    main()
