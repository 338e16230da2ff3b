#!/usr/bin/python3
"""Local stand-ins for the model APIs Say it talks to, over HTTPS, in their own wire formats.

Run: model-apis.py --dir DIR --hosts H1,H2,... [--log FILE] [--lifetime S]
Makes a throw-away CA (DIR/ca.pem) and one server certificate for all the host names, listens on
127.0.0.1 only and prints "port N" once ready; the test maps the hosts to it. The key sent (the
bearer token, or Gemini's key header) picks the answer:
  qk-good       a text piece and one add_task call whose arguments arrive in pieces
  qk-refused    401 with an error body that repeats the key
  qk-busy       429
  qk-broken     500
  qk-midstream  the answer starts, then the stream carries an error event
  qk-hang       the head and a first event, then nothing until the client goes away
Routes: POST /v1/messages (Claude, named events), POST /v1/responses (OpenAI and xAI, named
events), POST /v1beta/models/M:streamGenerateContent?alt=sse (Gemini, data-only blocks),
GET /v1/models/claude-sonnet-5-5, GET /v1/models (OpenAI and xAI), GET /v1beta/models (Gemini).
Every request is logged to FILE as a JSON line {"event": "request", host, method, path, key,
body}; a client that goes away mid-answer adds {"event": "gone", path}."""
import argparse
import json
import os
import select
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = '{"title": "Buy milk", "due": "2026-10-30"}'
PIECES = [ARGS[:9], ARGS[9:25], ARGS[25:]]
HOLD_LIMIT = 30.0


def make_certs(folder, hosts):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *a: subprocess.run(["openssl", *a], check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", ca_key, "-out", ca_pem, "-days", "2", "-subj", "/CN=Quorbel Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=" + hosts[0])
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in hosts) + "\n")
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
        "-days", "2", "-extfile", ext)
    return pem, key


class ClientGone(Exception):
    pass


def named(events):
    return "".join(f"event: {e['type']}\ndata: {json.dumps(e)}\n\n" for e in events)


def data_only(chunks):
    return "".join(f"data: {json.dumps(c)}\r\n\r\n" for c in chunks)


def claude_events(key):
    start = {"type": "message_start", "message": {"id": "msg_1", "type": "message", "role": "assistant",
             "model": "claude-sonnet-5-5", "content": [], "stop_reason": None,
             "usage": {"input_tokens": 1200, "cache_read_input_tokens": 900, "output_tokens": 1}}}
    text = [{"type": "content_block_start", "index": 0, "content_block": {"type": "text", "text": ""}},
            {"type": "content_block_delta", "index": 0, "delta": {"type": "text_delta", "text": "On it."}},
            {"type": "content_block_stop", "index": 0}]
    if key == "qk-midstream":
        return [named([start, *text]), named([{"type": "error", "error": {"type": "overloaded_error", "message": "Overloaded " + key}}])]
    call = [{"type": "content_block_start", "index": 1, "content_block": {"type": "tool_use", "id": "toolu_1", "name": "add_task", "input": {}}},
            *({"type": "content_block_delta", "index": 1, "delta": {"type": "input_json_delta", "partial_json": p}} for p in PIECES),
            {"type": "content_block_stop", "index": 1},
            {"type": "message_delta", "delta": {"stop_reason": "tool_use"}, "usage": {"output_tokens": 321}},
            {"type": "message_stop"}]
    return [named([start]), named(text), named(call)]


def responses_events(key, model):
    seq = iter(range(1000))
    ev = lambda t, **rest: {"type": t, "sequence_number": next(seq), **rest}
    usage = {"input_tokens": 1500, "input_tokens_details": {"cached_tokens": 1000}, "output_tokens": 200}
    item = {"id": "fc_1", "type": "function_call", "call_id": "call_1", "name": "add_task", "arguments": "", "status": "in_progress"}
    done = {**item, "arguments": ARGS, "status": "completed"}
    head = [ev("response.created", response={"id": "resp_1", "model": model, "status": "in_progress", "output": []}),
            ev("response.output_item.added", output_index=0, item={"id": "msg_1", "type": "message", "role": "assistant", "content": []}),
            ev("response.output_text.delta", output_index=0, item_id="msg_1", content_index=0, delta="On it.")]
    if key == "qk-midstream":
        return [named(head), named([ev("error", code="server_error", message="failed for " + key)])]
    call = [ev("response.output_item.added", output_index=1, item=item),
            *(ev("response.function_call_arguments.delta", output_index=1, item_id="fc_1", delta=p) for p in PIECES),
            ev("response.function_call_arguments.done", output_index=1, item_id="fc_1", arguments=ARGS),
            ev("response.output_item.done", output_index=1, item=done),
            ev("response.completed", response={"id": "resp_1", "model": model, "status": "completed", "output": [done], "usage": usage})]
    return [named(head), named(call)]


