#!/usr/bin/env python3
"""Draws the 44 x 44 tray icon (a check mark in a ring) and writes it as a PNG and as a C++
header holding its bytes. Run from anywhere: python3 draw-tray-icon.py"""
import math
import os
import struct
import zlib

SIZE = 44
SAMPLES = 4  # per axis, for smooth edges
HERE = os.path.dirname(os.path.abspath(__file__))


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def shape(x, y, grow):
    """True when (x, y) is inside the glyph widened by `grow` pixels."""
    c = SIZE / 2
    r = math.hypot(x - c, y - c)
    ring = abs(r - 18.5) <= 2.0 + grow
    check = min(seg_dist(x, y, 13.5, 22.5, 19.5, 28.5), seg_dist(x, y, 19.5, 28.5, 31, 16)) <= 2.4 + grow
    return ring or check


def coverage(px, py, grow):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, grow):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def pixels():
    # A light glyph with a thin dark edge reads on dark and light panels alike.
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            fg = coverage(x, y, 0.0)
            edge = coverage(x, y, 1.2)
            under = edge * 0.55
            alpha = fg + under * (1 - fg)  # the glyph composited over its edge
            if alpha <= 0:
                row += bytes(4)
                continue
            # Blend the light glyph over its dark edge.
            light, dark = 0xF4, 0x20
            value = (light * fg + dark * under * (1 - fg)) / alpha
            v = int(round(value))
            row += bytes([v, v, v, int(round(alpha * 255))])
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png():
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(pixels(), 9)) + chunk(b"IEND", b""))


def header(data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    return (
        "#pragma once\n"
        "// The tray icon, 44 x 44 RGBA PNG. Made by resources/draw-tray-icon.py; do not edit.\n"
        "#include <cstdint>\n#include <vector>\n\n"
        "namespace platform {\n\n"
        "inline const std::vector<std::uint8_t>& tray_icon_png() {\n"
        "  static const std::vector<std::uint8_t> bytes{\n" + "\n".join(lines) + "\n  };\n"
        "  return bytes;\n}\n\n}  // namespace platform\n")


if __name__ == "__main__":
    data = png()
    with open(os.path.join(HERE, "tray-icon.png"), "wb") as f:
        f.write(data)
    with open(os.path.join(HERE, "..", "tray-icon-png.hpp"), "w") as f:
        f.write(header(data))
    print("wrote %d bytes" % len(data))
