#!/usr/bin/env python3
"""Writes the design system's twelve "Glimmar Roboto" faces.

Each face is a TrueType Roboto face of Debian's fonts-roboto-unhinted package
with new names: family name (name id 1), typographic family and style
(ids 16 and 17, or none), subfamily, full and PostScript names, the weight
class and the italic and bold flags of the face's row in FACES. The outlines
and everything else stay as they are. The faces' licence notice is copied
beside them.

The output is reproducible: the same input faces give the same bytes (the
font dates are kept from the input).

The same renaming writes the application's six faces ("VL-..." families,
APPLICATION_FACES): Roboto Medium and Regular, Roboto Condensed Regular and
Bold, Roboto Condensed Light standing in for the display face "VL-Oswald
ExtraLight" (that typeface has no Debian package), and DejaVu Sans Mono Bold
of fonts-dejavu-core standing in for the pixel face "VL-Chintzy CPU BRK".
Each face carries exactly one family name (id 1): the typographic names are
dropped, so every font loader reports the family of the table.

Usage:
  roboto_faces.py --source <folder of Roboto-*.ttf> --licence <copyright file> --output <folder>
  roboto_faces.py --application --source <folder of Roboto-*.ttf> --condensed <folder of RobotoCondensed-*.ttf>
                  --mono <DejaVuSansMono-Bold.ttf> --licence <Roboto copyright> --mono-licence <DejaVu copyright>
                  --output <folder>
  roboto_faces.py --describe <font files...>   (the names and flags as JSON lines)
"""

import argparse
import json
import os
import shutil
import sys

from fontTools.ttLib import TTFont

FAMILY = "Glimmar Roboto"
LICENCE_FILE = "Glimmar-Roboto-LICENSE.txt"

# face, source file, family name (id 1), typographic family and style
# (ids 16 and 17; None for none), weight class, italic, bold.
FACES = [
    ("Thin", "Roboto-Thin.ttf", "Glimmar Roboto Thin", FAMILY, "Thin", 250, False, False),
    ("ThinItalic", "Roboto-ThinItalic.ttf", "Glimmar Roboto ThinItalic", FAMILY, "Thin Italic", 250, True, False),
    ("Light", "Roboto-Light.ttf", "Glimmar Roboto Light", FAMILY, "Light", 300, False, False),
    ("LightItalic", "Roboto-LightItalic.ttf", "Glimmar Roboto LightItalic", FAMILY, "Light Italic", 300, True, False),
    ("Regular", "Roboto-Regular.ttf", "Glimmar Roboto", None, None, 400, False, False),
    ("RegularItalic", "Roboto-Italic.ttf", "Glimmar Roboto RegularItalic", FAMILY, None, 400, True, False),
    ("Medium", "Roboto-Medium.ttf", "Glimmar Roboto Medium", FAMILY, "Medium", 500, False, False),
    ("MediumItalic", "Roboto-MediumItalic.ttf", "Glimmar Roboto MediumItalic", FAMILY, "Medium Italic", 500, True,
     False),
    ("Bold", "Roboto-Bold.ttf", "Glimmar Roboto Bold", FAMILY, None, 700, False, True),
    ("BoldItalic", "Roboto-BoldItalic.ttf", "Glimmar Roboto BoldItalic", FAMILY, None, 700, True, True),
    ("Black", "Roboto-Black.ttf", "Glimmar Roboto Black", FAMILY, "Black", 900, False, False),
    ("BlackItalic", "Roboto-BlackItalic.ttf", "Glimmar Roboto BlackItalic", FAMILY, "Black Italic", 900, True, False),
]

# The application's faces: output file, source (folder key and file),
# family name, PostScript name, weight class, bold.
APPLICATION_FACES = [
    ("VL-Roboto-Medium.ttf", "source", "Roboto-Medium.ttf", "VL-Roboto Medium", "VL-Roboto-Medium", 500, False),
    ("VL-Roboto-Regular.ttf", "source", "Roboto-Regular.ttf", "VL-Roboto", "VL-Roboto-Regular", 400, False),
    ("VL-RobotoCondensed-Regular.ttf", "condensed", "RobotoCondensed-Regular.ttf", "VL-RobotoCondensed",
     "VL-RobotoCondensed-Regular", 400, False),
    ("VL-RobotoCondensed-Bold.ttf", "condensed", "RobotoCondensed-Bold.ttf", "VL-RobotoCondensed Bold",
     "VL-RobotoCondensed-Bold", 700, True),
    ("VL-Oswald-ExtraLight.ttf", "condensed", "RobotoCondensed-Light.ttf", "VL-Oswald ExtraLight",
     "VL-Oswald-ExtraLight", 200, False),
    ("VL-ChintzyCPU.ttf", "mono", None, "VL-Chintzy CPU BRK", "VL-ChintzyCPU", 400, False),
]
APPLICATION_LICENCES = ("VL-Roboto-LICENSE.txt", "VL-ChintzyCPU-LICENSE.txt")

# Name ids.
FAMILY_ID, SUBFAMILY_ID, UNIQUE_ID, FULL_ID, POSTSCRIPT_ID = 1, 2, 3, 4, 6
TYPOGRAPHIC_FAMILY_ID, TYPOGRAPHIC_STYLE_ID = 16, 17
# Trademark, manufacturer, designer and their addresses name the original
# typeface's publisher; they are kept. The licence texts (13, 14) are kept.
RENAMED_IDS = (FAMILY_ID, SUBFAMILY_ID, UNIQUE_ID, FULL_ID, POSTSCRIPT_ID, TYPOGRAPHIC_FAMILY_ID,
               TYPOGRAPHIC_STYLE_ID, 18, 21, 22)

