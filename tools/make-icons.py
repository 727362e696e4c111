#!/usr/bin/env python3
"""Draws the program's icon set: src/res/icons/<variant>/<Name>.svg and src/res/icons.qrc.

One drawing per icon, written in three palettes, one per face level:
3 colour (the default), 2 high contrast, 1 monochrome. Icons whose colour
is their meaning (the red and blue clocks, text colour, valid and invalid
marks) keep those colours in the monochrome set.

Drawing rules, so that the set stays one family and sharp at 16, 24, 32
and 64 pixels: a 16 x 16 grid (the tree's theme pictures 8 x 12); every
outline is one pixel wide on a half-pixel coordinate, so it covers whole
pixels; fills end on whole pixels; joins are round; letters and small
signs are filled shapes on the pixel grid; modifiers (add, remove, ok,
error, arrow, clock, lock) are round badges in the bottom-right corner.

Run it from anywhere; it rewrites the SVG files and the resource list.
The generated files are committed, so the build needs no Python.
"""

import math
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "res")

PALETTES = {
    3: {
        "ink": "#37424d", "paper": "#ffffff", "paper_d": "#5d6a77", "shade": "#dfe5ea", "line": "#8d99a5",
        "blue": "#5a9ee0", "blue_d": "#1d5ea6", "blue_l": "#dcebfa",
        "green": "#5cb85c", "green_d": "#2b7a2b", "green_l": "#dff2df",
        "red": "#e8594f", "red_d": "#a3241b", "red_l": "#fbe0de",
        "amber": "#f5bf45", "amber_d": "#a06500", "amber_l": "#fdf0cf",
        "violet": "#a283dd", "violet_d": "#573a9c", "violet_l": "#ece5f8",
        "teal": "#3fb5ad", "teal_d": "#1a6f6a", "teal_l": "#dcf2f0",
        "grey": "#a9b4be", "grey_d": "#56626e",
    },
    2: {
        "ink": "#000000", "paper": "#ffffff", "paper_d": "#000000", "shade": "#c9d1d9", "line": "#3c3c3c",
        "blue": "#2a7de1", "blue_d": "#002f6c", "blue_l": "#c4defc",
        "green": "#22a83a", "green_d": "#00420c", "green_l": "#c6efcd",
        "red": "#e5261a", "red_d": "#6b0500", "red_l": "#fcc9c5",
        "amber": "#ffb300", "amber_d": "#5c3a00", "amber_l": "#ffe7a8",
        "violet": "#8e5ae8", "violet_d": "#2e0a78", "violet_l": "#ddd0f8",
        "teal": "#00a69c", "teal_d": "#003d39", "teal_l": "#c2ede9",
        "grey": "#8895a2", "grey_d": "#1e2630",
    },
    1: {
        "ink": "#333333", "paper": "#ffffff", "paper_d": "#5a5a5a", "shade": "#e2e2e2", "line": "#8f8f8f",
        "blue": "#a6a6a6", "blue_d": "#3d3d3d", "blue_l": "#ececec",
        "green": "#b0b0b0", "green_d": "#3d3d3d", "green_l": "#efefef",
        "red": "#8a8a8a", "red_d": "#333333", "red_l": "#e6e6e6",
        "amber": "#d0d0d0", "amber_d": "#505050", "amber_l": "#f4f4f4",
        "violet": "#9a9a9a", "violet_d": "#3d3d3d", "violet_l": "#eaeaea",
        "teal": "#a0a0a0", "teal_d": "#3d3d3d", "teal_l": "#ebebeb",
        "grey": "#c0c0c0", "grey_d": "#5a5a5a",
    },
}

ICONS = {}    # name -> (grid width, grid height, elements, hues kept in monochrome)
ALIASES = {}  # name -> name of the icon whose drawing it shares


def num(value):
    text = ("%.3f" % value).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def icon(name, elements, grid=(16, 16), keep=()):
    ICONS[name] = (grid, list(elements), tuple(keep))


def alias(name, target):
    ALIASES[name] = target


# Elements. Colours are palette names; the outline of a hue is its "_d" colour.

def shape(d, hue, outline=None, rule=None):
    outline = outline or (hue + "_d" if hue + "_d" in PALETTES[3] else "ink")
    extra = ' fill-rule="evenodd"' if rule else ""
    return '<path d="%s" fill="{%s}" stroke="{%s}"%s/>' % (d, hue, outline, extra)


def solid(d, colour, rule=None):
    extra = ' fill-rule="evenodd"' if rule else ""
    return '<path d="%s" fill="{%s}"%s/>' % (d, colour, extra)


def stroke(d, colour):
    return '<path d="%s" fill="none" stroke="{%s}"/>' % (d, colour)


def circle(cx, cy, r, hue, outline=None):
    outline = outline or (hue + "_d" if hue + "_d" in PALETTES[3] else "ink")
    return '<circle cx="%s" cy="%s" r="%s" fill="{%s}" stroke="{%s}"/>' % (num(cx), num(cy), num(r), hue, outline)


def group(transform, elements):
    return '<g transform="%s">%s</g>' % (transform, "".join(elements))


def mirror(elements, width=16):
    return group("matrix(-1 0 0 1 %d 0)" % width, elements)


def flip(elements, height=16):
    return group("matrix(1 0 0 -1 0 %d)" % height, elements)


def moved(dx, dy, elements):
    return group("translate(%s %s)" % (num(dx), num(dy)), elements)


# Paths on the pixel grid. Pixels are named by their top-left corner.

def box(x0, y0, x1, y1):
    """Outline around the pixels x0..x1, y0..y1; the stroke covers the border pixels."""
    return "M%s %sH%sV%sH%sZ" % (num(x0 + .5), num(y0 + .5), num(x1 + .5), num(y1 + .5), num(x0 + .5))


def area(x0, y0, x1, y1):
    """The pixels x0..x1, y0..y1 as a filled rectangle."""
    return "M%d %dH%dV%dH%dZ" % (x0, y0, x1 + 1, y1 + 1, x0)


