#!/usr/bin/env python3
"""Puts the browser build together in one static folder: the module (js,
wasm, data), the page, the Japanese font subset to the characters the game
can show (WOFF2), the icons and the service worker with its list of files.

usage: assemble.py MODULE_DIR OUT_DIR
"""
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGE = ROOT / "app" / "web"
FONT = pathlib.Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
FONT_INDEX = 0  # Noto Sans CJK JP inside the collection, as on the desktop


def game_characters():
    """Every character of the scene's labels and of the components' strings,
    plus printable ASCII and the punctuation a message may use."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("、。「」『』（）！？・…ー〜　")

    def walk(node):
        if isinstance(node, dict):
            for k, v in node.items():
                if k == "text" and isinstance(v, str):
                    chars.update(v)
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    for f in sorted((ROOT / "Assets" / "Scene").glob("*.json")):
        walk(json.loads(f.read_text(encoding="utf-8")))
    literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
    for f in sorted((ROOT / "Assets" / "Scripts").rglob("*")):
        if f.suffix in (".cpp", ".h"):
            for m in literal.finditer(f.read_text(encoding="utf-8")):
                chars.update(c for c in m.group(1) if ord(c) > 0x7F)
    chars.discard("\n")
    return "".join(sorted(chars))


def subset_font(out, cache):
    text = game_characters()
    key = hashlib.sha256((text + str(FONT.stat().st_mtime) + str(FONT_INDEX)).encode()).hexdigest()[:16]
    cached = cache / f"vornick-jp-{key}.woff2"
    if not cached.exists():
        cache.mkdir(parents=True, exist_ok=True)
        chars = cache / "chars.txt"
        chars.write_text(text, encoding="utf-8")
        subprocess.run(["pyftsubset", str(FONT), f"--font-number={FONT_INDEX}", f"--text-file={chars}",
                        "--flavor=woff2", "--layout-features=kern,palt,halt,vert,locl",
                        "--no-hinting", "--desubroutinize", f"--output-file={cached}"], check=True)
    (out / "fonts").mkdir(exist_ok=True)
    shutil.copyfile(cached, out / "fonts" / "vornick-jp.woff2")


def icons(out):
    d = out / "icons"
    d.mkdir(exist_ok=True)
    svg = PAGE / "icon.svg"
    for name, size in [("icon-192.png", 192), ("icon-512.png", 512), ("maskable-512.png", 512),
                       ("apple-touch-icon.png", 180)]:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(d / name), str(svg)], check=True)


def main():
    module, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    for name in ("vornick.js", "vornick.wasm", "vornick.data"):
        shutil.copyfile(module / name, out / name)
    for name in ("index.html", "page.js", "page.css", "manifest.webmanifest"):
        shutil.copyfile(PAGE / name, out / name)
    subset_font(out, module / "font-cache")
    icons(out)

    # The service worker lists every file (by address relative to itself,
    # so the folder can be served under any path) and is named after their
    # contents: a new build is a new cache.
    files = sorted(p.relative_to(out).as_posix() for p in out.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for f in files:
        digest.update(f.encode() + b"\0" + (out / f).read_bytes())
    version = digest.hexdigest()[:16]
    sw = (PAGE / "sw.js").read_text(encoding="utf-8")
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(sw, encoding="utf-8")
    print(f"web build {version}: {len(files) + 1} files in {out}")


if __name__ == "__main__":
    main()
