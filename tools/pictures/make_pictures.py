#!/usr/bin/env python3
"""Draws the toolbar button pictures and the transfer animation strip and
writes them as IFF ILBM files into the program drawer.

    make_pictures.py DRAWER

writes DRAWER/Buttons/Grel/_n_{back,forward,home,reload,find,print,stop}.iff
(24 x 24, 16 colours, colour 0 transparent) and DRAWER/TransferAnim (16
frames of 42 x 36 side by side; frame 0 is the picture at rest). Every
picture is drawn here from simple shapes; nothing is copied from elsewhere.
"""

import math
import os
import struct
import sys

# The palette: index -> (red, green, blue).
PALETTE = [
    (0xB0, 0xB0, 0xB0),  # 0 transparent (the button's background shows)
    (0x20, 0x20, 0x28),  # 1 outline
    (0xFF, 0xFF, 0xFF),  # 2 white
    (0x3C, 0xA0, 0x3C),  # 3 green
    (0x8C, 0xD8, 0x78),  # 4 light green
    (0xC8, 0x32, 0x28),  # 5 red
    (0xF0, 0x8C, 0x78),  # 6 light red
    (0x2C, 0x64, 0xC8),  # 7 blue
    (0x8C, 0xB4, 0xF0),  # 8 light blue
    (0xE8, 0xD8, 0xA8),  # 9 beige
    (0x8C, 0x5A, 0x32),  # 10 brown
    (0x78, 0x78, 0x80),  # 11 dark grey
    (0xD0, 0xD0, 0xD8),  # 12 light grey
    (0xF0, 0xC8, 0x30),  # 13 yellow
    (0x50, 0x50, 0x58),  # 14 grey
    (0x18, 0x38, 0x78),  # 15 dark blue
]

BUTTON_SIZE = 24
FRAME_WIDTH, FRAME_HEIGHT, FRAMES = 42, 36, 16


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [0] * (width * height)

    def shape(self, inside, colour, outline=1, shade=None):
        """Fills the pixels whose centre is inside, rings them with the
        outline colour, and gives the upper-left half a lighter shade."""
        mask = [[inside(x + 0.5, y + 0.5) for x in range(self.width)] for y in range(self.height)]
        for y in range(self.height):
            for x in range(self.width):
                if not mask[y][x]:
                    continue
                edge = any(
                    not (0 <= x + dx < self.width and 0 <= y + dy < self.height and mask[y + dy][x + dx])
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge and outline is not None:
                    self.pixels[y * self.width + x] = outline
                elif shade is not None and shade(x + 0.5, y + 0.5):
                    self.pixels[y * self.width + x] = colour[1]
                else:
                    self.pixels[y * self.width + x] = colour[0] if isinstance(colour, tuple) else colour

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                value = other.pixels[y * other.width + x]
                if value:
                    self.pixels[(top + y) * self.width + left + x] = value


def polygon(points):
    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner, start=None, end=None):
    """A ring, or the part of it between two angles (degrees, counter-clockwise from the right)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not inner <= d <= outer:
            return False
        if start is None:
            return True
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def either(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def upper_left(size):
    return lambda x, y: x + y < size * 0.9


def arrow(pointing_right):
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    points = [(2, 12), (12, 2), (12, 8), (21, 8), (21, 16), (12, 16), (12, 22)]
    if pointing_right:
        points = [(BUTTON_SIZE - x, y) for x, y in points]
    c.shape(polygon(points), (3, 4), shade=lambda x, y: y < 11)
    return c


def home():
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    c.shape(polygon([(5, 11), (19, 11), (19, 22), (5, 22)]), (9, 2), shade=lambda x, y: x < 9)
    c.shape(polygon([(12, 2), (23, 12), (1, 12)]), (5, 6), shade=lambda x, y: x < 12 and y < 8)
    c.shape(polygon([(10, 15), (14, 15), (14, 22), (10, 22)]), 10)
    c.shape(polygon([(16, 3), (19, 3), (19, 8), (16, 5)]), 11)
    return c


def reload():
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    c.shape(ring(12, 13, 9.5, 5.5, 100, 20), (7, 8), shade=lambda x, y: y < 12)
    # The head at the ring's end, pointing along it.
    c.shape(polygon([(15, 2), (23, 8), (14, 11)]), (7, 8))
    return c


def find():
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    c.shape(segment(14.5, 14.5, 21, 21, 4.5), (10, 10))
    c.shape(disc(9.5, 9.5, 7.5), (12, 2), shade=upper_left(16))
    c.shape(ring(9.5, 9.5, 8.5, 6.0), (11, 11))
    return c


def printer():
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    c.shape(polygon([(6, 1), (18, 1), (18, 9), (6, 9)]), 2)
    c.shape(polygon([(2, 8), (22, 8), (22, 17), (2, 17)]), (14, 11), shade=lambda x, y: y < 11)
    c.shape(polygon([(5, 14), (19, 14), (19, 23), (5, 23)]), 2)
    for y in (17, 20):
        c.shape(polygon([(7, y), (17, y), (17, y + 1), (7, y + 1)]), 11, outline=None)
    c.shape(disc(19, 11, 1.2), 13, outline=None)
    return c


def stop():
    c = Canvas(BUTTON_SIZE, BUTTON_SIZE)
    r, cx = 11.0, 12.0
    corners = [(cx + r * math.cos(math.radians(22.5 + 45 * i)), cx + r * math.sin(math.radians(22.5 + 45 * i)))
               for i in range(8)]
    c.shape(polygon(corners), (5, 6), shade=upper_left(20))
    c.shape(polygon([(6, 10), (18, 10), (18, 14), (6, 14)]), 2, outline=None)
    return c


def anim_frame(index):
    """A globe with a satellite: at rest (frame 0) it sits at the top; frames
    1 to 14 carry it once around, while the globe's meridian turns."""
    c = Canvas(FRAME_WIDTH, FRAME_HEIGHT)
    cx, cy = FRAME_WIDTH / 2, FRAME_HEIGHT / 2
    c.shape(disc(cx, cy, 11), (7, 8), outline=15, shade=lambda x, y: (x - cx) + (y - cy) < -6)
    turn = (index % 15) / 15.0
    offset = math.sin(turn * 2 * math.pi) * 9
    c.shape(lambda x, y: abs((x - cx - offset) ** 2 / max(1.0, abs(offset) + 1) ** 2 +
                             (y - cy) ** 2 / 100.0 - 1) < 0.12 and (x - cx) ** 2 + (y - cy) ** 2 < 110,
            3, outline=None)
    c.shape(lambda x, y: abs(y - cy) < 0.8 and (x - cx) ** 2 < 110, 3, outline=None)
    angle = math.pi / 2 + turn * 2 * math.pi
    sx, sy = cx + math.cos(angle) * 16, cy - math.sin(angle) * 14
    c.shape(disc(sx, sy, 3.2), (13, 2), shade=lambda x, y: x < sx and y < sy)
    return c


