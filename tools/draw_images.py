#!/usr/bin/python3
"""Draws the tree images of the out folder as GIF files.

Connectors and indentation columns are 16x22 so that rows of 22 pixels join without gaps:
the vertical line runs through x=7 from the top edge to the bottom edge, the branch
leaves it at y=11. Icons are 18x22 (two pixels of air before the caption).

Usage: tools/draw_images.py [OUT_DIR]   (default: resources/out beside this script)
"""
import os
import sys

from PIL import Image, ImageDraw

W, H = 16, 22
MID_X, MID_Y = 7, 11
ICON_W = 18

# Palette shared by every image; index 0 is transparent.
PALETTE = {
    "clear": (255, 255, 255),
    "line": (128, 128, 128),
    "box": (96, 96, 96),
    "boxfill": (255, 255, 255),
    "sign": (0, 0, 0),
    "outline": (60, 60, 60),
    "folder": (240, 200, 80),
    "folderdark": (200, 150, 40),
    "paper": (255, 255, 255),
    "fold": (200, 200, 200),
    "text": (150, 150, 150),
    "red": (200, 40, 40),
    "green": (40, 150, 60),
    "blue": (50, 90, 200),
    "sky": (150, 200, 240),
}
NAMES = list(PALETTE)


def new_image(width=W, height=H):
    img = Image.new("P", (width, height), 0)
    flat = []
    for name in NAMES:
        flat.extend(PALETTE[name])
    flat.extend([0, 0, 0] * (16 - len(NAMES)))
    img.putpalette(flat)
    return img, ImageDraw.Draw(img)


def c(name):
    return NAMES.index(name)


def save(img, out_dir, name):
    img.save(os.path.join(out_dir, name), transparency=0, optimize=False)


def connector(draw, to_bottom, branch=True):
    draw.line([(MID_X, 0), (MID_X, H - 1 if to_bottom else MID_Y)], fill=c("line"))
    if branch:
        draw.line([(MID_X, MID_Y), (W - 1, MID_Y)], fill=c("line"))


def expander(draw, plus):
    # A 9x9 box centred on the joint, with a minus or a plus.
    draw.rectangle([MID_X - 4, MID_Y - 4, MID_X + 4, MID_Y + 4], fill=c("boxfill"), outline=c("box"))
    draw.line([(MID_X - 2, MID_Y), (MID_X + 2, MID_Y)], fill=c("sign"))
    if plus:
        draw.line([(MID_X, MID_Y - 2), (MID_X, MID_Y + 2)], fill=c("sign"))


def folder(draw, open_):
    top = 5
    # tab
    draw.rectangle([1, top, 6, top + 2], fill=c("folderdark"), outline=c("outline"))
    # body
    draw.rectangle([1, top + 2, 15, top + 13], fill=c("folder"), outline=c("outline"))
    if open_:
        # the front flap, tilted open
        draw.polygon([(3, top + 6), (17, top + 6), (15, top + 13), (1, top + 13)],
                     fill=c("folderdark"), outline=c("outline"))


def page(draw, accent=None, picture=False):
    left, top, right, bottom = 3, 3, 14, 18
    draw.polygon([(left, top), (right - 4, top), (right, top + 4), (right, bottom), (left, bottom)],
                 fill=c("paper"), outline=c("outline"))
    draw.line([(right - 4, top), (right - 4, top + 4), (right, top + 4)], fill=c("outline"))
    if picture:
        draw.rectangle([left + 2, top + 7, right - 2, bottom - 3], fill=c("sky"))
        draw.polygon([(left + 2, bottom - 3), (left + 5, top + 10), (left + 8, bottom - 3)], fill=c("green"))
        return
    for y in range(top + 7, bottom - 1, 2):
        draw.line([(left + 2, y), (right - 2, y)], fill=c(accent or "text"))
    if accent:
        draw.rectangle([left + 2, top + 1, left + 5, top + 4], fill=c(accent))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "out")
    os.makedirs(out_dir, exist_ok=True)

    img, d = new_image()
    save(img, out_dir, "ftv2blank.gif")

    img, d = new_image()
    connector(d, True, branch=False)
    save(img, out_dir, "ftv2vertline.gif")

    for name, to_bottom, sign in [
        ("ftv2node.gif", True, None), ("ftv2lastnode.gif", False, None),
        ("ftv2mnode.gif", True, "minus"), ("ftv2mlastnode.gif", False, "minus"),
        ("ftv2pnode.gif", True, "plus"), ("ftv2plastnode.gif", False, "plus"),
    ]:
        img, d = new_image()
        connector(d, to_bottom)
        if sign:
            expander(d, sign == "plus")
        save(img, out_dir, name)

    img, d = new_image(ICON_W)
    folder(d, True)
    save(img, out_dir, "ftv2folderopen.gif")
    img, d = new_image(ICON_W)
    folder(d, False)
    save(img, out_dir, "ftv2folderclosed.gif")

    img, d = new_image(ICON_W)
    page(d)
    save(img, out_dir, "ftv2doc.gif")
    for name, accent, picture in [("ftv2doc_1.gif", "red", False), ("ftv2doc_2.gif", "blue", False),
                                  ("ftv2doc_3.gif", None, True)]:
        img, d = new_image(ICON_W)
        page(d, accent, picture)
        save(img, out_dir, name)


if __name__ == "__main__":
    main()
