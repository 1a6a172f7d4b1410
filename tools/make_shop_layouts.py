#!/usr/bin/env python3
"""Writes the layouts of the shop screen, the warehouse and the quick-bar picker into res/ccb/ and
the stand-in images they name, with the shapes of the item screens' layouts. Running it again gives
the same files.

    python3 tools/make_shop_layouts.py [res folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as L  # noqa: E402

if len(sys.argv) > 1:
    L.RES = sys.argv[1]

# Twelve cells in two rows of six above the grid: centres of the cells.
COLUMNS = [75 + 120 * c for c in range(6)]
ROWS = [1150, 975]


def cell_centre(i):
    row, col = divmod(i, 6)
    return COLUMNS[col], ROWS[row]


def images():
    for name, w, h in (("bg-shop", 750, 1334), ("bg-warehouse", 750, 1334), ("drop-shop", 730, 400),
                       ("panel-quick", 700, 560), ("button-close", 64, 64), ("cell-back", 110, 110)):
        L.png("image/ui/%s.png" % name, w, h)


def icons_sheet():
    """The diamond frame of the prices and the experience frame of rewards in the shared icon sheet."""
    import json
    path = os.path.join(L.RES, "image/ui/icons.plist")
    with open(path, encoding="utf-8") as f:
        sheet = json.load(f)
    sheet["frames"]["icon-6-2-1.png"] = {"rect": [128, 64, 64, 64]}
    sheet["frames"]["icon-6-3-1.png"] = {"rect": [192, 0, 64, 64]}
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(sheet, indent=2) + "\n")


def page_timelines():
    return {"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.2, "value": 255}]},
            "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.2, "value": 0}]}}


def write_screen(name, root):
    import json
    root["keyframes"] = page_timelines()
    full = os.path.join(L.RES, name + ".json")
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": [
            {"name": "open", "duration": 0.2},
            {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]}]},
            indent=1) + "\n")


def screen_root(cls, children):
    return L.node(cls, size=(750, 1334), anchor=(0.5, 0.5),
                  extra=[L.prop("ignoreAnchorPointForPosition", "check", False)], children=children)


def refresh_button():
    L.write_layout("ccb/object/button-2-refresh", L.button_root("RichButton", (150, 60), [
        L.node("EffectNode", "gray", size=(150, 60), member="gray_root", children=[
            L.sprite("image/ui/button-2.png", (75, 30), name="face")], keyframes=L.PRESS),
        L.sprite("icon-6-2-1.png", (40, 30), name="diamond", sheet="image/ui/icons.plist", scale=0.5),
        L.label("text_label", "", (90, 30), size=24, color=L.LIGHT, name="text"),
        L.control((150, 60))]), L.BUTTON_TIMELINES)


def grid_side(children):
    """The grid's holder and the bag drop area over it."""
    children.append(L.node("Node", "item_root", (0, 0), size=(750, 820), member="item_root", anchor=(0, 0)))
    children.append(L.node("Node", "drop_pack_root", (10, 10), size=(730, 800), member="drop_pack_root",
                           visible=False, anchor=(0, 0),
                           children=[L.sprite("image/ui/drop-pack.png", (365, 400), name="drop_pack")]))


def shop():
    children = [L.sprite("image/ui/bg-shop.png", (375, 667), name="back"),
                L.node("Node", "drop_shop_root", (10, 860), size=(730, 400), member="drop_shop_root", visible=False,
                       anchor=(0, 0), children=[L.sprite("image/ui/drop-shop.png", (365, 200), name="drop_shop")])]
    for i in range(12):
        x, y = cell_centre(i)
        n = i + 1
        children.append(L.node("Node", "item_%d" % n, (x - 55, y - 55), size=(110, 110), member="item_%d" % n,
                               visible=False, children=[
                                   L.sprite("image/ui/cell-back.png", (55, 55), name="slot"),
                                   L.node("Sprite", "cost_icon_%d" % n, (30, -20), member="cost_icon_%d" % n, extra=[
                                       L.prop("displayFrame", "spriteFrame",
                                              {"sheet": "image/ui/icons.plist", "frame": "icon-6-1-1.png"}),
                                       L.prop("scale", "scale", [0.5, 0.5])]),
                                   L.label("cost_label_%d" % n, "0", (50, -20), size=22, color=[255, 255, 255],
                                           anchor=(0, 0.5))]))
    children += [
        L.embed("ccb/object/button-2-refresh", "refresh_button", (110, 1285), scale=0.8),
        L.embed(L.button2("package_046"), "close_button", (660, 1285), scale=0.8, named=False),
    ]
    grid_side(children)
    write_screen("ccb/ui/shop", screen_root("ShopView", children))


def warehouse():
    children = [L.sprite("image/ui/bg-warehouse.png", (375, 667), name="back"),
                L.node("Node", "drop_body_root", (10, 880), size=(730, 380), member="drop_body_root", visible=False,
                       anchor=(0, 0), children=[L.sprite("image/ui/drop-shop.png", (365, 190), name="drop_body")])]
    for i in range(12):
        x, y = cell_centre(i)
        y += 20
        children.append(L.node("Node", "item_%d" % (i + 1), (x - 55, y - 55), size=(110, 110),
                               member="item_%d" % (i + 1),
                               children=[L.sprite("image/ui/cell-back.png", (55, 55), name="slot")]))
    for i in range(9):
        x = 60 + 44 * i
        children.append(L.embed("ccb/object/button-page", "page_btn_%d" % (i + 1), (x, 860), named=False))
        if i >= 1:
            children.append(L.embed("ccb/object/button-lock", "lock_btn_%d" % (i + 1), (x, 860), visible=False,
                                    named=False))
    children.append(L.embed(L.button2("package_046"), "close_btn", (660, 1285), scale=0.8, named=False))
    grid_side(children)
    write_screen("ccb/ui/warehouse", screen_root("WareHouseView", children))


def quickbar():
    w, h = 700, 560
    children = [L.sprite("image/ui/panel-quick.png", (w / 2, h / 2), name="frame")]
    for j in range(12):
        row, col = divmod(j, 6)
        children.append(L.embed("ccb/object/button-6-1", "item_node_%d" % j, (75 + 110 * col, 470 - 130 * row)))
    children.append(L.embed("ccb/object/button-arrow", "left_button", (30, 400)))
    children[-1]["properties"].append(L.prop("scale", "scale", [-1, 1]))
    children.append(L.embed("ccb/object/button-arrow", "right_button", (670, 400)))
    children.append(L.node("Node", "desc_root", (20, 20), size=(660, 200), member="desc_root", visible=False,
                           anchor=(0, 0), children=[
                               L.sprite("image/ui/panel-detail.png", (330, 100), name="desc_back"),
                               L.rich("desc_label", (20, 180), (620, 160), 22)]))
    close = L.node("Node", "close", (w - 20, h - 20), size=(64, 64), anchor=(0.5, 0.5), children=[
        L.sprite("image/ui/button-close.png", (32, 32), name="close_face"),
        L.control((64, 64), selector="onCloseEvent", events=32, name="close_control", member=None)])
    children.append(close)
    root = L.node("ShortcutView", size=(w, h), anchor=(0.5, 0.5),
                  extra=[L.prop("ignoreAnchorPointForPosition", "check", False)], children=children)
    write_screen("ccb/ui/quickpropsbar", root)


if __name__ == "__main__":
    images()
    icons_sheet()
    refresh_button()
    shop()
    warehouse()
    quickbar()
