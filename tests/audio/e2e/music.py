#!/usr/bin/env python3
"""The music end to end: a short song, the robot's MIDI log and its audio output.

  music.py song FILE                write the test song (format 1, three tracks, a tempo change)
  music.py log SONG LOG             check the MIDI log of music.robot against SONG
  music.py prefix SONG LOG          check the first seconds of SONG in the log of a short session
  music.py audio WAV                check that the audio output is music with effects on top
"""
import math
import struct
import sys
import wave


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def track(events):
    body = b''.join(vlq(d) + e for d, e in events) + b'\x00\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(body)) + body


def write_song(path):
    # 480 ticks per quarter (deltas below); 120 bpm, then 150 bpm from beat 3: two seconds in all.
    t0 = [(0, b'\xff\x51\x03\x07\xa1\x20'), (960, b'\xff\x51\x03\x06\x1a\x80'), (960, b'\xff\x01\x03end')]
    melody = [(0, b'\xc0\x00'), (0, b'\x90\x3c\x50')]
    previous = 0x3C
    for key in [62, 64, 65, 67, 69, 71, 72]:
        melody += [(240, bytes([0x80, previous, 0])), (0, bytes([0x90, key, 0x50]))]
        previous = key
    melody.append((480, bytes([0x80, previous, 0])))
    bass = [(0, b'\xc1\x20'), (0, b'\x91\x30\x60'), (700, b'\x81\x30\x00'), (5, b'\x91\x2b\x60'), (900, b'\x81\x2b\x00'),
            (0, b'\x99\x24\x70'), (10, b'\x89\x24\x00')]
    song = b'MThd' + struct.pack('>IHHH', 6, 1, 3, 480) + track(t0) + track(melody) + track(bass)
    open(path, 'wb').write(song)


def messages(path):
    """The song's short messages as (milliseconds, track, message), in file order per track."""
    data = open(path, 'rb').read()
    fmt, ntracks, division = struct.unpack('>HHH', data[8:14])
    pos, tracks = 14, []
    for _ in range(ntracks):
        length = struct.unpack('>I', data[pos + 4:pos + 8])[0]
        tracks.append(data[pos + 8:pos + 8 + length])
        pos += 8 + length
    events, tempos = [], []
    for index, t in enumerate(tracks):
        i, tick, status = 0, 0, 0

        def read_vlq():
            nonlocal i
            v = 0
            while True:
                b = t[i]
                i += 1
                v = (v << 7) | (b & 0x7F)
                if b < 0x80:
                    return v
        while i < len(t):
            tick += read_vlq()
            b = t[i]
            i += 1
            if b == 0xFF:
                kind = t[i]
                i += 1
                if kind == 0x2F:
                    break
                n = read_vlq()
                if kind == 0x51:
                    tempos.append((tick, int.from_bytes(t[i:i + 3], 'big')))
                i += n
            elif b in (0xF0, 0xF7):
                n = read_vlq()
                i += n
            else:
                if b >= 0x80:
                    status, d1 = b, t[i]
                    i += 1
                else:
                    d1 = b
                d2 = 0
                if status & 0xF0 not in (0xC0, 0xD0):
                    d2 = t[i]
                    i += 1
                events.append((tick, index, status | d1 << 8 | d2 << 16))
    tempos.sort()

    def ms(tick):
        t, last, tempo = 0.0, 0, 500000
        for at, value in tempos:
            if at >= tick:
                break
            t += (at - last) * tempo / division / 1000
            last, tempo = at, value
        return t + (tick - last) * tempo / division / 1000
    return [(ms(tick), index, m) for tick, index, m in events]


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def periods(path, count):
    """The player's own stepping with 1 ms periods: (period, track, message) for count periods."""
    data = open(path, 'rb').read()
    ntracks, division = struct.unpack('>HH', data[10:14])
    pos, tracks = 14, []
    for _ in range(ntracks):
        length = struct.unpack('>I', data[pos + 4:pos + 8])[0]
        tracks.append({'data': data[pos + 8:pos + 8 + length], 'pos': 0, 'status': 0, 'started': False,
                       'finished': False, 'countdown': 0.0})
        pos += 8 + length
    tempo, out = [500000], []

    def byte(t):
        b = t['data'][t['pos']]
        t['pos'] += 1
        return b

    def vlq(t):
        v = 0
        while True:
            b = byte(t)
            v = (v << 7) | (b & 0x7F)
            if b < 0x80:
                return v

    def event(t, period, index):
        b = byte(t)
        if b == 0xFF:
            kind, n = byte(t), vlq(t)
            if kind == 0x2F:
                t['finished'] = True
            elif kind == 0x51:
                tempo[0] = int.from_bytes(t['data'][t['pos']:t['pos'] + 3], 'big')
                t['pos'] += 3
            else:
                t['pos'] += n
        elif b >= 0xF0:
            t['pos'] += vlq(t)
        else:
            if b >= 0x80:
                t['status'], d1 = b, byte(t)
            else:
                d1 = b
            d2 = 0 if t['status'] & 0xF0 in (0xC0, 0xD0) else byte(t)
            out.append((period, index, t['status'] | d1 << 8 | d2 << 16))
        return t['finished']

    for period in range(1, count + 1):
        unfinished = 0
        for index, t in enumerate(tracks):
            if t['finished']:
                continue
            unfinished += 1
            if not t['started']:
                t['countdown'], t['started'] = f32(vlq(t)), True
            else:
                t['countdown'] = f32(t['countdown'] - 1000.0 * division / tempo[0])
            while t['countdown'] <= 0:
                if event(t, period, index):
                    unfinished -= 1
                    break
                t['countdown'] = f32(t['countdown'] + vlq(t))
        if unfinished == 0:
            return out, period
    return out, None


