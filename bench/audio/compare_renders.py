#!/usr/bin/env python3
"""Two renders of the same music (16-bit WAV, e.g. the robot's --audio-out) compared by ear's measure:
the loudness of every 20 ms window, lined up at the first sound of each.

  compare_renders.py BEFORE.wav AFTER.wav

Prints where each starts to sound, the offset between them, and over the windows both cover:
the largest and the median difference in loudness (dB) and the correlation of the loudness curves.
"""
import math
import struct
import sys
import wave


def levels(path):
    w = wave.open(path)
    rate, channels = w.getframerate(), w.getnchannels()
    data = w.readframes(w.getnframes())
    samples = struct.unpack('<%dh' % (len(data) // 2), data)
    window = rate // 50 * channels
    out = []
    for k in range(0, len(samples) - window, window):
        chunk = samples[k:k + window]
        rms = math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768
        out.append(20 * math.log10(max(rms, 1e-6)))
    return out


def onset(curve):
    for i, v in enumerate(curve):
        if v > -60:
            return i
    return None


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    return cov / math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b)), a, b


def main():
    a, b = levels(sys.argv[1]), levels(sys.argv[2])
    oa, ob = onset(a), onset(b)
    if oa is None or ob is None:
        sys.exit('one of the renders is silent')
    # Lined up where the loudness curves agree best, within 0.4 s of the first sounds' offset.
    best = None
    for lag in range(-20, 21):
        start_b = ob + lag
        if start_b < 0:
            continue
        corr, x, y = correlation(a[oa:], b[start_b:])
        if best is None or corr > best[0]:
            best = (corr, lag, x, y)
    corr, lag, a, b = best
    diffs = sorted(abs(x - y) for x, y in zip(a, b) if max(x, y) > -60)
    print('first sound: %.2f s and %.2f s; best match with the second %+d ms later than its first sound' %
          (oa / 50, ob / 50, lag * 20))
    print('%d windows of 20 ms: loudness differs by %.2f dB median, %.2f dB in 95 %% of them, %.2f dB at most; '
          'correlation %.4f' % (len(a), diffs[len(diffs) // 2], diffs[len(diffs) * 95 // 100], diffs[-1], corr))


if __name__ == '__main__':
    main()
