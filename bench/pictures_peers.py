#!/usr/bin/python3
"""The Pillow side of pictures_bench.py, run as a process of its own so that it is timed as one.

  pictures_peers.py run IN OUT           the picture work of a whole run: each picture of IN
                                         copied into OUT, then its thumbnail at size 80 written
                                         as t-NAME.jpg
  pictures_peers.py pillow SIZE IN OUT   thumbnails of every picture of IN; prints each
                                         picture's name and processor microseconds
  pictures_peers.py psnr SIZE IN DIR...  PSNR of the thumbnails in each DIR (named as the
                                         drivers name them) against references made from the
                                         full pictures; prints one line per picture

Thumbnails are made as the image library makes them: the JPEG reader's own DCT reduction
(Image.draft), transparency on white, LANCZOS to the same size, JPEG quality 70."""
import os
import shutil
import sys
import time

from PIL import Image

from benchlib.pictures import flattened, names, psnr, thumbnail_size


def write_thumbnail(path, size, target):
    with Image.open(path) as picture:
        wanted = thumbnail_size(picture.width, picture.height, size)
        picture.draft("RGB", wanted)
        flattened(picture).resize(wanted, Image.LANCZOS).save(target, quality=70)


def whole_run(source, target):
    for name in names(source):
        copy = os.path.join(target, name)
        shutil.copyfile(os.path.join(source, name), copy)
        write_thumbnail(copy, 80, os.path.join(target, "t-" + os.path.splitext(name)[0] + ".jpg"))


def timed_thumbnails(size, source, target):
    for name in names(source):
        start = time.process_time()
        write_thumbnail(os.path.join(source, name), size, os.path.join(target, name + ".jpg"))
        print("%s %d" % (name, (time.process_time() - start) * 1e6))


def psnr_report(size, source, folders):
    """Against two references from the full picture: Pillow's LANCZOS (the scaler the
    thumbnails are held to) and an area average (BOX), neither of them JPEG-encoded."""
    for name in names(source):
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
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    if command == "run" and len(arguments) == 2:
        whole_run(*arguments)
    elif command == "pillow" and len(arguments) == 3:
        timed_thumbnails(int(arguments[0]), *arguments[1:])
    elif command == "psnr" and len(arguments) >= 3:
        psnr_report(int(arguments[0]), arguments[1], arguments[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
