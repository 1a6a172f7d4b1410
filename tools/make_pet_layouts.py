#!/usr/bin/env python3
"""Writes the layouts of the pet screens into res/ccb/ and the stand-in images they name: the pet
hall's members (added to its existing layout), the contract slot, the pet list and its row, the
pet detail with its skill frame, skill button and story, the feeding panel and the evolution panel.
Running it again gives the same files.

    python3 tools/make_pet_layouts.py [res folder]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as base  # noqa: E402

from make_item_layouts import (BUTTON_TIMELINES, LIGHT, PRESS, button_root, control, embed, label, node,  # noqa: E402
                               png, prop, rich, sprite)

RES = base.RES
GOLD = [255, 200, 0]
GREEN = [90, 190, 0]
CAPTIONS = ("pet_001", "pet_002", "pet_003", "pet_004", "pet_005", "pet_006", "pet_007", "package_046", "package_045")
ROWS = [("hp", "attr_hp"), ("mp", "attr_mp"), ("def", "attr_def"), ("minatk", "pet_010"), ("maxatk", "pet_011"),
        ("fire", "attr_fire_atk"), ("cold", "attr_cold_atk"), ("light", "attr_light_atk"),
        ("poison", "attr_poison_atk")]
PANEL_TIMELINES = [{"name": "open", "duration": 0.25},
                   {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]}]


def write(name, root, timelines):
    full = os.path.join(RES, name + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": timelines}, indent=1) + "\n")


def images():
    for name, w, h in (("pet-slot", 220, 220), ("pet-row", 330, 86), ("pet-star", 24, 24), ("pet-star-off", 24, 24),
                       ("pet-out", 60, 30), ("pet-panel", 700, 1160), ("pet-food", 640, 520), ("pet-evolve", 700, 1200),
                       ("pet-list", 420, 560), ("pet-arrow", 30, 20), ("pet-skill", 600, 92), ("pet-new", 40, 24),
                       ("pet-up", 24, 30), ("pet-bar-max", 300, 14), ("pet-bar", 300, 14), ("pet-bar-gene", 300, 14),
                       ("pet-bar-hint", 300, 12), ("pet-bar-back", 304, 18), ("pet-shadow", 200, 60), ("button-3", 170, 64)):
        png("image/ui/%s.png" % name, w, h)
    for pet in range(501, 505):
        png("image/icon/pet-%d.png" % pet, 72, 72)
        png("image/char/pet-%d.png" % pet, 256, 256)
    for icon in (700001, 700099, 999951):
        png("image/icon/item-%06d.png" % icon, 88, 88)
    png("image/icon/skill-000002.png", 72, 72)


def icons_sheet():
    """The two pet skill badges in the shared icon sheet."""
    path = os.path.join(RES, "image/ui/icons.plist")
    with open(path, encoding="utf-8") as f:
        sheet = json.load(f)
    sheet["frames"]["icon-8-1-1.png"] = {"rect": [128, 64, 32, 32]}
    sheet["frames"]["icon-8-1-2.png"] = {"rect": [160, 64, 32, 32]}
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(sheet, indent=2) + "\n")


def caption_buttons():
    for key in CAPTIONS:
        write("ccb/object/button-3-" + key, button_root("RichButton", (170, 64), [
            node("EffectNode", "gray", size=(170, 64), member="gray_root", children=[
                sprite("image/ui/button-3.png", (85, 32), name="face")], keyframes=PRESS),
            label("text_label", key, (85, 32), size=26, color=LIGHT, name="text"),
            node("Node", "news", (160, 56), member="new_node", visible=False,
                 children=[sprite("image/ui/badge-new.png", (0, 0), name="badge")]),
            control((170, 64))]), [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])


def button(key, member, pos, scale=None, visible=True, named=True):
    return embed("ccb/object/button-3-" + key, member, pos, scale=scale, visible=visible, named=named)


def stars(prefix, pos, cls="Sprite", gap=30):
    out = []
    for i in range(5):
        x = pos[0] + gap * i
        out.append(sprite("image/ui/pet-star-off.png", (x, pos[1]), name="%soff_%d" % (prefix, i)))
        if cls == "Sprite":
            out.append(sprite("image/ui/pet-star.png", (x, pos[1]), name="%s%d" % (prefix, i), member="%s%d" % (prefix, i)))
        else:
            out.append(node(cls, "%s%d" % (prefix, i), (x, pos[1]), member="%s%d" % (prefix, i),
                            children=[sprite("image/ui/pet-star.png", (0, 0), name="star")]))
    return out


def summon_slot():
    s = (220, 260)
    root = button_root("SummonButton", s, [
        node("EffectNode", "gray", size=s, member="gray_root", children=[
            sprite("image/ui/pet-slot.png", (110, 150), name="slot"),
            sprite("image/icon/item-999951.png", (110, 150), name="contract", member="image")], keyframes=PRESS),
        node("Node", "pet_root", (110, 110), member="pet_root"),
        label("text_label", "useful_075", (110, 18), size=24, color=LIGHT, name="contract_name"),
        control(s)])
    root["children"][1]["keyframes"] = {"show": {"scale": [{"time": 0, "value": [0.2, 0.2]},
                                                           {"time": 0.5, "value": [1.2, 1.2], "easing": "backout"}]},
                                        "open": {"scale": [{"time": 0, "value": [1, 1]}]}}
    write("ccb/object/button-95-1", root, [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES]
          + [{"name": "show", "duration": 0.5}, {"name": "open", "duration": 0.3}])


def hall():
    path = os.path.join(RES, "ccb/ui/pet.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    root = doc["root"]
    root["class"] = "LobbyView"
    ours = {"pet_hall"}
    root["children"] = [c for c in root["children"] if not any(p.get("value") in ours for p in c.get("properties", [])
                                                               if p["name"] == "name")]
    hall_node = node("Node", "pet_hall", (0, 0), size=(750, 1334), children=[
        sprite("image/ui/pet-shadow.png", (230, 470), name="hero_shadow"),
        node("Node", "hero_root", (230, 480), member="hero_root"),
        sprite("image/ui/pet-shadow.png", (520, 470), name="slot_shadow"),
        embed("ccb/object/button-95-1", "summon_button", (520, 600)),
        button("pet_002", "info_button", (140, 150)),
        button("pet_001", "list_button", (375, 150)),
        button("pet_003", "back_button", (610, 150)),
    ])
    # Under the window root, so the hall's panels cover it.
    at = next(i for i, c in enumerate(root["children"]) if c.get("member", {}).get("name") == "window_root")
    root["children"].insert(at, hall_node)
    names = [t["name"] for t in doc["timelines"]]
    if "close" not in names:
        doc["timelines"].append({"name": "close", "duration": 0.3,
                                 "callbacks": [{"time": 0.3, "name": "onCloseEnd", "target": "root"}]})
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(doc, indent=1) + "\n")


def shield(w, h, selector=None):
    """A full-screen touch catcher under a panel, so the screen below takes no taps."""
    c = control((750, 1334), selector=selector or "onShieldEvent", events=32 if selector else 0, name="shield", member=None)
    c["properties"][1]["value"] = [w / 2, h / 2]
    return c


def pet_list():
    # The list places a row by its lower left corner.
    row = node("PetListCell", size=(330, 90), anchor=(0, 0), children=[
        node("EffectNode", "gray", size=(330, 90), member="gray_root", children=[
            sprite("image/ui/pet-row.png", (165, 45), name="row")], keyframes=PRESS),
        sprite("image/icon/pet-501.png", (48, 45), name="head", member="icon"),
        label("name", "", (100, 62), size=24, color=LIGHT, anchor=(0, 0.5)),
        label(None, "Lv", (100, 26), size=20, color=GOLD, anchor=(0, 0.5), name="lv"),
        label("level", "1", (130, 26), size=20, color=GOLD, anchor=(0, 0.5)),
        node("Node", "new_root", (22, 74), member="new_root", visible=False,
             children=[sprite("image/ui/pet-new.png", (0, 0), name="new")]),
        node("Node", "out_node", (290, 64), member="out_node", visible=False,
             children=[sprite("image/ui/pet-out.png", (0, 0), name="out"),
                       label(None, "pet_008", (0, 0), size=16, color=LIGHT, name="out_text")]),
    ] + [sprite("image/ui/pet-star.png", (190 + 24 * i, 26), name="star_%d" % i, member="star_%d" % i)
         for i in range(5)])
    write("ccb/object/button-94-1", row, [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])
    w, h = 420, 560
    close = control((60, 60), selector="onCloseEvent", events=32, name="close_button", member=None)
    close["properties"][1]["value"] = [390, 530]
    panel = node("Node", "panel", (375, 640), size=(w, h), anchor=(0.5, 0.5), children=[
        sprite("image/ui/pet-list.png", (w / 2, h / 2), name="frame"),
        sprite("image/ui/window-title.png", (w / 2, 520), name="title_bar"),
        label(None, "pet_001", (w / 2, 520), size=28, color=LIGHT, name="title"),
        node("MyScrollLayer", "scroll", (45, 50), size=(330, 400), member="scroll", anchor=(0, 0)),
        close, label(None, "X", (390, 530), size=30, color=LIGHT, name="close_x"),
    ], keyframes={"open": {"scale": [{"time": 0, "value": [0.7, 0.7]}, {"time": 0.25, "value": [1, 1], "easing": "backout"}]},
                  "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]}})
    root = node("PetListView", size=(750, 1334), anchor=(0, 0), children=[shield(750, 1334), panel])
    write("ccb/ui/pet-list", root, PANEL_TIMELINES)


def skill_button():
    s = (600, 92)
    root = button_root("PetSkillButton", s, [
        sprite("image/ui/pet-skill.png", (300, 46), name="back"),
        sprite("image/icon/skill-000002.png", (50, 46), name="skill_icon", member="icon"),
        sprite("icon-8-1-1.png", (80, 74), name="badge", member="type_icon", sheet="image/ui/icons.plist", scale=0.7),
        label("name", "story_910004", (100, 70), size=22, color=LIGHT, anchor=(0, 0.5)),
        rich("desc", (100, 56), (480, 50), 18, named=False),
    ])
    write("ccb/object/button-97-1", root, [{"name": n, "duration": d} for n, d in BUTTON_TIMELINES])
    frame = node("PetSkillFrame", size=(600, 480), anchor=(0, 0), children=[
        embed("ccb/object/button-97-1", "pet_skill_%d" % i, (300, 432 - 96 * i)) for i in range(5)])
    write("ccb/object/pet-skill-frame", frame, [])
    story = node("ShowNode", size=(600, 480), anchor=(0, 0), children=[
        label("label", "", (10, 470), size=22, color=LIGHT, anchor=(0, 1), dims=(580, 460), name="story_text")])
    write("ccb/object/pet-story", story, [])


def bar(member, pos, image, visible=True, width=300):
    return node("Node", member, pos, size=(width, 14), member=member, anchor=(0, 0.5), visible=visible,
                children=[sprite(image, (width / 2, 7), name=member + "_fill")])


def exp_hint():
    """The experience a feeding would add, pulsing on the pet's bar while the food is chosen."""
    write("ccb/object/pet-exp-hint", node("ViewNode", size=(300, 12), anchor=(0, 0), children=[
        sprite("image/ui/pet-bar-hint.png", (150, 6), name="exp_hint_fill")],
        keyframes={"normal": {"opacity": [{"time": 0, "value": 255}, {"time": 0.5, "value": 120},
                                          {"time": 1, "value": 255}]}}),
        [{"name": "normal", "duration": 1, "next": "normal"}])


