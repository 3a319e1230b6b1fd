#!/usr/bin/env python3
"""Prints a Qt Designer form (.ui) as JSON, read by Python's own XML parser:
each element as {"tag", "attributes", "children", "text"}, where text is all
the text directly inside it. The page's build (web-forms.mjs) reads the
desktop's forms through it.

  ui-tree.py FORM.ui
"""

import json
import sys
import xml.etree.ElementTree as ElementTree


def tree(element):
    return {
        "tag": element.tag,
        "attributes": dict(element.attrib),
        "children": [tree(child) for child in element],
        "text": (element.text or "") + "".join(child.tail or "" for child in element),
    }


if __name__ == "__main__":
    json.dump(tree(ElementTree.parse(sys.argv[1]).getroot()), sys.stdout, ensure_ascii=False)
