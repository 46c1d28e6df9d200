#!/usr/bin/python3
"""Builds the fonts that carry what the pages show beyond the latin subsets they embed.

The embedded families (ui/shell/theme/fonts.css) hold latin only. Every other character the UI's
sources hold (arrows, check marks, emoji, the CJK names of languages) would fall back to whatever
the desktop has installed, and a plain desktop may have no emoji font at all: those characters
drew as empty boxes. This script reads every character of the UI's sources, finds those that no
embedded family covers, takes each from the first of a few Debian fonts that has it, and writes a
subset of each of those fonts as WOFF2 with one @font-face per embedded family and subset, limited
by unicode-range, so each family draws these characters itself at every weight.

A character that none of the fonts has fails the build with its place in the sources: that is the
check that nothing on screen is left without a glyph.

Usage: build-symbol-fonts.py OUT_DIR    writes OUT_DIR/symbols.css and its .woff2 files
       build-symbol-fonts.py --check     only checks that every character has a font
       build-symbol-fonts.py --check-shown FILE
                                          checks that every character of FILE (the text the
                                          program showed) is drawn by a font the build ships
"""

import io
import logging
import os
import re
import sys
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
UI = os.path.join(ROOT, "ui")
FONTSOURCE = os.path.join(ROOT, "node_modules", "@fontsource-variable")

# The embedded families, as fonts.css declares them: family, file, weight range.
EMBEDDED = [
    ("Bricolage Grotesque", "bricolage-grotesque/files/bricolage-grotesque-latin-wght-normal.woff2", "200 800"),
    ("Hanken Grotesk", "hanken-grotesk/files/hanken-grotesk-latin-wght-normal.woff2", "100 900"),
    ("Geist Mono", "geist-mono/files/geist-mono-latin-wght-normal.woff2", "100 900"),
    ("JetBrains Mono", "jetbrains-mono/files/jetbrains-mono-latin-wght-normal.woff2", "400 600"),
    ("Plus Jakarta Sans", "plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-normal.woff2", "300 800"),
]