def detail():
    w, h = 700, 1080
    kids = [sprite("image/ui/pet-panel.png", (w / 2, h / 2), name="frame"),
            node("Node", "pet_root", (170, 800), member="pet_root"),
            label("name", "", (w / 2, 1040), size=32, color=LIGHT),
            node("Node", "out_node", (170, 990), member="out_node", visible=False,
                 children=[sprite("image/ui/pet-out.png", (0, 0), name="out"),
                           label(None, "pet_008", (0, 0), size=18, color=LIGHT, name="out_text")])]
    kids += stars("star_", (380, 990), cls="ViewNode")
    kids += [label(None, "Lv", (360, 946), size=24, color=GOLD, anchor=(0, 0.5), name="lv"),
             label("level", "1", (400, 946), size=26, color=LIGHT, anchor=(0, 0.5)),
             sprite("image/ui/pet-bar-back.png", (510, 906), name="exp_back"),
             node("Node", "exp_hint_root", (360, 906), size=(300, 12), member="exp_hint_root", anchor=(0, 0.5),
                  children=[embed("ccb/object/pet-exp-hint", "exp_hint", (0, 0), named=False)]),
             bar("exp_bar", (360, 906), "image/ui/bar-exp.png"),
             label("exp_value", "", (510, 882), size=18, color=LIGHT),
             sprite("image/ui/pet-bar-back.png", (510, 846), name="star_back"),
             bar("star_bar", (360, 846), "image/ui/pet-bar-gene.png"),
             label("star_value", "", (510, 822), size=18, color=LIGHT)]
    y = 770
    for key, title in ROWS:
        kids += [label(None, title, (40, y), size=20, color=LIGHT, anchor=(0, 0.5), name=key + "_title"),
                 sprite("image/ui/pet-bar-back.png", (350, y), name=key + "_back"),
                 bar(key + "_max_bar", (200, y), "image/ui/pet-bar-max.png"),
                 bar(key + "_bar", (200, y), "image/ui/pet-bar.png"),
                 label(key + "_value", "0", (660, y), size=20, color=LIGHT, anchor=(1, 0.5))]
        y -= 32
    kids += [node("Node", "skill_root", (50, 10), size=(600, 480), member="skill_root", anchor=(0, 0),
                  children=[embed("ccb/object/pet-skill-frame", "skill_frame", (0, 0))]),
             node("Node", "story_root", (50, 10), size=(600, 480), member="story_root", anchor=(0, 0), visible=False,
                  children=[embed("ccb/object/pet-story", "story_node", (0, 0))]),
             button("pet_006", "out_button", (95, -50)),
             button("pet_004", "upgrade_button", (265, -50)),
             button("pet_005", "evolve_button", (435, -50)),
             button("pet_007", "switch_button", (605, -50)),
             button("package_046", "close_button", (620, 1040), scale=0.6),
             node("Node", "levelup_root", (w / 2, 300), member="levelup_root")]
    pop = {"open": {"scale": [{"time": 0, "value": [0.7, 0.7]}, {"time": 0.25, "value": [1, 1], "easing": "backout"}]},
           "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]},
           "close-2": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0, 0]}]}}
    panel = node("Node", "panel", (375, 730), size=(w, h), anchor=(0.5, 0.5), children=kids, keyframes=pop)
    root = node("PetDetailView", size=(750, 1334), anchor=(0.5, 0.5),
                extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[shield(750, 1334), panel, node("Node", "evolve_root", (375, 667), member="evolve_root")])
    write("ccb/ui/pet-2", root, PANEL_TIMELINES + [{"name": "close-2", "duration": 0.2}])