def byterun1(row):
    """ByteRun1: repeats of three or more bytes as runs, the rest as literals."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            out += struct.pack('b', 1 - run) + bytes([row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128:
            if i + 2 < len(row) and row[i] == row[i + 1] == row[i + 2]:
                break
            i += 1
        out += bytes([i - start - 1]) + bytes(row[start:i])
    return bytes(out)


def chunk(name, data):
    return name + struct.pack('>I', len(data)) + data + (b'\0' if len(data) & 1 else b'')


def ilbm(canvas, depth=4):
    width, height = canvas.width, canvas.height
    row_bytes = 2 * ((width + 15) // 16)
    body = bytearray()
    for y in range(height):
        for plane in range(depth):
            row = bytearray(row_bytes)
            for x in range(width):
                if (canvas.pixels[y * width + x] >> plane) & 1:
                    row[x // 8] |= 0x80 >> (x % 8)
            body += byterun1(row)
    # Masking 2: colour 0 is transparent; compression 1: ByteRun1.
    bmhd = struct.pack('>HHhhBBBBHBBhh', width, height, 0, 0, depth, 2, 1, 0, 0, 1, 1, width, height)
    cmap = b''.join(bytes(colour) for colour in PALETTE[:1 << depth])
    chunks = chunk(b'BMHD', bmhd) + chunk(b'CMAP', cmap) + chunk(b'BODY', bytes(body))
    return b'FORM' + struct.pack('>I', 4 + len(chunks)) + b'ILBM' + chunks


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    partial = path + '.new'
    with open(partial, 'wb') as out:
        out.write(data)
    os.replace(partial, path)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_pictures.py DRAWER')
    drawer = sys.argv[1]
    buttons = {
        'back': arrow(False), 'forward': arrow(True), 'home': home(), 'reload': reload(),
        'find': find(), 'print': printer(), 'stop': stop(),
    }
    for name, canvas in buttons.items():
        write(os.path.join(drawer, 'Buttons', 'Grel', '_n_%s.iff' % name), ilbm(canvas))
    strip = Canvas(FRAME_WIDTH * FRAMES, FRAME_HEIGHT)
    for index in range(FRAMES):
        strip.blit(anim_frame(index), FRAME_WIDTH * index, 0)
    write(os.path.join(drawer, 'TransferAnim'), ilbm(strip))


if __name__ == '__main__':
    main()
