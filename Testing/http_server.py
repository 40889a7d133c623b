#!/usr/bin/python3
"""HTTP server for tests on 127.0.0.1 and a free port, printed as the first line of
standard output. Each request goes to <folder>/<n>/ as files: the request line, the
header lines, the body, and the query and form pairs as Python's parser decodes them
(name NUL value NUL ...). The answer is read from <folder>/response/ at each request:
status, body, headers (one line each) and hang (present: never answer); an answer for
one path lies in <folder>/response/paths/<path as hex>/."""
import argparse
import http.server
import os
import ssl
import threading
import time
import urllib.parse

import peer_life

parser = argparse.ArgumentParser()
parser.add_argument("--folder", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
args = parser.parse_args()
peer_life.end_with_parent()
lock = threading.Lock()
count = 0


def read(name, default=b"", path=""):
    where = os.path.join(args.folder, "response")
    own = os.path.join(where, "paths", path.encode().hex())
    if path and os.path.exists(os.path.join(own, "status")):
        where = own
    try:
        with open(os.path.join(where, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def pairs(text):
    out = b""
    for name, value in urllib.parse.parse_qsl(text, keep_blank_values=True):
        out += name.encode() + b"\0" + value.encode() + b"\0"
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def answer(self):
        global count
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        with lock:
            count += 1
            n = count
        work = os.path.join(args.folder, f".{n}")
        os.makedirs(work)

        def put(name, data):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())

        put("request", self.requestline)
        put("headers", "\n".join(f"{k}: {v}" for k, v in self.headers.items()))
        put("body", body)
        put("params", pairs(urllib.parse.urlsplit(self.path).query))
        put("form", pairs(body.decode("utf-8", "replace")))
        os.rename(work, os.path.join(args.folder, str(n)))

        if os.path.exists(os.path.join(args.folder, "response", "hang")):
            time.sleep(3600)
            return
        path = urllib.parse.urlsplit(self.path).path
        status = int(read("status", b"200", path))
        payload = read("body", b"", path)
        self.send_response(status)
        for line in read("headers", b"", path).decode().splitlines():
            name, _, value = line.partition(":")
            self.send_header(name.strip(), value.strip())
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if status not in (204, 304):
            self.wfile.write(payload)

    do_GET = answer
    do_POST = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
