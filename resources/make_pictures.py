#!/usr/bin/env python3
"""Makes the pictures the binaries carry, by resource number, and writes them as one C++ table.

Usage: make_pictures.py ICON_DIR OUTPUT [SHEET.ppm]

Command pictures (save, delete, search, print ...) come from the Tango icon set (public domain,
Debian package tango-icon-theme, ICON_DIR is its folder, /usr/share/icons/Tango); pictures the set
has no subject for (window arrangements, the sort order, the green tick, duplicating, the tool bar's
scroll and separator bitmaps, the pointers) and the program's own splash, about, window and library
pictures are drawn here. The build runs this script; resources/README.md lists what stands for
which number. With a third argument the script also writes a contact sheet of the command pictures,
four times enlarged, for a person to look at. The output is deterministic.
"""
import math
import os
import struct
import sys
import zlib

FACE = (0xC0, 0xC0, 0xC0)  # the pale grey of buttons and tool bars that the pictures stand on


class IconSetMissing(Exception):
    pass


# --- Pictures as rows of ARGB pixels, y down -----------------------------------------------------

class Picture:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        fill = 0 if fill is None else argb(fill)
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = argb(colour)

    def paint(self, inside, colour, box, samples=4):
        """Fills the pixels inside box (x1, y1, x2, y2) for which inside(x, y) holds, edges smoothed
        over the colour below."""
        for y in range(max(0, math.floor(box[1])), min(self.h, math.ceil(box[3]) + 1)):
            for x in range(max(0, math.floor(box[0])), min(self.w, math.ceil(box[2]) + 1)):
                hits = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                           for i in range(samples) for j in range(samples))
                if hits:
                    self.blend(x, y, colour, hits / (samples * samples))

    def blend(self, x, y, rgb, alpha):
        old = self.px[y][x]
        if old >> 24 == 0:
            if alpha >= 0.5:
                self.px[y][x] = argb(rgb)
            return
        mixed = tuple(round(c * alpha + ((old >> s) & 0xFF) * (1 - alpha)) for c, s in zip(rgb, (16, 8, 0)))
        self.px[y][x] = argb(mixed)

    def rect(self, x1, y1, x2, y2, colour):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.set(x, y, colour)

    def frame(self, x1, y1, x2, y2, colour):
        for x in range(x1, x2 + 1):
            self.set(x, y1, colour)
            self.set(x, y2, colour)
        for y in range(y1, y2 + 1):
            self.set(x1, y, colour)
            self.set(x2, y, colour)

    def disc(self, cx, cy, r, colour):
        self.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour):
        self.paint(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r, cy - r, cx + r, cy + r))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                    hit = not hit
            return hit
        self.paint(inside, colour, bounds(points, 0))

    def stroke(self, points, width, colour):
        """A line through the points, width pixels wide, with round joints."""
        def near(x, y):
            for (x1, y1), (x2, y2) in zip(points, points[1:]):
                dx, dy = x2 - x1, y2 - y1
                t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
                if (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= (width / 2) ** 2:
                    return True
            return False
        self.paint(near, colour, bounds(points, width / 2))

    def text(self, x, y, s, colour, scale=1):
        for ch in s:
            glyph = GLYPHS[ch]
            for row in range(5):
                for col in range(3):
                    if glyph[row * 3 + col] == '1':
                        self.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, colour)
            x += 4 * scale

    def centred_text(self, y, s, colour, scale=1):
        width = len(s) * 4 * scale - scale
        self.text((self.w - width) // 2, y, s, colour, scale)


def bounds(points, margin):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin


def argb(colour):
    if isinstance(colour, int):
        return colour
    r, g, b = colour
    return 0xFF000000 | r << 16 | g << 8 | b


GLYPHS = {  # 3 x 5, rows top down
    'A': '010101111101101', 'B': '110101110101110', 'C': '011100100100011', 'D': '110101101101110',
    'E': '111100110100111', 'F': '111100110100100', 'G': '011100101101011', 'H': '101101111101101',
    'I': '111010010010111', 'K': '101101110101101', 'L': '100100100100111', 'M': '101111111101101',
    'N': '110101101101101', 'O': '010101101101010', 'P': '110101110100100', 'R': '110101110101101',
    'S': '011100010001110', 'T': '111010010010010', 'U': '101101101101111', 'V': '101101101101010',
    'W': '101101111111101', 'Z': '111001010100111', ' ': '000000000000000',
}

BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (128, 128, 128), (64, 64, 64)
NAVY, BLUE = (0x20, 0x4A, 0x87), (0x34, 0x65, 0xA4)
GREEN, DARKGREEN, RED, DARKRED = (0x73, 0xD2, 0x16), (0x4E, 0x9A, 0x06), (0xEF, 0x29, 0x29), (0xA4, 0, 0)
ORANGE, PLUM, TEAL = (0xF5, 0x79, 0x00), (0x75, 0x50, 0x7B), (0, 0x80, 0x80)


# --- Reading the icon set's PNG files -------------------------------------------------------------

def unfilter(raw, w, h, channels):
    stride = w * channels
    rows, previous = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        previous = line
    return rows


def read_png(path):
    """Decodes an 8-bit PNG (grey, grey and alpha, RGB, RGBA or palette) to a Picture."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s is not a PNG file' % path)
    pos, idat, palette, alpha_table = 8, b'', None, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'tRNS':
            alpha_table = body
        elif kind == b'IDAT':
            idat += body
    if depth != 8 or interlace:
        raise ValueError('%s: only 8-bit, non-interlaced PNG files are read' % path)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    picture = Picture(w, h)
    for y, line in enumerate(unfilter(zlib.decompress(idat), w, h, channels)):
        for x in range(w):
            px = line[x * channels:(x + 1) * channels]
            if ctype == 6:
                r, g, b, a = px
            elif ctype == 2:
                (r, g, b), a = px, 255
            elif ctype == 4:
                r = g = b = px[0]
                a = px[1]
            elif ctype == 0:
                r = g = b = px[0]
                a = 255
            else:
                r, g, b = palette[px[0]]
                a = alpha_table[px[0]] if px[0] < len(alpha_table) else 255
            picture.px[y][x] = a << 24 | r << 16 | g << 8 | b
    return picture


def on_face(icon, size):
    """An icon centred on a face-coloured square; half-transparent edges are mixed into the face
    because the host draws a picture's pixels either fully or not at all."""
    p = Picture(size, size, FACE)
    x0, y0 = (size - icon.w) // 2, (size - icon.h) // 2
    for y in range(icon.h):
        for x in range(icon.w):
            a = (icon.px[y][x] >> 24) / 255
            if a:
                p.blend(x0 + x, y0 + y, tuple((icon.px[y][x] >> s) & 0xFF for s in (16, 8, 0)), a)
    return p


def transparent(icon):
    """An icon whose nearly transparent pixels stay transparent, the rest mixed over the face."""
    p = Picture(icon.w, icon.h)
    for y in range(icon.h):
        for x in range(icon.w):
            a = (icon.px[y][x] >> 24) / 255
            if a >= 0.25:
                p.px[y][x] = argb(tuple(round(((icon.px[y][x] >> s) & 0xFF) * a + f * (1 - a))
                                        for s, f in zip((16, 8, 0), FACE)))
    return p


# --- Pictures drawn here ---------------------------------------------------------------------------

def small_window(p, x1, y1, x2, y2):
    p.rect(x1, y1, x2, y2, WHITE)
    p.frame(x1, y1, x2, y2, DARK)
    p.rect(x1 + 1, y1 + 1, x2 - 1, y1 + 2, BLUE)


def window_command(kind):
    p = Picture(20, 20, FACE)
    if kind == 'cascade':
        small_window(p, 2, 2, 12, 11)
        small_window(p, 5, 5, 15, 14)
        small_window(p, 8, 8, 18, 17)
    elif kind == 'horizontal':
        small_window(p, 2, 2, 17, 9)
        small_window(p, 2, 10, 17, 17)
    elif kind == 'vertical':
        small_window(p, 2, 2, 9, 17)
        small_window(p, 10, 2, 17, 17)
    elif kind == 'minimise':
        for x in (2, 10):
            p.rect(x, 13, x + 7, 16, BLUE)
            p.frame(x, 13, x + 7, 16, DARK)
        p.polygon([(6, 3), (14, 3), (10, 9)], NAVY)
    elif kind == 'normal':
        small_window(p, 3, 3, 16, 16)
        p.polygon([(10, 7), (14, 13), (6, 13)], NAVY)
    elif kind == 'close':
        small_window(p, 2, 3, 17, 16)
        p.stroke([(6, 7), (13, 14)], 2.2, RED)
        p.stroke([(13, 7), (6, 14)], 2.2, RED)
    return p


def duplicate(copy_icon):
    """Two pages with a green plus: the record copied into a new one."""
    p = on_face(copy_icon, 20)
    p.rect(12, 14, 19, 17, DARKGREEN)
    p.rect(14, 12, 17, 19, DARKGREEN)
    p.rect(13, 15, 18, 16, GREEN)
    p.rect(15, 13, 16, 18, GREEN)
    return p


def green_tick():
    p = Picture(20, 20, FACE)
    p.stroke([(3.5, 10.5), (8, 15), (16.5, 4.5)], 3.4, DARKGREEN)
    p.stroke([(3.5, 10.5), (8, 15), (16.5, 4.5)], 1.8, GREEN)
    return p


def sort_order():
    p = Picture(20, 20, FACE)
    p.text(2, 0, 'A', NAVY, 2)
    p.text(2, 10, 'Z', NAVY, 2)
    p.rect(14, 2, 15, 13, DARK)
    p.polygon([(11, 12), (18.5, 12), (14.75, 18)], DARK)
    return p


def scroll_bitmap(direction):
    p = Picture(12, 20, FACE)
    if direction < 0:
        p.polygon([(3, 10), (9, 5), (9, 15)], BLACK)
    else:
        p.polygon([(9, 10), (3, 5), (3, 15)], BLACK)
    return p


def separator_bitmap():
    p = Picture(8, 20, FACE)
    p.rect(3, 1, 3, 18, GREY)
    p.rect(4, 1, 4, 18, WHITE)
    return p


def emblem(p, cx, cy, r):
    """The program's emblem: two offer sheets side by side on a blue disc, a tick choosing one."""
    p.disc(cx, cy, r, NAVY)
    p.disc(cx, cy, r * 0.9, BLUE)
    for dx, h in ((-0.42, 0.75), (0.08, 0.55)):
        x1, x2 = cx + dx * r, cx + (dx + 0.36) * r
        p.polygon([(x1, cy + 0.45 * r), (x2, cy + 0.45 * r), (x2, cy + (0.45 - h) * r), (x1, cy + (0.45 - h) * r)],
                  WHITE)
    p.stroke([(cx - 0.15 * r, cy + 0.15 * r), (cx + 0.1 * r, cy + 0.4 * r), (cx + 0.6 * r, cy - 0.45 * r)],
             max(1.5, 0.14 * r), GREEN)


def splash_picture():
    p = Picture(320, 200, (0xEE, 0xEE, 0xEC))
    p.frame(0, 0, 319, 199, NAVY)
    p.rect(1, 1, 318, 56, NAVY)
    p.centred_text(14, 'VOROVOZ', WHITE, 6)
    emblem(p, 160, 112, 38)
    p.centred_text(162, 'ANFRAGEN  ANGEBOTE  VERGLEICH', NAVY, 2)
    p.centred_text(182, 'EINKAUF', GREY, 2)
    return p


def about_picture():
    p = Picture(120, 120, WHITE)
    p.frame(0, 0, 119, 119, NAVY)
    emblem(p, 60, 48, 36)
    p.centred_text(96, 'VOROVOZ', NAVY, 3)
    return p


def window_icon(label, colour):
    p = Picture(32, 32)
    p.rect(1, 3, 30, 28, WHITE)
    p.frame(1, 3, 30, 28, DARK)
    p.rect(2, 4, 29, 9, colour)
    p.centred_text(14, label, colour, 2)
    return p


def program_icon():
    p = Picture(32, 32)
    emblem(p, 16, 16, 15.5)
    return p


def library_picture():
    p = Picture(100, 100, WHITE)
    p.frame(0, 0, 99, 99, TEAL)
    p.rect(8, 8, 91, 60, TEAL)
    p.centred_text(19, 'DV', WHITE, 6)
    p.centred_text(72, 'DEVAVID', TEAL, 3)
    return p


def arrow_pointer():
    p = Picture(32, 32)
    p.polygon([(0, 0), (0, 17), (4.5, 13), (8, 21), (10.5, 20), (7, 12.5), (12.5, 12.5)], BLACK)
    p.polygon([(1.2, 2.8), (1.2, 14.5), (4.8, 11.2), (8.6, 19.4), (9.3, 19.1), (5.7, 11.3), (10, 11.3)], WHITE)
    return p


def hand_pointer():
    p = Picture(32, 32)
    p.rect(6, 0, 9, 12, WHITE)
    p.frame(6, 0, 9, 12, BLACK)
    p.rect(6, 10, 21, 24, WHITE)
    p.frame(5, 10, 22, 25, BLACK)
    for x in (12, 16, 20):
        p.rect(x, 10, x, 16, BLACK)
    return p


def logo_picture():
    p = Picture(64, 64)
    p.ring(32, 32, 31, 6, (0, 0, 0x80))
    p.text(13, 22, 'CE', (0xFF, 0, 0), 5)
    return p


# --- What stands for which number -----------------------------------------------------------------

# Command pictures of the program from the icon set (its 16-pixel size): number -> (icon, size of
# the picture). resources/README.md says what each one stands for.
TANGO = {
    2006: ('actions/go-last', 20), 2007: ('actions/go-first', 20), 2009: ('actions/edit-find', 20),
    2010: ('actions/document-new', 20), 2011: ('actions/address-book-new', 20),
    2012: ('actions/document-print', 16), 2017: ('actions/edit-delete', 20),
    2018: ('actions/go-previous', 20), 2019: ('actions/go-next', 20),
    2029: ('actions/system-log-out', 20), 2030: ('actions/edit-copy', 16), 2031: ('actions/edit-paste', 20),
    2032: ('actions/edit-cut', 20), 2034: ('actions/document-save', 20), 2035: ('actions/process-stop', 20),
    2036: ('actions/edit-undo', 20), 2038: ('apps/help-browser', 20), 2066: ('actions/go-up', 20),
    2067: ('actions/go-down', 20), 2069: ('mimetypes/x-office-document', 20),
    2103: ('actions/contact-new', 20), 2104: ('mimetypes/x-office-address-book', 20),
    2105: ('apps/system-users', 20), 2106: ('actions/mail-message-new', 20),
    2107: ('mimetypes/x-office-spreadsheet', 20), 2110: ('actions/edit-copy', 20),
    2111: ('actions/document-print', 20), 2112: ('apps/accessories-calculator', 20),
    2113: ('apps/system-file-manager', 20), 2114: ('apps/accessories-text-editor', 16),
}

# The host's message-box icons, from the icon set at 32 pixels.
SYSTEM_ICONS = {11: 'status/dialog-information', 12: 'apps/help-browser', 13: 'status/dialog-error',
                14: 'status/dialog-warning'}


def icon(icon_dir, name, size):
    path = os.path.join(icon_dir, '%dx%d' % (size, size), name + '.png')
    if not os.path.isfile(path):
        raise IconSetMissing(path)
    return read_png(path)


def catalogue(icon_dir):
    program = {n: on_face(icon(icon_dir, name, 16), size) for n, (name, size) in TANGO.items()}
    for n, kind in ((2002, 'close'), (2025, 'horizontal'), (2026, 'vertical'), (2027, 'minimise'),
                    (2028, 'cascade'), (2041, 'normal')):
        program[n] = window_command(kind)
    program[2115] = duplicate(icon(icon_dir, 'actions/edit-copy', 16))
    program[2033] = green_tick()
    program[2109] = sort_order()
    program[2020] = scroll_bitmap(-1)
    program[2021] = scroll_bitmap(+1)
    program[2024] = separator_bitmap()
    program[2101] = about_picture()
    program[2102] = splash_picture()
    program[1] = program_icon()
    for n, label, colour in [(210, 'US', DARKGREEN), (211, 'LI', ORANGE), (212, 'LG', PLUM),
                             (213, 'AN', BLUE), (214, 'AG', DARKRED)]:
        program[n] = window_icon(label, colour)
    program[2500] = hand_pointer()
    library = {2409: library_picture()}
    system = {n: transparent(icon(icon_dir, name, 32)) for n, name in SYSTEM_ICONS.items()}
    system[1] = arrow_pointer()
    system[9000] = logo_picture()
    return {'program': program, 'library': library, 'system': system}


def write_table(pictures_by_module, out):
    arrays, table = [], []
    for module, pictures in pictures_by_module.items():
        for n, picture in sorted(pictures.items()):
            name = 'k%s%d' % (module.capitalize(), n)
            pixels = [p for row in picture.px for p in row]
            body = ',\n'.join(','.join('0x%08X' % p for p in pixels[i:i + 12]) for i in range(0, len(pixels), 12))
            arrays.append('constexpr std::uint32_t %s[] = {\n%s};\n' % (name, body))
            table.append('    {ResourceModule::%s, %d, %d, %d, %s},' % (module, n, picture.w, picture.h, name))
    text = ('// Made by resources/make_pictures.py at build time; included by platform/gfx/resources.cpp.\n'
            '// Pixels are ARGB, rows top down.\n\n' + '\n'.join(arrays) +
            '\nconstexpr PictureSource kPictures[] = {\n' + '\n'.join(table) + '\n};\n')
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + '.part', 'w') as f:
        f.write(text)
    os.replace(out + '.part', out)


