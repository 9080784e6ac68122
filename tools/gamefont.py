#!/usr/bin/env python3
"""The game's own Japanese font: Noto Sans CJK JP (Regular and Bold, from
Debian's fonts-noto-cjk) cut down to the characters the game can draw. The
desktop build makes OpenType files of it, the browser build (assemble.py) a
WOFF2 of the same cut, so that both measure and break lines alike.

The cut font is named "Vornick Sans JP", so that fontconfig, asked for it
(the desktop's pictures, through librsvg), picks this file and never a
system copy of Noto Sans CJK JP beside it.

usage: gamefont.py chars OUT_FILE
         writes the game's characters to OUT_FILE (left alone when unchanged,
         so that the fonts are cut again only when the characters change)
       gamefont.py cut CHARS_FILE OUT_DIR
         writes OUT_DIR/vornick-jp-Regular.otf and vornick-jp-Bold.otf
"""
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
FONT_DIR = pathlib.Path("/usr/share/fonts/opentype/noto")
FACES = {"Regular": FONT_DIR / "NotoSansCJK-Regular.ttc", "Bold": FONT_DIR / "NotoSansCJK-Bold.ttc"}
FONT_INDEX = 0  # Noto Sans CJK JP inside each collection
# The same cut for every build: layout features for proportional kana and
# vertical forms, outlines without hints (the browser ignores them, and the
# desktop draws with light hinting, which keeps the advances), and every name
# record, the copyright and licence among them.
FAMILY = "Vornick Sans JP"
# fontTools is Debian's python3-fonttools, installed for Debian's python
# (which another python3 first on the PATH may not see).
FONTTOOLS_PYTHON = "/usr/bin/python3"
SUBSET_OPTIONS = [f"--font-number={FONT_INDEX}", "--layout-features=kern,palt,halt,vert,locl",
                  "--desubroutinize", "--name-IDs=*"]
TEXT_TAG = re.compile(r"<text\b[^>]*>(.*?)</text>", re.S)


def game_characters():
    """Every character of the scene's labels, of the text inside the pictures
    and of the strings in the components and the engine, plus printable ASCII
    and the punctuation a message may use."""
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
    for f in sorted((ROOT / "Assets" / "Art").rglob("*.svg")):
        for body in TEXT_TAG.findall(f.read_text(encoding="utf-8")):
            chars.update(re.sub(r"<[^>]*>", "", body))
    literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
    # The components' messages, and the engine's own (the save warning).
    sources = list((ROOT / "Assets" / "Scripts").rglob("*")) + list((ROOT / "platform").rglob("*"))
    for f in sorted(sources):
        if f.suffix in (".cpp", ".h"):
            for m in literal.finditer(f.read_text(encoding="utf-8")):
                chars.update(c for c in m.group(1) if ord(c) > 0x7F)
    for c in "\n\r\t":
        chars.discard(c)
    return "".join(sorted(chars))


def cut(font, chars_file, out, flavor=None):
    """Writes `font` cut down to the characters in `chars_file` to `out`
    (OpenType, or `flavor`: woff2), named FAMILY."""
    subprocess.run([FONTTOOLS_PYTHON, __file__, "cut-one", str(font), str(chars_file), str(out), flavor or ""],
                   check=True)


def cut_one(font, chars_file, out, flavor):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    args = [str(font), *SUBSET_OPTIONS, f"--text-file={chars_file}", f"--output-file={out}"]
    if flavor:
        args.append(f"--flavor={flavor}")
    subset.main(args)
    # The same bytes from the same input: the font's own dates are kept.
    f = TTFont(out, recalcTimestamp=False)
    name = f["name"]
    style = name.getDebugName(2) or "Regular"
    full = FAMILY if style == "Regular" else f"{FAMILY} {style}"
    for record in name.names:
        if record.nameID in (1, 16):
            record.string = FAMILY
        elif record.nameID in (3, 4):
            record.string = full
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "") + "-" + style
    f.save(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "chars":
        out = pathlib.Path(argv[2])
        text = game_characters()
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            out.parent.mkdir(parents=True, exist_ok=True)
            out.write_text(text, encoding="utf-8")
        return 0
    if len(argv) == 4 and argv[1] == "cut":
        out = pathlib.Path(argv[3])
        out.mkdir(parents=True, exist_ok=True)
        for style, font in FACES.items():
            if not font.exists():
                sys.exit(f"gamefont.py: {font} is missing (Debian package fonts-noto-cjk)")
            cut(font, argv[2], out / f"vornick-jp-{style}.otf")
        return 0
    if len(argv) == 6 and argv[1] == "cut-one":
        cut_one(*argv[2:])
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
