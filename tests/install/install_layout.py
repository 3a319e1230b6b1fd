"""What an installation holds, relative to its prefix, and the checks that
apply wherever it was installed: into a staging prefix or from the package."""

import configparser
import gzip
import re
import struct
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from e2e_helpers import TITLE, check

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# A host under a name kept for examples and tests (RFC 2606).
PLACEHOLDER_ADDRESS = re.compile(r"[\w.-]*\.?example\.(?:org|com|net)\b|[\w.-]+\.(?:example|invalid|test)\b")


def expected_files(app_id):
    """Every file installed, relative to the prefix, with its mode."""
    files = {
        "bin/kasterby-levels": 0o755,
        f"share/applications/{app_id}.desktop": 0o644,
        f"share/metainfo/{app_id}.metainfo.xml": 0o644,
        f"share/icons/hicolor/scalable/apps/{app_id}.svg": 0o644,
        "share/man/man1/kasterby-levels.1.gz": 0o644,
        "share/doc/kasterby-levels/copyright": 0o644,
        "share/doc/kasterby-levels/changelog.gz": 0o644,
    }
    for size in ICON_SIZES:
        files[f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png"] = 0o644
    return files


def png_size(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def by_language(root, tag):
    """{language: text} of the element's direct children with the tag; the
    untranslated one under ''."""
    return {element.get(XML_LANG, ""): "".join(element.itertext()).strip()
            for element in root.findall(tag)}


# The program has no home page of its own, and names none rather than a
# false one. AppStream 1.0 (Debian 13) warns of that; 0.16 (Debian 12) does
# not. That warning alone is let through, saying so.
NO_HOME_PAGE = "url-homepage-missing"


def appstream_passes(returncode, report):
    """Whether the validator found nothing but that the program has no home
    page, which is printed as skipped."""
    lines = report.splitlines()
    homeless = any(NO_HOME_PAGE in line for line in lines)
    if homeless:
        print(f"skipped {NO_HOME_PAGE}: the program has no home page of its own to name")
    problems = [line for line in lines if line.startswith(("E:", "W:")) and NO_HOME_PAGE not in line]
    return not problems and (returncode == 0 or homeless)


def check_share(share, app_id, version):
    """The desktop entry, AppStream data, icons and manual page under share/."""
    share = Path(share)
    desktop = share / "applications" / f"{app_id}.desktop"
    metainfo = share / "metainfo" / f"{app_id}.metainfo.xml"

    for command in (["desktop-file-validate", str(desktop)],
                    ["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)]):
        result = subprocess.run(command, capture_output=True, text=True)
        passes = (appstream_passes(result.returncode, result.stdout)
                  if command[0] == "appstreamcli" else
                  result.returncode == 0 and "warning" not in result.stdout.lower())
        check(passes,
              f"{command[0]} {Path(command[-1]).name}: rc {result.returncode} "
              f"{(result.stdout + result.stderr).strip()}")

    check(not PLACEHOLDER_ADDRESS.search(".".join(reversed(app_id.split(".")))),
          f"the id {app_id} is the program's own, not under a domain kept for examples")
    entry = desktop_entry(desktop)
    wanted = {"Type": "Application", "Name[ru]": TITLE, "Exec": "kasterby-levels",
              "Icon": app_id, "Categories": "Office;Finance;", "Terminal": "false"}
    for key, value in wanted.items():
        check(entry.get(key) == value, f"desktop entry {key}={entry.get(key)}")
    # Each text in English, as desktop entries default, and in Russian.
    for key in ("Name", "GenericName", "Comment"):
        english, russian = entry.get(key, ""), entry.get(f"{key}[ru]", "")
        check(english.isascii() and english and any("а" <= c <= "я" for c in russian.lower()),
              f"desktop entry {key} in English ({english}) and Russian ({russian})")

    root = ElementTree.parse(metainfo).getroot()
    check(root.get("type") == "desktop-application", f"component type {root.get('type')}")
    check(root.findtext("id") == app_id, f"component id {root.findtext('id')}")
    check(root.findtext("launchable") == f"{app_id}.desktop",
          f"launchable {root.findtext('launchable')}")
    names = by_language(root, "name")
    check(names == {"": entry.get("Name"), "ru": entry.get("Name[ru]")},
          f"AppStream's names {names} are the desktop entry's")
    for tag in ("summary", "description/p"):
        texts = by_language(root, tag)
        check(texts.keys() == {"", "ru"} and all(texts.values()),
              f"{tag} in English and Russian: {sorted(texts)}")
    releases = [release.get("version") for release in root.iter("release")]
    check(releases[:1] == [version], f"newest release {releases[:1]}")
    check(root.findtext("project_license") == "MIT", "licence")
    rating = root.find("content_rating")
    check(rating is not None and rating.get("type", "").startswith("oars-"), "content rating")
    # Addresses are the program's own or none: no placeholder of a domain
    # kept for examples, which validates only offline.
    for path in (desktop, metainfo):
        text = path.read_text(encoding="utf-8")
        check(not PLACEHOLDER_ADDRESS.search(text), f"{path.name} names no placeholder address: "
              f"{PLACEHOLDER_ADDRESS.findall(text)}")

    icons = share / "icons" / "hicolor"
    for size in ICON_SIZES:
        found = png_size(icons / f"{size}x{size}" / "apps" / f"{app_id}.png")
        check(found == (size, size), f"{size} px icon is {found}")
    svg = ElementTree.parse(icons / "scalable" / "apps" / f"{app_id}.svg").getroot()
    check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"scalable icon root {svg.tag}")

    manual = gzip.decompress((share / "man" / "man1" / "kasterby-levels.1.gz").read_bytes())
    check(manual.startswith(b".TH KASTERBY-LEVELS 1") and f"kasterby-levels {version}".encode()
          in manual, "manual page names the program and its version")
    # The command line is ignored, Qt's own options too: the page names none.
    options = manual.decode().partition(".SH OPTIONS")[2].partition(".SH")[0]
    check("takes no options" in options and "\\-" not in options,
          f"manual page's options: {options.strip()!r}")
    check(not PLACEHOLDER_ADDRESS.search(manual.decode()), "manual page names no placeholder address")