# Where a missing character is taken from, in order: emoji first, so a character with an emoji
# form draws as the emoji the text means; then symbols; then CJK. (name, path, index in a .ttc)
SOURCES = [
    ("emoji", "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", None),
    ("symbols", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", None),
    ("cjk", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0),
]

# The characters below U+1F000 that draw as emoji unless asked otherwise (Emoji_Presentation).
EMOJI_BY_DEFAULT = {
    *range(0x231A, 0x231C), *range(0x23E9, 0x23ED), 0x23F0, 0x23F3, 0x25FD, 0x25FE, 0x2614, 0x2615,
    *range(0x2648, 0x2654), 0x267F, 0x2693, 0x26A1, 0x26AA, 0x26AB, 0x26BD, 0x26BE, 0x26C4, 0x26C5,
    0x26CE, 0x26D4, 0x26EA, 0x26F2, 0x26F3, 0x26F5, 0x26FA, 0x26FD, 0x2705, 0x270A, 0x270B, 0x2728,
    0x274C, 0x274E, *range(0x2753, 0x2756), 0x2757, *range(0x2795, 0x2798), 0x27B0, 0x27BF, 0x2B1B,
    0x2B1C, 0x2B50, 0x2B55,
}

# Characters that draw nothing of their own: marks, format controls, spaces, line ends.
NO_GLYPH = {"Mn", "Me", "Cf", "Cc", "Zs", "Zl", "Zp"}
SOURCE_FILES = re.compile(r"\.(ts|tsx|css|html)$")


def characters_of_sources():
    """Every character of the UI's sources (tests aside) with one place it is found."""
    found = {}
    text = []
    for folder, _, files in os.walk(UI):
        for name in sorted(files):
            if not SOURCE_FILES.search(name) or ".test." in name:
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                lines = source.read().splitlines()
                text.extend(lines)
                for number, line in enumerate(lines, 1):
                    for char in line:
                        if ord(char) > 0x7E and unicodedata.category(char) not in NO_GLYPH:
                            found.setdefault(char, f"{os.path.relpath(path, ROOT)}:{number}")
    return found, "\n".join(text)


def open_font(path, index):
    if index is None:
        return TTFont(path, lazy=True)
    return TTCollection(path, lazy=True).fonts[index]


def family_cmaps():
    """What each embedded family draws itself."""
    return {family: set(TTFont(os.path.join(FONTSOURCE, file)).getBestCmap()) for family, file, _ in EMBEDDED}


def wants_emoji(char, in_sources):
    """Whether the text means the emoji: drawn as one by default, or asked for with U+FE0F."""
    code = ord(char)
    return code >= 0x1F000 or code in EMOJI_BY_DEFAULT or char + "\uFE0F" in in_sources


def unicode_range(codes):
    return ", ".join(f"U+{code:X}" for code in sorted(codes))


def subset_woff2(path, index, codes):
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = False
    font = open_font(path, index)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    out = io.BytesIO()
    font.flavor = "woff2"
    font.save(out)
    return out.getvalue()


def check_shown(path):
    """Text shown on screen comes from the box too, which no look at the sources can foresee.

    Each line of the file is a text shown, optionally followed by a tab and where it was shown."""
    places = {}
    with open(path, encoding="utf-8") as shown:
        for line in shown.read().splitlines():
            text, _, place = line.partition("\t")
            for char in text:
                places.setdefault(char, place or "on screen")
    shipped = set().union(*family_cmaps().values())
    generated = os.path.join(UI, "shell", "theme", "generated")
    for name in sorted(os.listdir(generated)):
        if name.endswith(".woff2"):
            shipped |= set(TTFont(os.path.join(generated, name)).getBestCmap())
    left = sorted(char for char in places if ord(char) > 0x7E and unicodedata.category(char) not in NO_GLYPH
                  and ord(char) not in shipped and char not in "\uFE0E\uFE0F")
    for char in left:
        print(f"no shipped font draws {char!r} (U+{ord(char):04X} {unicodedata.name(char, '?')}), shown in "
              f"{places[char]}", file=sys.stderr)
    sys.exit(1 if left else 0)


def main():
    # fontTools says at length which tables it drops; the subset needs none of them.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    if len(sys.argv) == 3 and sys.argv[1] == "--check-shown":
        check_shown(sys.argv[2])
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out_dir = None if sys.argv[1] == "--check" else sys.argv[1]
    wanted, in_sources = characters_of_sources()
    lacking = {family: {ord(char) for char in wanted} - cmap for family, cmap in family_cmaps().items()}
    missing = set().union(*lacking.values())

    cmaps = {name: (path, index, set(open_font(path, index).getBestCmap())) for name, path, index in SOURCES}
    taken = {}
    left = []
    for code in sorted(missing):
        order = [name for name, _, _ in SOURCES]
        if not wants_emoji(chr(code), in_sources):
            order.remove("emoji")
            order.append("emoji")
        source = next((name for name in order if code in cmaps[name][2]), None)
        if source is None:
            left.append(code)
        else:
            taken.setdefault(source, set()).add(code)
    if left:
        for code in left:
            char = chr(code)
            print(
                f"no shipped font draws {char!r} (U+{code:04X} {unicodedata.name(char, '?')}), "
                f"used at {wanted[char]}",
                file=sys.stderr,
            )
        sys.exit(1)
    if out_dir is None:
        return

    os.makedirs(out_dir, exist_ok=True)
    rules = ["/* Written by scripts/build-symbol-fonts.py; do not edit. */"]
    for name, codes in taken.items():
        path, index, _ = cmaps[name]
        file = f"symbols-{name}.woff2"
        with open(os.path.join(out_dir, file), "wb") as written:
            written.write(subset_woff2(path, index, codes))
        for family, _, weights in EMBEDDED:
            own = codes & lacking[family]
            if not own:
                continue
            rules.append(
                "@font-face {\n"
                f'  font-family: "{family}";\n'
                "  font-style: normal;\n"
                "  font-display: swap;\n"
                f"  font-weight: {weights};\n"
                f'  src: url("./{file}") format("woff2");\n'
                f"  unicode-range: {unicode_range(own)};\n"
                "}"
            )
    # Written last and whole, so an interrupted run leaves no stylesheet naming half-written fonts.
    css = os.path.join(out_dir, "symbols.css")
    with open(css + ".part", "w", encoding="utf-8") as sheet:
        sheet.write("\n".join(rules) + "\n")
    os.replace(css + ".part", css)
    print(f"symbol fonts: {sum(len(c) for c in taken.values())} characters from {len(taken)} fonts in {out_dir}")


if __name__ == "__main__":
    main()
