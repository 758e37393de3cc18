#!/usr/bin/env python3
"""Checks a printed page: one page, its orientation, and the framed page picture on the sheet.

  check_print.py PDF SHOT MARGIN [portrait]

PDF is what reached the printer (or "Save as PDF"); SHOT a screen shot of the playing screen taken just
before printing (the page window lies at (90, 90), 844 x 588); MARGIN the sheet's unprintable margin in
points on every side. The picture, framed to 848 x 592, must take three quarters of the printable width,
centred both ways, with a dark two-pixel frame, rounded (white) outer corners and the page inside.
"""
import subprocess
import sys

DPI = 200
PAGE_X, PAGE_Y, PAGE_W, PAGE_H = 90, 90, 844, 588


def fail(message):
    print(f"check_print: {message}", file=sys.stderr)
    sys.exit(1)


def read_ppm(data):
    parts = data.split(maxsplit=4)
    if len(parts) < 5 or parts[0] != b"P6" or parts[3] != b"255":
        fail("not a PPM picture")
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    if len(pixels) < width * height * 3:
        fail("short PPM picture")

    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    return width, height, at


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main():
    if len(sys.argv) not in (4, 5):
        fail(__doc__)
    pdf, shot, margin = sys.argv[1], sys.argv[2], float(sys.argv[3])
    portrait = len(sys.argv) == 5 and sys.argv[4] == "portrait"

    info = {}
    for line in subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout.splitlines():
        key, _, value = line.partition(":")
        info[key.strip()] = value.strip()
    if info.get("Pages") != "1":
        fail(f"{info.get('Pages')} pages instead of 1")
    size = info.get("Page size", "").split()
    sheet_w, sheet_h = float(size[0]), float(size[2])
    if info.get("Page rot", "0") != "0":
        fail(f"page rotated by {info['Page rot']}")
    if (sheet_w < sheet_h) != portrait:
        fail(f"sheet {sheet_w} x {sheet_h} is not {'portrait' if portrait else 'landscape'}")

    # The placement rule at 300 dots per inch on the printable area.
    print_w = round((sheet_w - 2 * margin) / 72 * 300)
    print_h = round((sheet_h - 2 * margin) / 72 * 300)
    w = print_w * 3 // 4
    left = (print_w - w) >> 1
    h = 592 * w // 848
    top = int((print_h - h) / 2)
    offset = margin / 72 * 300
    scale = DPI / 300
    expected = [(offset + left) * scale, (offset + top) * scale, (offset + left + w) * scale - 1,
                (offset + top + h) * scale - 1]

    ppm = subprocess.run(["pdftoppm", "-r", str(DPI), "-singlefile", pdf], capture_output=True, check=True).stdout
    width, height, at = read_ppm(ppm)
    white = (255, 255, 255)
    # Where any channel is below 231 (not paper white): first and last such byte of each row.
    pixels = ppm.split(maxsplit=4)[4]
    ink = bytes(1 if v < 231 else 0 for v in range(256))
    xs, ys = [], []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3].translate(ink)
        first = row.find(1)
        if first >= 0:
            xs += [first // 3, row.rfind(1) // 3]
            ys.append(y)
    if not xs:
        fail("the sheet is blank")
    box = [min(xs), min(ys), max(xs), max(ys)]
    for got, want, name in zip(box, expected, ("left", "top", "right", "bottom")):
        if abs(got - want) > 3:
            fail(f"picture {name} at {got}, expected {want:.1f} (box {box})")
    x0, y0, x1, y1 = box

    # The frame: dark just inside every edge; the outermost corner pixels are paper.
    dark = lambda p: max(p) < 100
    for i in range(10):
        t = 0.1 + 0.08 * i
        for x, y in ((x0 + 1, int(y0 + t * (y1 - y0))), (x1 - 1, int(y0 + t * (y1 - y0))),
                     (int(x0 + t * (x1 - x0)), y0 + 1), (int(x0 + t * (x1 - x0)), y1 - 1)):
            if not dark(at(x, y)):
                fail(f"no frame at ({x}, {y}): {at(x, y)}")
    for x, y in ((x0 + 1, y0 + 1), (x1 - 1, y0 + 1), (x0 + 1, y1 - 1), (x1 - 1, y1 - 1)):
        if not near(at(x, y), white, 40):
            fail(f"corner ({x}, {y}) is not rounded off: {at(x, y)}")

    # The page inside the frame is the page shown on the screen.
    shot_ppm = subprocess.run(["convert", shot, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    shot_w, shot_h, shot_at = read_ppm(shot_ppm)
    if (shot_w, shot_h) != (1024, 768):
        fail(f"screen shot is {shot_w} x {shot_h}")
    inner_w = (x1 - x0 + 1) * 844 / 848
    inner_h = (y1 - y0 + 1) * 588 / 592
    samples = agree = 0
    for j in range(1, 30):
        for i in range(1, 40):
            px, py = PAGE_W * i // 40, PAGE_H * j // 30
            x = int(x0 + (x1 - x0 + 1) * 2 / 848 + (px + 0.5) * inner_w / PAGE_W)
            y = int(y0 + (y1 - y0 + 1) * 2 / 592 + (py + 0.5) * inner_h / PAGE_H)
            samples += 1
            if near(at(x, y), shot_at(PAGE_X + px, PAGE_Y + py), 48):
                agree += 1
    if agree < samples * 0.9:
        fail(f"only {agree} of {samples} samples of the printed page match the screen")
    print(f"check_print: {pdf}: one {'portrait' if portrait else 'landscape'} page, picture {box}, "
          f"{agree}/{samples} samples match the screen")


main()
