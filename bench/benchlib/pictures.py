"""Pictures for the scripts of bench/: the picture sets made with Pillow, pictures written byte by
byte where Pillow cannot make them (or would take too long), the run folder of a picture set,
and the thumbnail rules the Pillow peer follows. Pillow is imported only where it is used, by
the interpreter the distribution's python3-pil is installed for."""
import math
import os
import random
import shutil
import struct
import zlib

from benchlib import dumps, runs


def picture_sets(folder=None):
    """The picture sets, made when missing: folder/small (200 pictures of 640x480 and 800x600:
    160 JPEG, 20 GIF, 20 PNG of which 10 with alpha), folder/camera (30 camera JPEGs of 12
    megapixels) and folder/png12 (three PNGs of 12 megapixels). A set whose folder exists is
    kept as it is."""
    from PIL import Image

    folder = os.path.realpath(folder or os.path.join(runs.BUILD, "pictures"))
    small = os.path.join(folder, "small")
    if not os.path.isdir(small):
        os.makedirs(small)
        for i in range(200):
            width, height = (640, 480) if i % 2 == 0 else (800, 600)
            if i % 3 == 0:
                width, height = height, width
            picture = photo_like(width, height, i)
            if i < 160:
                picture.save(os.path.join(small, "p%03d.jpg" % i), quality=(75, 85, 92)[i % 3])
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
    return folder


def photo_like(width, height, seed):
    """Shapes, gradients, soft edges and sensor-like noise: costs what a photo costs."""
    from PIL import Image, ImageDraw, ImageFilter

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


def names(folder):
    return sorted(name for name in os.listdir(folder) if not name.startswith("."))


def picture_run(folder, source):
    """Makes `folder` a run folder for the pictures of `source`: incoming/ with the pictures, a
    dump of entries naming five each, the answers. GIF and PNG pictures are stored as -g.gif
    and -p.png and named -g.jpg and -p.jpg in the dump, as the site does. Gives the number of
    pictures."""
    incoming = runs.fresh(os.path.join(folder, "incoming"))
    items = []
    for name in names(source):
        stem, extension = os.path.splitext(name)
        stored = {".gif": stem + "-g.gif", ".png": stem + "-p.png"}.get(extension, name)
        shutil.copyfile(os.path.join(source, name), os.path.join(incoming, stored))
        items.append(stored.replace("-g.gif", "-g.jpg").replace("-p.png", "-p.jpg"))
    dumps.write_dump(os.path.join(folder, "diary.txt"), (
        dumps.Entry(entry + 1, "2008/%02d/%02d 12:00" % (entry % 12 + 1, entry % 28 + 1),
                    "Entry %d" % (entry + 1), items[entry * 5:entry * 5 + 5],
                    dumps.lines("Five pictures. **PIX**"))
        for entry in range((len(items) + 4) // 5)))
    dumps.write_answers(folder)
    return len(items)


def thumbnails_in(folder):
    return sum(1 for _, _, files in os.walk(folder) for name in files if name.startswith("t-"))


# --- The image library's rules, for the Pillow peer -------------------------------------------

def thumbnail_size(width, height, size):
    """The image library's rule: the larger side becomes size, the smaller is cut down."""
    side = width if height < width else height
    scale = (100.0 * size) / side
    return (max(int(round(scale * width)) // 100, 1), max(int(round(scale * height)) // 100, 1))


def flattened(picture):
    """The full picture as RGB with transparency on white, as the image library shows it."""
    from PIL import Image

    if picture.mode in ("P", "PA", "LA", "L;16", "I;16") or "transparency" in picture.info:
        picture = picture.convert("RGBA")
    if picture.mode == "RGBA":
        white = Image.new("RGB", picture.size, (255, 255, 255))
        white.paste(picture, mask=picture.getchannel("A"))
        return white
    return picture.convert("RGB")


def psnr(a, b):
    from PIL import ImageChops

    histogram = ImageChops.difference(a, b).histogram()
    squares = sum(count * (value % 256) ** 2 for value, count in enumerate(histogram))
    mse = squares / (a.width * a.height * 3)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


# --- Pictures written byte by byte ------------------------------------------------------------

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_flat_png(path, width, height, interlaced=False, rows_given=None, bits=8,
                   palette=None, transparent=False):
    """A PNG of zeros: RGB, or with a `palette` (its colour bytes) index 0 at `bits` bits a
    pixel, that entry half transparent when asked. Only its first `rows_given` rows of data when
    not None. Big pictures cost little to write: each row size is compressed from one buffer."""
    colour_type, samples = (3, 1) if palette else (2, 3)
    head = struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 1 if interlaced else 0)
    rows = []
    for x0, y0, dx, dy in ADAM7 if interlaced else [(0, 0, 1, 1)]:
        pass_width = (width - x0 + dx - 1) // dx
        if pass_width > 0:
            rows += [1 + (pass_width * samples * bits + 7) // 8] * ((height - y0 + dy - 1) // dy)
    if rows_given is not None:
        rows = rows[:rows_given]
    packer = zlib.compressobj(9)
    row_cache = {}
    data = [packer.compress(row_cache.setdefault(size, bytes(size))) for size in rows]
    data.append(packer.flush())
    extra = b""
    if palette:
        extra = png_chunk(b"PLTE", bytes(palette))
        if transparent:
            extra += png_chunk(b"tRNS", b"\x80")
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", head) + extra +
                  png_chunk(b"IDAT", b"".join(data)) + png_chunk(b"IEND", b""))


def write_flat_progressive_jpeg(path, width, height, components, scans):
    """A flat progressive JPEG built byte by byte: a DC scan per component (one bit a block),
    then scans of one coefficient each, refined a bit at a time (a few bytes each); only its
    first `scans` scans."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    out = bytearray(b"\xff\xd8")

    def segment(marker, payload):
        out.extend(struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload)

    segment(0xDB, b"\x00" + b"\x01" * 64)
    segment(0xC2, struct.pack(">BHHB", 8, height, width, components) +
            b"".join(struct.pack(">BBB", c + 1, 0x11, 0) for c in range(components)))
    segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    segment(0xC4, b"\x10" + bytes([0, 0, 0, 15] + [0] * 12) + bytes(r << 4 for r in range(15)))
    full, rest = divmod(blocks, 8)
    dc = b"\x00" * full + (bytes([(1 << (8 - rest)) - 1]) if rest else b"")
    acc, count, eob = 0, 0, bytearray()
    left = blocks
    while left:
        run = min(left, 32767)
        r = run.bit_length() - 1
        acc, count = (acc << (4 + r)) | (r << r) | (run - (1 << r)), count + 4 + r
        left -= run
    acc, count = (acc << (-count % 8)) | ((1 << (-count % 8)) - 1), count + (-count % 8)
    for byte in acc.to_bytes(count // 8, "big"):
        eob += bytes([byte, 0]) if byte == 0xFF else bytes([byte])
    written = 0

    def sos(c, first, last, high, low, data):
        nonlocal written
        if written < scans:
            segment(0xDA, bytes([1, c + 1, 0, first, last, (high << 4) | low]))
            out.extend(data)
            written += 1

    for c in range(components):
        sos(c, 0, 0, 0, 0, dc)
    for level in range(14):
        for k in range(1, 64):
            for c in range(components):
                sos(c, k, k, 0 if level == 0 else 14 - level, 13 - level, eob)
    out.extend(b"\xff\xd9")
    with open(path, "wb") as f:
        f.write(out)
