#!/usr/bin/env python3
"""Picture sets and the peer side of pictures_bench.sh, with Pillow.

  pictures_peers.py make FOLDER          the picture sets: FOLDER/small, FOLDER/camera,
                                         FOLDER/png12 (kept when already there)
  pictures_peers.py pillow SIZE IN OUT   thumbnails of every picture of IN, one process, with
                                         Image.draft + LANCZOS + quality 70; prints each
                                         picture's name and microseconds
  pictures_peers.py psnr SIZE IN DIR...  PSNR of the thumbnails in each DIR (named as the
                                         drivers name them) against references made from
                                         the full pictures; prints one line per picture
"""
import math
import os
import random
import sys
import time

from PIL import Image, ImageChops, ImageDraw, ImageFilter


def thumbnail_size(width, height, size):
    """The image library's rule: the larger side becomes size, the smaller is cut down."""
    side = width if height < width else height
    scale = (100.0 * size) / side
    return (max(int(round(scale * width)) // 100, 1), max(int(round(scale * height)) // 100, 1))


def photo_like(width, height, seed):
    """Shapes, gradients, soft edges and sensor-like noise: costs what a photo costs."""
    rng = random.Random(seed)
    base = Image.linear_gradient("L").resize((width, height))
    picture = Image.merge("RGB", (base, base.rotate(90).resize((width, height)),
                                  Image.radial_gradient("L").resize((width, height))))
    draw = ImageDraw.Draw(picture)
    for _ in range(60):
        x, y = rng.randrange(width), rng.randrange(height)
        w, h = rng.randrange(width // 20, width // 3), rng.randrange(height // 20, height // 3)
        colour = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            draw.ellipse((x, y, x + w, y + h), fill=colour)
        else:
            draw.rectangle((x, y, x + w, y + h), fill=colour)
    picture = picture.filter(ImageFilter.GaussianBlur(max(width // 800, 1)))
    noise = Image.merge("RGB", [Image.effect_noise((width, height), 24) for _ in range(3)])
    return Image.blend(picture, noise, 0.12)


def make_sets(folder):
    small = os.path.join(folder, "small")
    if not os.path.isdir(small):
        os.makedirs(small)
        for i in range(200):
            width, height = (640, 480) if i % 2 == 0 else (800, 600)
            if i % 3 == 0:
                width, height = height, width
            picture = photo_like(width, height, i)
            if i < 160:
                picture.save(os.path.join(small, "p%03d.jpg" % i), quality=rng_quality(i))
            elif i < 180:
                picture.convert("P", palette=Image.ADAPTIVE, colors=256).save(
                    os.path.join(small, "p%03d.gif" % i))
            elif i < 190:
                picture.save(os.path.join(small, "p%03d.png" % i))
            else:
                rgba = picture.convert("RGBA")
                rgba.putalpha(Image.linear_gradient("L").resize((width, height)))
                rgba.save(os.path.join(small, "p%03d.png" % i))
    camera = os.path.join(folder, "camera")
    if not os.path.isdir(camera):
        os.makedirs(camera)
        base = photo_like(4400, 3300, 1000)
        for i in range(30):
            x, y = (i * 13) % 400, (i * 7) % 300
            picture = base.crop((x, y, x + 4000, y + 3000))
            if i % 5 == 4:
                picture = picture.rotate(90, expand=True)
            picture.save(os.path.join(camera, "c%02d.jpg" % i), quality=92)
    png12 = os.path.join(folder, "png12")
    if not os.path.isdir(png12):
        os.makedirs(png12)
        base = photo_like(4200, 3200, 2000)
        for i in range(3):
            base.crop((i * 50, i * 50, i * 50 + 4000, i * 50 + 3000)).save(
                os.path.join(png12, "g%d.png" % i))


def rng_quality(i):
    return (75, 85, 92)[i % 3]


def pictures(folder):
    return sorted(name for name in os.listdir(folder) if not name.startswith("."))


def pillow_thumbnails(size, source, target):
    for name in pictures(source):
        start = time.process_time()
        with Image.open(os.path.join(source, name)) as picture:
            wanted = thumbnail_size(picture.width, picture.height, size)
            picture.draft("RGB", wanted)
            picture = flattened(picture).resize(wanted, Image.LANCZOS)
            picture.save(os.path.join(target, name + ".jpg"), quality=70)
        took = time.process_time() - start
        print("%s %d" % (name, took * 1e6))


def flattened(picture):
    """The full picture as RGB with transparency on white, as the image library shows it."""
    if picture.mode in ("P", "PA", "LA", "L;16", "I;16") or "transparency" in picture.info:
        picture = picture.convert("RGBA")
    if picture.mode == "RGBA":
        white = Image.new("RGB", picture.size, (255, 255, 255))
        white.paste(picture, mask=picture.getchannel("A"))
        return white
    return picture.convert("RGB")


def psnr(a, b):
    histogram = ImageChops.difference(a, b).histogram()
    squares = sum(count * (value % 256) ** 2 for value, count in enumerate(histogram))
    mse = squares / (a.width * a.height * 3)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def psnr_report(size, source, folders):
    """Against two references from the full picture: Pillow's LANCZOS (the scaler the
    thumbnails are held to) and an area average (BOX), neither of them JPEG-encoded."""
    for name in pictures(source):
        with Image.open(os.path.join(source, name)) as picture:
            full = flattened(picture)
        wanted = thumbnail_size(full.width, full.height, size)
        references = [full.resize(wanted, Image.LANCZOS), full.resize(wanted, Image.BOX)]
        fields = [name]
        for folder in folders:
            with Image.open(os.path.join(folder, name + ".jpg")) as thumbnail:
                thumbnail = thumbnail.convert("RGB")
                fields += ["%.3f" % psnr(thumbnail, reference) for reference in references]
        print(" ".join(fields))


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "make" and len(sys.argv) == 3:
        make_sets(sys.argv[2])
    elif command == "pillow" and len(sys.argv) == 5:
        pillow_thumbnails(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif command == "psnr" and len(sys.argv) >= 5:
        psnr_report(int(sys.argv[2]), sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
