"""The test shop's HTTP server: serves the pages under pages/ on
127.0.0.1:3000 (the shop), on 127.0.0.2:3001 (a foreign loopback address) and
on 127.0.0.1:4000 (another port of the shop's address), collects what the
pages report and lets a page wait for the driver. /redirect?to=URL answers
with a redirect to URL; a page the driver marked gone answers 404.

Run alone (python3 server.py [--page shop.html]) it serves the demo shop for
scripts/run until it is stopped.
"""

import argparse
import json
import os
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
SHOP = ("127.0.0.1", 3000)
FOREIGN = ("127.0.0.2", 3001)
OTHER_PORT = ("127.0.0.1", 4000)


class State:
    def __init__(self, root_page):
        self.root_page = root_page
        self.reports = {}
        self.counts = {}
        self.released = set()
        self.gone = set()
        self.condition = threading.Condition()

    def report(self, name, value):
        with self.condition:
            self.reports[name] = value
            self.counts[name] = self.counts.get(name, 0) + 1
            self.condition.notify_all()

    def wait_report(self, name, timeout):
        with self.condition:
            self.condition.wait_for(lambda: name in self.reports, timeout)
            return self.reports.get(name)

    def wait_count(self, name, count, timeout):
        """Waits until `name` was reported `count` times; gives how many times it was."""
        with self.condition:
            self.condition.wait_for(lambda: self.counts.get(name, 0) >= count, timeout)
            return self.counts.get(name, 0)

    def release(self, name):
        with self.condition:
            self.released.add(name)
            self.condition.notify_all()

    def wait_release(self, name, timeout):
        with self.condition:
            return self.condition.wait_for(lambda: name in self.released, timeout)


def handler_for(state):
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send(self, status, body, content_type="text/plain", headers=()):
            data = body if isinstance(body, bytes) else body.encode()
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-store")
            self.send_header("Access-Control-Allow-Origin", "*")
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                pass  # a navigation of the page aborted its request

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path.startswith("/proceed/"):
                released = state.wait_release(path[len("/proceed/"):], 60)
                return self.send(200 if released else 504, "go" if released else "timeout")
            if path.startswith("/mark/"):
                state.report(path[len("/mark/"):], time.monotonic())
                return self.send(200, "marked")
            if path == "/redirect":
                query = urllib.parse.parse_qs(self.path.split("?", 1)[1] if "?" in self.path else "")
                return self.send(302, "moved", headers=[("Location", query.get("to", ["/"])[0])])
            if path == "/":
                path = "/" + state.root_page
            name = os.path.basename(path)
            file = os.path.join(PAGES, name)
            if not os.path.isfile(file) or name in state.gone:
                return self.send(404, "not found")
            headers = []
            if name.startswith("sandboxed"):
                headers.append(("Content-Security-Policy", "sandbox allow-scripts"))
            if name.startswith("bench") and name != "bench_start.html":
                # Cross-origin isolation gives the page's clock its fine
                # resolution. The start-up benchmark's page goes without, as
                # the shop does: isolation makes WebKit start a second web
                # process for it.
                headers += [("Cross-Origin-Opener-Policy", "same-origin"),
                            ("Cross-Origin-Embedder-Policy", "require-corp")]
            kind = "text/html" if name.endswith(".html") else "text/javascript"
            with open(file, "rb") as f:
                self.send(200, f.read(), kind + "; charset=utf-8", headers)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if not self.path.startswith("/report/"):
                return self.send(404, "not found")
            try:
                value = json.loads(body)
            except ValueError:
                value = {"unparsable": body.decode("utf-8", "replace")}
            state.report(self.path[len("/report/"):], value)
            self.send(200, "ok")

        def do_OPTIONS(self):
            self.send(204, b"", headers=[("Access-Control-Allow-Methods", "POST, GET"),
                                         ("Access-Control-Allow-Headers", "Content-Type")])

    return Handler


class TestServers:
    """Both servers in threads of this process; stop() ends them."""

    def __init__(self, root_page="shop.html", foreign=True, other_port=False):
        self.state = State(root_page)
        ThreadingHTTPServer.allow_reuse_address = True
        ThreadingHTTPServer.daemon_threads = True
        self.servers = [ThreadingHTTPServer(SHOP, handler_for(self.state))]
        if foreign:
            self.servers.append(ThreadingHTTPServer(FOREIGN, handler_for(self.state)))
        if other_port:
            self.servers.append(ThreadingHTTPServer(OTHER_PORT, handler_for(self.state)))
        self.threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in self.servers]
        for thread in self.threads:
            thread.start()

    def stop(self):
        for server in self.servers:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default="shop.html")
    args = parser.parse_args()
    servers = TestServers(args.page, foreign=False)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        servers.stop()
