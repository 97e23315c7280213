#!/usr/bin/env python3
"""sorvane --plot: the SVG parses as XML, renders with rsvg-convert, shows the
curve where the notes put it, and leaves the plug-in file and the store alone.

Usage: plot_check.py SORVANE_BINARY
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
TUNED = (214, 64, 32)

# Tempo 120, 480 ticks = 500 ms: C4 with an S, L, R and J segment 100 ms each,
# D4 from +200 cents, E4 without points, a rest, E4 whose curve starts early.
PLUGIN = (
    "[#SETTING]\r\nTempo=120\r\nVoiceDir=\r\n"
    "[#0001]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n"
    "PBS=0;0\r\nPBW=100,100,100,100\r\nPBY=10,0,10,0\r\nPBM=,s,r,j\r\n"
    "[#0002]\r\nLength=480\r\nLyric=i\r\nNoteNum=62\r\nPBS=50;20\r\nPBW=100\r\nPBY=0\r\n"
    "[#0003]\r\nLength=480\r\nLyric=u\r\nNoteNum=64\r\n"
    "[#0004]\r\nLength=480\r\nLyric=R\r\nNoteNum=64\r\n"
    "[#0005]\r\nLength=480\r\nLyric=e\r\nNoteNum=64\r\nPBS=-40;-20\r\nPBW=80\r\nPBY=0\r\n"
).encode("ascii")

# A preset that leaves the pitch as loaded, so the tuned line lies on the
# loaded curve whose points are known.
STORE = "[0]\nSettingName=デフォルト\n[1]\nSettingName=flat\nUsePitch=0\n".encode("utf-8")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def read_png(path):
    """Rows of an 8-bit, non-interlaced RGB or RGBA PNG as rsvg-convert writes
    it, and the bytes per pixel."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG: " + path)
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                fail("unexpected PNG format %d/%d/%d" % (depth, colour, interlace))
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows, bpp


def near_colour(png, x, y, colour, radius=1, tolerance=60):
    width, height, rows, bpp = png
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            px, py = int(round(x)) + dx, int(round(y)) + dy
            if 0 <= px < width and 0 <= py < height:
                r, g, b = rows[py][px * bpp:px * bpp + 3]
                if abs(r - colour[0]) + abs(g - colour[1]) + abs(b - colour[2]) <= tolerance:
                    return True
    return False


class Mapping:
    """Pixel position of a time and pitch, from what the SVG says of its roll."""

    def __init__(self, root):
        self.start = float(root.get("data-view-start-ms"))
        self.end = float(root.get("data-view-end-ms"))
        self.low = int(root.get("data-low-note"))
        self.high = int(root.get("data-high-note"))
        self.left, self.top, self.right, self.bottom = map(float, root.get("data-roll").split())

    def xy(self, ms, cents):
        x = self.left + (ms - self.start) / (self.end - self.start) * (self.right - self.left)
        row = (self.bottom - self.top) / (self.high - self.low + 1)
        return x, self.top + (self.high + 0.5 - cents / 100.0) * row


def plot(binary, work, out, *extra):
    run = subprocess.run([binary, "--plot", out] + list(extra) + ["--store", os.path.join(work, "settings.ini"),
                          os.path.join(work, "plugin.tmp")], capture_output=True)
    if run.returncode != 0:
        fail("--plot exited %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")))
    return run.stdout


def by_class(root, tag, name):
    return [e for e in root.iter(SVG + tag) if e.get("class") == name]


def points(polyline):
    return [tuple(map(float, p.split(","))) for p in polyline.get("points").split()]


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "plugin.tmp"), "wb").write(PLUGIN)
        open(os.path.join(work, "settings.ini"), "wb").write(STORE)
        svg = os.path.join(work, "flat.svg")
        plot(binary, work, svg, "--preset", "flat")
        if open(os.path.join(work, "plugin.tmp"), "rb").read() != PLUGIN:
            fail("the plug-in file changed")
        if open(os.path.join(work, "settings.ini"), "rb").read() != STORE:
            fail("the settings file changed")

        root = ET.parse(svg).getroot()
        if root.tag != SVG + "svg":
            fail("root element is " + root.tag)
        texts = [t.text for t in root.iter(SVG + "text")]
        for expected in ["C4", "D#4", "E4", "0.0s", "1.0s", "調整後のピッチ", "読み込み時のエンベロープ"]:
            if expected not in texts:
                fail("no text %r among %r" % (expected, texts))
        lyrics = sorted(t.text for t in by_class(root, "text", "lyric"))
        if lyrics != ["a", "e", "i", "u"]:
            fail("lyrics %r: the rest must be a gap" % lyrics)
        if len(by_class(root, "rect", "note")) != 4:
            fail("four note bars expected")
        if len(by_class(root, "polyline", "tuned-envelope")) != 4 or \
           any(e.get("stroke-dasharray") for e in by_class(root, "polyline", "tuned-envelope")):
            fail("four solid tuned envelopes expected")
        if not all(e.get("stroke-dasharray") for e in by_class(root, "polyline", "loaded-envelope")):
            fail("loaded envelopes are dashed")

        png_path = os.path.join(work, "flat.png")
        subprocess.run(["rsvg-convert", svg, "-o", png_path], check=True)
        png = read_png(png_path)
        at = Mapping(root)
        half = 100 * math.sqrt(0.5)
        known = [(50, 6050, "S segment's middle"), (150, 6050, "L segment's middle"),
                 (250, 6000 + half, "R segment's middle"), (350, 6000 + half, "J segment's middle"),
                 (540, 6400, "flat before a late first point"), (1250, 6400, "a note without points"),
                 (2000, 6300, "a curve that begins before its note-on")]
        for ms, cents, what in known:
            x, y = at.xy(ms, cents)
            if not near_colour(png, x, y, TUNED):
                fail("%s: no curve at pixel (%.1f, %.1f)" % (what, x, y))
        x, y = at.xy(1750, 6400)
        if near_colour(png, x, y, TUNED, radius=3):
            fail("a curve drawn over the rest")

        # The default settings tune the pitch: the picture follows them.
        tuned = ET.fromstring(plot(binary, work, "-"))
        lines = by_class(tuned, "polyline", "tuned-pitch")
        loaded = by_class(tuned, "polyline", "loaded-pitch")
        if [points(l) for l in lines] == [points(l) for l in loaded]:
            fail("the tuned curve is the loaded one")
        open(os.path.join(work, "tuned.svg"), "wb").write(ET.tostring(tuned))
        subprocess.run(["rsvg-convert", os.path.join(work, "tuned.svg"), "-o", png_path], check=True)
        png = read_png(png_path)
        vertices = [p for l in lines for p in points(l)]
        for x, y in vertices[::max(1, len(vertices) // 12)]:
            if not near_colour(png, x, y, TUNED):
                fail("tuned vertex (%.1f, %.1f) not drawn" % (x, y))
    print("plot check: ok")


if __name__ == "__main__":
    main()
