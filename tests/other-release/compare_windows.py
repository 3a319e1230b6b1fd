"""Compares the windows that capture_windows.py saved on two releases,
pixel for pixel, region by region: each window's pictures must have the same
size, and in each region no more pixels may differ than its budget. Writes a
picture of each window's differing pixels (red) into the output directory.
  compare_windows.py THIS OTHER DIFFERENCES [SCALE]
SCALE is the scale factor the windows were shown at (1).
Every budget is zero: both releases draw the same controls with the same
fonts, so any pixel that differs is a control drawn differently."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "compare"))
from pictures import Picture, differing, layout, layout_regions, write_diff  # noqa: E402

WINDOWS = layout()


def regions(name, width, height, scale):
    """(name, rect) of the window's regions in its picture's pixels; a pixel
    counts in the first region that holds it, and in "rest" if none does.
    Those of the forms come from layout.json; the calculator's form lies
    below its menu bar. The drop-down and the error box are laid out at run
    time."""
    width, height = width // scale, height // scale
    if name.startswith("calculator"):
        bar = height - WINDOWS["calculator"]["client"][1]
        found = [("menu-bar", (0, 0, width, bar))]
        if name == "calculator-dropdown":
            # The drop-down lies over the form, below the bar.
            found.append(("drop-down", (0, bar, 160, 60)))
        found = [(part, tuple(value * scale for value in rect)) for part, rect in found]
        return found + [(part, rect) for part, _, rect in
                        layout_regions(WINDOWS["calculator"], (0, bar), scale)]
    if name.startswith("error"):
        # A long message's view has a scroll bar at its right edge.
        return [(part, tuple(value * scale for value in rect)) for part, rect in (
            ("icon", (0, 0, 50, height)), ("button", (width - 100, height - 40, 100, 40)),
            ("scroll-bar", (width - 28, 0, 18, height - 40)),
            ("message", (50, 0, width - 50, height - 40)))]
    return [(part, rect) for part, _, rect in layout_regions(WINDOWS[name], scale=scale)]


def compare(name, this, other, out, scale):
    a, b = Picture.read(this), Picture.read(other)
    if (a.width, a.height) != (b.width, b.height):
        print(f"FAIL {name}: {a.width} x {a.height} here, {b.width} x {b.height} there")
        return False
    parts = regions(name, a.width, a.height, scale)
    counts = {part: 0 for part, _ in parts}
    counts["rest"] = 0
    mask = set(differing(a, b))
    for x, y in mask:
        counts[next((part for part, (left, top, w, h) in parts
                     if left <= x < left + w and top <= y < top + h), "rest")] += 1
    write_diff(a, mask, os.path.join(out, f"{name}-diff.png"))
    found = {part: count for part, count in counts.items() if count}
    if found:
        print(f"FAIL {name}: pixels differ in " +
              ", ".join(f"{part} {count}" for part, count in found.items()))
        return False
    print(f"ok   {name}: all {a.width * a.height} pixels the same")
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
