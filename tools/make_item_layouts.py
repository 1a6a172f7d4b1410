#!/usr/bin/env python3
"""Writes the layouts of the item screens into res/ccb/ and the stand-in images they name: the icon
cell, the selection highlight, the small buttons of the grid, the inventory grid, the full-bag
notice, the pick-by-quality window and the bag screen. Running it again gives the same files.

    python3 tools/make_item_layouts.py [res folder]
"""
import json
import os
import struct
import sys
import zlib

RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "res")
FONT = "font/fh-main.ttf"
LABEL = [149, 113, 69]
LIGHT = [255, 246, 222]


def png(path, width, height):
    """A stand-in image: the signature, the header chunk and the end chunk."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    stand_in = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IEND", b"")
    # A drawn image that took a stand-in's place is kept.
    if os.path.exists(full) and os.path.getsize(full) > len(stand_in):
        return
    with open(full, "wb") as f:
        f.write(stand_in)


def write_layout(name, root, timelines=()):
    full = os.path.join(RES, name + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    doc = {"root": root, "timelines": [{"name": n, "duration": d} for n, d in timelines]}
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps(doc, indent=1) + "\n")


VIEW_KINDS = ("EffectNode", "ViewNode")


def prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def node(cls, name=None, pos=None, size=None, member=None, children=(), visible=True, anchor=None, extra=(),
         keyframes=None, target="root"):
    props = []
    # Views join the process-wide table of named views: only those a player taps carry names.
    if name and cls not in VIEW_KINDS:
        props.append(prop("name", "string", name))
    if size:
        props.append(prop("contentSize", "size", list(size)))
    if anchor:
        props.append(prop("anchorPoint", "point", list(anchor)))
    if pos:
        props.append(prop("position", "position", list(pos)))
    if not visible:
        props.append(prop("visible", "check", False))
    props.extend(extra)
    n = {"class": cls, "properties": props}
    if member:
        n["member"] = {"name": member, "target": target}
    if children:
        n["children"] = list(children)
    if keyframes:
        n["keyframes"] = keyframes
    return n


def sprite(image, pos, name=None, member=None, visible=True, scale=None, color=None, sheet=None):
    frame = {"sheet": sheet, "frame": image} if sheet else {"image": image}
    extra = [prop("displayFrame", "spriteFrame", frame)]
    if scale:
        extra.append(prop("scale", "scale", [scale, scale]))
    if color:
        extra.append(prop("color", "color3", color))
    return node("Sprite", name or os.path.splitext(os.path.basename(image))[0], pos, member=member,
                visible=visible, extra=extra)


def label(member, text, pos, size=22, color=LABEL, anchor=(0.5, 0.5), visible=True, cls="MyLabelTTF",
          name=None, dims=None):
    extra = [prop("string", "string", text), prop("fontName", "fontTTF", FONT), prop("fontSize", "floatScale", size),
             prop("color", "color3", color)]
    if dims:
        extra.append(prop("dimensions", "size", list(dims)))
    return node(cls, name or member or "text", pos, member=member, anchor=anchor, visible=visible, extra=extra)


def rich(member, pos, dims, size=22, anchor=(0, 1), visible=True, named=True):
    """A rich label; one inside a cell stays nameless, since named views join a process-wide table."""
    extra = [prop("string", "string", ""), prop("fontName", "fontTTF", FONT), prop("fontSize", "float", size),
             prop("dimensions", "size", list(dims))]
    return node("RichLabel", member if named else None, pos, member=member, anchor=anchor, visible=visible, extra=extra)


def control(size, selector="onButtonEvent", events=255, name="control", member="control"):
    return node("ControlButton", name, (size[0] / 2, size[1] / 2), member=member,
                extra=[prop("preferedSize", "size", list(size)),
                       prop("ccControl", "blockControl", {"selector": selector, "events": events})])


def embed(file, member, pos, name=None, scale=None, visible=True, named=True):
    """An embedded layout bound as a member; one of a layout shown twice at once stays nameless, since its
    root is a view and named views join a process-wide table."""
    props = [prop("name", "string", name or member)] if named else []
    props.append(prop("position", "position", list(pos)))
    if scale:
        props.append(prop("scale", "scale", [scale, scale]))
    if not visible:
        props.append(prop("visible", "check", False))
    return {"file": file, "member": {"name": member, "target": "root"}, "properties": props}


BUTTON_TIMELINES = [("normal", 0.01), ("press", 0.01), ("tonormal", 0.01), ("disable", 0.01), ("select", 0.01)]
PRESS = {"press": {"scale": [{"time": 0, "value": [0.94, 0.94]}]}, "normal": {"scale": [{"time": 0, "value": [1, 1]}]},
         "tonormal": {"scale": [{"time": 0, "value": [1, 1]}]}}


def button_root(cls, size, children):
    return node(cls, size=size, anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=children)


def images():
    for icon in (2009, 2011, 2012, 2013, 2031, 2039, 2060):
        png("image/icon/item-%06d.png" % icon, 88, 88)
    # The marks of a piece's description: a recast affix (1) and an empty gem socket (0).
    for mark in (0, 1):
        png("image/icon/item-%06d.png" % mark, 88, 88)
    for name, w, h in (("item-cell", 104, 104), ("item-quality", 104, 104), ("item-corner", 30, 30),
                       ("item-select", 108, 108), ("item-check", 36, 36), ("item-lock", 26, 26),
                       ("item-fashion", 26, 26), ("item-hole", 16, 16), ("item-gem", 12, 12), ("item-hint", 112, 112),
                       ("effect-2-4-3", 40, 40), ("bp-lock", 30, 30), ("bp-ad", 30, 30), ("bp-got", 40, 40),
                       ("tab-1", 30, 40), ("tab-1-on", 30, 40), ("tab-lock", 30, 40), ("check-box", 40, 40),
                       ("check-mark", 32, 32), ("panel-grid", 730, 820), ("panel-detail", 700, 236),
                       ("button-2", 150, 60), ("window-2", 580, 560), ("bg-package", 750, 1334),
                       ("equip-slot", 108, 108), ("equip-hint", 116, 116), ("drop-body", 330, 470),
                       ("drop-pack", 730, 760), ("bar-back", 220, 18), ("bar-hp", 216, 14), ("bar-mp", 216, 14),
                       ("bar-exp", 300, 12), ("hero-figure", 180, 300), ("sheet-back", 360, 520)):
        png("image/ui/%s.png" % name, w, h)


def icons_sheet():
    """The arrow frames of the grid in the shared icon sheet."""
    path = os.path.join(RES, "image/ui/icons.plist")
    with open(path, encoding="utf-8") as f:
        sheet = json.load(f)
    sheet["frames"]["icon-4-5-1.png"] = {"rect": [0, 64, 56, 56]}
    sheet["frames"]["icon-4-6-1.png"] = {"rect": [64, 64, 56, 56]}
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(sheet, indent=2) + "\n")


# A cell that takes what is dragged over it swells and settles while the drag stays on it.
CELL_HINT = {"hint-1": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.4, "value": [1.08, 1.08]},
                                  {"time": 0.8, "value": [1, 1]}]}}


def cell():
    s = (110, 110)
    c = (55, 55)
    holes = []
    for i in range(3):
        holes.append(node("Node", "hole_%d" % i, (94, 86 - 18 * i), member="hole_root_%d" % i, visible=False,
                          children=[sprite("image/ui/item-hole.png", (0, 0))]))
        holes.append(node("Node", "gem_%d" % i, (94, 86 - 18 * i), member="gem_node_%d" % i, visible=False,
                          children=[sprite("image/ui/item-gem.png", (0, 0))]))
    children = [
        node("EffectNode", "gray", size=s, member="gray_root", children=[
            sprite("image/ui/item-cell.png", c, name="frame"),
            node("Node", "quality_0", c, member="quality_root_0", children=[sprite("image/ui/item-quality.png", (0, 0))]),
            sprite("image/empty.png", c, name="icon", member="image"),
            node("Node", "quality_1", (16, 94), member="quality_root_1", children=[sprite("image/ui/item-corner.png", (0, 0))]),
        ], keyframes=dict(PRESS, **CELL_HINT)),
        node("Node", "select", c, member="select_root", visible=False, children=[
            sprite("image/ui/item-select.png", (0, 0)),
            node("Node", "check", (30, -30), member="check_node", visible=False,
                 children=[sprite("image/ui/item-check.png", (0, 0))])]),
        node("Node", "hint", c, member="hint_root"),
        node("Node", "new", (90, 92), member="new_root", visible=False, children=[sprite("image/ui/badge-new.png", (0, 0))]),
        node("Node", "lock", (18, 20), member="lock_root", visible=False, children=[sprite("image/ui/item-lock.png", (0, 0))]),
        node("Node", "fashion", (92, 20), member="fashion_root", visible=False,
             children=[sprite("image/ui/item-fashion.png", (0, 0))]),
    ] + holes + [
        label("level", "", (8, 96), size=20, color=[90, 190, 0], anchor=(0, 0.5)),
        label("num", "", (102, 14), size=20, color=LIGHT, anchor=(1, 0.5)),
        label("name", "", (55, -14), size=18, visible=False),
        node("Node", "desc", (55, -16), member="desc_root", visible=False, children=[rich("desc_label", (-70, 12), (140, 28), 18, named=False)]),
        node("Node", "bp_lock", c, member="bp_lock_node", visible=False, children=[sprite("image/ui/bp-lock.png", (0, 0))]),
        node("Node", "bp_ad", (88, 88), member="bp_ad_node", visible=False, children=[sprite("image/ui/bp-ad.png", (0, 0))]),
        node("Node", "bp_got", c, member="bp_got_node", visible=False, children=[sprite("image/ui/bp-got.png", (0, 0))]),
        node("Node", "up_score", (20, 80), member="up_score_node", visible=False,
             children=[sprite("image/ui/effect-2-4-3.png", (0, 0), scale=0.5)]),
        control(s),
    ]
    write_layout("ccb/object/button-6-1", button_root("PropItem", s, children), BUTTON_TIMELINES + [("hint-1", 0.8)])


def highlight():
    root = node("ViewNode", size=(0, 0), children=[
        sprite("image/ui/item-hint.png", (0, 0), name="glow")])
    root["children"][0]["keyframes"] = {"hint": {"opacity": [{"time": 0, "value": 255}, {"time": 0.4, "value": 150},
                                                             {"time": 0.8, "value": 255}]}}
    write_layout("ccb/object/uieffect-1-2", root, [("hint", 0.8)])


def box_effect():
    root = node("ViewNode", size=(0, 0), children=[sprite("image/ui/item-hint.png", (0, 0), name="box_glow", visible=False)])
    root["children"][0]["keyframes"] = {"normal": {"opacity": [{"time": 0, "value": 255}]}}
    write_layout("ccb/object/uieffect-box", root, [("normal", 0.01)])


def small_buttons():
    write_layout("ccb/object/button-page", button_root("RadioButton", (30, 40), [
        sprite("image/ui/tab-1.png", (15, 20), name="face"),
        node("Node", "checked", (15, 20), member="check_node", visible=False,
             children=[sprite("image/ui/tab-1-on.png", (0, 0))]),
        label("text_label", "", (15, 20), size=18, color=LIGHT, name="text"),
        control((30, 40))]), BUTTON_TIMELINES)
    write_layout("ccb/object/button-lock", button_root("RichButton", (30, 40), [
        sprite("image/ui/tab-lock.png", (15, 20), name="face"), control((30, 40))]), BUTTON_TIMELINES)
    write_layout("ccb/object/button-arrow", button_root("RichButton", (56, 56), [
        sprite("icon-4-6-1.png", (28, 28), name="arrow", member="image", sheet="image/ui/icons.plist"),
        control((56, 56))]), BUTTON_TIMELINES)
    write_layout("ccb/object/button-check", button_root("CheckButton", (40, 40), [
        sprite("image/ui/check-box.png", (20, 20), name="box"),
        node("Node", "checked", (20, 20), member="check_node", visible=False,
             children=[sprite("image/ui/check-mark.png", (0, 0))]),
        rich("rich_text", (48, 34), (160, 30), 22, named=False),
        control((40, 40))]), BUTTON_TIMELINES)
    for key in BUTTON_TEXTS:
        caption_button(key)


def caption_button(key):
    """The plain button "ccb/object/button-2-KEY" whose caption is the text of the key."""
    write_layout(button2(key), button_root("RichButton", (150, 60), [
        node("EffectNode", "gray", size=(150, 60), member="gray_root", children=[
            sprite("image/ui/button-2.png", (75, 30), name="face")], keyframes=PRESS),
        label("text_label", key, (75, 30), size=24, color=LIGHT, name="text"),
        node("Node", "news", (140, 52), member="new_node", visible=False,
             children=[sprite("image/ui/badge-new.png", (0, 0), name="badge")]),
        control((150, 60))]), BUTTON_TIMELINES)


# The captions of the grid's and the windows' buttons, one layout each.
BUTTON_TEXTS = ("package_042", "package_011", "package_043", "package_029", "package_044", "package_045", "package_046",
                "package_047")


def button2(key):
    return "ccb/object/button-2-" + key


def grid():
    w, h = 750, 820
    children = [sprite("image/ui/panel-grid.png", (375, 410), name="back")]
    # Detail panel on top, shown while it has an item to show.
    children.append(node("Node", "detail", (0, 584), size=(750, 236), member="detail_root", visible=False, children=[
        sprite("image/ui/panel-detail.png", (375, 118), name="detail_back"),
        node("Node", "icon_root", (90, 150), member="icon_root", visible=False,
             children=[embed("ccb/object/button-6-1", "item_icon", (0, 0), named=False)]),
        label("item_name", "", (160, 206), size=26, anchor=(0, 0.5)),
        label("item_type", "", (160, 172), size=20, anchor=(0, 0.5)),
        label("item_score", "", (700, 206), size=24, anchor=(1, 0.5), color=[255, 200, 0]),
        label("attr_level", "", (700, 172), size=20, anchor=(1, 0.5)),
        rich("item_base", (160, 150), (300, 80), 20, named=False),
        node("Node", "item_info_root", (470, 40), size=(250, 110), member="item_info_root", anchor=(0, 0)),
        label("item_tips", "", (40, 24), size=18, anchor=(0, 0.5)),
        embed("ccb/object/button-check", "item_lock", (50, 80), visible=False, named=False),
    ]))
    # Twenty cell holders, five a row.
    for i in range(20):
        row, col = divmod(i, 5)
        children.append(node("Node", "item_%d" % (i + 1), (95 + 128 * col - 55, 528 - 124 * row - 55), size=(110, 110),
                             member="item_%d" % (i + 1)))
    children.append(embed("ccb/object/button-arrow", "left_btn", (30, 346), named=False))
    left = children[-1]
    left["properties"].append(prop("scale", "scale", [-1, 1]))
    children.append(embed("ccb/object/button-arrow", "right_btn", (720, 346), named=False))
    # Page tabs and their locks.
    for i in range(21):
        x = 60 + 30.5 * i
        children.append(embed("ccb/object/button-page", "page_btn_%d" % i, (x, 76), named=False))
        children.append(embed("ccb/object/button-lock", "lock_btn_%d" % i, (x, 76), visible=False, named=False))
    children.append(label("page_label", "1/1", (720, 296), size=20))
    # Bars.
    children.append(node("Node", "junk_node", (0, 0), size=(750, 40), member="junk_node", children=[
        embed(button2("package_042"), "junk_button_1", (480, 28), scale=0.8, named=False),
        embed(button2("package_011"), "junk_button_2", (640, 28), scale=0.8, named=False)]))
    children.append(node("Node", "sell_node", (0, 0), size=(750, 40), member="sell_node", visible=False, children=[
        embed(button2("package_043"), "sell_button_1", (480, 28), scale=0.8, named=False),
        embed(button2("package_029"), "sell_button_2", (640, 28), scale=0.8, named=False)]))
    children.append(node("Node", "confirm_node", (0, 0), size=(750, 40), member="confirm_node", visible=False, children=[
        embed(button2("package_044"), "confirm_button_1", (480, 28), scale=0.8, named=False),
        embed(button2("package_045"), "confirm_button_2", (640, 28), scale=0.8, named=False)]))
    children.append(node("Node", "op_hint_root", (40, 28), member="op_hint_root", visible=False, children=[
        label(None, "package_010", (0, 0), size=20, anchor=(0, 0.5), name="op_hint")]))
    children.append(node("Node", "coin_node", (250, 28), member="coin_node", visible=False, children=[
        sprite("icon-6-1-1.png", (0, 0), name="coin", sheet="image/ui/icons.plist", scale=0.5),
        label("coin_value", "0", (24, 0), size=22, anchor=(0, 0.5), color=[255, 200, 0])]))
    children.append(embed("ccb/object/uieffect-box", "box_effect_node", (375, 410), named=False))
    outside = control((750, 820), selector="onButtonEvent", events=32, name="outside_button", member="outside_button")
    outside["properties"][1]["value"] = [375, 410]
    for p in outside["properties"]:
        if p["name"] == "visible":
            pass
    outside["properties"].append(prop("visible", "check", False))
    children.insert(1, outside)
    root = node("ItemView", size=(w, h), anchor=(0, 0), children=children)
    write_layout("ccb/ui/item", root, [("normal", 0.01)])


def texts_of(layout_texts):
    return layout_texts


def window_root(cls, size, children):
    w, h = size
    panel = node("Node", "panel", (w / 2, h / 2), size=size, anchor=(0.5, 0.5), children=children,
                 keyframes={"open": {"scale": [{"time": 0, "value": [0.7, 0.7]},
                                               {"time": 0.25, "value": [1, 1], "easing": "backout"}]},
                            "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]},
                            "shake": {"position": [{"time": 0, "value": [w / 2, h / 2]}, {"time": 0.05, "value": [w / 2 - 12, h / 2]},
                                                   {"time": 0.1, "value": [w / 2 + 12, h / 2]}, {"time": 0.15, "value": [w / 2, h / 2]}]}})
    shield = control((750, 1334), selector="onShakeEvent", events=32, name="shield", member=None)
    shield["properties"][1]["value"] = [w / 2, h / 2]
    root = node(cls, size=size, anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[shield, panel])
    return root


CLOSE_TIMELINES = [{"name": "open", "duration": 0.25},
                   {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]},
                   {"name": "shake", "duration": 0.15}]


def write_window(name, root):
    full = os.path.join(RES, name + ".json")
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": CLOSE_TIMELINES}, indent=1) + "\n")


def windows():
    notice = window_root("CleanNoticeView", (580, 440), [
        sprite("image/ui/window-1.png", (290, 220), name="frame"),
        sprite("image/ui/window-title.png", (290, 400), name="title_bar"),
        label(None, "package_040", (290, 400), size=28, color=LIGHT, name="title"),
        label(None, "package_041", (290, 340), size=22, name="notice"),
        node("Node", "quality_0", (130, 230), member="item_quality_0", children=[sprite("image/ui/item-quality.png", (0, 0))]),
        sprite("image/empty.png", (130, 230), name="icon", member="item_icon"),
        node("Node", "quality_1", (91, 269), member="item_quality_1", children=[sprite("image/ui/item-corner.png", (0, 0))]),
        label("item_name", "", (200, 262), size=26, anchor=(0, 0.5)),
        label("item_score", "", (200, 222), size=22, anchor=(0, 0.5), color=[255, 200, 0]),
        label("item_level", "", (200, 186), size=22, anchor=(0, 0.5), color=[90, 190, 0]),
        embed(button2("package_045"), "confirm_button", (160, 66)),
        embed(button2("package_044"), "cancel_button", (420, 66)),
    ])
    write_window("ccb/ui/window-2-2", notice)
    boxes = [embed("ccb/object/button-check", "qual_button_%d" % q, (80 + 200 * ((q - 1) % 3), 330 - 70 * ((q - 1) // 3)))
             for q in range(1, 6)]
    batch = window_root("BatchSellView", (580, 560), [
        sprite("image/ui/window-2.png", (290, 280), name="frame"),
        sprite("image/ui/window-title.png", (290, 520), name="title_bar"),
        label("title_label", "", (290, 520), size=28, color=LIGHT),
        label(None, "package_013", (290, 440), size=22, name="choose"),
    ] + boxes + [
        rich("remark_label", (60, 200), (460, 80), 22),
        embed(button2("package_045"), "confirm_button", (160, 66)),
        embed(button2("package_044"), "cancel_button", (420, 66)),
    ])
    write_window("ccb/ui/window-5-1", batch)


SHEET = [("hp_value", "attr_hp"), ("mp_value", "attr_mp"), ("health_hp", "attr_health_hp"),
         ("health_mp", "attr_health_mp"), ("atk_value", "attr_atk"), ("fire_atk_value", "attr_fire_atk"),
         ("cold_atk_value", "attr_cold_atk"), ("light_atk_value", "attr_light_atk"),
         ("poison_atk_value", "attr_poison_atk"), ("def_value", "attr_def"), ("fire_def_value", "attr_fire_def"),
         ("cold_def_value", "attr_cold_def"), ("light_def_value", "attr_light_def"),
         ("poison_def_value", "attr_poison_def"), ("atk_speed_value", "attr_atk_speed"),
         ("crit_value", "attr_crit"), ("crit_damage_value", "attr_crit_damage"), ("hit_value", "attr_hit"),
         ("dodge_value", "attr_dodge"), ("fortunate_value", "attr_fortunate"), ("exp_extra_value", "attr_exp_extra"),
         ("gold_extra_value", "attr_gold_extra")]

# Worn slots by equipment type: 0 weapon, 1 helmet, 2 armour, 3 gloves, 4 boots, 5 belt, 6 ring,
# 7 amulet, 8 charm; around the hero figure.
SLOTS = [(60, 1050), (180, 1170), (300, 1050), (60, 930), (300, 930), (300, 1170), (60, 1170), (180, 930), (180, 1050)]


def package():
    children = [sprite("image/ui/bg-package.png", (375, 667), name="back"),
                node("Node", "drop_body_root", (15, 760), size=(330, 470), member="drop_body_root", visible=False,
                     anchor=(0, 0), children=[sprite("image/ui/drop-body.png", (165, 235), name="drop_body")]),
                sprite("image/ui/hero-figure.png", (180, 1050), name="figure")]
    for t, (x, y) in enumerate(SLOTS):
        children.append(node("Node", "equip_hint_%d" % t, (x, y), member="equip_hint_%d" % t, visible=False,
                             children=[sprite("image/ui/equip-hint.png", (0, 0))]))
        children.append(node("Node", "equip_root_%d" % t, (x - 55, y - 55), size=(110, 110), member="equip_root_%d" % t,
                             children=[sprite("image/ui/equip-slot.png", (55, 55), name="slot")]))
    children += [
        embed("ccb/object/button-page", "equ_page_button_1", (140, 862)),
        embed("ccb/object/button-page", "equ_page_button_2", (220, 862)),
        label("level", "1", (30, 1295), size=26, anchor=(0, 0.5), color=LIGHT),
        label("name", "", (90, 1295), size=26, anchor=(0, 0.5), color=LIGHT),
        label("id_value", "", (30, 1255), size=20, anchor=(0, 0.5), color=LIGHT),
        sprite("image/ui/bar-back.png", (330, 1255), name="exp_back"),
        node("Node", "exp_bar", (220, 1255), member="exp_bar", anchor=(0, 0.5), size=(220, 12),
             children=[sprite("image/ui/bar-exp.png", (110, 6), name="exp")]),
        label("exp_value", "", (445, 1255), size=18, anchor=(0, 0.5), color=LIGHT),
        sprite("image/ui/sheet-back.png", (560, 1000), name="sheet"),
        label(None, "package_050", (390, 1218), size=22, anchor=(0, 0.5), color=LIGHT, name="score_title"),
        label("score", "0", (590, 1218), size=24, anchor=(0, 0.5), color=[255, 200, 0]),
        embed(button2("package_047"), "skill_button", (560, 1295), scale=0.7),
        embed(button2("package_046"), "close_btn", (675, 1295), scale=0.7),
    ]
    y = 1190
    for member, title in SHEET:
        children.append(label(None, title, (390, y), size=16, anchor=(0, 0.5), name=member + "_title"))
        extra_bar = []
        if member in ("hp_value", "mp_value"):
            bar = "hp_bar" if member == "hp_value" else "mp_bar"
            children.append(node("Node", bar, (520, y - 10), member=bar, anchor=(0, 0.5), size=(216, 14),
                                 children=[sprite("image/ui/bar-%s.png" % bar[:2], (108, 7), name=bar)]))
        children.append(rich(member, (520, y + 11), (220, 22), 16))
        y -= 16 if member not in ("hp_value", "mp_value") else 26
    children.append(node("Node", "item_root", (0, 0), size=(750, 820), member="item_root", anchor=(0, 0)))
    children.append(node("Node", "drop_pack_root", (10, 10), size=(730, 700), member="drop_pack_root", visible=False,
                         anchor=(0, 0), children=[sprite("image/ui/drop-pack.png", (365, 350), name="drop_pack")]))
    root = node("PackageView", size=(750, 1334), anchor=(0.5, 0.5),
                extra=[prop("ignoreAnchorPointForPosition", "check", False)], children=children)
    root["keyframes"] = {"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.2, "value": 255}]},
                         "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.2, "value": 0}]}}
    full = os.path.join(RES, "ccb/ui/package.json")
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": [
            {"name": "open", "duration": 0.2},
            {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]}]},
            indent=1) + "\n")


if __name__ == "__main__":
    images()
    icons_sheet()
    cell()
    highlight()
    box_effect()
    small_buttons()
    grid()
    windows()
    package()