def hline(x0, x1, y):
    return "M%d %sH%d" % (x0, num(y + .5), x1 + 1)


def vline(x, y0, y1):
    return "M%s %dV%d" % (num(x + .5), y0, y1 + 1)


def bits(x, y, rows):
    """A small glyph drawn pixel by pixel: "#" is ink."""
    parts = []
    for dy, row in enumerate(rows):
        dx = 0
        while dx < len(row):
            if row[dx] == "#":
                start = dx
                while dx < len(row) and row[dx] == "#":
                    dx += 1
                parts.append(area(x + start, y + dy, x + dx - 1, y + dy))
            else:
                dx += 1
    return "".join(parts)


def polar(cx, cy, r, degrees):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def ring_arrow(cx, cy, outer, inner, start, end, head=2.0):
    """A thick arc from start to end degrees (clockwise, y down) with an arrow head at its end."""
    large = 1 if (end - start) % 360 > 180 else 0
    o0, o1 = polar(cx, cy, outer, start), polar(cx, cy, outer, end)
    i0, i1 = polar(cx, cy, inner, start), polar(cx, cy, inner, end)
    ho, hi = polar(cx, cy, outer + head, end), polar(cx, cy, inner - head, end)
    tip = polar(cx, cy, (outer + inner) / 2, end + 38)
    pts = lambda p: "%s %s" % (num(p[0]), num(p[1]))
    return ("M%s A%s %s 0 %d 1 %s L%s L%s L%s L%s A%s %s 0 %d 0 %sZ"
            % (pts(o0), num(outer), num(outer), large, pts(o1), pts(ho), pts(tip), pts(hi), pts(i1),
               num(inner), num(inner), large, pts(i0)))


def gear(cx, cy, outer, inner, teeth=8, hole=2.0):
    points = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step
        for degrees, r in ((a - step * .32, inner), (a - step * .18, outer), (a + step * .18, outer),
                           (a + step * .32, inner)):
            points.append(polar(cx, cy, r, degrees))
    d = "M" + "L".join("%s %s" % (num(x), num(y)) for x, y in points) + "Z"
    d += "M%s %sA%s %s 0 1 0 %s %sA%s %s 0 1 0 %s %sZ" % (
        num(cx + hole), num(cy), num(hole), num(hole), num(cx - hole), num(cy), num(hole), num(hole),
        num(cx + hole), num(cy))
    return d


# Shared pieces

def page(x0=2, y0=1, x1=13, y1=14, fold=3, hue="paper", outline="paper_d"):
    d = "M%s %sH%sL%s %sV%sH%sZ" % (num(x0 + .5), num(y0 + .5), num(x1 + .5 - fold), num(x1 + .5),
                                   num(y0 + .5 + fold), num(y1 + .5), num(x0 + .5))
    corner = "M%s %sV%sH%s" % (num(x1 + .5 - fold), num(y0 + .5), num(y0 + .5 + fold), num(x1 + .5))
    return [shape(d, hue, outline), stroke(corner, outline)]


def text_lines(x0, x1, ys, colour="line", short=()):
    return [stroke(hline(x0, x1 - (3 if y in short else 0), y), colour) for y in ys]


def badge(kind, hue=None):
    """A round sign in the bottom-right corner: the circle covers the pixels 8..15."""
    colours = {"plus": "green", "check": "green", "minus": "red", "cross": "red", "down": "green",
               "out": "blue", "clock": "amber", "lock": "amber", "back": "blue", "glass": "paper"}
    hue = hue or colours[kind]
    items = [circle(12, 12, 3.5, hue)]
    mark = "paper"
    if kind == "plus":
        items.append(solid(area(10, 11, 13, 12) + area(11, 10, 12, 13), mark))
    elif kind == "minus":
        items.append(solid(area(10, 11, 13, 12), mark))
    elif kind == "check":
        items.append(stroke("M10 12L11.5 13.5L14 10.5", mark))
    elif kind == "cross":
        items.append(stroke("M10.5 10.5L13.5 13.5M13.5 10.5L10.5 13.5", mark))
    elif kind == "down":
        items.append(solid("M11 9.5H13V12H14.5L12 14.5L9.5 12H11Z", mark))
    elif kind == "out":
        items.append(solid("M10.5 9.5H14.5V13.5L13.1 12.1L11 14.2L9.8 13L11.9 10.9Z", mark))
    elif kind == "back":
        items.append(solid("M9.5 12L12 9.5V11H14.5V13H12V14.5Z", mark))
    elif kind == "clock":
        items = [circle(12, 12, 3.5, "paper", "amber_d"), stroke("M12 9.5V12H14", "ink")]
    elif kind == "lock":
        items = [stroke("M10.5 11V9.8A1.5 1.5 0 0 1 13.5 9.8V11", "amber_d"),
                 shape(box(9, 11, 14, 15), "amber")]
    elif kind == "glass":
        items = [circle(11.5, 11.5, 2.5, "paper", "ink"), solid("M13 14L14 13L15.6 14.6L14.6 15.6Z", "ink")]
    return items


def diskette(x0=2, y0=2, size=12, hue="blue"):
    x1, y1 = x0 + size - 1, y0 + size - 1
    body = "M%s %sH%sL%s %sV%sH%sZ" % (num(x0 + .5), num(y0 + .5), num(x1 - 1.5), num(x1 + .5), num(y0 + 2.5),
                                      num(y1 + .5), num(x0 + .5))
    s = size / 12.0
    shutter = box(x0 + round(3 * s), y0, x1 - round(3 * s), y0 + round(3 * s))
    label = box(x0 + round(2 * s), y0 + round(7 * s), x1 - round(2 * s), y1)
    return [shape(body, hue), shape(shutter, "paper", hue + "_d"),
            solid(area(x0 + round(6 * s), y0 + 1, x0 + round(6 * s) + max(0, round(s) - 1) + 1,
                       y0 + round(3 * s) - 1), hue + "_d"),
            shape(label, "paper", hue + "_d"),
            stroke(hline(x0 + round(4 * s), x1 - round(4 * s), y0 + round(9 * s)), "line")]


