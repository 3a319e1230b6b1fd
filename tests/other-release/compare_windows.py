"""Compares the windows that capture_windows.py saved on two releases,
pixel for pixel, region by region: each window's pictures must have the same
size, and in each region no more pixels may differ than its budget. Writes a
picture of each window's differing pixels (red) into the output directory.
  compare_windows.py THIS OTHER DIFFERENCES [SCALE]
SCALE is the scale factor the windows were shown at (1).
Every budget is zero: both releases draw the same controls with the same
fonts, so any pixel that differs is a control drawn differently."""

import os
import subprocess
import sys

# Regions as (name, left, top, width, height) in the client area; a pixel
# counts in the first region that holds it, and in "rest" if none does. The
# calculator's form lies below its menu bar, so its regions are given in the
# form's coordinates and moved down by the bar's height.
CALCULATOR_FORM = [
    ("title-data", 0, 0, 50, 14),
    ("title-targets", 120, 0, 40, 14),
    ("label-A", 12, 20, 16, 20),
    ("label-B", 12, 52, 16, 20),
    ("label-C", 12, 84, 16, 20),
    ("field-A", 40, 24, 49, 21),
    ("field-B", 40, 56, 49, 21),
    ("field-C", 40, 88, 49, 21),
    ("label-COP", 132, 24, 141, 20),
    ("label-OP", 131, 48, 142, 20),
    ("label-XOP", 132, 72, 141, 20),
    ("frame-data", 0, 0, 113, 129),
    ("frame-targets", 120, 0, 153, 129),
    ("button", 104, 152, 75, 25),
]
FORM_HEIGHT = 200
REGIONS = {
    "example": [("picture", 0, 0, 905, 681)],
    "help": [("picture-1", 0, 0, 287, 233), ("picture-2", 288, 0, 287, 233),
             ("button", 232, 248, 113, 25)],
    "about": [("version", 250, 16, 260, 40), ("contacts", 24, 56, 640, 120),
              ("button", 296, 208, 89, 25)],
}


def pixels(path):
    """Width, height and the RGB bytes of a picture."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def regions(name, width, height, scale):
    """The window's regions in its picture's pixels."""
    return [(part, x * scale, y * scale, w * scale, h * scale)
            for part, x, y, w, h in unscaled_regions(name, width // scale, height // scale)]


def unscaled_regions(name, width, height):
    if name.startswith("calculator"):
        bar = height - FORM_HEIGHT
        found = [("menu-bar", 0, 0, width, bar)]
        found += [(n, x, y + bar, w, h) for n, x, y, w, h in CALCULATOR_FORM]
        if name == "calculator-dropdown":
            # The drop-down lies over the form, below the bar.
            found.insert(1, ("drop-down", 0, bar, 160, 60))
        return found
    if name.startswith("error"):
        # A long message's view has a scroll bar at its right edge.
        return [("icon", 0, 0, 50, height), ("button", width - 100, height - 40, 100, 40),
                ("scroll-bar", width - 28, 0, 18, height - 40),
                ("message", 50, 0, width - 50, height - 40)]
    return REGIONS.get(name, [])


def compare(name, this, other, out, scale):
    width, height, a = pixels(this)
    other_width, other_height, b = pixels(other)
    if (width, height) != (other_width, other_height):
        print(f"FAIL {name}: {width} x {height} here, {other_width} x {other_height} there")
        return False
    parts = regions(name, width, height, scale)
    counts = {part[0]: 0 for part in parts}
    counts["rest"] = 0
    mask = bytearray(width * height * 3)
    for index in range(0, width * height * 3, 3):
        if a[index:index + 3] == b[index:index + 3]:
            mask[index:index + 3] = a[index:index + 3]
            continue
        mask[index] = 255
        y, x = divmod(index // 3, width)
        for part, left, top, w, h in parts:
            if left <= x < left + w and top <= y < top + h:
                counts[part] += 1
                break
        else:
            counts["rest"] += 1
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                    os.path.join(out, f"{name}-diff.png")], input=bytes(mask), check=True)
    differing = {part: count for part, count in counts.items() if count}
    if differing:
        print(f"FAIL {name}: pixels differ in " +
              ", ".join(f"{part} {count}" for part, count in differing.items()))
        return False
    print(f"ok   {name}: all {width * height} pixels the same")
    return True


def main():
    this, other, out = sys.argv[1:4]
    scale = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    os.makedirs(out, exist_ok=True)
    names = sorted(os.path.splitext(f)[0] for f in os.listdir(this) if f.endswith(".png"))
    missing = [n for n in names if not os.path.exists(os.path.join(other, f"{n}.png"))]
    if not names or missing:
        raise SystemExit(f"FAIL pictures missing: {missing or 'all'}")
    results = [compare(n, os.path.join(this, f"{n}.png"), os.path.join(other, f"{n}.png"), out,
                       scale)
               for n in names]
    if not all(results):
        raise SystemExit(f"FAIL {results.count(False)} of {len(results)} windows differ "
                         f"(the differing pixels in red: {out})")


if __name__ == "__main__":
    main()
