#!/usr/bin/env python3
"""Draws the placeholder pictures the binaries carry and writes them as XPM files, plus
pictures.inc, the table platform/gfx/resources.cpp compiles in.

The pictures are our own: plain shapes and a 3x5 pixel alphabet, no artwork from elsewhere.
Run it again after a change (python3 resources/make_pictures.py); the output is deterministic.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette of every picture: XPM key -> colour ("None" is transparent).
COLORS = {
    ' ': 'None', '.': '#FFFFFF', 'k': '#000000', 'g': '#808080', 'l': '#C0C0C0',
    'b': '#0000FF', 'B': '#000080', 'r': '#FF0000', 'R': '#800000', 'y': '#FFFF00',
    'G': '#008000', 'c': '#00FFFF', 'C': '#008080', 'm': '#800080', 'o': '#FF8000',
}

GLYPHS = {  # 3 x 5, rows top down
    '0': '111101101101111', '1': '010110010010111', '2': '111001111100111', '3': '111001111001111',
    '4': '101101111001001', '5': '111100111001111', '6': '111100111101111', '7': '111001010010010',
    '8': '111101111101111', '9': '111101111001111', 'A': '010101111101101', 'B': '110101110101110',
    'C': '011100100100011', 'D': '110101101101110', 'E': '111100110100111', 'F': '111100110100100',
    'G': '011100101101011', 'H': '101101111101101', 'I': '111010010010111', 'J': '001001001101010',
    'K': '101101110101101', 'L': '100100100100111', 'M': '101111111101101', 'N': '110101101101101',
    'O': '010101101101010', 'P': '110101110100100', 'Q': '010101101110011', 'R': '110101110101101',
    'S': '011100010001110', 'T': '111010010010010', 'U': '101101101101111', 'V': '101101101101010',
    'W': '101101111111101', 'X': '101101010101101', 'Y': '101101010010010', 'Z': '111001010100111',
    '?': '111001010000010', '!': '010010010000010', 'i': '010000010010010', '<': '001010100010001',
    '>': '100010001010100', ' ': '000000000000000',
}


class Picture:
    def __init__(self, w, h, fill=' '):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):  # y down, as XPM rows
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.set(x, y, c)

    def frame(self, x1, y1, x2, y2, c):
        for x in range(x1, x2 + 1):
            self.set(x, y1, c)
            self.set(x, y2, c)
        for y in range(y1, y2 + 1):
            self.set(x1, y, c)
            self.set(x2, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, width, c):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - width <= d <= r:
                    self.set(x, y, c)

    def triangle(self, x1, y1, x2, y2, c):  # apex at the top middle
        for y in range(y1, y2 + 1):
            half = (x2 - x1) / 2 * (y - y1 + 1) / (y2 - y1 + 1)
            mid = (x1 + x2) / 2
            for x in range(x1, x2 + 1):
                if abs(x + 0.5 - mid - 0.5) <= half:
                    self.set(x, y, c)

    def diamond(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if abs(x + 0.5 - cx) + abs(y + 0.5 - cy) <= r:
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            g = GLYPHS[ch]
            for row in range(5):
                for col in range(3):
                    if g[row * 3 + col] == '1':
                        self.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, c)
            x += 4 * scale

    def text_width(self, s, scale=1):
        return len(s) * 4 * scale - scale

    def centred_text(self, y, s, c, scale=1):
        self.text((self.w - self.text_width(s, scale)) // 2, y, s, c, scale)

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        lines = ['/* XPM */', 'static const char* const %s[] = {' % name,
                 '"%d %d %d 1",' % (self.w, self.h, len(used))]
        lines += ['"%s c %s",' % (c, COLORS[c]) for c in used]
        lines += ['"%s",' % ''.join(row) for row in self.px]
        lines[-1] = lines[-1].rstrip(',')
        lines.append('};')
        return '\n'.join(lines) + '\n'


SHAPES = ['disc', 'square', 'triangle', 'diamond']
SHADES = ['b', 'G', 'r', 'C', 'm', 'o', 'B', 'R']


def tool_bitmap(n):
    """A tool-bar or button bitmap: a coloured shape on the face colour and the last two digits."""
    p = Picture(20, 20, 'l')
    shade = SHADES[n % len(SHADES)]
    shape = SHAPES[(n // len(SHADES)) % len(SHAPES)]
    if shape == 'disc':
        p.disc(10, 7, 6, shade)
    elif shape == 'square':
        p.rect(4, 1, 15, 12, shade)
    elif shape == 'triangle':
        p.triangle(3, 1, 16, 12, shade)
    else:
        p.diamond(10, 7, 7, shade)
    p.centred_text(14, '%02d' % (n % 100), 'k')
    return p


def scroll_bitmap(text):
    p = Picture(12, 20, 'l')
    p.text(4, 7, text, 'k')
    return p


def separator_bitmap():
    p = Picture(8, 20, 'l')
    p.rect(3, 1, 3, 18, 'g')
    p.rect(4, 1, 4, 18, '.')
    return p


def about_picture():
    p = Picture(120, 120, '.')
    p.frame(0, 0, 119, 119, 'B')
    p.disc(60, 46, 34, 'b')
    p.ring(60, 46, 34, 3, 'B')
    p.centred_text(32, 'VO', '.', 5)
    p.centred_text(92, 'VOROVOZ', 'B', 3)
    return p


def splash_picture():
    p = Picture(320, 200, 'l')
    p.frame(0, 0, 319, 199, 'B')
    p.rect(10, 10, 309, 70, 'B')
    p.centred_text(20, 'VOROVOZ', '.', 8)
    p.centred_text(100, 'ANFRAGEN UND ANGEBOTE', 'B', 3)
    for i in range(5):
        p.disc(60 + 50 * i, 160, 14, SHADES[i])
    return p


def window_icon(label, shade):
    p = Picture(32, 32)
    p.rect(2, 2, 29, 29, shade)
    p.frame(2, 2, 29, 29, 'k')
    p.rect(3, 3, 28, 8, 'B')
    p.centred_text(13, label, '.', 2)
    return p


def arrow_pointer(fill):
    p = Picture(32, 32)
    for y in range(18):
        for x in range(y // 1 + 1):
            if x <= y * 0.6:
                p.set(x, y, fill)
    for y in range(18):
        p.set(0, y, 'k')
        p.set(int(y * 0.6), y, 'k')
    for x in range(11):
        p.set(x, 17, 'k')
    p.rect(5, 17, 7, 24, fill)
    p.frame(5, 17, 8, 25, 'k')
    return p


def hand_pointer():
    p = Picture(32, 32)
    p.rect(6, 0, 9, 12, '.')
    p.frame(6, 0, 9, 12, 'k')
    p.rect(6, 10, 21, 24, '.')
    p.frame(5, 10, 22, 25, 'k')
    for x in (12, 16, 20):
        p.rect(x, 10, x, 16, 'k')
    return p


def system_icon(kind):
    p = Picture(32, 32)
    if kind == 11:
        p.disc(16, 16, 15, 'b')
        p.centred_text(6, 'i', '.', 4)
    elif kind == 12:
        p.disc(16, 16, 15, 'b')
        p.centred_text(6, '?', '.', 4)
    elif kind == 13:
        p.disc(16, 16, 15, 'r')
        p.centred_text(6, 'X', '.', 4)
    else:
        p.triangle(0, 1, 31, 30, 'y')
        p.centred_text(10, '!', 'k', 4)
    return p


def library_picture():
    p = Picture(100, 100, '.')
    p.frame(0, 0, 99, 99, 'C')
    p.rect(8, 8, 91, 60, 'C')
    p.centred_text(19, 'DV', '.', 6)
    p.centred_text(72, 'DEVAVID', 'C', 3)
    return p


def logo_picture():
    p = Picture(64, 64)
    p.ring(32, 32, 31, 6, 'B')
    p.centred_text(20, 'CE', 'r', 5)
    return p


def catalogue():
    program = {}
    tools = [2002, 2006, 2007, 2009, 2010, 2011, 2012, 2017, 2018, 2019, 2038, 2041, 2066, 2067, 2069]
    tools += list(range(2025, 2037)) + list(range(2103, 2108)) + list(range(2109, 2116))
    for n in tools:
        program[n] = tool_bitmap(n)
    program[2020] = scroll_bitmap('<')
    program[2021] = scroll_bitmap('>')
    program[2024] = separator_bitmap()
    program[2101] = about_picture()
    program[2102] = splash_picture()
    program[1] = window_icon('V', 'c')
    for n, label, shade in [(210, 'US', 'G'), (211, 'LI', 'o'), (212, 'LG', 'm'), (213, 'VO', 'b'),
                            (214, 'AN', 'r')]:
        program[n] = window_icon(label, shade)
    program[2500] = hand_pointer()
    library = {2409: library_picture()}
    system = {n: system_icon(n) for n in (11, 12, 13, 14)}
    system[1] = arrow_pointer('.')
    system[9000] = logo_picture()
    return {'program': program, 'library': library, 'system': system}


def main():
    table = []
    includes = []
    for module, pictures in catalogue().items():
        os.makedirs(os.path.join(HERE, module), exist_ok=True)
        for n, picture in sorted(pictures.items()):
            name = '%s_%d' % (module, n)
            with open(os.path.join(HERE, module, '%d.xpm' % n), 'w') as f:
                f.write(picture.xpm(name))
            includes.append('#include "resources/%s/%d.xpm"' % (module, n))
            table.append('    {ResourceModule::%s, %d, %s},' % (module, n, name))
    with open(os.path.join(HERE, 'pictures.inc'), 'w') as f:
        f.write('// Made by resources/make_pictures.py; included by platform/gfx/resources.cpp.\n')
        f.write('\n'.join(includes) + '\n\n')
        f.write('constexpr PictureSource kPictures[] = {\n' + '\n'.join(table) + '\n};\n')


if __name__ == '__main__':
    main()
