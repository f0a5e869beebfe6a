#!/usr/bin/python3
"""Debian's FTP server library (python3-pyftpdlib) as a reference server for
the stand-in ncftpput.exe: anonymous login with write permission into ROOT
(update/ and home/user/ are made), on 127.0.0.1 at a free port, which is
written to READY as "port=N" and "root=ROOT" once it listens.

usage: sim_reference_ftp_server.py ROOT READY
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, ready = os.path.abspath(sys.argv[1]), sys.argv[2]
    for folder in ("update", os.path.join("home", "user")):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root, perm="elradfmw")
    FTPHandler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), FTPHandler)
    with open(ready + ".tmp", "w") as out:
        out.write("port=%d\nroot=%s\n" % (server.socket.getsockname()[1], root))
    os.replace(ready + ".tmp", ready)
    server.serve_forever()


if __name__ == "__main__":
    main()
