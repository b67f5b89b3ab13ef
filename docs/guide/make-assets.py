#!/usr/bin/env python3
"""Draws the pictures and sounds of the guide's game, Star Garden.

Every asset of the game is made here from a few lines of arithmetic, so the
guide needs no third-party art. Each file goes into the step folder that
first uses it. Run it from anywhere: python3 docs/guide/make-assets.py
(the files are committed; run it again only after changing it)."""

import math
import os
import struct
import zlib

GUIDE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """Writes an 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(max(0, min(255, int(round(c)))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    save(path, png)


def write_wav(path, rate, samples):
    """Writes a mono 16-bit WAV file of samples in -1..1."""
    data = b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples)
    wav = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
           + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
           + b"data" + struct.pack("<I", len(data)) + data)
    save(path, wav)


def save(path, data):
    full = os.path.join(GUIDE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(data)


def coverage(distance):
    """Anti-aliased edge: 1 inside (distance < 0), 0 outside."""
    return max(0.0, min(1.0, 0.5 - distance))


def sky(x, y):
    # Night blue, a little lighter towards the horizon, with a few stars.
    t = y / 63
    r, g, b = 16 + 20 * t, 24 + 30 * t, 64 + 40 * t
    for sx, sy in ((9, 7), (40, 12), (23, 30), (55, 41), (5, 50)):
        if (x - sx) ** 2 + (y - sy) ** 2 <= 1:
            r, g, b = 230, 230, 255
    return r, g, b, 255


def panel(x, y):
    # A 48 x 48 frame: a light border of 4 pixels, rounded corners, a
    # translucent middle; the nine-grid stretches only the middle.
    d = max(abs(x + 0.5 - 24) - 16, abs(y + 0.5 - 24) - 16, 0)
    corner = math.hypot(max(abs(x + 0.5 - 24) - 16, 0), max(abs(y + 0.5 - 24) - 16, 0))
    inside = coverage(corner - 8)
    if corner > 4 or d > 4:
        return 200, 220, 255, 255 * inside
    return 40, 60, 110, 200


def star(x, y):
    # A five-pointed golden star on a transparent ground.
    dx, dy = x + 0.5 - 32, y + 0.5 - 32
    angle = math.atan2(dy, dx) + math.pi / 2
    spike = abs(((angle / (2 * math.pi / 5)) % 1) - 0.5) * 2
    radius = 12 + 18 * spike ** 2
    a = 255 * coverage(math.hypot(dx, dy) - radius)
    return 255, 210 - 60 * math.hypot(dx, dy) / 32, 40, a


def button(x, y):
    # A 48 x 48 rounded plate, white so the skin can tint it.
    corner = math.hypot(max(abs(x + 0.5 - 24) - 12, 0), max(abs(y + 0.5 - 24) - 12, 0))
    shade = 255 - 70 * (y / 47)
    return shade, shade, shade, 255 * coverage(corner - 12)


def knob(x, y):
    d = math.hypot(x + 0.5 - 16, y + 0.5 - 16)
    return 255, 255, 255, 255 * coverage(d - 15)


def chime(rate):
    # Three rising notes, each a sine that dies away: 0.45 s.
    notes = (880.0, 1108.7, 1318.5)
    length = int(0.15 * rate)
    for note in notes:
        for n in range(length):
            t = n / rate
            yield 0.5 * math.sin(2 * math.pi * note * t) * math.exp(-t * 18)


def music(rate):
    # Two seconds of a soft chord that loops without a click: every
    # frequency completes whole cycles in the loop.
    length = 2 * rate
    for n in range(length):
        t = n / rate
        swell = 0.6 + 0.4 * math.sin(2 * math.pi * t / 2)
        tone = sum(math.sin(2 * math.pi * f * t) for f in (220, 277, 330)) / 3
        yield 0.35 * swell * tone


write_png("step02-scene/images/sky.png", 64, 64, sky)
write_png("step02-scene/images/panel.png", 48, 48, panel)
write_png("step03-animation/images/star.png", 64, 64, star)
write_png("step05-controls/skin/button.png", 48, 48, button)
write_png("step05-controls/skin/knob.png", 32, 32, knob)
write_wav("step07-sound/sounds/chime.wav", 22050, list(chime(22050)))
write_wav("step07-sound/sounds/music.wav", 11025, list(music(11025)))