def magnifier(cx=6.5, cy=6.5, r=4.5, handle=4.0):
    a = r / math.sqrt(2)
    hx, hy = cx + a, cy + a
    e = handle / math.sqrt(2)
    w = 1.1
    d = "M%s %sL%s %sL%s %sL%s %sZ" % (num(hx - w), num(hy + w), num(hx + w), num(hy - w), num(hx + e + w),
                                       num(hy + e - w), num(hx + e - w), num(hy + e + w))
    return [solid(d, "ink"), circle(cx, cy, r, "blue_l", "ink")]


def arrow_right(y=8, x0=2, x1=13, hue="blue"):
    d = "M%s %sH%sV%sL%s %sL%s %sV%sH%sZ" % (num(x0 + .5), num(y - 1.5), num(x1 - 4.5), num(y - 4.5),
                                          num(x1 + .5), num(y), num(x1 - 4.5), num(y + 4.5), num(y + 1.5),
                                          num(x0 + .5))
    return [shape(d, hue)]


def arrow_up(x=8, y0=2, y1=13, hue="blue"):
    d = "M%s %sV%sH%sL%s %sL%s %sH%sV%sZ" % (num(x - 1.5), num(y1 + .5), num(y0 + 4.5), num(x - 4.5), num(x),
                                          num(y0 - .5), num(x + 4.5), num(y0 + 4.5), num(x + 1.5), num(y1 + .5))
    return [shape(d, hue)]


def table(x0=1, y0=2, x1=14, y1=13, cols=(5, 10), rows=(6, 9), hue="teal", header=True):
    items = [shape(box(x0, y0, x1, y1), hue + "_l", hue + "_d")]
    if header:
        items.append(solid(area(x0 + 1, y0 + 1, x1 - 1, y0 + 2), hue))
    lines = "".join(vline(c, y0 + 1, y1 - 1) for c in cols) + "".join(hline(x0 + 1, x1 - 1, r) for r in rows)
    items.append(stroke(lines, hue + "_d"))
    return items


def tree_glyph(x=2, y=2, hue="blue"):
    return [stroke("M%s %sV%sH%sM%s %sH%s" % (num(x + 1.5), y + 3, num(y + 10.5), x + 5, num(x + 1.5),
                                              num(y + 5.5), x + 5), "ink"),
            shape(box(x, y, x + 3, y + 2), hue), shape(box(x + 5, y + 4, x + 8, y + 6), "paper", "ink"),
            shape(box(x + 5, y + 9, x + 8, y + 11), "paper", "ink")]


def chain(hue="blue"):
    link = lambda cx: ("M%s 5.5H%sA2.5 2.5 0 0 1 %s 10.5H%sA2.5 2.5 0 0 1 %s 5.5Z"
                       "M%s 7H%sA1 1 0 0 1 %s 9H%sA1 1 0 0 1 %s 7Z"
                       % (num(cx - 1.5), num(cx + 1.5), num(cx + 1.5), num(cx - 1.5), num(cx - 1.5),
                          num(cx - 1.5), num(cx + 1.5), num(cx + 1.5), num(cx - 1.5), num(cx - 1.5)))
    return [group("rotate(-45 8 8)", [solid(link(5), hue + "_d", True), solid(link(11), hue, True),
                                      solid(link(11), hue + "_d", True)])]


def brackets(hue="violet", y=8, left=1.5, right=14.5, half=4.5):
    lt = "M%s %sL%s %sL%s %sL%s %sL%s %sL%s %sZ" % (
        num(left + half), num(y - half), num(left + half + 1.4), num(y - half + 1.4), num(left + 2.6), num(y),
        num(left + half + 1.4), num(y + half - 1.4), num(left + half), num(y + half), num(left), num(y))
    rt = "M%s %sL%s %sL%s %sL%s %sL%s %sL%s %sZ" % (
        num(right - half), num(y - half), num(right), num(y), num(right - half), num(y + half),
        num(right - half - 1.4), num(y + half - 1.4), num(right - 2.6), num(y), num(right - half - 1.4),
        num(y - half + 1.4))
    return [solid(lt + rt, hue)]


def convert(source, target):
    """A conversion: the source top-left, the result bottom-right, an arrow between."""
    return (list(source) + [moved(8, 8, target)] +
            [shape("M9.5 2.5H13.5V6.5L12.3 5.3L10.4 7.2L8.8 5.6L10.7 3.7Z", "blue")])


def clock(cx, cy, r, hue):
    return [circle(cx, cy, r, hue), circle(cx, cy, r - 2, "paper", hue + "_d"),
            stroke("M%s %sV%sH%s" % (num(cx), num(cy - r + 3), num(cy), num(cx + r - 3)), "ink")]


# Big letters: filled shapes with two-pixel strokes.
GLYPH_A = "M7 2H9L13.5 13H11.3L10.2 10H5.8L4.7 13H2.5ZM6.5 8H9.5L8 4Z"
GLYPH_B = "M4 3H10L11 4V6L10 7H11L12 8V12L11 13H4ZM6 5H9V7H6ZM6 9H10V11H6Z"
GLYPH_T = "M3 3H13V5H9V13H7V5H3Z"

# Small letters, five pixels high.
SMALL = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "a": ["...", "##.", "..#", "###", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#"],
    "Ya": [".###", "#..#", ".###", ".#.#", "#..#"],
}


def small_text(x, y, letters, colour="ink"):
    items, cx = [], x
    for letter in letters:
        rows = SMALL[letter]
        items.append(solid(bits(cx, y, rows), colour))
        cx += len(rows[0]) + 1
    return items


