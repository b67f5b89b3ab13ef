#!/usr/bin/python3
"""Draws the demo's intro movie frame by frame and encodes it with ffmpeg
into Theora: ../game/art/movies/intro.ogv holds the colours and
intro_alpha.ogv beside it the coverage (white is opaque), so the intro
floats over the night sky the game draws behind it.

A shooting star crosses the screen, leaves a trail of sparks, and the
title gathers where it passed. Needs Debian's python3-pil, ffmpeg and
fonts-dejavu-core."""

import math
import os
import random
import shutil
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "game", "art", "movies")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
W, H = 640, 320
FPS = 25
SECONDS = 4
GOLD = (255, 206, 84)


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def frame(n, sparks, font, small):
    t = n / FPS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    # The shooting star: from the top left to the right in the first 1.6 s.
    head_t = ease(t / 1.6)
    hx, hy = -40 + (W + 80) * head_t, 60 + 120 * head_t
    if t < 1.8:
        for i in range(24):
            k = i / 24
            x = hx - k * 220 * (1 if t < 1.6 else 0.3)
            y = hy - k * 220 * 120 / (W + 80) * (1 if t < 1.6 else 0.3)
            r = 9 * (1 - k)
            a = int(255 * (1 - k) ** 1.5)
            draw.ellipse((x - r, y - r, x + r, y + r), fill=GOLD + (a,))
        draw.ellipse((hx - 12, hy - 12, hx + 12, hy + 12), fill=(255, 250, 220, 255))
    # Sparks left behind fall and fade.
    for (born, sx, sy, vx, vy) in sparks:
        age = t - born
        if 0 <= age < 1.2:
            x, y = sx + vx * age, sy + vy * age + 60 * age * age
            a = int(255 * (1 - age / 1.2))
            draw.ellipse((x - 3, y - 3, x + 3, y + 3), fill=(255, 236, 170, a))
    # The title fades and grows in, then glows.
    title_t = ease((t - 1.0) / 1.2)
    if title_t > 0:
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        text = "STAR CATCHER"
        box = ld.textbbox((0, 0), text, font=font)
        tx, ty = (W - (box[2] - box[0])) / 2, 120
        ld.text((tx + 4, ty + 5), text, font=font, fill=(90, 40, 10, 200))
        ld.text((tx, ty), text, font=font, fill=GOLD + (255,))
        sub = "a VelkBox game"
        sbox = ld.textbbox((0, 0), sub, font=small)
        ld.text(((W - (sbox[2] - sbox[0])) / 2, 210), sub, font=small, fill=(220, 226, 255, 255))
        halo = layer.filter(ImageFilter.GaussianBlur(10))
        glow_pulse = 0.6 + 0.4 * math.sin(t * 4)
        halo.putalpha(halo.getchannel("A").point(lambda v: int(v * 0.7 * glow_pulse)))
        layer = Image.alpha_composite(halo, layer)
        layer.putalpha(layer.getchannel("A").point(lambda v: int(v * title_t)))
        image = Image.alpha_composite(image, layer)
    # Everything fades out in the last half second.
    fade = 1 - ease((t - (SECONDS - 0.5)) / 0.5)
    if fade < 1:
        image.putalpha(image.getchannel("A").point(lambda v: int(v * fade)))
    return image


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(3)
    sparks = []
    for i in range(70):
        born = rng.uniform(0, 1.6)
        s = ease(born / 1.6)
        sparks.append((born, -40 + (W + 80) * s, 60 + 120 * s, rng.uniform(-40, 40), rng.uniform(-30, 20)))
    font = ImageFont.truetype(FONT, 64)
    small = ImageFont.truetype(FONT, 24)
    work = tempfile.mkdtemp()
    try:
        for n in range(FPS * SECONDS):
            image = frame(n, sparks, font, small)
            alpha = image.getchannel("A")
            # Colours are kept where the frame is transparent too, so the
            # chroma subsampling does not bleed black into soft edges.
            colour = Image.new("RGB", (W, H), GOLD)
            colour.paste(image.convert("RGB"), (0, 0), alpha.point(lambda v: 255 if v > 0 else 0))
            colour.save(os.path.join(work, "c%03d.png" % n))
            alpha.save(os.path.join(work, "a%03d.png" % n))
        for pattern, name in (("c%03d.png", "intro.ogv"), ("a%03d.png", "intro_alpha.ogv")):
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-framerate", str(FPS),
                            "-i", os.path.join(work, pattern), "-c:v", "libtheora", "-q:v", "7",
                            "-pix_fmt", "yuv420p", os.path.join(OUT, name)], check=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
