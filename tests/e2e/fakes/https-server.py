#!/usr/bin/python3
"""A local HTTPS server for testing the app's HTTP client.

Run: https-server.py --dir DIR [--host-name api.quorbel.test] [--port 0] [--log FILE]
It makes a throw-away CA and a server certificate for the host name in DIR with openssl
(DIR/ca.pem is the CA to trust), listens on 127.0.0.1 only, and prints "port N" once ready.
The test maps the host name to 127.0.0.1:N itself. Every loop here is bounded, and the server
stops on SIGTERM or after --lifetime seconds. With --log, every connection and request is
written to FILE as a JSON line: {"event": "connect" | "request" | "gone" | "closed", "peer": port,
...}; "gone" means the client went away before the answer was complete.

Routes:
  GET  /stream?n=N&delay=MS   N chunks "chunk <i>\\n", MS apart (chunked encoding); with
                              &hold=NAME the rest waits after the first chunk until DIR/NAME exists
  GET  /wait?hold=NAME        no answer at all until DIR/NAME exists, then "released\\n"
  GET  /slow                  a chunk every 50 ms, at most 1200, until the client goes away
  GET  /big?size=N            N bytes of "x"
  POST /echo                  {"method", "path", "headers": {lower-case name: value}, "body"}
  GET  /redirect?to=URL       302 to URL
  GET  /status?code=N         an empty answer with that status
"""
import argparse
import json
import os
import re
import select
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def make_certs(folder, host):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    if os.path.exists(pem):
        return pem, key
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *a: subprocess.run(["openssl", *a], check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", ca_key, "-out", ca_pem, "-days", "2", "-subj", "/CN=Quorbel Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=" + host)
    with open(ext, "w") as f:
        f.write(f"subjectAltName=DNS:{host}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
        "-days", "2", "-extfile", ext)
    return pem, key


HOLD_LIMIT = 30.0  # seconds a held answer waits for its release at most


class ClientGone(Exception):
    pass


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    handshake_ok = False

    def log_message(self, *args):
        pass

    def event(self, name, **fields):
        self.server.record(name, peer=self.client_address[1], **fields)

    def setup(self):
        super().setup()
        try:
            self.request.settimeout(HOLD_LIMIT)
            self.request.do_handshake()
            self.handshake_ok = True
        except (OSError, ssl.SSLError):
            pass

    def handle(self):
        if self.handshake_ok:
            super().handle()

    def finish(self):
        try:
            super().finish()
        except (OSError, ssl.SSLError):
            pass
        self.event("closed")

    def parse_request(self):
        ok = super().parse_request()
        if ok:
            self.event("request", method=self.command, path=self.path, host=self.headers.get("Host"))
        return ok

    def hold(self, q):
        """Waits for the release file named by `hold`, watching for the client going away."""
        name = q.get("hold", "")
        if not re.fullmatch(r"[A-Za-z0-9_-]{1,64}", name):
            return
        release = os.path.join(self.server.folder, name)
        deadline = time.monotonic() + HOLD_LIMIT
        while not os.path.exists(release) and time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.05)
            if readable:
                try:
                    data = self.connection.recv(1)
                except (OSError, ssl.SSLError):
                    data = b""
                if not data:
                    raise ClientGone()

    def chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

    def start_chunked(self, status=200, content_type="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.wfile.flush()

    def empty(self, status, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        url = urlparse(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query).items()}
        try:
            if url.path == "/stream":
                self.start_chunked(content_type="text/event-stream")
                for i in range(min(int(q.get("n", "3")), 10000)):
                    self.chunk(b"chunk %d\n" % i)
                    if i == 0 and "hold" in q:
                        self.hold(q)
                    time.sleep(int(q.get("delay", "0")) / 1000)
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
            elif url.path == "/wait":
                self.hold(q)
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", "9")
                self.end_headers()
                self.wfile.write(b"released\n")
            elif url.path == "/slow":
                self.start_chunked()
                for i in range(1200):
                    self.chunk(b"tick %d\n" % i)
                    time.sleep(0.05)
                self.wfile.write(b"0\r\n\r\n")
            elif url.path == "/big":
                size = min(int(q.get("size", "1000")), 64 << 20)
                self.send_response(200)
                self.send_header("Content-Length", str(size))
                self.end_headers()
                block = b"x" * 65536
                while size > 0:
                    self.wfile.write(block[: min(size, len(block))])
                    size -= len(block)
            elif url.path == "/redirect":
                self.empty(302, [("Location", q.get("to", "/"))])
            elif url.path == "/status":
                self.empty(int(q.get("code", "204")))
            else:
                self.empty(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, ClientGone):
            self.event("gone", path=self.path)
            self.close_connection = True

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        answer = json.dumps({"method": self.command, "path": self.path,
                             "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    do_PUT = do_POST


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, context, folder, log):
        super().__init__(address, Handler)
        self.context, self.folder, self.log = context, folder, log
        self.lock = threading.Lock()

    def record(self, name, **fields):
        if not self.log:
            return
        with self.lock, open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps({"event": name, "time": time.time(), **fields}) + "\n")

    def get_request(self):
        # The handshake runs on the connection's own thread, so a stuck client holds up no other.
        sock, address = self.socket.accept()
        self.record("connect", peer=address[1])
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--host-name", default="api.quorbel.test")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--log", default="")
    a = parser.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    cert, key = make_certs(a.dir, a.host_name)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = Server(("127.0.0.1", a.port), context, a.dir, a.log)
    threading.Timer(a.lifetime, server.shutdown).start()
    print("port", server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
