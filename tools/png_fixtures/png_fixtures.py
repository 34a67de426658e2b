#!/usr/bin/env python3
"""Writes the PNG files the image tests read: the reader's cases (lax chunk layouts, every depth
and colour type, transparency, Adam7, CgBI, a decompression bomb, broken files) into
<out>/reader, and the bundle resources of the UIImage guest program into <out>/bundle.

Usage: png_fixtures.py <out folder>
"""
import os
import struct
import sys
import zlib

SIG = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data, crc=True):
    out = struct.pack(">I", len(data)) + kind + data
    if crc:
        out += struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return out


def ihdr(w, h, depth, ctype, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))


SAMPLES = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def pack_row(samples, depth):
    """Raw samples of one row packed at the depth (MSB first below 8, big-endian at 16)."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, distance, types):
    """Filters each row with its type (cycling through types); returns the scanline bytes."""
    out, prev = bytearray(), None
    for i, row in enumerate(rows):
        t = types[i % len(types)]
        line = bytearray()
        for k, x in enumerate(row):
            a = row[k - distance] if k >= distance else 0
            b = prev[k] if prev is not None else 0
            c = prev[k - distance] if prev is not None and k >= distance else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][t]
            line.append((x - pred) & 0xFF)
        out.append(t)
        out += line
        prev = row
    return bytes(out)


def distance_of(ctype, depth):
    return max(1, (SAMPLES[ctype] * depth + 7) // 8)


def raw_sample(x, y, s, depth, ctype):
    """The sample pattern of the depth table; the unit test computes the same values."""
    return (x * 5 + y * 3 + s * 7 + 1) % (1 << depth)


def depth_image(ctype, depth, w=5, h=3):
    n = SAMPLES[ctype]
    rows = [pack_row([raw_sample(x, y, s, depth, ctype) for x in range(w) for s in range(n)], depth)
            for y in range(h)]
    idat = zlib.compress(filter_rows(rows, distance_of(ctype, depth), [1, 2, 3, 4, 0]))
    plte = chunk(b"PLTE", bytes(v for i in range(256) for v in (i, 255 - i, i ^ 0x55))) if ctype == 3 else b""
    return SIG + ihdr(w, h, depth, ctype) + plte + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def rgba_rows(w, h, pixel):
    return [bytes(v for x in range(w) for v in pixel(x, y)) for y in range(h)]


def simple_rgba(w, h, pixel, types=(0,)):
    idat = zlib.compress(filter_rows(rgba_rows(w, h, pixel), 4, list(types)))
    return SIG + ihdr(w, h, 8, 6) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def grid(x, y):
    return (x * 30 + 10, y * 30 + 5, (x + y) * 15, 200 + x)


def adam7(w, h, pixel):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    data = b""
    for x0, y0, dx, dy in passes:
        if x0 >= w or y0 >= h:
            continue
        rows = [bytes(v for x in range(x0, w, dx) for v in pixel(x, y)) for y in range(y0, h, dy)]
        data += filter_rows(rows, 4, [4, 1])
    return SIG + ihdr(w, h, 8, 6, 1) + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b"")


def reader_cases():
    cases = {}
    cases["rgba.png"] = simple_rgba(4, 3, grid, (0, 1, 2, 3, 4))
    full = simple_rgba(4, 3, grid)
    cases["no_iend.png"] = full[: -12]
    cases["no_crc.png"] = full[: -4]
    # A palette image with its IDAT in three pieces and PLTE and tRNS after it; indexes 4 to 7
    # lie past the four-entry palette.
    rows = [pack_row([(x + y) % 8 for x in range(8)], 4) for y in range(2)]
    z = zlib.compress(filter_rows(rows, 1, [0]))
    plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9]))
    trns = chunk(b"tRNS", bytes([128, 0]))
    pieces = [z[:3], z[3:7], z[7:]]
    cases["split_idat.png"] = (SIG + ihdr(8, 2, 4, 3) + b"".join(chunk(b"IDAT", p) for p in pieces)
                               + plte + trns + chunk(b"IEND", b""))
    cases["palette_ordinary.png"] = (SIG + ihdr(8, 2, 4, 3) + plte + trns + chunk(b"IDAT", z)
                                     + chunk(b"IEND", b""))
    # Every colour type at every depth, the forbidden combinations included.
    for ctype in (0, 2, 3, 4, 6):
        for depth in (1, 2, 4, 8, 16):
            cases["depth_%d_%d.png" % (ctype, depth)] = depth_image(ctype, depth)
    # 16-bit grey with a tRNS key equal to the first pixel's full sample.
    z = zlib.compress(b"\x00" + struct.pack(">HH", 0x1234, 0x1235))
    cases["gray16_trns.png"] = (SIG + ihdr(2, 1, 16, 0) + chunk(b"tRNS", struct.pack(">H", 0x1234))
                                + chunk(b"IDAT", z))
    # 8-bit RGB with a key colour.
    z = zlib.compress(b"\x00" + bytes([1, 2, 3, 1, 2, 4]))
    cases["rgb_trns.png"] = SIG + ihdr(2, 1, 8, 2) + chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3)) + chunk(b"IDAT", z)
    cases["adam7_1x1.png"] = adam7(1, 1, grid)
    cases["adam7_8x8.png"] = adam7(8, 8, grid)
    cases["adam7_5x3.png"] = adam7(5, 3, grid)
    cases["plain_8x8.png"] = simple_rgba(8, 8, grid)
    cases["plain_5x3.png"] = simple_rgba(5, 3, grid)
    # Adam7 data that ends inside its last pass.
    good = adam7(8, 8, grid)
    data = zlib.decompress(good[8 + 25 + 8: -12 - 4])
    cases["adam7_truncated.png"] = SIG + ihdr(8, 8, 8, 6, 1) + chunk(b"IDAT", zlib.compress(data[:-5]))
    cases["width0.png"] = SIG + ihdr(0, 3, 8, 6) + chunk(b"IDAT", zlib.compress(b"\x00\x01\x04"))
    cases["width0_bad_filter.png"] = SIG + ihdr(0, 3, 8, 6) + chunk(b"IDAT", zlib.compress(b"\x00\x05\x00"))
    cases["height0.png"] = SIG + ihdr(7, 0, 8, 6) + chunk(b"IDAT", zlib.compress(b""))
    # CgBI: raw deflate, BGRA, premultiplied: stored B 64, G 32, R 128, A 128.
    raw = zlib.compressobj(6, zlib.DEFLATED, -15)
    deflated = raw.compress(b"\x00" + bytes([64, 32, 128, 128])) + raw.flush()
    cases["cgbi.png"] = (SIG + chunk(b"CgBI", b"\x50\x00\x20\x06") + ihdr(1, 1, 8, 6) + chunk(b"IDAT", deflated)
                         + chunk(b"IEND", b""))
    # A chunk named like CgBI but ending otherwise is skipped: the zlib data then decodes as usual.
    z = zlib.compress(b"\x00" + bytes([64, 32, 128, 128]))
    cases["cgbx.png"] = SIG + chunk(b"CgBx", b"") + ihdr(1, 1, 8, 6) + chunk(b"IDAT", z)
    # A later IHDR replaces the earlier one.
    z = zlib.compress(b"\x00" + bytes([7, 8, 9, 10]))
    cases["two_ihdr.png"] = SIG + ihdr(300, 300, 8, 2) + chunk(b"IDAT", z) + ihdr(1, 1, 8, 6)
    # One pixel whose IDAT inflates to 16 MiB: the rows need 5 bytes of it.
    bomb = zlib.compressobj(9)
    body = bomb.compress(b"\x00" + bytes([1, 2, 3, 4]))
    zeros = bytes(1 << 20)
    for _ in range(16):
        body += bomb.compress(zeros)
    body += bomb.flush()
    cases["bomb.png"] = SIG + ihdr(1, 1, 8, 6) + chunk(b"IDAT", body)
    # Broken files, one per error text.
    cases["short_ihdr.png"] = SIG + chunk(b"IHDR", struct.pack(">IIBBBB", 1, 1, 8, 6, 0, 0))
    cases["too_large.png"] = SIG + ihdr(5000, 5000, 8, 6) + chunk(b"IDAT", zlib.compress(b"\x00" * 10))
    cases["truncated_chunk.png"] = SIG + ihdr(1, 1, 8, 6) + struct.pack(">I", 100) + b"IDAT" + b"\x00" * 10
    cases["no_ihdr.png"] = SIG + chunk(b"IDAT", zlib.compress(b"\x00\x00\x00\x00\x00"))
    cases["bad_type.png"] = SIG + ihdr(1, 1, 8, 5) + chunk(b"IDAT", zlib.compress(b"\x00\x00"))
    cases["bad_depth.png"] = SIG + ihdr(1, 1, 3, 0) + chunk(b"IDAT", zlib.compress(b"\x00\x00"))
    cases["corrupt_zlib.png"] = SIG + ihdr(1, 1, 8, 6) + chunk(b"IDAT", b"\x78\x9c\xff\xff\xff\xff")
    cases["bad_filter.png"] = SIG + ihdr(1, 1, 8, 6) + chunk(b"IDAT", zlib.compress(b"\x05\x00\x00\x00\x00"))
    cases["short_rows.png"] = SIG + ihdr(2, 2, 8, 6) + chunk(b"IDAT", zlib.compress(b"\x00" * 9))
    cases["bad_signature.png"] = b"\x89PNG\r\n\x1a\x0b" + ihdr(1, 1, 8, 6)
    return cases


def cgbi_image(w, h, bgra):
    """The phone's optimised form: a CgBI chunk first, raw deflate, BGRA premultiplied."""
    raw = zlib.compressobj(6, zlib.DEFLATED, -15)
    rows = b"".join(b"\x00" + bytes(bgra) * w for _ in range(h))
    deflated = raw.compress(rows) + raw.flush()
    return (SIG + chunk(b"CgBI", b"\x50\x00\x20\x06") + ihdr(w, h, 8, 6) + chunk(b"IDAT", deflated)
            + chunk(b"IEND", b""))


def bundle_resources():
    def solid(w, h, rgba):
        return simple_rgba(w, h, lambda x, y: rgba)
    return {
        "Backdrop@2x.png": cgbi_image(4, 2, (64, 32, 128, 128)),
        "Icon.png": solid(4, 2, (255, 0, 0, 255)),
        "Icon@2x.png": solid(8, 4, (0, 255, 0, 255)),
        "Plain.png": solid(6, 3, (0, 0, 255, 255)),
        "AppIcon@2x.png": solid(300, 300, (0, 128, 255, 255)),
        "Broken@2x.jpg": b"\xff\xd8 this is no JPEG",
        "Broken.jpg": solid(2, 2, (1, 2, 3, 255)),
        "Tile.png": simple_rgba(2, 2, lambda x, y: [(255, 0, 0, 255), (0, 255, 0, 255),
                                                      (0, 0, 255, 255), (255, 255, 0, 255)][y * 2 + x]),
    }


def main():
    out = sys.argv[1]
    for sub, files in (("reader", reader_cases()), ("bundle", bundle_resources())):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, sub, name), "wb") as f:
                f.write(data)
    with open(os.path.join(out, "stamp"), "w") as f:
        f.write("done\n")


if __name__ == "__main__":
    main()
