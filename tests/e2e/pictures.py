#!/usr/bin/env python3
"""Compares screen shots with the program's bitmap data files.

  pictures.py size DAT                          -> "width height"
  pictures.py match SHOT DAT SX SY W H DX DY [key]
      the W x H area at (DX, DY) of the shot shows the area at (SX, SY) of the picture;
      with "key", magenta pixels of the picture are not compared (sprites).
  pictures.py same SHOT OTHER X Y W H          -> the two shots agree in that area
Shots are any image ImageMagick reads; they are compared at 1024 x 768.
"""
import struct
import subprocess
import sys

MAGENTA = (255, 0, 255)


def load_dat(path):
    data = open(path, "rb").read()
    if data[:2] != b"T5":
        raise SystemExit(f"{path}: not a picture file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24 or width <= 0 or height <= 0:
        raise SystemExit(f"{path}: not a 24-bit picture")
    stride = (width * 3 + 3) & ~3

    def pixel(x, y):
        row = offset + (height - 1 - y) * stride + x * 3
        b, g, r = data[row], data[row + 1], data[row + 2]
        return (r, g, b)

    return width, height, pixel


def load_shot(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    if len(raw) != 1024 * 768 * 3:
        raise SystemExit(f"{path}: not a 1024 x 768 picture ({len(raw)} bytes)")

    def pixel(x, y):
        i = (y * 1024 + x) * 3
        return tuple(raw[i:i + 3])

    return pixel


def main(argv):
    if argv[1] == "size":
        w, h, _ = load_dat(argv[2])
        print(w, h)
        return 0
    if argv[1] == "match":
        shot = load_shot(argv[2])
        _, _, pic = load_dat(argv[3])
        sx, sy, w, h, dx, dy = (int(v) for v in argv[4:10])
        keyed = len(argv) > 10 and argv[10] == "key"
        bad = compared = 0
        first = None
        for y in range(h):
            for x in range(w):
                want = pic(sx + x, sy + y)
                if keyed and want == MAGENTA:
                    continue
                compared += 1
                got = shot(dx + x, dy + y)
                if got != want:
                    bad += 1
                    first = first or (dx + x, dy + y, got, want)
        if compared == 0 or bad:
            print(f"{argv[3]}: {bad} of {compared} pixels differ; first {first}", file=sys.stderr)
            return 1
        return 0
    if argv[1] == "same":
        a, b = load_shot(argv[2]), load_shot(argv[3])
        x0, y0, w, h = (int(v) for v in argv[4:8])
        bad = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if a(x, y) != b(x, y))
        if bad:
            print(f"{bad} pixels differ", file=sys.stderr)
            return 1
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
