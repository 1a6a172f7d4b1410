#!/usr/bin/env python3
"""Writes the unit models of res/: the hero's skeleton with its part images, a skeleton and an atlas
for every monster and pet model of the data tables, the layouts the models build (the death effect,
the equipment effects, the speech bubbles). The output depends only on res/data/ and
res/avatar/player-c, so running it again gives the same files.

    python3 tools/make_avatars.py [res folder]
"""
import csv
import json
import os
import struct
import sys
import zlib

RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "res")

FACINGS = (1, 2, 3)
SKILL_ACTIONS = (1, 2, 3)


def table(name):
    with open(os.path.join(RES, "data", name), encoding="utf-8") as f:
        lines = f.read().splitlines()
    return list(csv.DictReader(lines[1:]))


def numbers(text, sep=";"):
    return [int(x) for x in text.split(sep) if x.strip()]


def write(path, text):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def write_json(path, value):
    write(path, json.dumps(value, indent=1) + "\n")


def png_header(path, width, height):
    """An image of the stand-in's kind: the signature, the header chunk and the end chunk."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IEND", b""))


def timeline(duration, events=()):
    """An animation of a duration with its keyed events (time, name, string or None)."""
    value = {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": duration, "angle": 0}]}}}
    keys = []
    for time, name, text in events:
        key = {"time": time, "name": name}
        if text is not None:
            key["string"] = text
        keys.append(key)
    if keys:
        value["events"] = keys
    return value


EVENT_KINDS = {"hit": {"int": 1}, "sound-1": {"string": ""}, "sound-2": {"string": ""},
               "gsound-1": {"string": ""}, "gsound-2": {"string": ""}, "shake-t": {"string": ""}}


def unit_animations(kind, sound):
    """The animations of a unit kind: standing, rests, running, attacks, skills, appearance, deaths."""
    anims = {}
    for d in FACINGS:
        anims["stand-1-%d" % d] = timeline(1.0)
        anims["stand-2-%d" % d] = timeline(1.2, [(0.6, "sound-1", sound + "_idle")])
        anims["run-1-%d" % d] = timeline(0.6, [(0.15, "sound-1", "step_1,step_2"), (0.45, "sound-1", "step_1,step_2")])
        anims["ready-1-%d" % d] = timeline(0.5)
        anims["hide-1-%d" % d] = timeline(0.5)
        anims["appear-1-%d" % d] = timeline(0.8, [(0.4, "shake-t", "shake-1")] if kind == "boss" else [])
        attacks = 2 if kind == "hero" else 1 if kind == "pet" else 5
        for a in range(1, attacks + 1):
            events = [(0.1, "gsound-1", sound + "_swing"), (0.3, "hit", None)]
            if kind == "boss":
                events.append((0.35, "shake-t", "shake-1,shake-2"))
            anims["attack-%d-%d" % (a, d)] = timeline(0.7, events)
        for s in SKILL_ACTIONS:
            anims["skill-%d-%d" % (s, d)] = timeline(0.9, [(0.2, "sound-2", sound + "_skill"), (0.5, "hit", None)])
        if kind == "hero":
            for r in (3, 4):
                anims["stand-%d-%d" % (r, d)] = timeline(1.4)
    if kind == "hero":
        anims["death"] = timeline(1.0, [(0.3, "sound-1", "hero_die")])
        anims["deathloop"] = timeline(1.0)
    anims["death-1-3"] = timeline(1.2, [(0.5, "shake-t", "shake-2")] if kind == "boss" else [])
    anims["deathloop-1-3"] = timeline(1.0)
    return anims


def monster_skeleton(model, name, kind):
    """A creature of two parts (body and head) in the default skin and its skin "1"."""
    parts = {"body": {"body": {"x": 0, "y": 60, "width": 150, "height": 126}},
             "head": {"head": {"x": 0, "y": 40, "width": 82, "height": 84}}}
    return {
        "skeleton": {"width": 150, "height": 210, "name": name},
        "bones": [{"name": "root"}, {"name": "body", "parent": "root"},
                  {"name": "head", "parent": "body", "y": 126}],
        "slots": [{"name": "body", "bone": "body", "attachment": "body"},
                  {"name": "head", "bone": "head", "attachment": "head"}],
        "skins": {"default": parts, "1": parts},
        "events": EVENT_KINDS,
        "animations": unit_animations(kind, "npc_%03u" % model),
    }


NPC_ATLAS = """npc.png
size: 256,256
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 150, 126
  orig: 150, 126
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 0, 126
  size: 82, 84
  orig: 82, 84
  offset: 0, 0
  index: -1