def gemini_chunks(key, model):
    usage = {"promptTokenCount": 800, "cachedContentTokenCount": 100, "candidatesTokenCount": 40}
    first = {"candidates": [{"content": {"role": "model", "parts": [{"text": "On it."}]}, "index": 0}], "modelVersion": model + "-001", "usageMetadata": usage}
    second = {"candidates": [{"content": {"role": "model", "parts": [{"functionCall": {"id": "fc_g", "name": "add_task", "args": json.loads(ARGS)}}]},
                              "finishReason": "STOP", "index": 0}], "modelVersion": model + "-001", "usageMetadata": usage}
    return [data_only([first]), data_only([second])]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    handshake_ok = False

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

    def key(self):
        auth = self.headers.get("Authorization", "")
        return auth[7:] if auth.startswith("Bearer ") else self.headers.get("x-goog-api-key", self.headers.get("x-api-key", ""))

    def send_json(self, status, value):
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def refuse(self, key):
        """The failures that need no stream; True when one was sent."""
        codes = {"qk-refused": 401, "qk-busy": 429, "qk-broken": 500}
        if key not in codes:
            return False
        status = codes[key]
        message = f"API key not valid: {key}" if status == 401 else f"failed for {key}"
        self.send_json(400 if status == 401 and "googleapis" in (self.headers.get("Host") or "") else status,
                       {"error": {"type": "error", "code": status, "message": message}})
        return True

    def stream(self, pieces, key):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for i, piece in enumerate(pieces):
            data = piece.encode()
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            self.wfile.flush()
            if key == "qk-hang":
                self.hold()
            time.sleep(0.02)
        self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def hold(self):
        deadline = time.monotonic() + HOLD_LIMIT
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.05)
            if readable:
                try:
                    data = self.connection.recv(1)
                except (OSError, ssl.SSLError):
                    data = b""
                if not data:
                    raise ClientGone()

    def record(self, body=None):
        self.server.record({"event": "request", "host": self.headers.get("Host"), "method": self.command,
                            "path": self.path, "key": self.key(), "body": body})

    def do_GET(self):
        self.record()
        host = self.headers.get("Host") or ""
        key = self.key()
        if self.refuse(key):
            return
        if self.path.startswith("/v1/models/claude-sonnet-5-5"):
            self.send_json(200, {"id": "claude-sonnet-5-5", "type": "model", "display_name": "Claude Sonnet 5.5", "created_at": "2026-01-01T00:00:00Z"})
        elif self.path.startswith("/v1/models") and "x.ai" in host:
            self.send_json(200, {"object": "list", "data": [{"id": "grok-3", "created": 10}, {"id": "grok-4", "created": 20}]})
        elif self.path.startswith("/v1/models"):
            self.send_json(200, {"object": "list", "data": [{"id": i, "created": 1} for i in ("gpt-5", "gpt-5-mini", "gpt-4o")]})
        elif self.path.startswith("/v1beta/models"):
            self.send_json(200, {"models": [{"name": "models/gemini-2.5-pro", "supportedActions": ["generateContent"]},
                                            {"name": "models/gemini-3-flash", "supportedActions": ["generateContent"]}]})
        else:
            self.send_json(404, {"error": {"message": "no such route"}})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        try:
            body = json.loads(self.rfile.read(length) or b"null")
        except ValueError:
            body = None
        self.record(body)
        key = self.key()
        try:
            if self.refuse(key):
                return
            model = (body or {}).get("model", "")
            if self.path.startswith("/v1/messages"):
                self.stream(claude_events(key), key)
            elif self.path.startswith("/v1/responses"):
                self.stream(responses_events(key, model), key)
            elif self.path.startswith("/v1beta/models/") and ":streamGenerateContent" in self.path:
                self.stream(gemini_chunks(key, self.path.split("/")[3].split(":")[0]), key)
            else:
                self.send_json(404, {"error": {"message": "no such route"}})
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, ClientGone, TimeoutError):
            self.server.record({"event": "gone", "path": self.path})
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, context, log):
        super().__init__(address, Handler)
        self.context, self.log = context, log
        self.lock = threading.Lock()

    def record(self, entry):
        if not self.log:
            return
        with self.lock, open(self.log, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def get_request(self):
        sock, addr = super().get_request()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--hosts", required=True)
    parser.add_argument("--log")
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    pem, key = make_certs(args.dir, args.hosts.split(","))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server = Server(("127.0.0.1", 0), context, args.log)
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    print("port", server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    finally:
        server.server_close()
    sys.exit(0)


if __name__ == "__main__":
    main()
