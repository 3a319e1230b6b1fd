"""Compares the pictures of the windows that the desktop program and the page
show, region by region, against the budgets of tests/compare/budgets.json.

  compare_windows.py DESKTOP_DIR PAGE_DIR OUT_DIR

Each state is one picture per edition (STATE.png in each directory). A
region is a control, a label or a picture, or what is left of the window
(its background and frames); a pixel belongs to the first region listed
that holds it. Where the windows' forms place the controls
(tests/behaviour/layout.json), both pictures are cut by the same
rectangles, so a control that is missing, moved, resized or recoloured
changes the count of its region and of those it moved into. The drop-down
and the error box are laid out at run time: each grabber writes where it
found their parts (STATE.json). The error box's parts must be where the
desktop's are ("placed" states): both pictures are then cut by the
desktop's rectangles, as a form's. The drop-down's parts are compared from
the top-left corner of what is drawn in each.

A pixel differs when one of its channels differs by more than the region's
tolerance: none for background and pictures, where both editions draw the
same colours, and 10 % where text is drawn (two renderers smooth the same
glyph differently) or corners are rounded. Prints the table of regions
with their counts and budgets, writes OUT_DIR/STATE-diff.png (differing
pixels in red over the desktop's, dimmed) and fails when a count exceeds its
budget, naming the region."""

import json
import os
import sys

from pictures import Picture, differs, layout, layout_regions, write_diff

HERE = os.path.dirname(os.path.realpath(__file__))
BUDGETS_FILE = os.path.join(HERE, "budgets.json")


# What a grabber's part may hold of the frame around it (the desktop's menu
# items take in the drop-down's border).
PART_INSET = 2
INK = 25


def ink_box(picture, rect):
    """The part of the rectangle, less its edges, where something is drawn
    on its background (its most common colour)."""
    x, y, width, height = (rect[0] + PART_INSET, rect[1] + PART_INSET,
                           rect[2] - 2 * PART_INSET, rect[3] - 2 * PART_INSET)
    colours = {}
    for row in range(y, y + height):
        for column in range(x, x + width):
            colour = picture.pixel(column, row)
            colours[colour] = colours.get(colour, 0) + 1
    background = max(colours, key=colours.get)
    xs, ys = [], []
    for row in range(y, y + height):
        for column in range(x, x + width):
            if differs(picture.pixel(column, row), background, INK):
                xs.append(column)
                ys.append(row)
    if not xs:
        return (x, y, 0, 0)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def best_shift(desktop, page, rect, tolerance, reach=3):
    """The page's offset within `reach` pixels at which the region matches
    the desktop's best, and the count there: where a region is drawn out of
    place, this says by how much."""
    x, y, width, height = rect
    best = None
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            count = 0
            for row in range(y, y + height):
                for column in range(x, x + width):
                    inside = 0 <= column + dx < page.width and 0 <= row + dy < page.height
                    b = page.pixel(column + dx, row + dy) if inside else None
                    count += differs(desktop.pixel(column, row), b, tolerance)
            if best is None or count < best[1]:
                best = ((dx, dy), count)
    return best


def out_of_place(desktop, page, regions, counts, tolerances, kinds_shifted):
    """Where a region of those kinds differs, whether it is drawn out of
    place: its offset and the count there, by name."""
    offsets = {}
    for name, kind, rect in regions:
        if counts[name] and kind in kinds_shifted:
            (dx, dy), there = best_shift(desktop, page, rect, tolerances[name])
            if (dx, dy) != (0, 0) and there < counts[name] * 3 // 4:
                offsets[name] = ((dx, dy), there)
    return offsets


def read_parts(directory, state):
    """Where the grabber found the parts of the state."""
    with open(os.path.join(directory, f"{state}.json"), encoding="utf-8") as file:
        return json.load(file)


def compare_fixed(state, desktop, page, regions, tolerances, mask):
    """Counts per region, both pictures cut by the same rectangles, and how
    many pixels the regions other than the background hold."""
    counts = {name: 0 for name, _, _ in regions}
    counts["background"] = 0
    owner = {}
    for name, _, (x, y, width, height) in regions:
        for row in range(y, y + height):
            for column in range(x, x + width):
                owner.setdefault((column, row), name)
    width, height = max(desktop.width, page.width), max(desktop.height, page.height)
    for row in range(height):
        for column in range(width):
            name = owner.get((column, row), "background")
            if differs(desktop.pixel(column, row), page.pixel(column, row), tolerances[name]):
                counts[name] += 1
                mask.add((column, row))
    return counts, len(owner)


