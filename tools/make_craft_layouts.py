#!/usr/bin/env python3
"""Writes the layouts of the forge, the costume panel and the sending window into res/ccb/, with the
stand-in images they name. It builds on the item screens' pieces (tools/make_item_layouts.py: the
icon cell, the grid, the small buttons). Running it again gives the same files.

    python3 tools/make_craft_layouts.py [res folder]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as base  # noqa: E402
from make_item_layouts import (BUTTON_TIMELINES, LABEL, LIGHT, PRESS, button_root, control, embed,  # noqa: E402
                               label, node, png, prop, rich, sprite)

RES = base.RES
CELL = "ccb/object/button-6-1"
CHECK = "ccb/object/button-check"
# Captions of the panels' buttons, one layout each.
CAPTIONS = ("forge_002", "forge_003", "forge_006", "send_001")
TABS = ("forge_cate_1", "forge_cate_2", "forge_cate_3", "forge_cate_4", "forge_cate_5")


def write(name, root, timelines):
    full = os.path.join(RES, name + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": timelines}, indent=1) + "\n")


def timeline(name, duration, callback=None):
    t = {"name": name, "duration": duration}
    if callback:
        t["callbacks"] = [{"time": duration, "name": callback, "target": "root"}]
    return t


# Full-screen panels fade in and out; the close timeline ends in the view's close step.
PANEL_KEYS = {"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.2, "value": 255}]},
              "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.2, "value": 0}]}}
PANEL_TIMELINES = [timeline("open", 0.2), timeline("close", 0.2, "onCloseEnd")]


def panel(cls, children):
    root = node(cls, size=(750, 1334), anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=children)
    root["keyframes"] = PANEL_KEYS
    return root


def images():
    for name, w, h in (("bg-alchemy", 750, 1334), ("bg-cos", 750, 1334), ("window-send", 700, 560),
                       ("recipe-cell", 136, 226), ("recipe-select", 140, 230), ("recipe-hint", 30, 30),
                       ("progress-back", 420, 26), ("progress-fill", 414, 20), ("tab-2", 130, 56),
                       ("tab-2-on", 130, 56), ("detail-back", 730, 560), ("drop-send", 200, 200),
                       ("cos-figure", 220, 380), ("cos-tab", 48, 56), ("cos-tab-on", 48, 56)):
        png("image/ui/%s.png" % name, w, h)
    # The smithy's success banner and its glow, in each language.
    for suffix in ("zhs", "zht", "jp", "kr", "en"):
        png("image/ui/fx-2-%s.png" % suffix, 560, 96)
        png("image/ui/fx-3-%s.png" % suffix, 560, 96)


def buttons():
    for key in CAPTIONS:
        write("ccb/object/button-2-" + key, button_root("RichButton", (150, 60), [
            node("EffectNode", "gray", size=(150, 60), member="gray_root", children=[
                sprite("image/ui/button-2.png", (75, 30), name="face")], keyframes=PRESS),
            label("text_label", key, (75, 30), size=24, color=LIGHT, name="text"),
            control((150, 60))]), [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])
    for key in TABS:
        write("ccb/object/button-tab-" + key, button_root("RadioButton", (130, 56), [
            sprite("image/ui/tab-2.png", (65, 28), name="face"),
            node("Node", "checked", (65, 28), member="check_node", visible=False,
                 children=[sprite("image/ui/tab-2-on.png", (0, 0))]),
            label("text_label", key, (65, 28), size=22, color=LIGHT, name="text"),
            control((130, 56))]), [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])
    write("ccb/object/button-cos-page", button_root("RadioButton", (48, 56), [
        node("EffectNode", "gray", size=(48, 56), member="gray_root", children=[
            sprite("image/ui/cos-tab.png", (24, 28), name="face")]),
        node("Node", "checked", (24, 28), member="check_node", visible=False,
             children=[sprite("image/ui/cos-tab-on.png", (0, 0))]),
        label("text_label", "", (24, 28), size=22, color=LIGHT, name="text"),
        control((48, 56))]), [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])


def button(key):
    return "ccb/object/button-2-" + key


def progress():
    fill = node("Node", "fill", (3, 13), anchor=(0, 0.5), size=(414, 20),
                children=[sprite("image/ui/progress-fill.png", (207, 10), name="bar")])
    fill["keyframes"] = {"2s": {"scale": [{"time": 0, "value": [0, 1]}, {"time": 2, "value": [1, 1]}]}}
    root = node("ShowNode", size=(420, 26), anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[sprite("image/ui/progress-back.png", (210, 13), name="back"), fill])
    write("ccb/object/alchemy-progress", root, [timeline("2s", 2, "onDone")])


def recipe_cell():
    w, h = 140, 230
    select = sprite("image/ui/recipe-select.png", (w / 2, h / 2), name="select")
    select["keyframes"] = {"normal": {"opacity": [{"time": 0, "value": 0}]},
                           "tonormal": {"opacity": [{"time": 0, "value": 0}]},
                           "press": {"opacity": [{"time": 0, "value": 120}]},
                           "select": {"opacity": [{"time": 0, "value": 255}]}}
    select["properties"].append(prop("opacity", "byte", 0))
    root = node("RecipeCell", size=(w, h), anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[
                    node("EffectNode", "gray", size=(w, h), member="gray_root", children=[
                        sprite("image/ui/recipe-cell.png", (w / 2, h / 2), name="frame"),
                        node("Node", "icon_root", (w / 2, 140), member="icon_root", children=[
                            sprite("image/ui/item-cell.png", (0, 0), name="slot"),
                            sprite("image/empty.png", (0, 0), name="icon", member="icon")])]),
                    select,
                    label("name_label", "", (w / 2, 44), size=18, color=LABEL, dims=(130, 60)),
                    node("Node", "new_node", (118, 208), member="new_node", visible=False,
                         children=[sprite("image/ui/badge-new.png", (0, 0))]),
                    node("Node", "hint_node", (22, 208), member="hint_node", visible=False,
                         children=[sprite("image/ui/recipe-hint.png", (0, 0))])])
    write("ccb/ui/alchemy-1-2", root, [timeline(n, 0.01) for n in ("normal", "select", "press", "tonormal")])


def recipe_page():
    cells = []
    for i in range(10):
        row, col = divmod(i, 5)
        cells.append(embed("ccb/ui/alchemy-1-2", "cell_%d" % (i + 1), (80 + 146 * col, 375 - 245 * row)))
    root = node("RecipePage", size=(740, 500), anchor=(0, 0), children=cells)
    write("ccb/ui/alchemy-1-1", root, [timeline("normal", 0.01)])


def forge():
    children = [sprite("image/ui/bg-alchemy.png", (375, 667), name="back"),
                label(None, "forge_001", (375, 1290), size=32, color=LIGHT, name="title"),
                embed(base.button2("package_046"), "close_button", (665, 1290), scale=0.8)]
    for i in range(5):
        children.append(embed("ccb/object/button-tab-" + TABS[i], "cate_button_%d" % (i + 1), (95 + 140 * i, 1215)))
    children += [
        embed(CHECK, "all_button", (40, 1150)),
        label(None, "forge_005", (70, 1150), size=22, anchor=(0, 0.5), color=LIGHT, name="all_text"),
        node("PageScrollLayer", "page_scroll", (5, 640), size=(740, 500), anchor=(0, 0), member="page_scroll",
             extra=[prop("startPos", "string", "0,0")]),
        label("page_label", "1/1", (375, 620), size=22, color=LIGHT),
        sprite("image/ui/detail-back.png", (375, 320), name="detail_back"),
        node("Node", "comp_root", (110, 520), children=[embed(CELL, "comp_node", (0, 0))]),
        label("comp_name", "", (180, 548), size=28, anchor=(0, 0.5), color=LIGHT),
        label("attr_level", "", (180, 508), size=20, anchor=(0, 0.5), color=[90, 190, 0]),
        embed(button("forge_006"), "switch_button", (640, 530), scale=0.8),
        node("Node", "comp_info_1", (40, 450), member="comp_info_1", children=[
            rich("comp_desc_1", (0, 0), (670, 90), 22)]),
        node("Node", "comp_info_2", (40, 450), member="comp_info_2", visible=False, children=[
            rich("comp_desc_2", (0, 0), (670, 44), 22), rich("comp_desc_3", (0, -48), (670, 44), 22)]),
        label(None, "forge_007", (40, 340), size=22, anchor=(0, 0.5), color=LIGHT, name="mate_title"),
        node("Node", "mate_container", (25, 200), size=(700, 120), anchor=(0, 0), member="mate_container",
             children=[node("Node", "mate_root_%d" % i, (116 * i, 60), member="mate_root_%d" % i,
                            children=[embed(CELL, "mate_node_%d" % i, (0, 0))])
                       for i in range(1, 6)]),
        rich("cost_label", (40, 180), (300, 36), 24),
        label(None, "forge_008", (520, 165), size=22, anchor=(0, 0.5), color=LIGHT, name="total_title"),
        label("total_label", "0", (680, 165), size=24, anchor=(0, 0.5), color=[255, 200, 0]),
        embed("ccb/object/alchemy-progress", "progress_bar", (375, 125), visible=False),
        embed(button("forge_002"), "ok_button", (375, 64)),
        embed(button("forge_003"), "stop_button", (375, 64), visible=False),
        embed(CHECK, "auto_button", (560, 64)),
        label(None, "forge_004", (590, 64), size=22, anchor=(0, 0.5), color=LIGHT, name="auto_text"),
    ]
    write("ccb/ui/alchemy", panel("ForgeView", children), PANEL_TIMELINES)


# Costume slots by equipment type around the figure, as on the bag screen.
SLOTS = base.SLOTS


def costumes():
    children = [sprite("image/ui/bg-cos.png", (375, 667), name="back"),
                node("Node", "drop_body_root", (15, 760), size=(330, 470), member="drop_body_root", visible=False,
                     anchor=(0, 0), children=[sprite("image/ui/drop-body.png", (165, 235), name="drop_body")]),
                sprite("image/ui/cos-figure.png", (180, 1050), name="figure"),
                label(None, "cos_001", (520, 1290), size=30, color=LIGHT, name="title"),
                embed(base.button2("package_046"), "close_btn", (665, 1290), scale=0.8),
                embed(CHECK, "hide_button", (400, 1210)),
                label(None, "cos_002", (430, 1210), size=22, anchor=(0, 0.5), color=LIGHT, name="hide_text")]
    for t, (x, y) in enumerate(SLOTS):
        children.append(node("Node", "equip_hint_%d" % t, (x, y), member="equip_hint_%d" % t, visible=False,
                             children=[sprite("image/ui/equip-hint.png", (0, 0))]))
        children.append(node("Node", "equip_root_%d" % t, (x - 55, y - 55), size=(110, 110), member="equip_root_%d" % t,
                             children=[sprite("image/ui/equip-slot.png", (55, 55), name="slot")]))
    # Twelve page tabs in two rows of six beside the figure.
    for p in range(12):
        row, col = divmod(p, 6)
        pos = (410 + 56 * col, 1120 - 70 * row)
        children.append(embed("ccb/object/button-cos-page", "page_button_%d" % (p + 1), pos))
        children.append(embed("ccb/object/button-lock", "lock_button_%d" % (p + 1), pos, visible=False))
    children.append(node("Node", "item_root", (0, 0), size=(750, 820), member="item_root", anchor=(0, 0)))
    children.append(node("Node", "drop_pack_root", (10, 10), size=(730, 700), member="drop_pack_root", visible=False,
                         anchor=(0, 0), children=[sprite("image/ui/drop-pack.png", (365, 350), name="drop_pack")]))
    write("ccb/ui/cos", panel("FashionView", children), PANEL_TIMELINES)


def sendbird():
    children = [sprite("image/ui/bg-package.png", (375, 667), name="back"),
                sprite("image/ui/window-send.png", (375, 1060), name="window"),
                label(None, "send_003", (375, 1290), size=30, color=LIGHT, name="title"),
                embed(base.button2("package_046"), "close_button", (665, 1290), scale=0.8),
                label(None, "send_002", (375, 1200), size=22, color=LIGHT, name="hint"),
                node("Node", "slot", (375, 1050), children=[sprite("image/ui/equip-slot.png", (0, 0))]),
                node("Node", "drop_item_root", (275, 950), size=(200, 200), member="drop_item_root", visible=False,
                     anchor=(0, 0), children=[sprite("image/ui/drop-send.png", (100, 100), name="drop_send")]),
                embed(CELL, "send_item", (375, 1050), visible=False),
                embed(button("send_001"), "send_button", (375, 880)),
                node("Node", "item_root", (0, 0), size=(750, 820), member="item_root", anchor=(0, 0)),
                node("Node", "drop_pack_root", (10, 10), size=(730, 700), member="drop_pack_root", visible=False,
                     anchor=(0, 0), children=[sprite("image/ui/drop-pack.png", (365, 350), name="drop_pack")])]
    write("ccb/ui/sendbird", panel("SendItemView", children), PANEL_TIMELINES)


if __name__ == "__main__":
    images()
    buttons()
    progress()
    recipe_cell()
    recipe_page()
    forge()
    costumes()
    sendbird()
