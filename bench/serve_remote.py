#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 as a web host far away answers: every request
waits DELAY milliseconds before its answer, as a round trip to a distant
server does, on connections kept open (HTTP/1.1), one thread per connection,
with file dates and 304 answers as Python's http.server gives them.

    python3 bench/serve_remote.py FOLDER PORT DELAY_MS
"""
import functools
import http.server
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Answers leave at once, as from nginx (tcp_nodelay): the headers and the
    # body go in two writes, which Nagle's rule would hold back.
    disable_nagle_algorithm = True
    delay = 0.0

    def handle_one_request(self):
        # The wait comes once the request line is in, before the answer.
        self.raw_requestline = self.rfile.readline(65537)
        if not self.raw_requestline:
            self.close_connection = True
            return
        time.sleep(self.delay)
        if not self.parse_request():
            return
        method = getattr(self, "do_" + self.command, None)
        if method is None:
            self.send_error(501)
            return
        method()
        self.wfile.flush()

    def log_message(self, *args):
        pass


def main():
    folder, port, delay = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]) / 1000
    Handler.delay = delay
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    server.serve_forever()


if __name__ == "__main__":
    main()
