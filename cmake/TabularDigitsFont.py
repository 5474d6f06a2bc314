#!/usr/bin/env python3
"""Derives "Inter Tabular" from installed Inter fonts: the same fonts, renamed, whose default
digits (and the punctuation the tabular feature covers) are the tabular forms, so that numbers
line up in columns without a font-feature switch.

    TabularDigitsFont.py OUTPUT_DIR Inter-Regular.otf [Inter-Medium.otf ...]

Each Inter-<Style>.otf becomes OUTPUT_DIR/InterTabular-<Style>.otf. Fails when a font has no
tabular digits, so that a build never ships proportional digits under the tabular name.
"""

import os
import sys

from fontTools.ttLib import TTFont

FAMILY = "Inter"
DERIVED = "Inter Tabular"
DERIVED_POSTSCRIPT = "InterTabular"
# Digits and the punctuation that sits between them in numbers, times and dates.
NUMERIC = [ord(c) for c in "0123456789.,:;"]
# Family, full name, unique id, typographic family, WWS family: the names that carry the family.
SPACED_NAMES = {1, 4, 16, 18, 21}
POSTSCRIPT_NAMES = {3, 6}


def tabular_substitutes(font):
    """The glyph-to-glyph map of the font's 'tnum' single substitutions."""
    gsub = font["GSUB"].table
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "tnum":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for subtable in lookup.SubTable:
                if lookup.LookupType == 7:  # extension
                    subtable = subtable.ExtSubTable
                mapping.update(getattr(subtable, "mapping", {}) or {})
    return mapping


def rename(text, spaced):
    if not text.startswith(FAMILY):
        return text
    return (DERIVED if spaced else DERIVED_POSTSCRIPT) + text[len(FAMILY):]


def derive(source, target):
    font = TTFont(source, recalcTimestamp=False)
    substitutes = tabular_substitutes(font)
    digits = [ord(c) for c in "0123456789"]
    best = font.getBestCmap()
    if not all(best.get(code) in substitutes for code in digits):
        raise SystemExit(f"{source}: no tabular digits in its 'tnum' feature")
    tabular = {substitutes[best[code]] for code in digits}

    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for code in NUMERIC:
            glyph = table.cmap.get(code)
            if glyph in substitutes:
                table.cmap[code] = substitutes[glyph]

    # A few of Inter's tabular digits are a few units off the common width at some weights;
    # all of them take the width most of them have, so that columns line up exactly.
    metrics = font["hmtx"].metrics
    widths = [metrics[glyph][0] for glyph in sorted(tabular)]
    common = max(sorted(set(widths)), key=widths.count)
    for glyph in tabular:
        metrics[glyph] = (common, metrics[glyph][1])

    for record in font["name"].names:
        if record.nameID in SPACED_NAMES or record.nameID in POSTSCRIPT_NAMES:
            record.string = rename(record.toUnicode(), record.nameID in SPACED_NAMES)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [rename(name, False) for name in cff.fontNames]
        top = cff.topDictIndex[0]
        for key in ("FamilyName", "FullName"):
            if hasattr(top, key):
                setattr(top, key, rename(getattr(top, key), True))

    # Written beside the target and moved into place, so that a failed run leaves no half font.
    partial = target + ".part"
    font.save(partial)
    os.replace(partial, target)


def main(arguments):
    if len(arguments) < 2:
        raise SystemExit(__doc__)
    output = arguments[0]
    os.makedirs(output, exist_ok=True)
    for source in arguments[1:]:
        name = os.path.basename(source)
        if not name.startswith(FAMILY + "-"):
            raise SystemExit(f"{source}: not an {FAMILY}-<Style> font")
        derive(source, os.path.join(output, DERIVED_POSTSCRIPT + name[len(FAMILY):]))


if __name__ == "__main__":
    main(sys.argv[1:])
