#!/usr/bin/env python3
"""Draws the editor's images into resources/img/ (plain PNG, no imaging library needed).

Every image is stored at three times its size on screen at GUI scale 1.0, frames stacked from
top to bottom. Run it again after changing a drawing; the PNG files are kept in the repository.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "img")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def led(frames):
    """A round lamp per frame, 12 x 12 points (36 x 36 pixels)."""
    size = 36

    def pixel(x, y):
        frame = y // size
        cx, cy = (x + 0.5 - size / 2), (y % size + 0.5 - size / 2)
        r = (cx * cx + cy * cy) ** 0.5
        red, green, blue = frames[frame]
        if r > 15.5:
            return (0, 0, 0, 0)
        if r > 13.5:
            return (20, 20, 22, 255)
        shade = 1.0 - 0.35 * (r / 13.5)
        return (int(red * shade), int(green * shade), int(blue * shade), 255)

    return size, size * len(frames), pixel


def background():
    """The editor's backdrop, 832 x 446 points: a dark panel with a lighter header strip."""
    w, h = 832 * 3, 446 * 3

    def pixel(x, y):
        if y < 48 * 3:
            return (38, 40, 44, 255)
        return (24, 25, 27, 255)

    return w, h, pixel



# ---- Icons: shapes rendered with 4 x 4 samples per pixel ----------------------------------

SAMPLES = [(i + 0.5) / 4.0 for i in range(4)]


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return (qx * qx + qy * qy) ** 0.5


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_polygon(x, y, pts):
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


# Shape tests in points (1 point = 3 stored pixels); each returns a function of (x, y).
def round_rect(x0, y0, x1, y1, r):
    return lambda x, y: in_round_rect(x, y, x0, y0, x1, y1, r)


def frame(x0, y0, x1, y1, r, w):
    return lambda x, y: in_round_rect(x, y, x0, y0, x1, y1, r) and not in_round_rect(
        x, y, x0 + w, y0 + w, x1 - w, y1 - w, max(0.0, r - w))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w, gap=None):
    """A ring; gap = (start, end) angle in degrees left open (0 = right, 90 = down)."""
    import math

    def test(x, y):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if abs(d - r) > w / 2:
            return False
        if gap is None:
            return True
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        g0, g1 = gap
        return not (g0 <= a <= g1 if g0 <= g1 else (a >= g0 or a <= g1))

    return test


def polyline(points, w):
    def test(x, y):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= w / 2 for i in range(len(points) - 1))

    return test


def polygon(points):
    return lambda x, y: in_polygon(x, y, points)


def render(w, h, frames):
    """frames: for each frame a list of (test, (r, g, b, a)) drawn in order; w x h points."""
    W, H = w * 3, h * 3
    rows = []
    for layers in frames:
        for Y in range(H):
            row = []
            for X in range(W):
                acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
                for test, (r, g, b, a) in layers:
                    cov = 0
                    for sy in SAMPLES:
                        for sx in SAMPLES:
                            if test((X + sx) / 3.0, (Y + sy) / 3.0):
                                cov += 1
                    if cov == 0:
                        continue
                    al = a / 255.0 * cov / 16.0
                    acc = [r * al + acc[0] * (1 - al), g * al + acc[1] * (1 - al),
                           b * al + acc[2] * (1 - al), al + acc[3] * (1 - al)]
                if acc[3] <= 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(acc[3] * 255)),))
            rows.append(row)
    return W, H * len(frames), lambda x, y: rows[y][x]


# The tool bar's palette.
KEY = (32, 33, 36, 255)
KEY_PRESSED = (52, 54, 58, 255)
KEY_EDGE = (11, 11, 11, 255)
GLYPH = (126, 129, 132, 255)
LIT = (208, 209, 211, 255)
GREEN = (60, 190, 90, 255)
RED = (235, 56, 45, 255)


def key(w, h, fill=KEY):
    return [(round_rect(0.5, 0.5, w - 0.5, h - 0.5, 3), KEY_EDGE),
            (round_rect(1.5, 1.5, w - 1.5, h - 1.5, 2.2), fill)]


def two_state(w, h, glyph_off, glyph_on, on_colour=LIT, pressed=False):
    """Frame 1 at rest with a grey glyph, frame 2 lit (or pressed)."""
    off = key(w, h) + [(g, GLYPH) for g in glyph_off]
    on = key(w, h, KEY_PRESSED if pressed else KEY) + [(g, on_colour) for g in glyph_on]
    return render(w, h, [off, on])


def play_icon():
    tri = [polygon([(11, 8.5), (11, 21.5), (21.5, 15)])]
    return two_state(30, 30, tri, tri, GREEN)


def reset_icon():
    arc = [ring(15, 15, 7, 2.2, (290, 340)), polygon([(21.5, 6.5), (23.5, 13.5), (16.5, 11.5)])]
    return two_state(30, 30, arc, arc, LIT, pressed=True)


def sync_icon():
    glyph = [ring(15, 15, 7, 2, (160, 200)), ring(15, 15, 7, 2, (340, 20)),
             polygon([(4.5, 13), (11.5, 13), (8, 17)]), polygon([(18.5, 17), (25.5, 17), (22, 13)])]
    return two_state(30, 30, glyph, glyph, GREEN)


def write_icon():
    pen = [polyline([(9, 19), (18, 10)], 3.2), polygon([(7.2, 20.8), (8.2, 17.4), (10.6, 19.8)]),
           polyline([(8, 22.5), (20, 22.5)], 1.4)]
    return two_state(28, 28, pen, pen, RED)


