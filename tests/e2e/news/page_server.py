#!/usr/bin/env python3
"""The news panel's page server for the end-to-end tests.

Serves the test pages on 127.0.0.1 from a free port, writes the port to a
file once it listens, and logs every request as "METHOD PATH STATUS", one
line each, flushed at once, so that a test can see which pages, pictures,
style sheets and scripts were asked for and which were not.

  page_server.py PAGES_FOLDER PORT_FILE LOG_FILE

- /news answers with a redirect to /news/, as a real launcher address may;
- a folder answers with its index.html;
- "{{ORIGIN_HOST}}" in an HTML page stands for 127.0.0.1:PORT;
- /report/... is how a page tells the test that it has done what it came
  to do (a loop has run its time, a click has been dealt with): it answers
  with no content, and the test waits for its line in the log;
- /external/... is the address of a link that must never load in the panel:
  it answers with a plain white page, and its request in the log is the
  failure the tests look for.
"""
import http.server
import mimetypes
import os
import sys

pages_folder, port_file, log_file = sys.argv[1:4]
log = open(log_file, "a", buffering=1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", content_type="text/html", headers=()):
        log.write(f"{self.command} {self.path} {status}\n")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/news":
            return self.answer(301, headers=[("Location", "/news/")])
        if path.startswith("/report/"):
            return self.answer(204)
        if path.startswith("/external/"):
            return self.answer(200, b"<html><body style='background:#fff'>external</body></html>")
        file = os.path.normpath(os.path.join(pages_folder, path.lstrip("/")))
        if not file.startswith(os.path.normpath(pages_folder)):
            return self.answer(403)
        if os.path.isdir(file):
            file = os.path.join(file, "index.html")
        if not os.path.isfile(file):
            return self.answer(404, b"not found")
        with open(file, "rb") as f:
            body = f.read()
        content_type = mimetypes.guess_type(file)[0] or "application/octet-stream"
        if content_type == "text/html":
            host = f"127.0.0.1:{self.server.server_port}"
            body = body.replace(b"{{ORIGIN_HOST}}", host.encode())
        self.answer(200, body, content_type)

    do_HEAD = do_GET

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self.do_GET()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".part", "w") as f:
    f.write(f"{server.server_port}\n")
os.rename(port_file + ".part", port_file)
server.serve_forever()