def feeding():
    w, h = 640, 520
    kids = [sprite("image/ui/pet-food.png", (w / 2, h / 2), name="frame"),
            sprite("image/ui/window-title.png", (w / 2, 490), name="title_bar"),
            label(None, "pet_004", (w / 2, 490), size=28, color=LIGHT, name="title")]
    for i in range(10):
        row, col = divmod(i, 5)
        kids.append(embed("ccb/object/button-6-1", "item_node_%d" % i, (80 + 120 * col, 400 - 124 * row), scale=0.95))
    left = embed("ccb/object/button-arrow", "left_button", (24, 340))
    left["properties"].append(prop("scale", "scale", [-1, 1]))
    kids += [left, embed("ccb/object/button-arrow", "right_button", (616, 340)),
             label("page_label", "1 / 1", (w / 2, 200), size=20, color=LIGHT),
             label("item_name", "", (40, 160), size=24, anchor=(0, 0.5)),
             label("item_exp", "", (600, 160), size=22, anchor=(1, 0.5), color=GREEN),
             label("total_label", "", (40, 120), size=22, color=LIGHT, anchor=(0, 0.5)),
             rich("cost_label", (420, 134), (200, 30), 24),
             button("pet_004", "upgrade_button", (440, 50), scale=0.9, named=False),
             button("package_046", "close_button", (200, 50), scale=0.9, named=False)]
    root = node("PetUpgradeView", size=(w, h), anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[shield(w, h)] + kids)
    root["keyframes"] = {"open": {"opacity": [{"time": 0, "value": 255}]},
                         "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]}}
    write("ccb/ui/pet-2-2", root, PANEL_TIMELINES)


def evolution():
    w, h = 700, 1200
    kids = [sprite("image/ui/pet-evolve.png", (w / 2, h / 2), name="frame"),
            label("name", "", (w / 2, 1160), size=32, color=LIGHT),
            node("Node", "pet_root", (w / 2, 920), member="pet_root")]
    kids += stars("star_", (80, 1100), cls="Node", gap=28)
    kids += [sprite("image/ui/pet-arrow.png", (w / 2, 1100), name="star_arrow")]
    kids += stars("next_star_", (500, 1100), cls="Node", gap=28)
    y = 860
    for key, title in [("lvmax", "pet_009")] + ROWS:
        kids += [label(None, title, (40, y), size=20, color=LIGHT, anchor=(0, 0.5), name=key + "_title"),
                 label(key + "_value", "0", (330, y), size=20, color=LIGHT, anchor=(1, 0.5)),
                 node("Node", key + "_arrow", (370, y), member=key + "_arrow",
                      children=[sprite("image/ui/pet-arrow.png", (0, 0), name=key + "_arrow_image")]),
                 label("next_" + key + "_value", "0", (410, y), size=20, color=GREEN, anchor=(0, 0.5))]
        y -= 36
    for i in range(5):
        kids.append(node("Node", "skill_root_%d" % i, (w / 2, 470 - 80 * i), member="skill_root_%d" % i, children=[
            embed("ccb/object/button-97-1", "skill_button_%d" % i, (0, 0), scale=0.85),
            node("Node", "skill_new_%d" % i, (250, 20), member="skill_new_%d" % i, visible=False,
                 children=[sprite("image/ui/pet-new.png", (0, 0), name="new")]),
            node("Node", "skill_up_%d" % i, (250, 20), member="skill_up_%d" % i, visible=False,
                 children=[sprite("image/ui/pet-up.png", (0, 0), name="up")])]))
    kids += [rich("cost_label", (250, 90), (200, 30), 24),
             button("pet_005", "ok_button", (480, 60), scale=0.9),
             button("package_046", "close_button", (200, 60), scale=0.9, named=False)]
    root = node("PetEvolveView", size=(w, h), anchor=(0.5, 0.5), extra=[prop("ignoreAnchorPointForPosition", "check", False)],
                children=[shield(w, h)] + kids)
    root["keyframes"] = {"open": {"opacity": [{"time": 0, "value": 255}]},
                         "close": {"scale": [{"time": 0, "value": [1, 1]}, {"time": 0.2, "value": [0.7, 0.7]}]}}
    write("ccb/ui/pet-2-1", root, PANEL_TIMELINES)


if __name__ == "__main__":
    images()
    icons_sheet()
    caption_buttons()
    summon_slot()
    hall()
    pet_list()
    skill_button()
    exp_hint()
    detail()
    feeding()
    evolution()
