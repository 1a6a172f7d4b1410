#!/usr/bin/env python3
"""Writes the layouts of the endless mode's panels into res/ccb/ and the stand-in images they name:
the entry window, the preparation screen with its seven cells over the inventory grid, and the
rank-reward window. It builds on the item screens' pieces (tools/make_item_layouts.py). Running it
again gives the same files.

    python3 tools/make_endless_layouts.py [res folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as L  # noqa: E402
from make_craft_layouts import PANEL_TIMELINES, panel, write  # noqa: E402
from make_item_layouts import LIGHT, button2, caption_button, embed, label, node, png, rich, sprite  # noqa: E402
from make_item_layouts import window_root, write_window  # noqa: E402
from make_store_layouts import close_button  # noqa: E402

CELL = "ccb/object/button-6-1"
GOLD = [255, 200, 0]
CAPTIONS = ("albus_enter", "albus_start", "task_get")


def images():
    for name, w, h in (("albus-art", 520, 260), ("albus-key", 56, 56), ("albus-slots", 730, 470),
                       ("drop-albus", 730, 470), ("window-rank", 600, 860)):
        png("image/ui/%s.png" % name, w, h)


def entry():
    w, h = 600, 700
    children = [sprite("image/ui/window-small.png", (w / 2, h / 2), name="frame", scale=None),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "map_10001", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                close_button((w - 50, h - 50)),
                sprite("image/ui/albus-art.png", (w / 2, h - 240), name="art"),
                label(None, "albus_best", (w / 2 - 20, 300), size=24, anchor=(1, 0.5), name="best_title"),
                label("score_label", "0", (w / 2 + 20, 300), size=28, anchor=(0, 0.5), color=GOLD),
                node("Node", "cost_root", (w / 2, 220), member="cost_root", children=[
                    sprite("image/ui/albus-key.png", (-30, 0), name="key"),
                    label("cost_label", "x0", (10, 0), size=26, anchor=(0, 0.5))]),
                label("reward_label", "", (w / 2, 220), size=24, color=[90, 190, 0], visible=False),
                embed(button2("albus_enter"), "ok_button", (w / 2, 100), name="entry_ok")]
    write_window("ccb/ui/albus-entry", window_root("EndlessEntryView", (w, h), children))


# The cells of the preparation screen: three pieces of equipment, three items, then the spirit.
def slot(root, x, y):
    return node("Node", root, (x, y), size=(110, 110), anchor=(0.5, 0.5), member=root,
                children=[sprite("image/ui/equip-slot.png", (55, 55), name="slot")])


def ready():
    row_equip, row_items = 1110, 950
    children = [sprite("image/ui/bg-package.png", (375, 667), name="back"),
                sprite("image/ui/albus-slots.png", (375, 1060), name="slots_back"),
                label(None, "map_10001", (375, 1290), size=30, color=LIGHT, name="title"),
                embed(button2("package_046"), "close_button", (665, 1290), scale=0.8),
                label(None, "albus_hint", (375, 1225), size=22, color=LIGHT, name="hint"),
                label(None, "albus_equip", (60, row_equip), size=22, anchor=(0, 0.5), color=LIGHT, name="equip_title"),
                label(None, "albus_items", (60, row_items), size=22, anchor=(0, 0.5), color=LIGHT, name="items_title"),
                label(None, "albus_spirit", (630, row_equip + 80), size=22, color=LIGHT, name="spirit_title")]
    for k in (1, 2, 3):
        children.append(slot("equip_root_%d" % k, 100 + 120 * k, row_equip))
        children.append(slot("items_root_%d" % k, 100 + 120 * k, row_items))
    children += [slot("spirit_root", 630, row_equip),
                 embed(button2("albus_start"), "ok_button", (630, row_items), name="ready_ok"),
                 node("Node", "drop_item_root", (10, 830), size=(730, 360), member="drop_item_root", visible=False,
                      anchor=(0, 0), children=[sprite("image/ui/drop-albus.png", (365, 180), name="drop_albus")]),
                 node("Node", "item_root", (0, 0), size=(750, 820), member="item_root", anchor=(0, 0)),
                 node("Node", "drop_pack_root", (10, 10), size=(730, 700), member="drop_pack_root", visible=False,
                      anchor=(0, 0), children=[sprite("image/ui/drop-pack.png", (365, 350), name="drop_pack")])]
    write("ccb/ui/albus-ready", panel("EndlessReadyView", children), PANEL_TIMELINES)


def rewards():
    w, h = 600, 860
    children = [sprite("image/ui/window-rank.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "rank_reward", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                close_button((w - 50, h - 50)),
                label(None, "rank_tab_1", (w / 2 - 20, h - 130), size=24, anchor=(1, 0.5), name="rank_title"),
                label("rank_label", "", (w / 2 + 20, h - 130), size=28, anchor=(0, 0.5), color=GOLD),
                rich("rewards_label", (40, h - 180), (520, 380), 22)]
    for k in (1, 2, 3, 4):
        children.append(node("Node", "item_root_%d" % k, (75 + 150 * (k - 1), 220), member="item_root_%d" % k,
                             visible=False, children=[embed(CELL, "item_node_%d" % k, (0, 0))]))
    children.append(embed(button2("task_get"), "get_button", (w / 2, 80)))
    write_window("ccb/ui/window-8-1", window_root("EndlessRewardView", (w, h), children))


if __name__ == "__main__":
    images()
    for key in CAPTIONS:
        caption_button(key)
    entry()
    ready()
    rewards()
