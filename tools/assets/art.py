"""Shared drawing helpers: SVG pieces of the farm scenery, Galindo lettering,
and rasterising with rsvg-convert."""

import io
import math
import os
import subprocess
import tempfile

from PIL import Image
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

# Title and play screens paint this sky behind the lower scenery, from SKY_TOP to SKY_BOTTOM
# over the 1300 rows it once covered; it goes on linearly past them.
SKY_TOP = "#a2dae9"
SKY_BOTTOM = "#51b0d1"
# The grass along the bottom of every background, which the screen carries on below it.
GRASS = "#5bb84f"
NAVY = "#1f3b73"


def svg_doc(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" '
            f'xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">'
            f'<defs>{defs}</defs>{body}</svg>')


def rasterise(svg, width, height):
    """Renders SVG text to an RGBA image of exactly width x height pixels."""
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        name = f.name
    try:
        png = subprocess.run(
            ["rsvg-convert", "-w", str(width), "-h", str(height), name],
            check=True, capture_output=True).stdout
    finally:
        os.unlink(name)
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    assert img.size == (width, height), img.size
    return img


def save_png(img, path):
    """Saves without metadata so the bytes depend only on the pixels."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Fully transparent pixels carry no colour; clearing it helps compression.
    if img.mode == "RGBA":
        a = img.getchannel("A")
        clear = a.point(lambda v: 255 if v == 0 else 0)
        img.paste((0, 0, 0, 0), mask=clear)
    img.save(path, format="PNG", optimize=True)


def save_pair(svg, width, height, path):
    """Writes name.png at 1x and name@2x.png, the same drawing at exactly double size."""
    root, ext = os.path.splitext(path)
    for scale, out in ((1, path), (2, f"{root}@2x{ext}")):
        save_png(rasterise(svg, width * scale, height * scale), out)


# --- lettering ---------------------------------------------------------------

class Lettering:
    """Turns text into SVG paths with the font's own outlines, so the
    rasteriser needs no installed fonts."""

    def __init__(self, ttf_path):
        self.font = TTFont(ttf_path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upem = self.font["head"].unitsPerEm

    def letters(self, text, size):
        """Yields (path d in font units, x offset in px, bounds in font units)
        per letter; scale by size/upem and flip y when placing."""
        x = 0.0
        scale = size / self.upem
        out = []
        for ch in text:
            g = self.glyphs[self.cmap[ord(ch)]]
            pen = SVGPathPen(self.glyphs)
            g.draw(pen)
            bp = BoundsPen(self.glyphs)
            g.draw(bp)
            out.append((pen.getCommands(), x, bp.bounds, g.width * scale))
            x += g.width * scale
        return out, x

    def ink_bounds(self, text, size):
        """Left, top, right, bottom of the inked area in px, baseline at y 0."""
        letters, _ = self.letters(text, size)
        s = size / self.upem
        xs0 = [ox + b[0] * s for _, ox, b, _ in letters]
        xs1 = [ox + b[2] * s for _, ox, b, _ in letters]
        ys0 = [-b[3] * s for _, _, b, _ in letters]
        ys1 = [-b[1] * s for _, _, b, _ in letters]
        return min(xs0), min(ys0), max(xs1), max(ys1)


LOGO_COLOURS = ["#ff5a4e", "#ffb320", "#52c755", "#2fa4f0", "#9b6bff", "#ff6fb5"]


def logo_svg(lettering, cx, cy, max_width, max_height, text="Quilbo"):
    """The game's word mark: each letter its own bright colour, a white rim,
    a navy outline and a soft shadow, letters bobbing a little."""
    size = 100.0
    l, t, r, b = lettering.ink_bounds(text, size)
    pad = 0.16  # room for outlines and the bob
    fit = min(max_width / ((r - l) * (1 + pad)), max_height / ((b - t) * (1 + pad)))
    size *= fit
    l, t, r, b = lettering.ink_bounds(text, size)
    ox = cx - (l + r) / 2
    oy = cy - (t + b) / 2
    s = size / lettering.upem
    letters, _ = lettering.letters(text, size)
    outline = size * 0.16
    rim = size * 0.075

    def place(i, x0, bounds):
        # A gentle wave: alternate letters tilt and rise.
        gx = ox + x0 + (bounds[0] + bounds[2]) / 2 * s
        gy = oy - (bounds[1] + bounds[3]) / 2 * s
        angle = (-5, 4, -3, 5, -4, 3)[i % 6]
        rise = (0, -0.05, 0.02, -0.04, 0.03, -0.02)[i % 6] * size
        return (f'transform="translate(0 {rise:.2f}) rotate({angle} {gx:.2f} {gy:.2f}) '
                f'translate({ox + x0:.2f} {oy:.2f}) scale({s:.5f} {-s:.5f})"')

    layers = {"shadow": [], "outline": [], "rim": [], "fill": []}
    defs = []
    for i, (d, x0, bounds, _) in enumerate(letters):
        colour = LOGO_COLOURS[i % len(LOGO_COLOURS)]
        tr = place(i, x0, bounds)
        sw_o = outline / s
        sw_r = rim / s
        layers["shadow"].append(
            f'<g transform="translate({size * 0.03:.2f} {size * 0.06:.2f})"><path d="{d}" {tr} '
            f'fill="{NAVY}" stroke="{NAVY}" stroke-width="{sw_o:.1f}" stroke-linejoin="round" '
            f'opacity="0.35"/></g>')
        layers["outline"].append(
            f'<path d="{d}" {tr} fill="{NAVY}" stroke="{NAVY}" '
            f'stroke-width="{sw_o:.1f}" stroke-linejoin="round"/>')
        layers["rim"].append(
            f'<path d="{d}" {tr} fill="#ffffff" stroke="#ffffff" '
            f'stroke-width="{sw_r:.1f}" stroke-linejoin="round"/>')
        gid = f"lg{i}"
        defs.append(
            f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{lighten(colour, 0.35)}"/>'
            f'<stop offset="0.55" stop-color="{colour}"/>'
            f'<stop offset="1" stop-color="{darken(colour, 0.12)}"/></linearGradient>')
        layers["fill"].append(f'<path d="{d}" {tr} fill="url(#{gid})"/>')
    body = "".join("".join(layers[k]) for k in ("shadow", "outline", "rim", "fill"))
    return body, "".join(defs)


# --- colour ------------------------------------------------------------------

def _rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(c):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in c)


def lighten(h, f):
    return _hex([v + (255 - v) * f for v in _rgb(h)])


def mix(a, b, t):
    return _hex([x + (y - x) * t for x, y in zip(_rgb(a), _rgb(b))])


def darken(h, f):
    return _hex([v * (1 - f) for v in _rgb(h)])


def sky_at(y, span):
    """The sky's colour at row y of the span it runs SKY_TOP to SKY_BOTTOM over, carried on
    linearly beyond it."""
    return mix(SKY_TOP, SKY_BOTTOM, y / span)


# --- scenery -------------------------------------------------------------------

def hill(pts, x0, x1, bottom, colour):
    """A soft hill: a smooth curve through (x, y) pairs, filled down to bottom."""
    d = f"M{x0},{bottom} L{pts[0][0]},{pts[0][1]} "
    for i in range(1, len(pts)):
        px, py = pts[i - 1]
        qx, qy = pts[i]
        mx = (px + qx) / 2
        d += f"C{mx},{py} {mx},{qy} {qx},{qy} "
    d += f"L{x1},{bottom} Z"
    return f'<path d="{d}" fill="{colour}"/>'


def cloud(cx, cy, s, opacity=1.0):
    parts = [(-0.9, 0.15, 0.45), (-0.35, -0.2, 0.6), (0.35, -0.1, 0.55), (0.9, 0.18, 0.42),
             (0.0, 0.25, 0.55)]
    shadow = "".join(f'<circle cx="{cx + dx * s:.1f}" cy="{cy + dy * s + s * 0.1:.1f}" '
                     f'r="{r * s:.1f}" fill="#cfe6f2"/>' for dx, dy, r in parts)
    top = "".join(f'<circle cx="{cx + dx * s:.1f}" cy="{cy + dy * s:.1f}" r="{r * s:.1f}" '
                  f'fill="#ffffff"/>' for dx, dy, r in parts)
    return f'<g opacity="{opacity}">{shadow}{top}</g>'


def sun(cx, cy, r, face=True):
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        x1, y1 = cx + math.cos(a) * r * 1.25, cy + math.sin(a) * r * 1.25
        x2, y2 = cx + math.cos(a) * r * 1.6, cy + math.sin(a) * r * 1.6
        rays.append(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" '
                    f'stroke="#ffd23f" stroke-width="{r * 0.18:.1f}" stroke-linecap="round"/>')
    body = (f'<circle cx="{cx}" cy="{cy}" r="{r * 1.08:.1f}" fill="#ffe98a"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffd23f"/>')
    if face:
        e = r * 0.3
        body += (f'<circle cx="{cx - e:.1f}" cy="{cy - r * 0.12:.1f}" r="{r * 0.09:.1f}" fill="#7a4a12"/>'
                 f'<circle cx="{cx + e:.1f}" cy="{cy - r * 0.12:.1f}" r="{r * 0.09:.1f}" fill="#7a4a12"/>'
                 f'<path d="M{cx - r * 0.38:.1f},{cy + r * 0.18:.1f} Q{cx},{cy + r * 0.6:.1f} '
                 f'{cx + r * 0.38:.1f},{cy + r * 0.18:.1f}" fill="none" stroke="#7a4a12" '
                 f'stroke-width="{r * 0.09:.1f}" stroke-linecap="round"/>'
                 f'<circle cx="{cx - r * 0.55:.1f}" cy="{cy + r * 0.2:.1f}" r="{r * 0.13:.1f}" fill="#ff9f6b" opacity="0.7"/>'
                 f'<circle cx="{cx + r * 0.55:.1f}" cy="{cy + r * 0.2:.1f}" r="{r * 0.13:.1f}" fill="#ff9f6b" opacity="0.7"/>')
    return "".join(rays) + body


def barn(x, y, w):
    """A red barn; (x, y) is the bottom-left corner, w its width."""
    h = w * 0.72
    roof = w * 0.42
    wall = "#d9453b"
    dark = "#a8322b"
    trim = "#ffffff"
    p = []
    # Body with a gambrel roof.
    p.append(f'<path d="M{x},{y} L{x},{y - h} L{x + w * 0.12},{y - h - roof * 0.6} '
             f'L{x + w / 2},{y - h - roof} L{x + w * 0.88},{y - h - roof * 0.6} L{x + w},{y - h} '
             f'L{x + w},{y} Z" fill="{wall}"/>')
    p.append(f'<path d="M{x - w * 0.04},{y - h + 4} L{x + w * 0.1},{y - h - roof * 0.62} '
             f'L{x + w / 2},{y - h - roof - w * 0.04} L{x + w * 0.9},{y - h - roof * 0.62} '
             f'L{x + w * 1.04},{y - h + 4}" fill="none" stroke="#6b3a2e" '
             f'stroke-width="{w * 0.06:.1f}" stroke-linejoin="round" stroke-linecap="round"/>')
    # Hay loft window.
    lw = w * 0.22
    p.append(f'<rect x="{x + w / 2 - lw / 2:.1f}" y="{y - h - roof * 0.55:.1f}" width="{lw:.1f}" '
             f'height="{lw * 0.8:.1f}" rx="3" fill="#fff3c4" stroke="{trim}" stroke-width="{w * 0.025:.1f}"/>')
    # Big door with the white cross.
    dw, dh = w * 0.46, h * 0.62
    dx, dy = x + w / 2 - dw / 2, y - dh
    p.append(f'<rect x="{dx:.1f}" y="{dy:.1f}" width="{dw:.1f}" height="{dh:.1f}" fill="{dark}" '
             f'stroke="{trim}" stroke-width="{w * 0.035:.1f}"/>')
    p.append(f'<path d="M{dx:.1f},{dy:.1f} L{dx + dw:.1f},{y} M{dx + dw:.1f},{dy:.1f} L{dx:.1f},{y}" '
             f'stroke="{trim}" stroke-width="{w * 0.03:.1f}"/>')
    # Wall trim.
    p.append(f'<path d="M{x},{y} L{x},{y - h} M{x + w},{y} L{x + w},{y - h}" stroke="{trim}" '
             f'stroke-width="{w * 0.035:.1f}"/>')
    return "".join(p)


def tree(x, y, s):
    """A round leafy tree standing at (x, y)."""
    trunk = (f'<path d="M{x - s * 0.09},{y} L{x - s * 0.06},{y - s * 0.75} L{x + s * 0.06},{y - s * 0.75} '
             f'L{x + s * 0.09},{y} Z" fill="#8a5a3b"/>')
    crown = "".join(f'<circle cx="{x + dx * s:.1f}" cy="{y - s + dy * s:.1f}" r="{r * s:.1f}" fill="{c}"/>'
                    for dx, dy, r, c in [(-0.28, 0.05, 0.32, "#3f9e4a"), (0.28, 0.05, 0.32, "#3f9e4a"),
                                         (0, -0.22, 0.4, "#4cb35a"), (-0.15, 0.0, 0.3, "#56c064"),
                                         (0.18, -0.08, 0.28, "#5fcb6c")])
    apples = "".join(f'<circle cx="{x + dx * s:.1f}" cy="{y - s + dy * s:.1f}" r="{s * 0.045:.1f}" fill="#ff5a4e"/>'
                     for dx, dy in [(-0.25, 0.05), (0.1, -0.3), (0.3, 0.1), (-0.05, 0.12)])
    return trunk + crown + apples


def fence(x0, x1, y, h, colour="#ffffff", shade="#d8cbb8"):
    """A white picket fence along y (its base) from x0 to x1."""
    p = [f'<rect x="{x0}" y="{y - h * 0.72:.1f}" width="{x1 - x0}" height="{h * 0.12:.1f}" fill="{shade}"/>',
         f'<rect x="{x0}" y="{y - h * 0.38:.1f}" width="{x1 - x0}" height="{h * 0.12:.1f}" fill="{shade}"/>']
    step = h * 0.42
    w = h * 0.24
    x = x0
    while x < x1:
        p.append(f'<path d="M{x:.1f},{y} L{x:.1f},{y - h * 0.85:.1f} L{x + w / 2:.1f},{y - h:.1f} '
                 f'L{x + w:.1f},{y - h * 0.85:.1f} L{x + w:.1f},{y} Z" fill="{colour}" '
                 f'stroke="{shade}" stroke-width="1.5"/>')
        x += step
    return "".join(p)


def flower(x, y, s, petal, centre="#ffd23f"):
    stem = (f'<path d="M{x},{y} Q{x - s * 0.2},{y - s * 0.6} {x},{y - s * 1.1}" stroke="#2f8f3a" '
            f'stroke-width="{s * 0.12:.1f}" fill="none" stroke-linecap="round"/>')
    cy = y - s * 1.1
    petals = "".join(f'<circle cx="{x + math.cos(a) * s * 0.3:.1f}" cy="{cy + math.sin(a) * s * 0.3:.1f}" '
                     f'r="{s * 0.24:.1f}" fill="{petal}"/>'
                     for a in [i * 2 * math.pi / 5 - math.pi / 2 for i in range(5)])
    return stem + petals + f'<circle cx="{x}" cy="{cy:.1f}" r="{s * 0.19:.1f}" fill="{centre}"/>'


def flowers(rng, area, count, size, avoid=()):
    """Scatters flowers over area (x0, y0, x1, y1), skipping the avoid boxes,
    drawn back to front."""
    colours = ["#ff6fb5", "#ffffff", "#ff5a4e", "#9b6bff", "#ffb320"]
    spots = []
    tries = 0
    while len(spots) < count and tries < count * 50:
        tries += 1
        x = rng.uniform(area[0], area[2])
        y = rng.uniform(area[1], area[3])
        if any(a[0] <= x <= a[2] and a[1] <= y <= a[3] for a in avoid):
            continue
        if any((x - sx) ** 2 + (y - sy) ** 2 < (size * 1.4) ** 2 for sx, sy, _ in spots):
            continue
        spots.append((x, y, rng.choice(colours)))
    spots.sort(key=lambda p: p[1])
    return "".join(flower(x, y, size * (0.8 + 0.4 * (y - area[1]) / max(1, area[3] - area[1])), c)
                   for x, y, c in spots)


def grass_tufts(rng, area, count, colour, size):
    out = []
    for _ in range(count):
        x = rng.uniform(area[0], area[2])
        y = rng.uniform(area[1], area[3])
        out.append(f'<path d="M{x - size:.1f},{y:.1f} Q{x - size * 0.6:.1f},{y - size * 1.2:.1f} '
                   f'{x - size * 0.9:.1f},{y - size * 1.6:.1f} M{x:.1f},{y:.1f} Q{x:.1f},{y - size:.1f} '
                   f'{x + size * 0.2:.1f},{y - size * 1.9:.1f} M{x + size:.1f},{y:.1f} '
                   f'Q{x + size * 0.7:.1f},{y - size * 1.1:.1f} {x + size * 1.1:.1f},{y - size * 1.5:.1f}" '
                   f'stroke="{colour}" stroke-width="{size * 0.35:.1f}" fill="none" stroke-linecap="round"/>')
    return "".join(out)


def emoji(icons, name, x, y, size):
    """An emoji icon from the iconify set placed in a size x size box at (x, y)."""
    icon = icons["icons"][name]
    w = icon.get("width", icons.get("width", 16))
    h = icon.get("height", icons.get("height", 16))
    return (f'<svg x="{x:.1f}" y="{y:.1f}" width="{size:.1f}" height="{size:.1f}" '
            f'viewBox="0 0 {w} {h}">{icon["body"]}</svg>')