def wave(y, x0=2, x1=14, colour="red"):
    d = "M%d %s" % (x0, num(y + 1))
    x, up = x0, True
    while x < x1:
        x += 2
        d += "L%d %s" % (x, num(y - 1 if up else y + 1))
        up = not up
    return stroke(d, colour)


# ---------------------------------------------------------------- files and program

icon("New", page() + text_lines(4, 9, (5, 7, 9)) + badge("plus"))
icon("Open", [shape("M1.5 3.5H5.5L7 5H12.5V13.5H1.5Z", "amber"),
              shape("M1.5 13.5L3.5 7.5H15.5L13.5 13.5Z", "amber_l", "amber_d")])
icon("Save", diskette())
alias("Disketa", "Save")
icon("SaveAs", diskette(1, 1, 11) + [shape("M9.5 14.5L10 12L14 8L15.5 9.5L11.5 13.5Z", "amber"),
                                     solid("M9 15L9.5 12.8L11.2 14.5Z", "ink")])
icon("DisketaEnter", diskette(1, 1, 12) + badge("down"))
icon("Refresh", [shape(ring_arrow(8, 8, 6, 3.5, 135, 405), "blue")])
icon("RefreshLast", [shape(ring_arrow(7, 7, 5.5, 3, 135, 405, 1.8), "blue")] + badge("clock"))
icon("Home", [shape("M3.5 7.5V14.5H12.5V7.5", "paper", "paper_d"), shape("M1 8.5L8 2L15 8.5L13.6 9.9L8 4.8L2.4 9.9Z", "red"),
              shape(box(7, 10, 9, 14), "blue")])
icon("HomeFactory", [shape("M1.5 14.5V7.5L5.5 5V7.5L9.5 5V7.5L13.5 5V14.5Z", "grey"),
                     shape(box(11, 1, 13, 5), "grey"),
                     solid(area(3, 10, 4, 11) + area(7, 10, 8, 11) + area(11, 10, 12, 11), "blue")])
icon("Settings", [shape(gear(8, 8, 7, 5), "grey", rule=True)])
icon("Plugins", [shape("M2.5 5.5H5.5A1.5 1.5 0 1 1 8.5 5.5H11.5V8.5A1.5 1.5 0 1 1 11.5 11.5V14.5H2.5Z", "green")])
icon("Symbols", [solid("M2.5 13.5H6.5V11.9C5 11 4.2 9.4 4.2 7.4 4.2 4.6 5.8 3 8 3S11.8 4.6 11.8 7.4C11.8 9.4 11 "
                       "11 9.5 11.9V13.5H13.5V12H11.6C12.9 10.9 13.6 9.3 13.6 7.3 13.6 3.6 11.2 1.2 8 1.2S2.4 3.6 "
                       "2.4 7.3C2.4 9.3 3.1 10.9 4.4 12H2.5Z", "violet_d")])
icon("AboutIcon", [circle(8, 8, 6.5, "blue"), solid(area(7, 4, 8, 5) + area(7, 7, 8, 11), "paper")])
icon("Log", [shape(box(2, 1, 13, 14), "paper", "paper_d")] +
     [solid(area(4, y, 5, y + 1), "blue") for y in (4, 7, 10)] + text_lines(7, 11, (4, 7, 10)))
icon("FindLog", [shape(box(1, 1, 11, 13), "paper", "paper_d")] +
     [solid(area(3, y, 4, y + 1), "blue") for y in (3, 6, 9)] + text_lines(6, 9, (3, 6, 9)) + badge("glass"))
icon("Find", magnifier())
icon("Replace", magnifier(5.5, 5.5, 3.5, 3.0) + arrow_right(12, 7, 15, "green"))
icon("Undo", [shape("M1.5 6L6.5 1.5V4.5H9A5 5 0 0 1 9 14.5H7.5V11.5H9A2 2 0 0 0 9 7.5H6.5V10.5Z", "blue")])
icon("Redo", [mirror(ICONS["Undo"][1])])
icon("Next", arrow_right())
icon("Prev", [mirror(arrow_right())])
CROSS = "M3 4.4L4.4 3L8 6.6L11.6 3L13 4.4L9.4 8L13 11.6L11.6 13L8 9.4L4.4 13L3 11.6L6.6 8Z"
icon("CloseButton", [solid(CROSS, "ink")])
icon("Cancel", [circle(8, 8, 6.5, "red"), solid("M5 6.1L6.1 5L8 6.9L9.9 5L11 6.1L9.1 8L11 9.9L9.9 11"
                                                            "L8 9.1L6.1 11L5 9.9L6.9 8Z", "paper")])
icon("Delete", [shape(CROSS, "red")])
alias("TaskDel", "Delete")
icon("Plus", [shape("M6.5 2.5H9.5V6.5H13.5V9.5H9.5V13.5H6.5V9.5H2.5V6.5H6.5Z", "green")])
icon("Correct", [shape("M1.8 8.2L4 6L6.5 8.5L12 3L14.2 5.2L6.5 12.9Z", "green")], keep=("green",))
icon("ErrorSmall", [circle(8, 8, 6.5, "red"), solid(area(7, 4, 8, 9) + area(7, 11, 8, 12), "paper")],
     keep=("red",))
icon("Start", [shape("M4.5 2.5L13.5 8L4.5 13.5Z", "green")])
icon("Pause", [shape(box(3, 2, 6, 13), "amber"), shape(box(9, 2, 12, 13), "amber")])
icon("Stop", [shape(box(3, 3, 12, 12), "red")])
icon("ClockMiniBlue", clock(8, 8, 6.5, "blue"), keep=("blue",))
icon("ClockMiniRed", clock(8, 8, 6.5, "red"), keep=("red",))
icon("Delay", [shape("M4.5 2.5H11.5V4C11.5 6 9 7 9 8S11.5 10 11.5 12V13.5H4.5V12C4.5 10 7 9 7 8S4.5 6 4.5 4Z",
                     "paper", "ink"),
               solid("M5.5 13H10.5V12.4C10.5 11.5 9 10.6 8 10.3 7 10.6 5.5 11.5 5.5 12.4Z", "amber"),
               solid("M6.2 4.5H9.8C9.6 5.4 8.6 6 8 6.4 7.4 6 6.4 5.4 6.2 4.5Z", "amber"),
               solid(area(3, 1, 12, 2) + area(3, 13, 12, 14), "amber_d")])
