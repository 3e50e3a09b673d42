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


def normalise(x, rate, target_db):
    level = active_level_db(x, rate)
    y = x * 10 ** ((target_db - level) / 20)
    return limit(y, rate)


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
