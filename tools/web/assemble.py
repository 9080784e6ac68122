#!/usr/bin/env python3
"""Puts the browser build together in one static folder: the module (js,
wasm), the game's data package (scene, art, sound recipes), the page, the
Japanese font subset to the characters the game can show (WOFF2), the icons
and the service worker with its list of files.

usage: assemble.py MODULE_DIR OUT_DIR
"""
import base64
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGE = ROOT / "app" / "web"
# The game's font: the same cut of Noto Sans CJK JP as the desktop's.
sys.path.insert(0, str(ROOT / "tools"))
import gamefont  # noqa: E402
from gamefont import game_characters  # noqa: E402

FONT = gamefont.FACES["Regular"]
FONT_BOLD = gamefont.FACES["Bold"]
PACKAGED = ("Scene", "Art", "Audio")


def subset(font, text, cache):
    """`font` cut down to the characters of `text`, as WOFF2 bytes (cached)."""
    recipe = pathlib.Path(gamefont.__file__).read_bytes()
    key = hashlib.sha256(text.encode() + str(font).encode() + str(font.stat().st_mtime).encode() + recipe).hexdigest()[:16]
    cached = cache / f"subset-{key}.woff2"
    if not cached.exists():
        cache.mkdir(parents=True, exist_ok=True)
        chars = cache / f"chars-{key}.txt"
        chars.write_text(text, encoding="utf-8")
        gamefont.cut(font, chars, cached, flavor="woff2")
    return cached.read_bytes()


TEXT_TAG = re.compile(r"<text\b([^>]*)>(.*?)</text>", re.S)


def svg_with_font(svg, cache):
    """A picture that writes text carries its own subset of the game's font,
    so that every phone draws the same glyphs (a picture shown as an image
    cannot use the page's fonts). Pictures without text are left as they are."""
    texts = TEXT_TAG.findall(svg)
    if not texts:
        return svg
    by_weight = {"normal": set(), "bold": set()}
    for attrs, body in texts:
        bold = re.search(r'font-weight="(bold|[6-9]00)"', attrs) is not None
        by_weight["bold" if bold else "normal"].update(re.sub(r"<[^>]*>", "", body))
    faces = []
    for weight, chars in by_weight.items():
        if chars:
            data = base64.b64encode(subset(FONT_BOLD if weight == "bold" else FONT, "".join(sorted(chars)), cache))
            faces.append("@font-face{font-family:VornickSvg;font-weight:%s;src:url(data:font/woff2;base64,%s)}"
                         % (weight, data.decode()))
    style = "<style>" + "".join(faces) + "</style>"
    svg = re.sub(r'(<text\b[^>]*?)font-family="[^"]*"', r'\1font-family="VornickSvg, sans-serif"', svg)
    return re.sub(r"(<svg\b[^>]*>)", lambda m: m.group(1) + style, svg, count=1)


def compact_json(text):
    """The JSON text without the whitespace between its tokens: the same
    tokens in the same order (numbers as written, every key kept), about half
    the bytes for the game to read before its first frame. Text that is not
    JSON stays as it is, so that the game's own message names its line."""
    try:
        json.loads(text)
    except ValueError:
        return text
    return re.sub(r'("(?:[^"\\]|\\.)*")|[ \t\n\r]+', lambda m: m.group(1) or "", text)


def package_data(out, work):
    """The scene, art and sound recipes as one package (vornick.data, the
    files one after another, in sorted order, so that the same sources give
    the same file); returns its loader (app/web/package.js with the list of
    files filled in), which fetches it and fills the module's file system
    before main runs."""
    stage = work / "stage"
    if stage.exists():
        shutil.rmtree(stage)
    for d in PACKAGED:
        shutil.copytree(ROOT / "Assets" / d, stage / "Assets" / d)
    for f in (stage / "Assets" / "Art").rglob("*.svg"):
        f.write_text(svg_with_font(f.read_text(encoding="utf-8"), work / "font-cache"), encoding="utf-8")
    for f in (stage / "Assets").rglob("*.json"):
        f.write_text(compact_json(f.read_text(encoding="utf-8")), encoding="utf-8")
    files = sorted(p.relative_to(stage).as_posix() for p in (stage / "Assets").rglob("*") if p.is_file())
    data = bytearray()
    index = []
    for f in files:
        start = len(data)
        data += (stage / f).read_bytes()
        index.append(["/" + f, start, len(data)])
    (out / "vornick.data").write_bytes(bytes(data))
    loader = (PAGE / "package.js").read_text(encoding="utf-8")
    return loader.replace("@FILES@", json.dumps(index)).replace("@SIZE@", str(len(data)))


def subset_font(out, cache):
    (out / "fonts").mkdir(exist_ok=True)
    (out / "fonts" / "vornick-jp.woff2").write_bytes(subset(FONT, game_characters(), cache))
    # The font's licence goes with it (SIL Open Font License 1.1).
    shutil.copyfile(ROOT / "packaging" / "OFL-1.1.txt", out / "fonts" / "OFL.txt")


def icons(out):
    d = out / "icons"
    d.mkdir(exist_ok=True)
    svg = PAGE / "icon.svg"
    for name, size in [("icon-192.png", 192), ("icon-512.png", 512), ("maskable-512.png", 512),
                       ("apple-touch-icon.png", 180)]:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(d / name), str(svg)], check=True)


def page_script(out):
    """The page's three scripts joined into one page.js, in the order they
    must run: the tab guard (it asks for the site's lock at once), the back
    gesture, then the page, which asks for the game's code. One script runs
    in one go as soon as it arrives, where three would each wait for their
    own arrival and let the browser paint between them."""
    parts = []
    for name in ("tabs.js", "back.js", "page.js"):
        parts.append(f"// ---- app/web/{name} ----\n" + (PAGE / name).read_text(encoding="utf-8"))
    (out / "page.js").write_text("\n".join(parts), encoding="utf-8")


def main():
    module, out = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    shutil.copyfile(module / "vornick.wasm", out / "vornick.wasm")
    # The package's loader goes first in the game's script, which it must
    # run before: one script to ask for and run, not two.
    loader = package_data(out, module)
    (out / "vornick.js").write_text(loader + "\n" + (module / "vornick.js").read_text(encoding="utf-8"), encoding="utf-8")
    for name in ("index.html", "page.css", "manifest.webmanifest", "kept-rasters.js"):
        shutil.copyfile(PAGE / name, out / name)
    page_script(out)
    subset_font(out, module / "font-cache")
    icons(out)
    # The line breaking's phrase model is compiled into the module: its
    # licence and notice go with it.
    (out / "licenses" / "budoux").mkdir(parents=True)
    for name in ("LICENSE", "NOTICE"):
        shutil.copyfile(ROOT / "platform" / "text" / "budoux" / name, out / "licenses" / "budoux" / name)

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