icon("ReminderDelay", [circle(8, 8, 7, "amber_l", "amber_d"),
                       solid(area(7, 1, 8, 2) + area(7, 13, 8, 14) + area(1, 7, 2, 8) + area(13, 7, 14, 8),
                             "amber")])
BELL = [shape("M8 2.5C5.5 2.5 4.5 4.5 4.5 7V10L2.5 12.5H13.5L11.5 10V7C11.5 4.5 10.5 2.5 8 2.5Z", "amber"),
        solid(area(7, 1, 8, 2), "amber_d"), solid("M6 13.5H10A2 2 0 0 1 6 13.5Z", "amber_d")]
icon("Reminder", BELL)
icon("NewReminderTasks", [shape(box(1, 2, 14, 14), "paper", "paper_d"), solid(area(2, 3, 13, 5), "red"),
                          solid(area(4, 1, 4, 3) + area(11, 1, 11, 3), "ink")] +
     [solid(area(x, y, x + 1, y + 1), "line") for y in (7, 10) for x in (3, 6, 9)] + badge("plus"))
icon("ReminderFloating", [solid(area(0, 0, 15, 15), "amber_l")] +
     [solid("M%d 0H%dL%d 16H%dZ" % (c, c + 3, c + 3 - 16, c - 16), "amber") for c in (0, 8, 16, 24)])
icon("TaskUp", arrow_up())
icon("TaskDown", [flip(arrow_up())])
SLASHES = "M5 13L8.2 3H10.2L7 13ZM9 13L12.2 3H14.2L11 13Z"
icon("TaskComment", [solid(SLASHES, "ink")])
icon("TaskUncomment", [solid("M1 13L4.2 3H6.2L3 13ZM5 13L8.2 3H10.2L7 13Z", "line")] + badge("check"))

PIN = [shape("M5.5 1.5H10.5V3.5H9.5V7L11.5 9.5H4.5L6.5 7V3.5H5.5Z", "red"), stroke("M8 9.5V15", "ink")]
icon("DownPin", PIN)
icon("FreePin", [group("rotate(45 8 8)", PIN)])

# ---------------------------------------------------------------- window and views

icon("HideTree", [shape(box(1, 2, 14, 13), "paper", "paper_d"), solid(area(2, 3, 5, 12), "blue_l"),
                  stroke(vline(6, 3, 12), "paper_d"), solid(area(3, 4, 4, 4) + area(4, 7, 5, 7) + area(4, 10, 5, 10), "blue_d"),
                  shape("M12.5 5L8.5 7.5L12.5 10Z", "blue")])
icon("ShowTree", [shape(box(1, 2, 14, 13), "paper", "paper_d"), solid(area(2, 3, 2, 12), "blue_l"),
                  stroke(vline(3, 3, 12), "paper_d"), shape("M6.5 5L10.5 7.5L6.5 10Z", "blue")])
icon("ThemeView", [shape(box(1, 1, 7, 7), "paper", "paper_d"), shape(box(8, 1, 14, 7), "blue_l", "blue_d"),
                   shape(box(1, 8, 7, 14), "violet_l", "violet_d"), shape(box(8, 8, 14, 14), "teal_l", "teal_d")])
icon("Leaf", [shape("M2.5 13.5C2.5 6 6 2.5 13.5 2.5C13.5 10 10 13.5 2.5 13.5Z", "green"),
              stroke("M2.5 13.5L10.5 5.5", "green_d")])
icon("Wrap", text_lines(2, 13, (3,), "ink") + text_lines(2, 9, (7,), "ink") + text_lines(2, 5, (11,), "ink") +
     [stroke("M10 7.5H11.5A2 2 0 0 1 11.5 11.5H9", "blue_d"), solid("M9.5 9.5V13.5L7 11.5Z", "blue_d")])
icon("Unwrap", text_lines(1, 9, (3, 7, 11), "ink") + arrow_right(7, 10, 15))
icon("Plain", page() + text_lines(4, 11, (5, 7, 9, 11), short=(11,)))
icon("Rich", page() + [stroke(hline(4, 11, 5), "blue_d"), solid(area(4, 7, 8, 8), "ink"),
                       stroke(hline(4, 11, 10), "red"), stroke(hline(4, 8, 12), "line")])
icon("Html", brackets())
icon("Table", table())
icon("HtmlTag", brackets(left=0.5, right=15.5, half=3.5) + small_text(7, 6, "H"))
COLUMN_TEXT = text_lines(2, 13, (3, 6, 9, 12), "ink")
icon("EnterToColumnMode", COLUMN_TEXT + [shape(box(6, 1, 9, 14), "blue_l", "blue_d")] +
     [stroke(hline(7, 8, y), "ink") for y in (3, 6, 9, 12)])
icon("LeaveColumnMode", COLUMN_TEXT + [stroke(box(5, 1, 8, 10), "blue_d")] + badge("cross"))
UNDO_SMALL = [shape("M1.5 5.5L5.5 2V4.5H7.5A4 4 0 0 1 7.5 12.5H6.5V10H7.5A1.5 1.5 0 0 0 7.5 7H5.5V9Z", "blue")]
icon("DisableUndoRedo", UNDO_SMALL + badge("cross"))
icon("EnableUndoRedo", [shape(UNDO_SMALL[0].split('"')[1], "grey")] + badge("check"))

# ---------------------------------------------------------------- rich text

