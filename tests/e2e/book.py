#!/usr/bin/env python3
"""The book on disk, as the program keeps it in save005/.

  book.py check DIR [--events FILE --peels N,N,...]
      The record is whole and says exactly which stickers are on the pages; no sticker is on
      the pages twice. With --events: the stickers on the pages are those the events show stuck
      (each "sound PeelWAVE" takes the next sticker of --peels, "sound StickWAVE" sticks it,
      "sound ClearWAVE" empties the book). Prints the stickers on the pages.
  book.py script SEED STEPS DATA005
      A robot script of random play from SEED: clicks, drags and sticks, keys, activation
      changes; it ends by quitting through the ending screen.
"""
import os
import random
import struct
import sys

HEADER = struct.pack("<i", 8) + b"TSYSTK05" + struct.pack("<i", 1280)


def fail(why):
    sys.exit("book.py: " + why)


def pages(save):
    seen = {}
    for page, name in enumerate(("page11.sav", "page12.sav")):
        data = open(os.path.join(save, name), "rb").read()
        if data[:16] != HEADER or (len(data) - 16) % 20:
            fail("%s is not a whole page save file (%d bytes)" % (name, len(data)))
        for k in range(16, len(data), 20):
            number = struct.unpack("<i", data[k:k + 4])[0]
            if not 0 <= number < 224:
                fail("%s holds sticker number %d" % (name, number))
            if number in seen:
                fail("sticker %d is on the pages twice" % number)
            seen[number] = page
    return seen


def used(save):
    data = open(os.path.join(save, "page00.sav"), "rb").read()
    head = struct.pack("<i", 2) + b"TV" + HEADER
    if data[:22] != head or len(data) != 918:
        fail("the stickers-used record is not whole (%d bytes)" % len(data))
    entries = struct.unpack("<224i", data[22:])
    if any(e not in (0, 1) for e in entries):
        fail("the record holds entries other than 0 and 1")
    return {i for i, e in enumerate(entries) if e}


def stuck_by_events(events, peels):
    book, order, current = set(), list(peels), None
    for line in open(events):
        line = line.strip()
        if line == "sound PeelWAVE":
            current = order.pop(0)
        elif line == "sound StickWAVE":
            book.add(current)
        elif line == "sound ClearWAVE":
            book.clear()
    return book


def check(argv):
    save = os.path.join(argv[0], "save005")
    opts = dict(zip(argv[1::2], argv[2::2]))
    on_pages = pages(save)
    if used(save) != set(on_pages):
        fail("the record says %s, the pages hold %s" % (sorted(used(save)), sorted(on_pages)))
    if "--events" in opts:
        expected = stuck_by_events(opts["--events"], [int(n) for n in opts["--peels"].split(",")])
        if expected != set(on_pages):
            fail("the events stuck %s, the pages hold %s" % (sorted(expected), sorted(on_pages)))
    print(" ".join(str(n) for n in sorted(on_pages)))


# Screen places: sheet buttons, sticker buttons (centres) and the page window's corner.
SHEETS = [(150 + 65 * i + (209 if i >= 4 else 0) + 30, 41) for i in range(8)]
STICKER_BUTTONS = ([(45, 139 + 65 * i) for i in range(9)] + [(45 + 65 * i, 724) for i in range(5)] +
                   [(719 + 65 * i, 724) for i in range(5)] + [(979, 659 - 65 * i) for i in range(9)])
# Stickers with a place on this book's pages: index -> (page, x, y).
PLACES = {29: (0, 428, 187), 33: (0, 525, 310), 35: (0, 206, 251), 41: (1, 292, 20), 50: (0, 90, 137),
          65: (0, 730, 172), 71: (1, 48, 177), 76: (1, 163, 109), 80: (0, 712, 302), 100: (1, 677, 370),
          104: (1, 368, 380), 105: (1, 433, 183), 110: (1, 572, 454)}
KEYS = ["pagedown", "pageup", "up", "down", "enter", "escape", "space", "c", "i", "p", "a", "x"]


def free_point(rnd):
    """Anywhere but the quit button, which would end the play early."""
    while True:
        x, y = rnd.randint(0, 1023), rnd.randint(0, 767)
        if not (13 <= x < 141 and 20 <= y < 70):
            return x, y


def picture_size(data005, index):
    data = open(os.path.join(data005, "s%02d%02d.dat" % (index // 28 + 1, index % 28 + 1)), "rb").read()
    return struct.unpack("<ii", data[18:26])


def script(argv):
    seed, steps, data005 = int(argv[0]), int(argv[1]), argv[2]
    rnd = random.Random(seed)
    drop = {}
    for index, (page, x, y) in PLACES.items():
        w, h = picture_size(data005, index)
        drop[index] = (90 + x + w // 2, 90 + y + h // 2)
    out = ["# Random play, seed %d, %d steps." % (seed, steps), "key enter", "settle"]
    for _ in range(steps):
        r = rnd.random()
        if r < 0.12:
            out.append("click %d %d" % rnd.choice(SHEETS))
        elif r < 0.30:
            out.append("click %d %d" % rnd.choice(STICKER_BUTTONS))
        elif r < 0.45:
            index = rnd.choice(sorted(PLACES))
            out.append("click %d %d" % SHEETS[index // 28])
            out.append("settle")
            out.append("click %d %d" % STICKER_BUTTONS[index % 28])
            out.append("settle")
            x, y = drop[index]
            x, y = x + rnd.randint(-8, 8), y + rnd.randint(-8, 8)
            out.append("move %d %d" % (x, y))
            out.append("settle")
            out.append("click %d %d" % (x, y))
        elif r < 0.60:
            out.append("move %d %d" % (rnd.randint(0, 1023), rnd.randint(0, 767)))
        elif r < 0.70:
            out.append("click %d %d" % free_point(rnd))
        elif r < 0.76:
            out.append("click %d %d right" % free_point(rnd))
        elif r < 0.94:
            out.append("key " + rnd.choice(KEYS))
        else:
            out.append(rnd.choice(["deactivate", "activate"]))
        out.append("settle")
    out += ["activate", "settle", "key escape", "settle", "key escape", "settle", "click 500 400 right", "settle",
            "key q", "settle", "key enter", "settle"]
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "script"):
        sys.exit(__doc__)
    (check if sys.argv[1] == "check" else script)(sys.argv[2:])
