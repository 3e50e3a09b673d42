"""Small audio toolkit for the sound generators: WAV output, loudness,
limiting, envelopes and a few gentle instrument voices."""

import math
import struct

import numpy as np

# Loudness is the mean power of the 50 ms blocks within 20 dB of the loudest
# one, so gaps between clucks or barks do not count. The asset tests use the
# same measure.
BLOCK_S = 0.05
GATE_DB = 20.0
PEAK_LIMIT = 10 ** (-1.0 / 20)  # -1 dBFS


def active_level_db(x, rate):
    block = int(BLOCK_S * rate)
    n = max(1, len(x) // block)
    power = np.array([np.mean(x[i * block:(i + 1) * block] ** 2) for i in range(n)])
    loudest = power.max()
    if loudest <= 0:
        return -math.inf
    kept = power[power >= loudest * 10 ** (-GATE_DB / 10)]
    return 10 * math.log10(kept.mean())


def limit(x, rate, ceiling=PEAK_LIMIT):
    """Look-ahead peak limiter: a smooth gain that dips just enough around
    each peak to keep it under the ceiling."""
    half = max(1, int(0.003 * rate))
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(x), 1e-9))
    padded = np.pad(need, half, mode="edge")
    windows = np.lib.stride_tricks.sliding_window_view(padded, 2 * half + 1)
    floor = windows.min(axis=1)
    kernel = np.hanning(2 * half + 3)[1:-1]
    kernel /= kernel.sum()
    gain = np.convolve(np.pad(floor, half, mode="edge"), kernel, mode="valid")
    y = x * gain
    # The smoothing can leave a hair over at sharp peaks; a last exact trim.
    peak = np.abs(y).max()
    if peak > ceiling:
        y *= ceiling / peak
    return y


def normalise(x, rate, target_db, peak_db=-1.0):
    """Brings x to target_db with its peaks under peak_db. Limiting a call
    with sharp peaks takes a little of its level, so that is made up and
    limited again a few times."""
    y = x
    for _ in range(4):
        y = y * 10 ** ((target_db - active_level_db(y, rate)) / 20)
        y = limit(y, rate, 10 ** (peak_db / 20))
    return y


def biquad(x, b, a):
    y = np.empty_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weight(x, rate):
    """The ear's weighting for loudness (a high shelf near 1.7 kHz and a
    gentle low cut), as broadcast loudness meters apply it. The asset tests
    use the same two filters."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    y = biquad(x, [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
               [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    return biquad(y, [1.0, -2.0, 1.0], [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])


def loudness_db(x, rate):
    """How loud a short sound is heard, in LUFS: the weighted mean power of
    its loudest 400 ms (the whole sound, padded with silence, when it is
    shorter). The asset tests use the same measure."""
    w = k_weight(x, rate)
    n = int(0.4 * rate)
    acc = np.concatenate([[0.0], np.cumsum(w * w)])
    if len(w) <= n:
        return -0.691 + 10 * math.log10(acc[-1] / n + 1e-20)
    return -0.691 + 10 * math.log10((acc[n:] - acc[:-n]).max() / n + 1e-20)


def mix(*parts):
    """Plain sum of (sound, start sample) pairs, as the game's mixer adds them."""
    out = np.zeros(max(start + len(x) for x, start in parts))
    for x, start in parts:
        out[start:start + len(x)] += x
    return out


def declip(x, ceiling):
    """Rounds off the flat tops a recording was cut at: each run of samples at
    the ceiling is redrawn by a parabola through the wave on either side."""
    y = x.copy()
    at = np.abs(x) >= ceiling
    i = 0
    while i < len(x):
        if not at[i]:
            i += 1
            continue
        j = i
        while j < len(x) and at[j]:
            j += 1
        if j - i >= 2 and i >= 4 and j + 4 <= len(x):
            t = np.r_[np.arange(i - 4, i), np.arange(j, j + 4)]
            fit = np.polyval(np.polyfit(t - i, x[t], 2), np.arange(j - i))
            y[i:j] = np.sign(x[i]) * np.maximum(np.abs(fit), ceiling)
        i = j
    return y