def write_sheet(program, path):
    numbers = sorted(n for n, p in program.items() if p.w <= 20 and p.h <= 20)
    cell, scale = 24, 4
    sheet = Picture(cell * 10 * scale, cell * math.ceil(len(numbers) / 10) * scale, WHITE)
    for i, n in enumerate(numbers):
        p = program[n]
        for y in range(p.h):
            for x in range(p.w):
                x0, y0 = ((i % 10) * cell + x) * scale, ((i // 10) * cell + y) * scale
                sheet.rect(x0, y0, x0 + scale - 1, y0 + scale - 1, p.px[y][x] if p.px[y][x] >> 24 else WHITE)
    with open(path, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (sheet.w, sheet.h))
        f.write(bytes(c for row in sheet.px for p in row for c in ((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)))
    print('in reading order:', ' '.join(str(n) for n in numbers))


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit('usage: make_pictures.py ICON_DIR OUTPUT [SHEET.ppm]')
    try:
        pictures = catalogue(argv[1])
    except IconSetMissing as missing:
        sys.exit('make_pictures.py: the Tango icon set is missing (%s); install the Debian package '
                 'tango-icon-theme (scripts/install-deps.sh does)' % missing)
    write_table(pictures, argv[2])
    if len(argv) == 4:
        write_sheet(pictures['program'], argv[3])


if __name__ == '__main__':
    main(sys.argv)
