#!/usr/bin/env python3
"""Writes the program's record files to standard output, for fixtures and expected files.

  records.py used [--su TEXT] [--tag TEXT] [--version N] [--entries N] [INDEX[=VALUE] ...]
      the stickers-used record; listed stickers are 1 (or VALUE), the others 0
  records.py page [--tag TEXT] [--version N] [NUMBER,X,Y,DEPTH,FLIPPED ...]
      a page save file, records from the bottom of the stack to the top
  records.py options [--tag TEXT] [--version N] VALUE
"""
import struct
import sys


def long_(v):
    return struct.pack("<i", int(v))


def string(s):
    b = s.encode("latin-1")
    return long_(len(b)) + b


def options_and_args(argv, defaults):
    opts = dict(defaults)
    rest = []
    i = 0
    while i < len(argv):
        if argv[i].startswith("--"):
            opts[argv[i][2:]] = argv[i + 1]
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    return opts, rest


def main(argv):
    kind, args = argv[1], argv[2:]
    out = b""
    if kind == "used":
        o, rest = options_and_args(args, {"su": "TV", "tag": "TSYSTK05", "version": "1280", "entries": "224"})
        entries = [0] * 224
        for item in rest:
            index, _, value = item.partition("=")
            entries[int(index)] = int(value or 1)
        out = string(o["su"]) + string(o["tag"]) + long_(o["version"])
        out += b"".join(long_(e) for e in entries[: int(o["entries"])])
    elif kind == "page":
        o, rest = options_and_args(args, {"tag": "TSYSTK05", "version": "1280"})
        out = string(o["tag"]) + long_(o["version"])
        for item in rest:
            out += b"".join(long_(v) for v in item.split(","))
    elif kind == "options":
        o, rest = options_and_args(args, {"tag": "TSYGOPTN", "version": "1280"})
        out = string(o["tag"]) + long_(o["version"]) + long_(rest[0])
    else:
        raise SystemExit(__doc__)
    sys.stdout.buffer.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