def fail(text):
    print('FAIL: ' + text)
    sys.exit(1)


def read_log(path):
    """The log as (milliseconds, message): the moment a timer callback was due for what it sent,
    else the moment it was sent; and how late the timer's callbacks ran at most."""
    lines, lateness = [], 0.0
    for line in open(path):
        sent, due, what = line.split()
        if due == '-':
            lines.append((float(sent), what))
        else:
            lines.append((float(due), what))
            lateness = max(lateness, float(sent) - float(due))
    return lines, lateness


def check_log(song, path):
    expected = messages(song)
    length = max(t for t, _, _ in expected)
    lines, lateness = read_log(path)
    # Passes of the song: each starts after a reset with the song's first message.
    resets = [k for k, (_, w) in enumerate(lines) if w == 'reset']
    if len(resets) < 4:
        fail('expected resets at the open, the loop, the deactivation and the reopening: %d' % len(resets))
    # The open: a reset, then program 0 on channels 0 to 15, about 10 ms apart.
    opening = lines[resets[0] + 1:resets[0] + 17]
    if [w for _, w in opening] != ['%06X' % (0xC0 + c) for c in range(16)]:
        fail('the open does not set program 0 on every channel: %s' % opening)
    gaps = [b[0] - a[0] for a, b in zip(opening, opening[1:])]
    if min(gaps) < 9.5:
        fail('program changes less than 10 ms apart: %s' % gaps)

    sent, last_period = periods(song, 100000)

    def check_pass(start, label):
        """Matches one pass against the log from line start on; returns (index after it, its start)."""
        got = lines[start:start + len(sent)]
        if len(got) < len(sent):
            fail('%s: only %d of %d messages' % (label, len(got), len(sent)))
        # The pass's start: the timer's grid, period 1 at t0.
        offsets = sorted(t - (p - 1) for (t, _), (p, _, _) in zip(got, sent))
        t0 = offsets[len(offsets) // 2]
        used = [False] * len(got)
        for p, trk, msg in sent:
            hits = [k for k, (t, w) in enumerate(got)
                    if not used[k] and w == '%06X' % msg and abs(t - t0 - (p - 1)) <= 0.5]
            if not hits:
                near = [t - t0 - (p - 1) for t, w in got if w == '%06X' % msg]
                print('closest: %s ms' % ', '.join('%.2f' % d for d in sorted(near, key=abs)[:2]))
                fail('%s: %06X of track %d due in period %d is not sent in it' % (label, msg, trk, p))
            used[hits[0]] = True
        # ... and the file's own times: each period lies within a period of the message's moment.
        for (p, trk, msg), (when, _, m2) in zip(sorted(sent, key=lambda e: (e[0], e[1])),
                                                sorted(expected, key=lambda e: (e[0], e[1]))):
            if abs((p - 1) - when) > 1.01 or msg != m2:
                fail('%s: %06X due at %.2f ms goes out in period %d' % (label, m2, when, p))
        for (ta, _), (tb, _) in zip(got, got[1:]):
            if tb < ta:
                fail('%s: log out of time order' % label)
        return start + len(sent), t0

    # The first pass starts right after the open.
    after, first = check_pass(resets[0] + 17, 'first pass')
    if lines[after][1] != 'reset':
        fail('the loop does not reset first')
    if not (length - 5 <= lines[after][0] - first <= length + 10):
        fail('the loop comes at %.1f ms, the song is %.1f ms long' % (lines[after][0] - first, length))
    after, second = check_pass(after + 1, 'the loop')
    # The deactivation: a reset, then nothing for a second until the reopening's reset.
    k = next((k for k in range(after, len(lines) - 1)
              if lines[k][1] == 'reset' and lines[k + 1][1] == 'reset' and lines[k + 1][0] - lines[k][0] > 900),
             None)
    if k is None:
        fail('no silence of a second between a reset and the reopening')
    silence = lines[k + 1][0] - lines[k][0]
    reopen = k + 1
    if [w for _, w in lines[reopen + 1:reopen + 17]] != ['%06X' % (0xC0 + c) for c in range(16)]:
        fail('the reactivation does not set the programs again')
    check_pass(reopen + 17, 'after reactivation')
    print('ok: %d messages a pass, loop after %.1f ms, %.0f ms silent after deactivation; '
          'timer callbacks up to %.2f ms late' % (len(expected), second - first, silence, lateness))


def check_prefix(song, path):
    """The messages of the song's first pass due before the session ended, in their periods."""
    lines, lateness = read_log(path)
    if lines[0][1] != 'reset' or [w for _, w in lines[1:17]] != ['%06X' % (0xC0 + c) for c in range(16)]:
        fail('the open does not reset and set program 0 on every channel')
    music = [(t, w) for t, w in lines[17:] if w != 'reset']
    ended = next((t for t, w in lines[17:] if w == 'reset'), lines[-1][0])
    sent, _ = periods(song, 100000)
    t0 = music[0][0]
    due = [(p, trk, m) for p, trk, m in sent if t0 + p - 1 < ended - 5]
    if len(due) < 50:
        fail('only %d messages due in the session' % len(due))
    offsets = sorted(t - (p - 1) for (t, _), (p, _, _) in zip(music, due))
    t0 = offsets[len(offsets) // 2]
    used = [False] * len(music)
    late = []
    for p, trk, msg in due:
        hits = [k for k, (t, w) in enumerate(music)
                if not used[k] and w == '%06X' % msg and abs(t - t0 - (p - 1)) <= 0.5]
        if not hits:
            fail('%06X of track %d due in period %d is not sent in it' % (msg, trk, p))
        used[hits[0]] = True
        late.append(music[hits[0]][0] - t0 - (p - 1))
    print('ok: %d messages of %s in their periods (within %.2f ms); timer callbacks up to %.2f ms late' %
          (len(due), song, max(abs(x) for x in late), lateness))


def check_audio(path):
    w = wave.open(path)
    rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
    frames = w.readframes(w.getnframes())
    if width != 2:
        fail('not 16-bit')
    samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
    window = rate // 20 * channels

    def db(v):
        return 20 * math.log10(max(v, 1e-9))
    levels = []
    for k in range(0, len(samples) - window, window):
        chunk = samples[k:k + window]
        levels.append(db(math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768))
    music = sorted(levels)[len(levels) // 2]
    loudest = max(levels)
    if not -45 <= music <= -15:
        fail('the music is not audible at a comfortable level: %.1f dB' % music)
    if loudest < music + 6:
        fail('no sound effect stands out over the music: %.1f dB over %.1f dB' % (loudest, music))
    print('ok: music %.1f dB RMS, loudest effect window %.1f dB, %.1f s' % (music, loudest, len(samples) / channels / rate))


if __name__ == '__main__':
    if sys.argv[1] == 'song':
        write_song(sys.argv[2])
    elif sys.argv[1] == 'log':
        check_log(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'prefix':
        check_prefix(sys.argv[2], sys.argv[3])
    else:
        check_audio(sys.argv[2])