def align_lines(mode):
    items = []
    for i, y in enumerate((2, 5, 8, 11, 14)):
        length = 12 if i % 2 == 0 else 8
        x0 = {"left": 2, "right": 14 - length, "center": 8 - length // 2}[mode]
        items.append(solid(area(x0, y, x0 + length - 1, y), "ink"))
    return items


icon("TextLeft", align_lines("left"))
icon("TextRight", align_lines("right"))
icon("TextCenter", align_lines("center"))
PICTURE = [shape(box(1, 2, 14, 13), "blue_l", "paper_d"), shape("M2 12.5L6 7L9 10.5L10.5 9L13.5 12.5Z", "green"),
           circle(11, 5.5, 1.5, "amber")]
icon("Image", PICTURE)
PICTURE_SMALL = [shape(box(1, 1, 12, 10), "blue_l", "paper_d"), shape("M2 9.5L5.5 5L8 8L9.5 6.5L11.5 9.5Z", "green"),
                 circle(9, 4, 1.5, "amber")]
icon("IntegratePicture", PICTURE_SMALL + badge("down"))
icon("SeparatePicture", PICTURE_SMALL + badge("out"))
icon("Url", chain())
icon("DelUrl", [moved(-1, -1, chain())] + badge("cross"))
icon("LinesToBlocks", [shape(box(1, y, 14, y + 2), "blue_l", "blue_d") for y in (1, 6, 11)])
icon("LinesToOneBlock", [shape(box(1, 1, 14, 14), "blue_l", "blue_d")] + text_lines(3, 12, (4, 7, 10), "blue_d"))


def memory(full, direction):
    a = [solid("M3 1H4.6L7.5 8H6.2L5.5 6.3H2.1L1.4 8H0.1ZM2.6 5H5L3.8 2.2Z", "ink", True)]
    store = [shape(box(8, 8, 14, 14), "amber" if full else "paper", "amber_d")]
    if full:
        store.append(stroke(hline(10, 12, 11), "amber_d"))
    if direction == "to":
        arrow = "M10.5 1.5H13.5V4.5H15.5L12 8L8.5 4.5H10.5Z"
    else:
        arrow = "M12 1L15.5 4.5H13.5V7.5H10.5V4.5H8.5Z"
    return a + store + [shape(arrow, "blue")]


icon("StyleToMemory", memory(False, "to"))
icon("StyleFromMemory", memory(False, "from"))
icon("StyleToMemoryFull", memory(True, "to"))
icon("StyleFromMemoryFull", memory(True, "from"))
icon("TextColor", [moved(0, -1, [solid(GLYPH_A, "ink", True)]), shape(box(1, 13, 14, 14), "red")], keep=("red",))
icon("TextUnder", [solid("M4 1H6V8Q6 10 8 10T10 8V1H12V8Q12 12 8 12T4 8Z", "ink"), solid(area(3, 13, 12, 14), "blue")])
icon("TextItalic", [solid("M7 2H12V3.5H10.4L8.4 11.5H10V13H5V11.5H6.6L8.6 3.5H7Z", "ink")])
icon("TextBold", [solid(GLYPH_B, "ink", True)])
X_GLYPH = "M1.5 4H4L5.5 6.2L7 4H9.5L6.8 7.5L9.5 11H7L5.5 8.8L4 11H1.5L4.2 7.5Z"
icon("TextSub", [solid(X_GLYPH, "ink")] + [solid(bits(11, 10, SMALL["2"]), "blue_d")])
icon("TextSup", [moved(0, 2, [solid(X_GLYPH, "ink")])] + [solid(bits(11, 1, SMALL["2"]), "blue_d")])
icon("TextSmall", [group("translate(4 6) scale(0.5)", [solid(GLYPH_A, "ink", True)]),
                   shape("M10.5 5.5H14.5L12.5 8Z", "blue")])
icon("TextBig", [moved(-1, 1, [solid(GLYPH_A, "ink", True)]), shape("M12.5 2L14.5 4.5H10.5Z", "blue")])
icon("TextMono", [solid("M3 3H13V6H12V5H9V11H10.5V13H5.5V11H7V5H4V6H3Z", "ink")])
icon("TextStrike", [solid("M11 3H6L4 5V7L6 9H10V11H4V13H10L12 11V9L10 7H6V5H11Z", "ink"),
                    solid(area(2, 7, 13, 8), "red")])
icon("TextBUI", [moved(-2, -2, [solid(GLYPH_B, "ink", True)])] + badge("cross"))
icon("OptimizeOn", [shape("M9.5 1.5L3.5 9.5H7.5L6.5 14.5L12.5 6.5H8.5Z", "amber")])
icon("OptimizeOff", [shape("M9.5 1.5L3.5 9.5H7.5L6.5 14.5L12.5 6.5H8.5Z", "grey"),
                     solid("M2 3.4L3.4 2L14 12.6L12.6 14Z", "red")])
icon("TextBkColor", [shape(box(1, 1, 14, 14), "amber", "amber_d"), solid(GLYPH_A, "ink", True)],
     keep=("amber",))
icon("SelectFont", [moved(-1, 0, [solid(GLYPH_A, "ink", True)])] +
     [solid(bits(11, 9, [".##.", "...#", ".###", "#..#", ".###"]), "blue_d")])
icon("TextClearFormat", [moved(-1, -1, [solid(GLYPH_T, "ink")]),
                         shape("M9.5 12.5L12.5 9.5L15 12L12 15H10.5Z", "red"), stroke("M11 11L13.5 13.5", "red_d")])
icon("SpellAll", small_text(1, 3, "ABC") + [wave(10, 1, 9)] + badge("check"))
icon("SpellIsOn", small_text(2, 3, "ABC") + [wave(11)])
icon("SpellIsOff", small_text(2, 3, "ABC", "line") + [stroke(hline(2, 13, 11), "line")])

# ---------------------------------------------------------------- tables

icon("DefColumnWidth", table(1, 5, 14, 14, (5, 10), (9, 12)) +
     [solid(area(6, 6, 9, 13), "teal"), stroke("M3 2.5H13", "ink"), solid("M2 2.5L4 0.5V4.5Z", "ink"),
      solid("M14 2.5L12 0.5V4.5Z", "ink")])
icon("Summa", [solid("M2.5 2H13V5H11.5V3.8H5.5L9.4 8L5.5 12.2H11.5V11H13V14H2.5V12.6L6.6 8L2.5 3.4Z", "ink")])
icon("VertHead", table(header=False) + [solid(area(2, 3, 4, 12), "teal")])
icon("LoadFromTree", table(1, 1, 12, 11, (5, 9), (5, 8)) + badge("back"))
icon("SaveToTree", table(1, 1, 12, 11, (5, 9), (5, 8)) + badge("check"))
icon("AddColumn", table(1, 2, 12, 13, (5, 9), (6, 9)) + [solid(area(10, 5, 11, 12), "green_l")] + badge("plus"))
icon("AddRow", table(1, 1, 14, 12, (5, 10), (5, 8)) + [solid(area(2, 9, 13, 11), "green_l")] + badge("plus"))
icon("RemoveColumn", table(1, 2, 12, 13, (5, 9), (6, 9)) + [solid(area(6, 5, 8, 12), "red_l")] + badge("minus"))
icon("RemoveRow", table(1, 1, 14, 12, (5, 10), (5, 8)) + [solid(area(2, 6, 13, 7), "red_l")] + badge("minus"))
ROWS = [shape(box(1, 1, 12, 12), "teal_l", "teal_d"), stroke(hline(2, 11, 4) + hline(2, 11, 7) + hline(2, 11, 10),
                                                              "teal_d")]
icon("StaticHeight", ROWS + badge("lock"))
icon("UserHeight", [shape(box(1, 1, 10, 14), "teal_l", "teal_d"), stroke(hline(2, 9, 4) + hline(2, 9, 11), "teal_d"),
                    shape("M13 1.5L15.5 4.5H14V11.5H15.5L13 14.5L10.5 11.5H12V4.5H10.5Z", "blue")])
icon("OptimalHeight", [shape(box(1, 1, 10, 14), "teal_l", "teal_d"), stroke(hline(2, 9, 5) + hline(2, 9, 10), "teal_d"),
                       stroke(hline(3, 8, 2) + hline(3, 6, 3) + hline(3, 8, 7) + hline(3, 8, 12), "ink"),
                       shape("M13 1.5L15.5 4.5H14V11.5H15.5L13 14.5L10.5 11.5H12V4.5H10.5Z", "green")])

# ---------------------------------------------------------------- plug-ins

icon("SimpleFormat", [solid("M7 2H13V3.5H11.5V14H10V3.5H9V14H7.5V9H7C5 9 3.5 7.6 3.5 5.5S5 2 7 2Z", "ink")])
LINES_SMALL = [stroke(hline(0, 7, 1) + hline(0, 7, 3) + hline(0, 4, 5), "ink")]
BRACKETS_SMALL = [group("translate(-0.5 -2) scale(0.5)", brackets())]
LIST_SMALL = [solid(area(0, 1, 1, 2) + area(0, 5, 1, 6), "violet"), stroke(hline(3, 7, 1) + hline(3, 7, 5), "ink")]
icon("HtmlTextToTxt", convert(BRACKETS_SMALL, LINES_SMALL))
icon("ReturnToAbzac", [shape("M1.5 2.5H5.5V0.5L8.5 3.5L5.5 6.5V4.5H1.5Z", "blue"), solid(area(10, 1, 10, 6), "ink")] +
     text_lines(12, 14, (3,), "ink") + text_lines(2, 14, (9, 12), "ink"))
icon("FormatOldText", page(hue="amber_l", outline="amber_d") + text_lines(4, 11, (5, 7, 9)) + badge("clock"))
icon("RusLat", small_text(2, 2, ["Ya"], "red_d") + small_text(10, 2, ["R"], "blue_d") +
     [shape("M1.5 12L4.5 9V10.5H11.5V9L14.5 12L11.5 15V13.5H4.5V15Z", "grey")])
icon("ChangeCase", small_text(3, 4, "a") + [solid(bits(10, 2, [".##.", "#..#", "####", "#..#", "#..#", "#..#"]),
                                                  "ink")] +
     [shape("M1.5 12L4.5 9V10.5H11.5V9L14.5 12L11.5 15V13.5H4.5V15Z", "grey")])
icon("ExtractUrls", [moved(-1, -1, chain())] + badge("out", "green"))
icon("UrlsTag", [moved(-1, -1, chain())] + badge("out", "violet"))
SORT_BARS = [solid(area(1, 2, 4, 3) + area(1, 6, 7, 7) + area(1, 10, 10, 11), "ink")]
SORT_ARROW = "M11.5 1.5H13.5V10.5H15.5L12.5 14.5L9.5 10.5H11.5Z"
icon("SimpleSort", SORT_BARS + [shape(SORT_ARROW, "blue")])
icon("SortChildren", tree_glyph(1, 2) + [shape(SORT_ARROW, "blue")])
icon("SortChildrenRev", tree_glyph(1, 2) + [flip([shape(SORT_ARROW, "blue")])])
icon("HtmlToText", brackets(y=7, left=0.5, right=13.5, half=4) + badge("cross"))
icon("HtmlTextToHtmlList", convert(LINES_SMALL, LIST_SMALL))
icon("HtmlListToHtmlText", convert(LIST_SMALL, LINES_SMALL))

# ---------------------------------------------------------------- tree themes, 8 x 12

THEME = (8, 12)


def theme_page(hue="paper", outline="paper_d"):
    return [shape("M0.5 0.5H4.5L7.5 3.5V11.5H0.5Z", hue, outline), stroke("M4.5 0.5V3.5H7.5", outline)]


def theme_lines(colour):
    return [stroke(hline(2, 5, 5) + hline(2, 5, 7) + hline(2, 4, 9), colour)]


icon("PlainTheme", theme_page() + theme_lines("line"), THEME)
icon("PlainThemeEmpty", theme_page(), THEME)
# The text kinds differ by drawing as well as by colour, so that the monochrome face keeps them apart.
icon("RichTheme", theme_page("blue_l", "blue_d") + [solid(area(2, 4, 5, 5), "blue_d"),
                                                     stroke(hline(2, 5, 7) + hline(2, 4, 9), "blue_d")], THEME)
icon("RichThemeEmpty", theme_page("blue_l", "blue_d"), THEME)
icon("HtmlTheme", theme_page("violet_l", "violet_d") + [solid(bits(1, 5, [".#..#.", "#....#", ".#..#."]),
                                                               "violet_d")], THEME)
icon("HtmlThemeEmpty", theme_page("violet_l", "violet_d"), THEME)
icon("TableTheme", theme_page("teal_l", "teal_d") + [stroke(vline(3, 5, 10) + hline(1, 6, 7), "teal_d"),
                                                       solid(area(1, 4, 6, 4), "teal")], THEME)
icon("TableThemeEmpty", theme_page("teal_l", "teal_d") + [solid(area(1, 4, 6, 4), "teal")], THEME)
icon("SettingsTheme", theme_page("shade") + [shape(gear(4, 7.5, 3, 2.1, 6, 0.9), "grey", rule=True)], THEME)
icon("ReminderTheme", theme_page("amber_l", "amber_d") +
     [shape("M4 4.5C2.8 4.5 2.5 5.5 2.5 6.5V8L1.5 9.5H6.5L5.5 8V6.5C5.5 5.5 5.2 4.5 4 4.5Z", "amber"),
      solid(area(3, 10, 4, 10), "amber_d")], THEME)
icon("TrashTheme", [shape("M1.5 3.5H6.5L6 11.5H2Z", "grey"), stroke(hline(0, 7, 2) + vline(3, 5, 9) +
                                                                       vline(4, 5, 9), "grey_d"),
                    solid(area(3, 1, 4, 1), "grey_d")], THEME)
icon("CodedTheme", [stroke("M2.5 5.5V3.5A1.5 1.5 0 0 1 5.5 3.5V5.5", "ink"), shape(box(0, 5, 7, 11), "amber"),
                    solid(area(3, 7, 4, 9), "amber_d")], THEME)
icon("CodedVisibleTheme", [stroke("M2.5 5.5V2.5A1.5 1.5 0 0 1 5.5 2.5", "ink"), shape(box(0, 5, 7, 11), "green"),
                           solid(area(3, 7, 4, 9), "green_d")], THEME)
icon("MarkTheme", [shape("M0.5 0.5H4.5L0.5 4.5Z", "red")], THEME, keep=("red",))
icon("LinkTheme", [shape(box(0, 7, 4, 11), "blue"), solid("M1 11L3.3 8.7L2.3 7.7H4.3V9.7L3.6 9L1.6 11Z", "paper")],
     THEME, keep=("blue",))

# ---------------------------------------------------------------- the program's own icon

LOGO_SMALL = [solid("M3 0.5H13A2.5 2.5 0 0 1 15.5 3V13A2.5 2.5 0 0 1 13 15.5H3A2.5 2.5 0 0 1 0.5 13V3A2.5 2.5 0 0 1 "
                    "3 0.5Z", "blue_d"),
              solid("M3.5 12.5C4.5 7.5 8 3.5 13 2.5C12.5 7.5 9.5 11 4.5 12.5Z", "paper"),
              stroke("M2.5 13.5L9.5 6.5", "blue_d")]
icon("AppSmall", LOGO_SMALL, keep=("all",))
LOGO_LARGE = [solid("M6 1H26A5 5 0 0 1 31 6V26A5 5 0 0 1 26 31H6A5 5 0 0 1 1 26V6A5 5 0 0 1 6 1Z", "blue_d"),
              solid("M6 25C8 15 15 7 26 5C25 15 18 22 8 24Z", "paper"),
              stroke("M5 27L19 13", "blue_d"),
              solid("M14 27C17 25.5 19 25.5 22 27S27 28.5 29 27V29C27 30.3 25 30.3 22 29S17 27.5 14 29Z", "blue")]
icon("AppLarge", LOGO_LARGE, (32, 32), keep=("all",))
APP_ICONS = {"Icon16!": "AppSmall", "Icon24!": "AppSmall", "Icon32!": "AppLarge", "Icon64!": "AppLarge"}


# ---------------------------------------------------------------- output

def svg(name, variant):
    (width, height), elements, keep = ICONS[name]
    palette = dict(PALETTES[variant])
    if "all" in keep:
        palette = dict(PALETTES[3])
    for hue in keep:
        for key in (hue, hue + "_d", hue + "_l"):
            if key in PALETTES[3]:
                palette[key] = PALETTES[3][key]
    body = "".join(elements)
    body = re.sub(r"\{(\w+)\}", lambda m: palette[m.group(1)], body)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<g stroke-width="1" stroke-linejoin="round">%s</g></svg>\n' % (width, height, width, height, body))


def main():
    folder = os.path.join(ROOT, "icons")
    resources = []
    for variant in (1, 2, 3):
        target = os.path.join(folder, str(variant))
        os.makedirs(target, exist_ok=True)
        for old in os.listdir(target):
            if old.endswith(".svg"):
                os.remove(os.path.join(target, old))
        for name in sorted(ICONS):
            with open(os.path.join(target, name + ".svg"), "w", encoding="utf-8") as out:
                out.write(svg(name, variant))
        names = sorted([n for n in ICONS if not n.startswith("App")] + list(ALIASES) + list(APP_ICONS))
        for name in names:
            drawing = ALIASES.get(name) or APP_ICONS.get(name) or name
            resources.append('    <file alias="%s%d">icons/%d/%s.svg</file>' % (name, variant, variant, drawing))
    with open(os.path.join(ROOT, "icons.qrc"), "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/">\n')
        out.write("\n".join(resources) + "\n")
        out.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