"""


def hero_parts():
    """Every (slot, model, attachment) of the hero: body parts from the skin table, equipment parts."""
    with open(os.path.join(RES, "avatar", "player-c"), encoding="utf-8") as f:
        skins = json.load(f)
    parts = set()
    for model, pieces in skins["1-base"].items():
        for piece in pieces:
            slot, attachment = numbers(piece, "-")
            parts.add((slot, int(model), attachment))
    # Kind 0 is a body never chosen (every value 0, as a role that made no choice shows): model 0 in
    # every group's slots, model 1 in the others.
    kinds = [0] + skins["1-0-model"]
    for kind in kinds:
        for group in range(1, 7):
            for choice in skins["1-%d-model" % group] if kind else [0]:
                for piece in skins["1-%d-slot" % group]:
                    slot, attachment = numbers(piece, "-")
                    parts.add((slot, kind * 10 + choice, attachment))
        for piece in skins["1-0-slot"]:
            slot, attachment = numbers(piece, "-")
            parts.add((slot, kind * 10 + 1, attachment))
    effect_slots = set()
    effects = set()
    for row in table("equip.csv"):
        model = int(row["ModelID"] or 0)
        for n in range(1, 31):
            slot = int(row.get("Slot%d" % n) or 0)
            if slot and model:
                for attachment in numbers(row.get("Attach%d" % n) or ""):
                    parts.add((slot, model, attachment))
        for n in range(1, 11):
            slot, files = row.get("ESlot%d" % n) or "", row.get("EFile%d" % n) or ""
            if slot and files:
                effect_slots.add(slot)
                effects.update(x for x in files.split(";") if x)
    return parts, effect_slots, effects


def hero_skeleton(parts, effect_slots):
    slots = sorted({p[0] for p in parts})
    attachments = {}
    for slot, _, attachment in parts:
        attachments.setdefault(slot, set()).add(attachment)
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": 60},
             {"name": "head", "parent": "body", "y": 90},
             {"name": "hand", "parent": "body", "x": 34, "y": 40, "rotation": -30, "scaleX": 1.1, "scaleY": 0.9}]
    slot_list, skin = [], {}
    for slot in slots:
        name = "%03u" % slot
        bone = "hand" if slot == 1 else "head" if slot in (2, 12, 13) else "body"
        slot_list.append({"name": name, "bone": bone, "attachment": "01" if 1 in attachments[slot] else ""})
        skin[name] = {}
        for attachment in sorted(attachments[slot]):
            entry = {"x": 0, "y": 0, "width": 60, "height": 60, "path": "part"}
            if slot == 13:
                # The hair is a mesh: four corners, two triangles.
                entry = {"type": "mesh", "path": "part", "width": 60, "height": 60, "hull": 4,
                         "uvs": [0, 1, 0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2, 2, 3, 0],
                         "vertices": [-30, -30, -30, 30, 30, 30, 30, -30]}
            skin[name]["%02u" % attachment] = entry
    for name in sorted(effect_slots):
        slot_list.append({"name": name, "bone": "hand"})
    return {
        "skeleton": {"width": 160, "height": 230, "name": "hero"},
        "bones": bones,
        "slots": slot_list,
        "skins": {"default": skin},
        "events": EVENT_KINDS,
        "animations": unit_animations("hero", "hero"),
    }


def node(cls, props=None, member=None, children=None, keyframes=None):
    value = {"class": cls}
    if props:
        value["properties"] = props
    if member:
        value["member"] = {"name": member, "target": "root"}
    if children:
        value["children"] = children
    if keyframes:
        value["keyframes"] = keyframes
    return value


def prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def bubble(direction):
    """The speech bubble of a direction: two frames and the words."""
    side = -1 if direction == 1 else 1
    frames = [node("Scale9Sprite", [prop("name", "string", "bar_%d" % i),
                                    prop("spriteFrame", "spriteFrame", {"image": "image/ui/tips-2-%d.png" % (i + 1)}),
                                    prop("preferedSize", "size", [90, 45]),
                                    prop("anchorPoint", "point", [0.5, 0])], member="bar_%d" % i)
              for i in (0, 1)]
    # The words are the bubble's member only: bubbles show side by side, and a name would be one
    # view's name twice among the named views.
    words = node("RichLabel", [prop("fontSize", "floatScale", 22),
                               prop("anchorPoint", "point", [0.5, 0]), prop("position", "position", [0, 8])],
                 member="content")
    root = node("PopupDialog", [prop("anchorPoint", "point", [0.5 - 0.4 * side, 0]),
                                prop("ignoreAnchorPointForPosition", "check", False)],
                children=frames + [words],
                keyframes={"open": {"scale": [{"time": 0, "value": [0.2, 0.2]},
                                              {"time": 0.2, "value": [1, 1], "easing": "backout"}]},
                           "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.2, "value": 0}]}})
    return {"root": root, "timelines": [
        {"name": "open", "duration": 0.2},
        {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]}]}


def effect_layout(duration, closes):
    """A small particle effect on a node; `closes` makes it remove itself at the end."""
    timelines = [{"name": "right", "duration": duration}, {"name": "left", "duration": duration}]
    if closes:
        for t in timelines:
            t["callbacks"] = [{"time": duration, "name": "onEnd", "target": "root"}]
    sprite = node("Sprite", [prop("name", "string", "flash"),
                             prop("displayFrame", "spriteFrame", {"image": "image/empty.png"})],
                  keyframes={"right": {"opacity": [{"time": 0, "value": 255}, {"time": duration, "value": 0}]},
                             "left": {"opacity": [{"time": 0, "value": 255}, {"time": duration, "value": 0}]}})
    # The root stays nameless: a named view joins a process-wide table, and units show the same effect at once.
    return {"root": node("ViewNode", children=[sprite]), "timelines": timelines}


def main():
    written = 0
    kinds = {}
    # Any monster may be a floor's boss; the big ones (3000 and up) shake the tower.
    for row in table("monster.csv"):
        for model in numbers(row["MonsterModel"]):
            kinds[model] = "boss" if int(row["ID"]) >= 3000 else "monster"
    for row in table("henchman.csv"):
        for column in ("Model", "Model3", "Model5", "Atlas", "Atlas3", "Atlas5"):
            for model in numbers(row[column]):
                kinds.setdefault(model, "pet")
    for model, kind in sorted(kinds.items()):
        write_json("avatar/npc/%03u.json" % model, monster_skeleton(model, "%s %03u" % (kind, model), kind))
        write("avatar/npc/%03u.atlas" % model, NPC_ATLAS)
        written += 2
    parts, effect_slots, effects = hero_parts()
    write_json("avatar/player-1.json", hero_skeleton(parts, effect_slots))
    write("avatar/empty.atlas", "empty.png\nsize: 2,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\npart\n"
          "  rotate: false\n  xy: 0, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n")
    png_header("avatar/empty.png", 2, 2)
    for slot, model, attachment in sorted(parts):
        png_header("avatar/%03u-%03u-%02u.png" % (slot, model, attachment), 64, 64)
    written += 3 + len(parts)
    write_json("ccb/object/usefuldeath.json", effect_layout(0.8, False))
    for effect in sorted(effects):
        write_json("ccb/object/%s.json" % effect, effect_layout(0.5, False))
    for direction in (0, 1):
        write_json("ccb/ui/tips-2-%d.json" % (direction + 1), bubble(direction))
        png_header("image/ui/tips-2-%d.png" % (direction + 1), 90, 45)
    written += 1 + len(effects) + 4
    print("wrote %d files" % written)


if __name__ == "__main__":
    main()
