#!/usr/bin/env python3
"""Writes the layout of the seven-day sign-in into res/ccb/ and the stand-in images it names: six
day slots in two rows of three and the seventh day's wide slot under them, each with its art, its
gift, its sign-in button and the mark of a signed day. Running it again gives the same files.

    python3 tools/make_sign_layouts.py [res folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_item_layouts import LIGHT, control, embed, label, node, png, prop, rich, sprite  # noqa: E402
from make_item_layouts import write_window  # noqa: E402
from make_store_layouts import STORE_BUTTON, close_button  # noqa: E402

GOLD = [255, 200, 0]
W, H = 690, 1060
CELL = (200, 300)
WIDE = (630, 230)
# The gift art of each day from the shared icon sheet, gold or diamonds as the day's gift is; the
# sheet read with the layout also gives the gift texts their icons.
ICONS = "image/ui/icons.plist"
ART = {1: "icon-6-1-1.png", 2: "icon-6-2-1.png", 3: "icon-6-1-1.png", 4: "icon-6-1-1.png", 5: "icon-6-2-1.png",
       6: "icon-6-1-1.png", 7: "icon-6-2-1.png"}


def images():
    for name, w, h in (("window-sign", W, H), ("sign-cell", CELL[0], CELL[1]), ("sign-wide", WIDE[0], WIDE[1]),
                       ("sign-got", 110, 110)):
        png("image/ui/%s.png" % name, w, h)


def gift_label(d, pos, dims):
    """The day's gift under its top-left point, centred; its height holds an icon of the sheet at full size."""
    gift = rich("gift_label_%d" % d, pos, dims, size=22, named=False)
    gift["properties"].append(prop("horizontalAlignment", "integer", 1))
    return gift


def slot(d, centre):
    """Day d's slot around its centre: the greyed art with the day and the gift, the button, the mark."""
    wide = d == 7
    w, h = WIDE if wide else CELL
    if wide:
        art_at, gift_at, gift_dims, button_at, mark_at = (150, 120), (290, 150), (300, 80), (130, -70), (-200, 0)
    else:
        art_at, gift_at, gift_dims, button_at, mark_at = (w / 2, 205), (10, 150), (180, 80), (0, -h / 2 + 42), (0, 0)
    art = node("EffectNode", "eff_root_%d" % d, (-w / 2, -h / 2), size=(w, h), member="eff_root_%d" % d, children=[
        sprite("image/ui/%s.png" % ("sign-wide" if wide else "sign-cell"), (w / 2, h / 2), name="cell_%d" % d),
        label(None, "sign_day_%d" % d, (w / 2, h - 28), size=26, color=GOLD, name="day_%d" % d),
        sprite(ART[d], art_at, name="art_%d" % d, scale=1.8 if wide else 1.4, sheet=ICONS),
        gift_label(d, gift_at, gift_dims)])
    mark = node("Node", "get_root_%d" % d, mark_at, member="get_root_%d" % d, visible=False, children=[
        sprite("image/ui/sign-got.png", (0, 0), name="got_%d" % d),
        label(None, "sign_got", (0, -70), size=22, color=LIGHT, name="got_text_%d" % d)])
    return node("Node", "slot_%d" % d, centre, children=[
        art, mark, embed(STORE_BUTTON + "-fund_get", "sign_button_%d" % d, button_at, scale=0.8, visible=False)])


def sign_panel():
    children = [sprite("image/ui/window-sign.png", (W / 2, H / 2), name="frame"),
                sprite("image/ui/window-title.png", (W / 2, H - 50), name="title_bar"),
                label(None, "hub_sign", (W / 2, H - 50), size=30, color=LIGHT, name="title"),
                close_button((W - 50, H - 50))]
    for d in range(1, 7):
        children.append(slot(d, (W / 2 + 215 * ((d - 1) % 3 - 1), H - 260 - 330 * ((d - 1) // 3))))
    children.append(slot(7, (W / 2, 155)))
    panel = node("Node", "panel", (375, 667), size=(W, H), anchor=(0.5, 0.5), children=children,
                 keyframes={"open": {"scale": [{"time": 0, "value": [0.7, 0.7]},
                                               {"time": 0.25, "value": [1, 1], "easing": "backout"}]},
                            "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]}})
    dim = node("LayerColor", "dim", size=(750, 1334), extra=[prop("color", "color3", [0, 0, 0]),
                                                            prop("opacity", "byte", 150)])
    # The shield takes every touch outside the panel, so the hub under it stays still.
    shield = control((750, 1334), selector="onShakeEvent", events=32, name="shield", member=None)
    root = node("SevenView", size=(750, 1334), children=[dim, shield, panel])
    write_window("ccb/ui/sign", root)


if __name__ == "__main__":
    images()
    sign_panel()