def fade(x, rate, fade_in_s, fade_out_s):
    y = x.copy()
    a = int(fade_in_s * rate)
    b = int(fade_out_s * rate)
    if a:
        y[:a] *= 0.5 - 0.5 * np.cos(np.linspace(0, math.pi, a))
    if b:
        y[-b:] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, b))
    return y


def write_wav(path, x, rate):
    """16-bit PCM mono; rounding, not dither, so the output is reproducible."""
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    data = pcm.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'F#4', 'Bb3' to a MIDI number."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        pitch -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


def t_axis(duration, rate):
    return np.arange(int(round(duration * rate))) / rate


def adsr(n, rate, attack, decay_tau=None, release=0.0, hold=None):
    """Attack ramp, then either exponential decay (plucked) or a hold and a
    release (sustained)."""
    t = np.arange(n) / rate
    env = np.minimum(1.0, t / max(attack, 1e-6))
    env = np.sin(env * math.pi / 2) ** 2
    if decay_tau is not None:
        env *= np.exp(-np.maximum(0, t - attack) / decay_tau)
    if hold is not None and release > 0:
        after = np.clip((t - hold) / release, 0, 1)
        env *= 0.5 + 0.5 * np.cos(after * math.pi)
    return env


def bell(freq, duration, rate, tau=0.4, brightness=1.0):
    """A soft glockenspiel: a sine with a few quieter, faster-fading partials."""
    t = t_axis(duration, rate)
    y = np.zeros_like(t)
    for ratio, amp, tau_ratio in ((1.0, 1.0, 1.0), (2.0, 0.25 * brightness, 0.5),
                                  (3.01, 0.08 * brightness, 0.3), (4.17, 0.04 * brightness, 0.2)):
        if freq * ratio < rate / 2.2:
            y += amp * np.sin(2 * math.pi * freq * ratio * t) * np.exp(-t / (tau * tau_ratio))
    return y * adsr(len(t), rate, 0.004)


def marimba(freq, duration, rate, tau=0.25):
    t = t_axis(duration, rate)
    y = np.sin(2 * math.pi * freq * t) + 0.12 * np.sin(2 * math.pi * freq * 4 * t) * np.exp(-t / 0.05)
    return y * adsr(len(t), rate, 0.006, decay_tau=tau)


def warm(freq, duration, rate, attack=0.03, release=0.12, vibrato=0.0, harmonics=4, glide_to=None):
    """A round sustained tone, like a soft horn or an ocarina."""
    t = t_axis(duration + release, rate)
    f = np.full_like(t, freq)
    if glide_to is not None:
        f = freq * (glide_to / freq) ** np.clip(t / duration, 0, 1)
    if vibrato:
        f = f * (1 + vibrato * np.sin(2 * math.pi * 5.5 * t) * np.clip(t / 0.25, 0, 1))
    phase = 2 * math.pi * np.cumsum(f) / rate
    y = np.zeros_like(t)
    for k in range(1, harmonics + 1):
        y += np.sin(k * phase) / k ** 1.8
    return y * adsr(len(t), rate, attack, hold=duration, release=release)


class Noise:
    """A tiny fixed-seed generator so noise is the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def white(self, n):
        out = np.empty(n)
        s = self.state
        for i in range(n):
            s = (1664525 * s + 1013904223) & 0xFFFFFFFF
            out[i] = s / 2 ** 31 - 1.0
        self.state = s
        return out


def lowpass(x, rate, cutoff):
    """One-pole low-pass."""
    a = math.exp(-2 * math.pi * cutoff / rate)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def mix_at(buf, sound, start, wrap=False):
    """Adds sound into buf at sample start; with wrap the tail comes round to
    the beginning, which is what makes a loop seamless."""
    n = len(buf)
    if wrap:
        idx = (start + np.arange(len(sound))) % n
        np.add.at(buf, idx, sound)
    else:
        end = min(n, start + len(sound))
        buf[start:end] += sound[:end - start]
