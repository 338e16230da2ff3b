#!/usr/bin/python3
"""A local HTTPS fake of the three work trackers, for the app's connectors.

Run: tracker-server.py --dir DIR [--items N] [--log FILE] [--lifetime S]
It makes a throw-away CA (DIR/ca.pem) and one certificate for the trackers' hosts, listens on
127.0.0.1 only and prints "port N" once ready; the test maps the hosts there with curl's
connect-to. Requests are told apart by their Host header:
  Linear  POST /graphql                      the viewer, assigned issues (pages of 100), team states, issueUpdate
  Asana   /api/1.0/users/me, /api/1.0/tasks  the user with one workspace, assigned tasks (pages of 100), PUT completed
  Jira    /rest/api/3/myself, /search/jql, /issue/ID/transitions
Each tracker holds N assigned open items. Keys: Linear "lin_good", Asana "asana_good", Jira e-mail
"me@acme.test" with token "jira_good" on acme.<cloud domain>; a file DIR/deny-<app> makes that
tracker answer 401. With --log every request and every status change is a JSON line:
{"event": "request", "app", "method", "path", "body"} and {"event": "move", "app", "id", "to"}.
"""
import argparse
import base64
import json
import os
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def make_certs(folder, hosts):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *a: subprocess.run(["openssl", *a], check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", ca_key, "-out", ca_pem, "-days", "2", "-subj", "/CN=Quorbel Trackers Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=" + hosts[0])
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in hosts) + "\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
        "-days", "2", "-extfile", ext)
    return pem, key


class Trackers:
    def __init__(self, n):
        self.lock = threading.Lock()
        self.linear = [{"id": f"lin-{i}", "identifier": f"ENG-{i}", "title": f"Linear issue {i}",
                        "description": f"About {i}", "url": f"https://linear.app/acme/issue/ENG-{i}/x",
                        "priority": (i % 5), "dueDate": None, "state": "unstarted"} for i in range(1, n + 1)]
        self.asana = [{"gid": str(1000 + i), "name": f"Asana task {i}", "notes": "", "due_on": None, "due_at": None,
                       "completed": False, "permalink_url": f"https://app.asana.com/0/1/{1000 + i}"}
                      for i in range(1, n + 1)]
        self.jira = [{"id": str(10000 + i), "key": f"OPS-{i}", "summary": f"Jira issue {i}", "category": "new"}
                     for i in range(1, n + 1)]


LINEAR_STATES = [{"id": "st-backlog", "type": "backlog", "position": 0}, {"id": "st-todo", "type": "unstarted", "position": 1},
                 {"id": "st-started", "type": "started", "position": 2}, {"id": "st-done-2", "type": "completed", "position": 4},
                 {"id": "st-done", "type": "completed", "position": 3}, {"id": "st-cancel", "type": "canceled", "position": 5}]
STATE_TYPE = {s["id"]: s["type"] for s in LINEAR_STATES}
JIRA_TRANSITIONS = [{"id": "11", "name": "To Do", "to": {"statusCategory": {"key": "new"}}},
                    {"id": "21", "name": "In Progress", "to": {"statusCategory": {"key": "indeterminate"}}},
                    {"id": "31", "name": "Done", "to": {"statusCategory": {"key": "done"}}}]
