#!/usr/bin/env python3
"""Writes the layouts of the camp's two roulettes into res/ccb/ and the stand-in images they name:
the diamond roulette and the ticket roulette, each a window with a wheel of eight sectors (a prize
cell, its win mark and, on the ticket wheel, its lock), the fixed pointer at the top, the cost line
and the draw button. Running it again gives the same files.

    python3 tools/make_roulette_layouts.py [res folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as L  # noqa: E402
from make_item_layouts import LIGHT, embed, label, node, png, rich, sprite, window_root, write_window  # noqa: E402
from make_store_layouts import caption_button  # noqa: E402

W, H = 680, 1080
WHEEL = (W / 2, 610)
RADIUS = 190
SPIN_BUTTON = "roulette_spin"


def images():
    for name, w, h in (("window-roulette", W, H), ("roulette-wheel", 560, 560), ("roulette-sector", 8, 270),
                       ("roulette-mark", 150, 200), ("roulette-lock", 56, 56), ("roulette-pointer", 56, 90),
                       ("roulette-hub", 90, 90)):
        png("image/ui/%s.png" % name, w, h)


def sector(i, ticket):
    """Sector i spans 45 i to 45 i + 45 degrees clockwise from the top of the unturned wheel."""
    angle = 22.5 + 45 * i
    children = [sprite("image/ui/roulette-sector.png", (0, 135), name="edge_%d" % i),
                node("Node", "mark_%d" % i, (0, RADIUS - 10), member="mark_%d" % i, visible=False,
                     children=[sprite("image/ui/roulette-mark.png", (0, 0), name="glow_%d" % i)]),
                embed("ccb/object/button-6-1", "item_%d" % i, (0, RADIUS), scale=0.8)]
    if ticket:
        children.append(node("Node", "lock_node_%d" % i, (0, RADIUS), member="lock_node_%d" % i, visible=False,
                             children=[sprite("image/ui/roulette-lock.png", (0, 0), name="lock_%d" % i)]))
    # The edge line sits on the sector's left border, the cell on its middle.
    edge = children[0]
    edge["properties"].append(L.prop("rotation", "degrees", -22.5))
    edge["properties"] = [p if p["name"] != "position" else L.prop("position", "position", [
        -135 * math.sin(math.radians(22.5)), 135 * math.cos(math.radians(22.5))]) for p in edge["properties"]]
    return node("Node", "sector_%d" % i, (0, 0), children=children, extra=[L.prop("rotation", "degrees", angle)])


def cost_label():
    """The cost or tips line, two lines centred in its box."""
    line = rich("cost_label", (W / 2, 250), (560, 80), 24, anchor=(0.5, 0.5))
    line["properties"] += [L.prop("horizontalAlignment", "integer", 1), L.prop("verticalAlignment", "integer", 1)]
    return line


def roulette(cls, file, title, ticket):
    wheel = node("Node", "rotate_node", WHEEL, member="rotate_node", children=[
        sprite("image/ui/roulette-wheel.png", (0, 0), name="wheel")] + [sector(i, ticket) for i in range(8)])
    children = [sprite("image/ui/window-roulette.png", (W / 2, H / 2), name="frame"),
                sprite("image/ui/window-title.png", (W / 2, H - 50), name="title_bar"),
                label(None, title, (W / 2, H - 50), size=28, color=LIGHT, name="title"),
                embed("ccb/ui/button-close-1", "close_button", (W - 50, H - 50)),
                wheel,
                sprite("image/ui/roulette-hub.png", WHEEL, name="hub"),
                sprite("image/ui/roulette-pointer.png", (WHEEL[0], WHEEL[1] + 300), name="pointer"),
                cost_label(),
                embed(caption_button(SPIN_BUTTON), "ok_button", (W / 2, 130))]
    write_window(file, window_root(cls, (W, H), children))


if __name__ == "__main__":
    images()
    roulette("RouletteView", "ccb/ui/reward-backup", "camp_roulette_diamond", False)
    roulette("NewRouletteView", "ccb/ui/reward", "camp_roulette_ticket", True)
