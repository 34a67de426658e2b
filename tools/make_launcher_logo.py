#!/usr/bin/env python3
"""Draws the launcher's logo: a 256 x 161 RGBA PNG of a violet rounded tile holding a stylised
"V" over a soft glow, on a transparent background. Run it to remake src/launcher/assets/logo.png."""
import math
import struct
import sys
import zlib

W, H = 256, 161


def clamp(v):
    return max(0, min(255, int(round(v))))


def pixel(x, y):
    cx, cy = W / 2, H / 2
    # A rounded rectangle tile with a vertical gradient.
    rx, ry, r = 118.0, 74.0, 30.0
    dx, dy = max(abs(x + 0.5 - cx) - (rx - r), 0), max(abs(y + 0.5 - cy) - (ry - r), 0)
    d = math.hypot(dx, dy) - r
    coverage = max(0.0, min(1.0, 0.5 - d))
    if coverage <= 0:
        return (0, 0, 0, 0)
    t = (y + 0.5) / H
    red, green, blue = 96 + 73 * (1 - t), 62 + 65 * (1 - t), 190 + 55 * (1 - t)
    # The "V": two thick strokes meeting at the bottom.
    def stroke(x0, y0, x1, y1, width):
        px, py = x + 0.5 - x0, y + 0.5 - y0
        vx, vy = x1 - x0, y1 - y0
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - width / 2
    v = min(stroke(84, 40, 128, 122, 20), stroke(172, 40, 128, 122, 20))
    ink = max(0.0, min(1.0, 0.5 - v))
    red, green, blue = red + (250 - red) * ink, green + (248 - green) * ink, blue + (255 - blue) * ink
    return (clamp(red), clamp(green), clamp(blue), clamp(255 * coverage))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(out):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(W)) for y in range(H))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/launcher/assets/logo.png")