# OS/2 fsSelection and head macStyle bits.
FS_ITALIC, FS_BOLD, FS_REGULAR, FS_USE_TYPO_METRICS = 1 << 0, 1 << 5, 1 << 6, 1 << 7
MAC_BOLD, MAC_ITALIC = 1 << 0, 1 << 1


def output_name(face):
    return "Glimmar-Roboto-%s.ttf" % face


def subfamily(italic, bold):
    if bold:
        return "Bold Italic" if italic else "Bold"
    return "Italic" if italic else "Regular"


def rename(font, face, family, typo_family, typo_style, weight, italic, bold):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in RENAMED_IDS:
            names.removeNames(nameID=record.nameID)
    style = subfamily(italic, bold)
    full = family if style == "Regular" else family + " " + style
    postscript = "GlimmarRoboto-" + face
    for name_id, text in ((FAMILY_ID, family), (SUBFAMILY_ID, style), (UNIQUE_ID, "Glimmar Roboto " + face),
                          (FULL_ID, full), (POSTSCRIPT_ID, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    if typo_family:
        names.setName(typo_family, TYPOGRAPHIC_FAMILY_ID, 3, 1, 0x409)
    if typo_style:
        names.setName(typo_style, TYPOGRAPHIC_STYLE_ID, 3, 1, 0x409)

    os2 = font["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & FS_USE_TYPO_METRICS
    if italic:
        selection |= FS_ITALIC
    if bold:
        selection |= FS_BOLD
    if not italic and not bold:
        selection |= FS_REGULAR
    os2.fsSelection = selection
    head = font["head"]
    head.macStyle = (MAC_BOLD if bold else 0) | (MAC_ITALIC if italic else 0)
    if "CFF " in font:
        raise SystemExit("expected TrueType outlines")


def build(source, licence, output):
    os.makedirs(output, exist_ok=True)
    for face, source_file, family, typo_family, typo_style, weight, italic, bold in FACES:
        path = os.path.join(source, source_file)
        if not os.path.exists(path):
            raise SystemExit("%s is missing: install fonts-roboto-unhinted (tools/install-deps.sh)" % path)
        font = TTFont(path, recalcTimestamp=False)
        rename(font, face, family, typo_family, typo_style, weight, italic, bold)
        font.save(os.path.join(output, output_name(face)))
    shutil.copyfile(licence, os.path.join(output, LICENCE_FILE))


def rename_application(font, family, postscript, weight, bold):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in RENAMED_IDS:
            names.removeNames(nameID=record.nameID)
    style = subfamily(False, bold)
    full = family if style == "Regular" else family + " " + style
    for name_id, text in ((FAMILY_ID, family), (SUBFAMILY_ID, style), (UNIQUE_ID, postscript), (FULL_ID, full),
                          (POSTSCRIPT_ID, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & FS_USE_TYPO_METRICS
    selection |= FS_BOLD if bold else FS_REGULAR
    os2.fsSelection = selection
    font["head"].macStyle = MAC_BOLD if bold else 0


def build_application(folders, mono, licence, mono_licence, output):
    os.makedirs(output, exist_ok=True)
    for name, key, source_file, family, postscript, weight, bold in APPLICATION_FACES:
        path = mono if key == "mono" else os.path.join(folders[key], source_file)
        if not os.path.exists(path):
            raise SystemExit("%s is missing: install fonts-roboto-unhinted and fonts-dejavu-core "
                             "(tools/install-deps.sh)" % path)
        font = TTFont(path, recalcTimestamp=False)
        if "CFF " in font:
            raise SystemExit("%s: expected TrueType outlines" % path)
        rename_application(font, family, postscript, weight, bold)
        font.save(os.path.join(output, name))
    shutil.copyfile(licence, os.path.join(output, APPLICATION_LICENCES[0]))
    shutil.copyfile(mono_licence, os.path.join(output, APPLICATION_LICENCES[1]))


def describe(paths):
    for path in paths:
        font = TTFont(path, lazy=True)
        names = font["name"]

        def text(name_id):
            record = names.getName(name_id, 3, 1, 0x409)
            return record.toUnicode() if record else None

        os2 = font["OS/2"]
        cmap = font.getBestCmap()
        print(json.dumps({
            "file": os.path.basename(path),
            "family": text(FAMILY_ID),
            "subfamily": text(SUBFAMILY_ID),
            "typographicFamily": text(TYPOGRAPHIC_FAMILY_ID),
            "typographicStyle": text(TYPOGRAPHIC_STYLE_ID),
            "weightClass": os2.usWeightClass,
            "italic": bool(os2.fsSelection & FS_ITALIC) and bool(font["head"].macStyle & MAC_ITALIC),
            "bold": bool(os2.fsSelection & FS_BOLD) and bool(font["head"].macStyle & MAC_BOLD),
            "unitsPerEm": font["head"].unitsPerEm,
            "glyphs": len(font.getGlyphOrder()),
            "codePoints": sorted(cmap),
        }))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source")
    parser.add_argument("--licence")
    parser.add_argument("--output")
    parser.add_argument("--describe", nargs="+")
    parser.add_argument("--application", action="store_true")
    parser.add_argument("--condensed")
    parser.add_argument("--mono")
    parser.add_argument("--mono-licence")
    args = parser.parse_args(argv)
    if args.describe:
        describe(args.describe)
        return 0
    if args.application:
        if not (args.source and args.condensed and args.mono and args.licence and args.mono_licence and args.output):
            parser.error("--application needs --source, --condensed, --mono, --licence, --mono-licence and --output")
        build_application({"source": args.source, "condensed": args.condensed}, args.mono, args.licence,
                          args.mono_licence, args.output)
        return 0
    if not (args.source and args.licence and args.output):
        parser.error("--source, --licence and --output are required")
    build(args.source, args.licence, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
