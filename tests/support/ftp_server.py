#!/usr/bin/python3
"""An FTP server on 127.0.0.1 for the upload tests (pyftpdlib, Debian's
python3-pyftpdlib), with the faults a real server shows.

    ftp_server.py --root DIR --user NAME --password WORD [--tls CERT]
                  [--drop-after BYTES --drops N] [--no-rename] [--throttle BYTES_PER_SECOND]
                  [--events FILE]

Prints "port N" once it listens on a free port. --tls asks for explicit TLS
(AUTH TLS) on control and data connections; --drop-after closes the data
connection of the first N uploads after that many bytes; --no-rename answers
RNFR with 502; --events appends one line per connection change and command of
interest ("connect COUNT", "disconnect COUNT", "STOR name", "RNFR name", "RNTO
name", "DELE name"), so that the test can see what the client did.
"""

import argparse
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

try:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
except ImportError:  # without pyOpenSSL
    TLS_DTPHandler = TLS_FTPHandler = None


def end_with_parent():
    """A test that dies (an abort, a sanitizer's halt) cannot stop its server:
    the server ends by itself once the process that started it is gone."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    threading.Thread(target=end_with_parent, daemon=True).start()
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls")
    parser.add_argument("--drop-after", type=int, default=0)
    parser.add_argument("--drops", type=int, default=0)
    parser.add_argument("--no-rename", action="store_true")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--events")
    args = parser.parse_args()

    events = open(args.events, "a", buffering=1) if args.events else None
    state = {"connections": 0, "drops": args.drops}

    def event(text):
        if events:
            events.write(text + "\n")

    base_handler = TLS_FTPHandler if args.tls else FTPHandler
    base_dtp = TLS_DTPHandler if args.tls else DTPHandler
    if args.throttle:
        class Throttled(ThrottledDTPHandler, base_dtp):
            read_limit = args.throttle
            write_limit = args.throttle
        base_dtp = Throttled

    class Dtp(base_dtp):
        _dropping = None  # decided with the first bytes of an upload

        def handle_read(self):
            super().handle_read()
            if self._dropping is None:
                self._dropping = bool(args.drop_after and state["drops"] > 0)
                if self._dropping:
                    state["drops"] -= 1
            if self._dropping and self.tot_bytes_received >= args.drop_after:
                self._dropping = False
                event("drop")
                # The whole session goes, as when a server or a link fails.
                self.cmd_channel.close()

    # DTPHandler calls handle_read through this alias of its own.
    if not args.tls:
        Dtp.handle_read_event = Dtp.handle_read

    class Handler(base_handler):
        dtp_handler = Dtp

        def on_connect(self):
            state["connections"] += 1
            event("connect %d" % state["connections"])

        def on_disconnect(self):
            state["connections"] -= 1
            event("disconnect %d" % state["connections"])

        def ftp_STOR(self, file, mode="w"):
            event("STOR " + self.fs.fs2ftp(file))
            return super().ftp_STOR(file, mode)

        def ftp_RNFR(self, path):
            if args.no_rename:
                self.respond("502 Command not implemented.")
                return
            event("RNFR " + self.fs.fs2ftp(path))
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            event("RNTO " + self.fs.fs2ftp(path))
            return super().ftp_RNTO(path)

        def ftp_DELE(self, path):
            event("DELE " + self.fs.fs2ftp(path))
            return super().ftp_DELE(path)

    if args.tls:
        Handler.certfile = args.tls
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    Dtp.ac_in_buffer_size = 65536

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.banner = "Vexora test server ready."
    Handler.permit_foreign_addresses = False
    Handler.passive_ports = None

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 64
    print("port %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=False)
    except KeyboardInterrupt:
        pass
    server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
