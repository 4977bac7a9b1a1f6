#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 as Debian's Apache does by default: files of
the types its mod_deflate compresses (HTML, plain text, XML, CSS, JavaScript,
JSON) are sent gzip-compressed to a browser that accepts it; every other file
is sent as it is.

    python3 bench/serve_gzip.py FOLDER PORT
"""
import gzip
import http.server
import os
import sys

COMPRESSED = (
    "text/html", "text/plain", "text/xml", "text/css", "text/javascript",
    "application/javascript", "application/x-javascript", "application/json",
    "application/xml", "application/rss+xml",
)


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        path = self.translate_path(self.path)
        kind = self.guess_type(path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (os.path.isfile(path) and accepts and kind.split(";")[0] in COMPRESSED):
            return super().do_GET()
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=6)
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    http.server.ThreadingHTTPServer(("127.0.0.1", port), handler).serve_forever()