TRANSITION_CATEGORY = {t["id"]: t["to"]["statusCategory"]["key"] for t in JIRA_TRANSITIONS}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        try:
            self.request.settimeout(30)
            self.request.do_handshake()
        except (OSError, ssl.SSLError):
            pass

    def app(self):
        host = (self.headers.get("Host") or "").split(":")[0]
        cfg = self.server.cfg
        if host == cfg.linear:
            return "linear"
        if host == cfg.asana:
            return "asana"
        if host.endswith("." + cfg.atlassian):
            return "jira"
        return None

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(n) if n else b""
        try:
            return json.loads(raw) if raw else None
        except ValueError:
            return raw.decode(errors="replace")

    def send(self, status, payload=None):
        data = b"" if payload is None else json.dumps(payload).encode()
        self.send_response(status)
        if payload is not None:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if data:
            self.wfile.write(data)

    def handle_any(self, method):
        app = self.app()
        body = self.body() if method in ("POST", "PUT") else None
        self.server.record({"event": "request", "app": app, "host": self.headers.get("Host"), "method": method,
                            "path": self.path, "body": body})
        if app is None:
            return self.send(404, {"message": "unknown host"})
        if os.path.exists(os.path.join(self.server.folder, "deny-" + app)):
            return self.send(401, {"errors": [{"message": "Not authorised"}], "errorMessages": ["Not authorised"]})
        return getattr(self, "on_" + app)(method, urlparse(self.path), body)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    # ---- Linear ----
    def on_linear(self, method, url, body):
        if self.headers.get("Authorization") != "lin_good":
            return self.send(401, {"errors": [{"message": "Authentication required",
                                               "extensions": {"type": "authentication error", "code": "AUTHENTICATION_ERROR"}}]})
        if method != "POST" or url.path != "/graphql" or not isinstance(body, dict):
            return self.send(400, {"errors": [{"message": "bad request"}]})
        query, variables = body.get("query", ""), body.get("variables") or {}
        t = self.server.trackers
        with t.lock:
            if query.startswith("query { viewer { name } }"):
                return self.send(200, {"data": {"viewer": {"name": "Lin Ear"}}})
            if query.startswith("query Assigned"):
                start = int(variables.get("after") or 0)
                page = t.linear[start:start + 100]
                nodes = [{"id": i["id"], "identifier": i["identifier"], "title": i["title"], "description": i["description"],
                          "url": i["url"], "priority": i["priority"], "dueDate": i["dueDate"],
                          "state": {"id": "st", "name": i["state"], "type": i["state"]}} for i in page]
                more = start + 100 < len(t.linear)
                return self.send(200, {"data": {"viewer": {"assignedIssues": {
                    "nodes": nodes, "pageInfo": {"hasNextPage": more, "endCursor": str(start + 100)}}}}})
            if query.startswith("query States"):
                return self.send(200, {"data": {"issue": {"team": {"states": {"nodes": LINEAR_STATES}}}}})
            if query.startswith("mutation Move"):
                issue = next((i for i in t.linear if i["id"] == variables.get("id")), None)
                if issue is None or variables.get("stateId") not in STATE_TYPE:
                    return self.send(200, {"errors": [{"message": "Entity not found"}]})
                issue["state"] = STATE_TYPE[variables["stateId"]]
                self.server.record({"event": "move", "app": "linear", "id": issue["id"], "to": issue["state"]})
                return self.send(200, {"data": {"issueUpdate": {"success": True}}})
        return self.send(200, {"errors": [{"message": "unknown query"}]})

    # ---- Asana ----
    def on_asana(self, method, url, body):
        if self.headers.get("Authorization") != "Bearer asana_good":
            return self.send(401, {"errors": [{"message": "Not Authorized"}]})
        t = self.server.trackers
        q = {k: v[0] for k, v in parse_qs(url.query).items()}
        with t.lock:
            if method == "GET" and url.path == "/api/1.0/users/me":
                return self.send(200, {"data": {"gid": "1", "name": "As Ana", "workspaces": [{"gid": "ws-1"}]}})
            if method == "GET" and url.path == "/api/1.0/tasks":
                start = int(q.get("offset") or 0)
                page = t.asana[start:start + 100]
                more = start + 100 < len(t.asana)
                return self.send(200, {"data": page, "next_page": {"offset": str(start + 100)} if more else None})
            if method == "PUT" and url.path.startswith("/api/1.0/tasks/"):
                gid = url.path.rsplit("/", 1)[1]
                task = next((x for x in t.asana if x["gid"] == gid), None)
                if task is None:
                    return self.send(404, {"errors": [{"message": "Unknown object"}]})
                task["completed"] = bool(((body or {}).get("data") or {}).get("completed"))
                self.server.record({"event": "move", "app": "asana", "id": gid,
                                    "to": "completed" if task["completed"] else "open"})
                return self.send(200, {"data": task})
        return self.send(404, {"errors": [{"message": "Not found"}]})

    # ---- Jira ----
    def on_jira(self, method, url, body):
        want = "Basic " + base64.b64encode(b"me@acme.test:jira_good").decode()
        host = (self.headers.get("Host") or "").split(":")[0]
        if self.headers.get("Authorization") != want or host != "acme." + self.server.cfg.atlassian:
            return self.send(401, {"errorMessages": ["Client must be authenticated"]})
        t = self.server.trackers
        with t.lock:
            if method == "GET" and url.path == "/rest/api/3/myself":
                return self.send(200, {"displayName": "Ji Ra", "emailAddress": "me@acme.test"})
            if method == "POST" and url.path == "/rest/api/3/search/jql":
                start = int((body or {}).get("nextPageToken") or 0)
                page = t.jira[start:start + 100]
                issues = [{"id": i["id"], "key": i["key"], "fields": {
                    "summary": i["summary"], "description": {"type": "doc", "content": [
                        {"type": "paragraph", "content": [{"type": "text", "text": "Details of " + i["key"]}]}]},
                    "duedate": None, "priority": {"name": "Medium"},
                    "status": {"statusCategory": {"key": i["category"]}}}} for i in page]
                more = start + 100 < len(t.jira)
                answer = {"issues": issues, "isLast": not more}
                if more:
                    answer["nextPageToken"] = str(start + 100)
                return self.send(200, answer)
            parts = url.path.split("/")
            if len(parts) == 7 and parts[:5] == ["", "rest", "api", "3", "issue"] and parts[6] == "transitions":
                issue = next((i for i in t.jira if i["id"] == parts[5]), None)
                if issue is None:
                    return self.send(404, {"errorMessages": ["Issue does not exist"]})
                if method == "GET":
                    return self.send(200, {"transitions": JIRA_TRANSITIONS})
                tid = (((body or {}).get("transition")) or {}).get("id")
                if tid not in TRANSITION_CATEGORY:
                    return self.send(400, {"errorMessages": ["Transition is not valid"]})
                issue["category"] = TRANSITION_CATEGORY[tid]
                self.server.record({"event": "move", "app": "jira", "id": issue["id"], "to": issue["category"]})
                return self.send(204)
        return self.send(404, {"errorMessages": ["Not found"]})


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, context, folder, log, trackers, cfg):
        super().__init__(address, Handler)
        self.context, self.folder, self.log_path, self.trackers, self.cfg = context, folder, log, trackers, cfg
        self.log_lock = threading.Lock()

    def record(self, entry):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def get_request(self):
        sock, addr = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--items", type=int, default=3)
    p.add_argument("--log")
    p.add_argument("--lifetime", type=float, default=300)
    p.add_argument("--linear", default="api.linear.app")
    p.add_argument("--asana", default="app.asana.com")
    p.add_argument("--atlassian", default="atlassian.net")
    cfg = p.parse_args()
    os.makedirs(cfg.dir, exist_ok=True)
    pem, key = make_certs(cfg.dir, [cfg.linear, cfg.asana, "acme." + cfg.atlassian, "other." + cfg.atlassian])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server = Server(("127.0.0.1", 0), context, cfg.dir, cfg.log, Trackers(cfg.items), cfg)
    print("port", server.server_address[1], flush=True)
    threading.Timer(cfg.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
