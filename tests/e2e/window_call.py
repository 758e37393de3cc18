#!/usr/bin/env python3
"""A client of a running instance's window-call socket.

  window_call.py call UID PID HWND OP ARG   sends one request, prints the reply or "no reply"
  window_call.py silent UID PID             connects, sends nothing, prints "ready" and holds the
                                            connection until its standard input closes

UID and PID name the serving process (its account and process id); OP is one of is-iconic, show,
foreground, enable, is-window.
"""
import socket
import struct
import sys

OPS = {"is-iconic": 1, "show": 2, "foreground": 3, "enable": 4, "is-window": 5}


def connect(uid, pid):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(10)
    s.connect(b"\0tsy-user-%d-%d" % (uid, pid))
    return s


def main(argv):
    if len(argv) == 7 and argv[1] == "call":
        s = connect(int(argv[2]), int(argv[3]))
        try:
            s.send(struct.pack("<IIi", OPS[argv[5]], int(argv[4]), int(argv[6])))
            reply = s.recv(16)
        except OSError:  # closed unanswered, or no answer in time
            reply = b""
        print(struct.unpack("<i", reply)[0] if len(reply) == 4 else "no reply")
        return 0
    if len(argv) == 4 and argv[1] == "silent":
        s = connect(int(argv[2]), int(argv[3]))
        print("ready", flush=True)
        sys.stdin.read()
        s.close()
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
