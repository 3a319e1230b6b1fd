"""The comparison of pictures of the program's windows, shared by the checks
that compare them: the desktop's with the page's (compare_windows.py), one
release's with another's (tests/other-release/compare_windows.py) and the
README's picture with the program as built (tests/e2e/readme_screenshot_test.sh).
Pictures are read through ImageMagick as 8-bit RGB; the regions of a window
come from what its form places (tests/behaviour/layout.json).

  pictures.py differing A.png B.png   prints how many pixels differ (any
                                      channel by any amount, or outside the
                                      other picture)"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
LAYOUT_FILE = os.path.join(HERE, "..", "behaviour", "layout.json")


def layout():
    """The windows of layout.json, by name."""
    with open(LAYOUT_FILE, encoding="utf-8") as file:
        return json.load(file)["windows"]


class Picture:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def read(cls, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
        # P6, width, height, maximum value, each after one blank.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[at + 1:at + 1 + width * height * 3])

    def pixel(self, x, y):
        """The pixel's RGB bytes; None outside the picture."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        at = (y * self.width + x) * 3
        return self.pixels[at:at + 3]

    def row(self, y):
        return self.pixels[y * self.width * 3:(y + 1) * self.width * 3]


def differs(a, b, tolerance):
    """Whether two pixels differ by more than the tolerance in a channel, or
    one of them is missing."""
    return a is None or b is None or max(abs(p - q) for p, q in zip(a, b)) > tolerance


def differing(a, b, tolerance=0):
    """The places (x, y) where two pictures differ, over the larger of
    their sizes; rows that are alike byte for byte are passed over."""
    places = []
    for y in range(max(a.height, b.height)):
        if a.width == b.width and y < min(a.height, b.height) and a.row(y) == b.row(y):
            continue
        places += [(x, y) for x in range(max(a.width, b.width))
                   if differs(a.pixel(x, y), b.pixel(x, y), tolerance)]
    return places


def layout_regions(window, origin=(0, 0), scale=1):
    """(name, kind, rect) for each control of a window of layout.json whose
    form places it, in the order they claim pixels: the controls, then the
    labels, which grow to the right with their text, to their group's inner
    edge, then the groups. Rectangles are cut to the client area, moved by
    origin (where the form starts in the picture) and scaled."""
    controls = {control["name"]: control for control in window["controls"]}
    order = {"label": 1, "group": 2}
    regions = []
    for control in sorted(window["controls"], key=lambda c: order.get(c["kind"], 0)):
        x, y, width, height = control["rect"]
        parent = controls.get(control.get("parent"))
        if parent:
            if control["kind"] == "label":
                width = parent["rect"][2] - 2 - x
            x, y = x + parent["rect"][0], y + parent["rect"][1]
        left, top = max(0, x), max(0, y)
        right = min(x + width, window["client"][0])
        bottom = min(y + height, window["client"][1])
        rect = (left + origin[0], top + origin[1], right - left, bottom - top)
        regions.append((control["name"], control["kind"], tuple(value * scale for value in rect)))
    return regions


def write_diff(picture, mask, path):
    """The picture dimmed, with the places of the mask in red."""
    out = bytearray()
    for row in range(picture.height):
        for column in range(picture.width):
            if (column, row) in mask:
                out += b"\xff\x00\x00"
            else:
                out += bytes(128 + value // 2 for value in picture.pixel(column, row))
    header = f"P6 {picture.width} {picture.height} 255\n".encode()
    subprocess.run(["convert", "ppm:-", path], input=header + bytes(out), check=True)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "differing":
        raise SystemExit(f"usage: {sys.argv[0]} differing A.png B.png")
    print(len(differing(Picture.read(sys.argv[2]), Picture.read(sys.argv[3]))))