def compare_measured(desktop, page, desktop_parts, page_parts, tolerances, mask):
    """Counts per part, each edition's part cut where its grabber found it
    and compared from the top-left corner of what is drawn in it."""
    counts, offsets = {}, {}
    for name in desktop_parts:
        a_box = ink_box(desktop, desktop_parts[name])
        b_box = ink_box(page, page_parts[name])
        width, height = max(a_box[2], b_box[2]), max(a_box[3], b_box[3])
        count = 0
        for row in range(height):
            for column in range(width):
                inside_a = column < a_box[2] and row < a_box[3]
                inside_b = column < b_box[2] and row < b_box[3]
                a = desktop.pixel(a_box[0] + column, a_box[1] + row) if inside_a else None
                b = page.pixel(b_box[0] + column, b_box[1] + row) if inside_b else None
                if differs(a, b, tolerances[name]):
                    count += 1
                    if inside_a:
                        mask.add((a_box[0] + column, a_box[1] + row))
        counts[name] = count
        offsets[name] = ((b_box[0] - a_box[0], b_box[1] - a_box[1]), None)
    return counts, offsets


def main():
    desktop_dir, page_dir, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    windows = layout()
    with open(BUDGETS_FILE, encoding="utf-8") as file:
        budgets = json.load(file)
    tolerance_of = budgets["tolerance"]
    failures = []
    print(f"{'state':<18} {'region':<20} {'tolerance':>9} {'differing':>9} {'budget':>7}  of pixels")
    for state, wanted in budgets["states"].items():
        desktop = Picture.read(os.path.join(desktop_dir, f"{state}.png"))
        page = Picture.read(os.path.join(page_dir, f"{state}.png"))
        mask = set()
        if "window" in wanted:
            window = windows[wanted["window"]]
            regions = layout_regions(window)
            kinds = {name: kind for name, kind, _ in regions}
            kinds["background"] = "background"
            sizes = {name: w * h for name, _, (_, _, w, h) in regions}
            tolerances = {name: wanted.get("tolerance", {}).get(name, tolerance_of[kind])
                          for name, kind in kinds.items()}
            if (desktop.width, desktop.height) != tuple(window["client"]) or \
               (page.width, page.height) != tuple(window["client"]):
                failures.append(f"{state}: client {desktop.width}x{desktop.height} on the desktop, "
                                f"{page.width}x{page.height} on the page, "
                                f"{window['client'][0]}x{window['client'][1]} in the forms")
            counts, owned = compare_fixed(state, desktop, page, regions, tolerances, mask)
            sizes["background"] = window["client"][0] * window["client"][1] - owned
            offsets = out_of_place(desktop, page, regions, counts, tolerances,
                                   set(kinds.values()) - {"picture", "group"})
        elif wanted.get("placed"):
            desktop_parts, page_parts = read_parts(desktop_dir, state), read_parts(page_dir, state)
            kinds = wanted["parts"]
            for name in kinds:
                if desktop_parts[name] != page_parts[name]:
                    failures.append(f"{state}: {name} at {page_parts[name]} on the page, "
                                    f"{desktop_parts[name]} on the desktop")
            if (desktop.width, desktop.height) != (page.width, page.height):
                failures.append(f"{state}: client {desktop.width}x{desktop.height} on the desktop, "
                                f"{page.width}x{page.height} on the page")
            regions = [(name, kind, tuple(desktop_parts[name])) for name, kind in kinds.items()]
            tolerances = {name: tolerance_of[kind] for name, kind in kinds.items()}
            tolerances["background"] = wanted.get("tolerance", {}).get("background", tolerance_of["background"])
            counts, owned = compare_fixed(state, desktop, page, regions, tolerances, mask)
            sizes = {name: w * h for name, _, (_, _, w, h) in regions}
            sizes["background"] = desktop.width * desktop.height - owned
            offsets = out_of_place(desktop, page, regions, counts, tolerances, set(kinds.values()))
        else:
            desktop_parts, page_parts = read_parts(desktop_dir, state), read_parts(page_dir, state)
            kinds = wanted["parts"]
            tolerances = {name: tolerance_of[kind] for name, kind in kinds.items()}
            counts, offsets = compare_measured(desktop, page, {n: desktop_parts[n] for n in kinds},
                                               {n: page_parts[n] for n in kinds}, tolerances, mask)
            sizes = {n: desktop_parts[n][2] * desktop_parts[n][3] for n in kinds}
        for name, count in counts.items():
            budget = wanted["budgets"].get(name)
            verdict = ""
            if budget is None:
                verdict = "  FAIL no budget"
                failures.append(f"{state}: {name} has no budget ({count} pixels differ)")
            elif count > budget:
                verdict = "  FAIL"
                failures.append(f"{state}: {name}: {count} pixels differ, budget {budget}")
            moved = ""
            if name in offsets and offsets[name][0] != (0, 0):
                (dx, dy), there = offsets[name]
                moved = f"  drawn {dx:+d},{dy:+d} px from the desktop's"
                if there is not None:
                    moved += f" ({there} differ there)"
            print(f"{state:<18} {name:<20} {tolerances[name]:>9} {count:>9} "
                  f"{budget if budget is not None else '-':>7}  {sizes[name]}{verdict}{moved}")
        write_diff(desktop, mask, os.path.join(out_dir, f"{state}-diff.png"))
    for failure in failures:
        print(f"FAIL {failure}", file=sys.stderr)
    if failures:
        raise SystemExit(f"{len(failures)} region(s) over budget")


if __name__ == "__main__":
    main()