def layout_icon():
    """Frame 1 the compact layout (one narrow pane), frame 2 the full one (readouts and view)."""
    compact = [frame(10, 6, 18, 18, 1, 1.4)]
    full = [frame(5, 6, 23, 18, 1, 1.4), polyline([(10.5, 7), (10.5, 17)], 1.2)]
    return two_state(28, 24, compact, full, LIT)


def shifted(test, dx, dy):
    return lambda x, y: test(x - dx, y - dy)


def meter_graph_icon():
    """Bars for the meters at rest, a curve for the graph. The key keeps clear of the left five
    points, where the pre-gain box's "dB" unit runs under the switch."""
    bars = [round_rect(7, 12, 10, 21, 0.5), round_rect(12.5, 8, 15.5, 21, 0.5), round_rect(18, 14, 21, 21, 0.5)]
    curve = [polyline([(6.5, 18), (10, 13), (13.5, 15.5), (17, 9), (21.5, 11.5)], 1.8),
             polyline([(6, 21.5), (22, 21.5)], 1.0)]

    def look(fill, glyph, colour):
        edge = [(round_rect(5.5, 2.5, 27.5, 25.5, 3), KEY_EDGE), (round_rect(6.5, 3.5, 26.5, 24.5, 2.2), fill)]
        return edge + [(shifted(g, 2.5, -0.5), colour) for g in glyph]

    return render(28, 28, [look(KEY, bars, GLYPH), look(KEY, curve, LIT)])


def settings_icon():
    import math

    def tooth(a):
        def at(radius, deg):
            return (14 + radius * math.cos(math.radians(deg)), 14 + radius * math.sin(math.radians(deg)))
        return polygon([at(9.2, a - 10), at(9.2, a + 10), at(5.5, a + 17), at(5.5, a - 17)])

    gear = [tooth(a) for a in range(0, 360, 45)] + [ring(14, 14, 4.6, 3.0)]
    return two_state(28, 28, gear, gear, LIT, pressed=True)


def disk(label):
    """A floppy disk whose label names the file it writes; frame 2 lit while its dialog is open."""
    body = round_rect(2.5, 2.5, 21.5, 21.5, 1.6)
    shutter = round_rect(7, 2.5, 17, 7.2, 0.4)
    slot = round_rect(13.6, 3.4, 15.6, 6.4, 0.3)
    sticker = round_rect(4, 8.6, 20, 20.2, 0.8)
    text = []
    x = 6.0
    for ch in label:
        for line in LETTERS[ch]:
            text.append(polyline([(x + px * 0.85, 11.2 + py * 1.02) for px, py in line], 1.15))
        x += 4.3

    def looks(fill, ink):
        return [(body, ink), (shutter, fill), (slot, ink), (sticker, fill)] + [(t, ink) for t in text]

    return render(24, 24, [key(24, 24) + looks(KEY, GLYPH), key(24, 24, KEY_PRESSED) + looks(KEY_PRESSED, LIT)])


def save_log_icon():
    return disk("LOG")


def save_rec_icon():
    return disk("CSV")


def scroll_icon():
    pause = [round_rect(8.5, 7, 11, 17, 0.5), round_rect(13, 7, 15.5, 17, 0.5)]
    run = [polygon([(8.5, 6.5), (8.5, 17.5), (17, 12)])]
    return two_state(24, 24, pause, run, GREEN)


# Strokes of the logo's letters on a 4 x 6 grid (x right, y down).
LETTERS = {
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.4)], [(1.3, 2.4), (4, 6)]],
    "O": [[(1.2, 0), (2.8, 0), (4, 1.2), (4, 4.8), (2.8, 6), (1.2, 6), (0, 4.8), (0, 1.2), (1.2, 0)]],
    "R": [[(0, 6), (0, 0), (2.9, 0), (4, 0.9), (4, 2.3), (2.9, 3.2), (0, 3.2)], [(2.2, 3.2), (4, 6)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3.2, 3)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.4), (2.2, 3.4)]],
}


def logo():
    """The product name beside a small level-bar mark, 96 x 48 points: the header's left end."""
    w, h = 96, 48
    mark = [(round_rect(6 + 2.4 * k, 28.5 - 2.2 * (k + 1), 7.6 + 2.4 * k, 29.5, 0.3),
             (60, 190, 90, 255) if k < 2 else (240, 170, 40, 255)) for k in range(3)]
    strokes = []
    x = 16.0
    for ch in "KORVANELLE":
        for line in LETTERS[ch]:
            strokes.append(polyline([(x + px * 1.05, 21.5 + py * 1.35) for px, py in line], 1.15))
        x += 6.6
    text = [(s, (208, 209, 211, 255)) for s in strokes]
    return render(w, h, [mark + text])


def main():
    os.makedirs(OUT, exist_ok=True)
    # Indicator frames: off, an upper alert fired, armed and clear, a lower alert fired.
    w, h, p = led([(60, 62, 66), (235, 56, 45), (60, 190, 90), (240, 170, 40)])
    write_png(os.path.join(OUT, "readoutLED.png"), w, h, p)
    w, h, p = background()
    write_png(os.path.join(OUT, "bg.png"), w, h, p)
    for name, make in [("logo", logo), ("full_compact_state", layout_icon), ("trans_sync", sync_icon),
                       ("write", write_icon), ("meter_graph", meter_graph_icon), ("settings", settings_icon),
                       ("save_log", save_log_icon), ("save_rec", save_rec_icon), ("reset", reset_icon),
                       ("play", play_icon), ("scroll", scroll_icon)]:
        w, h, p = make()
        write_png(os.path.join(OUT, name + ".png"), w, h, p)


if __name__ == "__main__":
    main()
