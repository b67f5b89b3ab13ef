#!/usr/bin/python3
"""Draws every picture of the demo game: the night sky, the hills, the
stars to catch, the bombs to dodge, the basket, the interface plates and
the particle sparks. Shapes are drawn four times larger and scaled down, so
their edges are smooth. Run from anywhere; writes into ../game/art.

Needs Debian's python3-pil. The same script always draws the same pictures
(the sky's stars come from a fixed random seed)."""

import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "game", "art")
SS = 4  # supersampling factor

GOLD = (255, 206, 84)
GOLD_DARK = (214, 140, 30)
NAVY = (22, 30, 74)
NAVY_LIGHT = (52, 66, 140)
CREAM = (255, 244, 214)


def canvas(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def finish(image, w, h, name):
    image = image.resize((w, h), Image.LANCZOS)
    image.save(os.path.join(OUT, name), optimize=True)


def star_points(cx, cy, outer, inner, spikes=5, turn=-math.pi / 2):
    points = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / spikes
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def glow(size, colour, radius, strength=1.0):
    """A soft round glow in the middle of a square of `size` pixels."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = image.load()
    c = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / radius
            a = max(0.0, 1.0 - d) ** 2 * strength
            px[x, y] = colour + (int(255 * min(1.0, a)),)
    return image


def sky():
    w, h = 800, 600
    image = Image.new("RGBA", (w, h))
    px = image.load()
    top, bottom = (8, 10, 38), (58, 40, 110)
    for y in range(h):
        t = y / (h - 1)
        row = tuple(int(top[i] + (bottom[i] - top[i]) * t ** 1.4) for i in range(3)) + (255,)
        for x in range(w):
            px[x, y] = row
    draw = ImageDraw.Draw(image)
    rng = random.Random(7)
    for _ in range(220):
        x, y = rng.uniform(0, w), rng.uniform(0, h * 0.8)
        r = rng.choice([0.6, 0.8, 1.0, 1.4])
        b = rng.randint(150, 255)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(b, b, min(255, b + 20), 255))
    # A faint band of the milky way.
    band = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    bd = ImageDraw.Draw(band)
    for i in range(40):
        x = i * 24
        bd.ellipse((x - 60, 180 - i * 3 - 40, x + 60, 180 - i * 3 + 40), fill=(120, 110, 200, 18))
    band = band.filter(ImageFilter.GaussianBlur(18))
    image = Image.alpha_composite(image, band)
    # The moon, with a halo.
    halo = glow(220, (200, 210, 255), 110, 0.35)
    image.alpha_composite(halo, (600, 20))
    moon = canvas(80, 80)
    md = ImageDraw.Draw(moon)
    md.ellipse((4 * SS, 4 * SS, 76 * SS, 76 * SS), fill=(250, 246, 228, 255))
    for cx, cy, r in [(30, 32, 8), (52, 50, 6), (44, 24, 4), (26, 54, 5)]:
        md.ellipse(((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS), fill=(228, 222, 200, 255))
    moon = moon.resize((80, 80), Image.LANCZOS)
    image.alpha_composite(moon, (670, 90))
    image.convert("RGB").save(os.path.join(OUT, "sky.png"), optimize=True)


def hills():
    w, h = 800, 160
    image = canvas(w, h)
    draw = ImageDraw.Draw(image)

    def ridge(base, amplitude, colour, phase):
        points = [(0, h * SS)]
        for x in range(0, w + 1, 4):
            y = base + amplitude * math.sin(x / 90.0 + phase) + amplitude * 0.5 * math.sin(x / 37.0 + phase * 2)
            points.append((x * SS, y * SS))
        points.append((w * SS, h * SS))
        draw.polygon(points, fill=colour)

    ridge(60, 18, (34, 26, 80, 255), 0.3)
    ridge(95, 14, (20, 16, 52, 255), 2.1)
    # Little houses with lit windows on the near ridge.
    for x in (120, 330, 560, 700):
        y = 95 + 14 * math.sin(x / 90.0 + 2.1) + 7 * math.sin(x / 37.0 + 4.2)
        draw.rectangle(((x - 10) * SS, (y - 10) * SS, (x + 10) * SS, (y + 20) * SS), fill=(20, 16, 52, 255))
        draw.polygon([((x - 13) * SS, (y - 10) * SS), (x * SS, (y - 22) * SS), ((x + 13) * SS, (y - 10) * SS)],
                     fill=(20, 16, 52, 255))
        draw.rectangle(((x - 4) * SS, (y - 4) * SS, (x + 3) * SS, (y + 3) * SS), fill=(255, 210, 110, 255))
    finish(image, w, h, "hills.png")


def star():
    size = 64
    image = glow(size * SS, (255, 220, 120), 30 * SS, 0.8)
    draw = ImageDraw.Draw(image)
    c = size * SS / 2
    draw.polygon(star_points(c, c + SS, 26 * SS, 11 * SS), fill=GOLD_DARK + (255,))
    draw.polygon(star_points(c, c, 24 * SS, 10 * SS), fill=GOLD + (255,))
    draw.polygon(star_points(c - 2 * SS, c - 3 * SS, 11 * SS, 4.5 * SS), fill=(255, 240, 170, 255))
    # A friendly face.
    for ex in (-6, 6):
        draw.ellipse((c + (ex - 2) * SS, c - 2 * SS, c + (ex + 2) * SS, c + 3 * SS), fill=(70, 40, 20, 255))
    draw.arc((c - 5 * SS, c + 1 * SS, c + 5 * SS, c + 9 * SS), 20, 160, fill=(70, 40, 20, 255), width=int(1.5 * SS))
    finish(image, size, size, "star.png")


def bomb():
    size = 64
    image = canvas(size, size)
    draw = ImageDraw.Draw(image)
    c = 34 * SS
    spikes = star_points(c, c, 27 * SS, 19 * SS, spikes=10, turn=0)
    draw.polygon(spikes, fill=(120, 20, 40, 255))
    draw.ellipse((c - 20 * SS, c - 20 * SS, c + 20 * SS, c + 20 * SS), fill=(190, 36, 60, 255))
    draw.ellipse((c - 14 * SS, c - 16 * SS, c - 2 * SS, c - 6 * SS), fill=(240, 120, 130, 255))
    # Angry eyes.
    draw.line((c - 10 * SS, c - 2 * SS, c - 3 * SS, c + 1 * SS), fill=(40, 0, 10, 255), width=2 * SS)
    draw.line((c + 10 * SS, c - 2 * SS, c + 3 * SS, c + 1 * SS), fill=(40, 0, 10, 255), width=2 * SS)
    draw.ellipse((c - 8 * SS, c + 2 * SS, c - 4 * SS, c + 6 * SS), fill=(40, 0, 10, 255))
    draw.ellipse((c + 4 * SS, c + 2 * SS, c + 8 * SS, c + 6 * SS), fill=(40, 0, 10, 255))
    finish(image, size, size, "bomb.png")


def basket():
    w, h = 128, 64
    image = canvas(w, h)
    draw = ImageDraw.Draw(image)
    # Rim glow, body, weave.
    draw.rounded_rectangle((6 * SS, 14 * SS, 122 * SS, 24 * SS), radius=5 * SS, fill=GOLD + (255,))
    draw.polygon([(12 * SS, 22 * SS), (116 * SS, 22 * SS), (104 * SS, 60 * SS), (24 * SS, 60 * SS)],
                 fill=(160, 92, 40, 255))
    for i in range(1, 6):
        y = 22 + i * 6.3
        draw.line((12 * SS + i * 2 * SS, y * SS, 116 * SS - i * 2 * SS, y * SS), fill=(120, 64, 26, 255), width=2 * SS)
    for i in range(0, 10):
        x0 = 20 + i * 10
        draw.line((x0 * SS, 24 * SS, (x0 + (64 - x0) * 0.12) * SS, 58 * SS), fill=(196, 126, 62, 255), width=2 * SS)
    draw.rounded_rectangle((4 * SS, 12 * SS, 124 * SS, 20 * SS), radius=4 * SS, outline=GOLD_DARK + (255,), width=2 * SS)
    finish(image, w, h, "basket.png")


def heart():
    size = 32
    image = canvas(size, size)
    draw = ImageDraw.Draw(image)
    s = SS
    draw.ellipse((3 * s, 5 * s, 17 * s, 19 * s), fill=(240, 70, 100, 255))
    draw.ellipse((15 * s, 5 * s, 29 * s, 19 * s), fill=(240, 70, 100, 255))
    draw.polygon([(4 * s, 15 * s), (28 * s, 15 * s), (16 * s, 29 * s)], fill=(240, 70, 100, 255))
    draw.ellipse((7 * s, 8 * s, 12 * s, 13 * s), fill=(255, 180, 190, 255))
    finish(image, size, size, "heart.png")


def spark():
    glow(32, (255, 255, 255), 16, 1.0).save(os.path.join(OUT, "spark.png"), optimize=True)


def plate(name, fill_top, fill_bottom, border, size=96, radius=26, width=4):
    """A rounded plate for nine-grids: a vertical gradient with a border."""
    image = canvas(size, size)
    mask = canvas(size, size)
    ImageDraw.Draw(mask).rounded_rectangle((2 * SS, 2 * SS, (size - 2) * SS, (size - 2) * SS),
                                           radius=radius * SS, fill=(255, 255, 255, 255))
    gradient = Image.new("RGBA", image.size)
    gp = ImageDraw.Draw(gradient)
    for y in range(image.size[1]):
        t = y / image.size[1]
        gp.line((0, y, image.size[0], y), fill=tuple(int(fill_top[i] + (fill_bottom[i] - fill_top[i]) * t)
                                                    for i in range(4)))
    image.paste(gradient, (0, 0), mask)
    ImageDraw.Draw(image).rounded_rectangle((2 * SS, 2 * SS, (size - 2) * SS, (size - 2) * SS),
                                            radius=radius * SS, outline=border, width=width * SS)
    finish(image, size, size, name)


def knob():
    size = 40
    image = glow(size * SS, (255, 220, 120), 20 * SS, 0.6)
    draw = ImageDraw.Draw(image)
    c = size * SS / 2
    draw.ellipse((c - 12 * SS, c - 12 * SS, c + 12 * SS, c + 12 * SS), fill=GOLD_DARK + (255,))
    draw.ellipse((c - 10 * SS, c - 11 * SS, c + 10 * SS, c + 9 * SS), fill=GOLD + (255,))
    draw.ellipse((c - 6 * SS, c - 8 * SS, c, c - 3 * SS), fill=(255, 246, 200, 255))
    finish(image, size, size, "knob.png")


def main():
    os.makedirs(OUT, exist_ok=True)
    sky()
    hills()
    star()
    bomb()
    basket()
    heart()
    spark()
    plate("button.png", (70, 86, 180, 235), (30, 38, 96, 235), (255, 206, 84, 255))
    plate("panel.png", (26, 32, 80, 230), (14, 16, 44, 230), (120, 140, 230, 255), size=96, radius=20, width=3)
    plate("rail.png", (10, 12, 30, 255), (40, 44, 90, 255), (120, 140, 230, 255), size=24, radius=10, width=2)
    knob()
    Image.new("RGBA", (4, 4), (255, 255, 255, 255)).save(os.path.join(OUT, "white.png"))


if __name__ == "__main__":
    main()
