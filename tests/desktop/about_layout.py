#!/usr/bin/env python3
"""Checks a screenshot of the About box's client area against its template: the icon's
left edge and the start of each text line, in pixels from the dialog units.

Usage: about_layout.py SCREENSHOT.ppm
The template: 253 x 76 units, icon at 13,13, texts at x = 39 (lines at y = 10, 23, 35, 49, 61)."""
import sys

TEMPLATE_W, TEMPLATE_H = 253, 76
ICON = (13, 13, 21, 20)
TEXT_X = 39
TEXT_LINES = (10, 23, 35, 49, 61)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    assert fields[0] == b"P6" and fields[3] == b"255", "expected a binary 8-bit PPM"
    return int(fields[1]), int(fields[2]), data[pos:]


def mul_div(value, numerator, denominator):
    return (value * numerator + denominator // 2) // denominator


def main():
    width, height, pixels = read_ppm(sys.argv[1])

    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    # The base units that give the window its size.
    units_x = [u for u in range(1, 40) if mul_div(TEMPLATE_W, u, 4) == width]
    units_y = [u for u in range(1, 60) if mul_div(TEMPLATE_H, u, 8) == height]
    if not units_x or not units_y:
        print(f"FALHOU: {width} x {height} não é o tamanho do modelo {TEMPLATE_W} x {TEMPLATE_H}")
        return 1
    bx, by = units_x[0], units_y[0]
    background = pixel(1, 1)
    failures = []

    icon_x, icon_y = mul_div(ICON[0], bx, 4), mul_div(ICON[1], by, 8)
    icon_right = mul_div(ICON[0] + ICON[2], bx, 4)
    columns = [x for x in range(0, icon_right + 8)
               if any(pixel(x, y) != background for y in range(icon_y, min(height, icon_y + 32)))]
    rows = [y for y in range(0, icon_y + 32)
            if any(pixel(x, y) != background for x in range(icon_x, icon_x + 32))]
    found = (columns[0] if columns else None, rows[0] if rows else None)
    print(f"ícone: esperado {icon_x},{icon_y}, encontrado {found[0]},{found[1]}")
    if found != (icon_x, icon_y):
        failures.append("ícone")

    text_x = mul_div(TEXT_X, bx, 4)
    for line in TEXT_LINES:
        top, bottom = mul_div(line, by, 8), mul_div(line + 8, by, 8)
        dark = [x for x in range(icon_right + 2, width // 2)
                if any(sum(pixel(x, y)) < 300 for y in range(top, min(height, bottom)))]
        first = dark[0] if dark else None
        # A glyph may begin a pixel or two inside its cell ("©" does), as in the system font;
        # twice as many at twice the density.
        slack = 2 * max(1, round(bx / 7))
        print(f"texto em y={line}: esperado {text_x}, primeira coluna escura {first}")
        if first is None or not text_x <= first <= text_x + slack:
            failures.append(f"texto em y={line}")
    if failures:
        print("FALHOU: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
