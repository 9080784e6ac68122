#!/usr/bin/env python3
"""Serves a static folder for playing and testing the browser build.

usage: serve.py DIR [--port N] [--lan]

Listens on 127.0.0.1 only, unless --lan is given (then on every address, for
a phone on the same network; play only: without https the phone's browser
will not install it or keep it offline).
"""
import argparse
import functools
import http.server
import socket


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".woff2": "font/woff2",
        ".data": "application/octet-stream",
        ".svg": "image/svg+xml",
    }

    def end_headers(self):
        # No file's name changes with its content: every one is revalidated
        # (Last-Modified), and the service worker is always fetched fresh.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--lan", action="store_true")
    a = ap.parse_args()
    host = "0.0.0.0" if a.lan else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, a.port), functools.partial(Handler, directory=a.dir))
    port = server.server_address[1]
    print(f"serving {a.dir} at http://127.0.0.1:{port}/", flush=True)
    if a.lan:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            s.connect(("192.0.2.1", 9))  # no packet is sent; this finds the LAN address
            print(f"on the same network: http://{s.getsockname()[0]}:{port}/ (play only)", flush=True)
        except OSError:
            pass
        finally:
            s.close()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
