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


def main():
    os.makedirs(OUT, exist_ok=True)
    # Indicator frames: off, an upper alert fired, armed and clear, a lower alert fired.
    w, h, p = led([(60, 62, 66), (235, 56, 45), (60, 190, 90), (240, 170, 40)])
    write_png(os.path.join(OUT, "readoutLED.png"), w, h, p)
    w, h, p = background()
    write_png(os.path.join(OUT, "bg.png"), w, h, p)


if __name__ == "__main__":
    main()
