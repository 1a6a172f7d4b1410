#!/usr/bin/env python3
"""Writes the layouts of the battle-pass screen into res/ccb/ and the stand-in images they name: the
screen with its header, tabs and two lists, the level row with its three reward cells, the task row,
the information pop-up, the level-up glow and the tab buttons. Running it again gives the same files.

    python3 tools/make_pass_layouts.py [res folder]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as base  # noqa: E402
from make_item_layouts import (BUTTON_TIMELINES, CLOSE_TIMELINES, LIGHT, PRESS, button_root, control, embed,  # noqa: E402
                               label, node, png, prop, sprite, window_root, write_layout, write_window)

RES = base.RES
GOLD = [255, 200, 0]
GREEN = [90, 190, 0]
CELL = "ccb/object/button-6-1"
SHEET = "image/ui/dc.plist"
ROW_TIMELINES = [("press", 0.01), ("normal", 0.01), ("tonormal", 0.01)]
ROW_KEYS = {"press": {"scale": [{"time": 0, "value": [0.97, 0.97]}]},
            "normal": {"scale": [{"time": 0, "value": [1, 1]}]},
            "tonormal": {"scale": [{"time": 0, "value": [1, 1]}]}}
# The columns of a level row: the level, then the pass, ad and free cells.
COLUMNS = (90, 270, 440, 610)


def images():
    for name, w, h in (("dc-back", 750, 1334), ("dc-header", 720, 200), ("dc-row", 720, 160), ("dc-task", 720, 160),
                       ("dc-bar-back", 460, 26), ("dc-bar", 452, 18), ("dc-task-bar-back", 420, 22),
                       ("dc-task-bar", 414, 16), ("dc-hint", 44, 44), ("dc-more", 40, 40), ("dc-score", 40, 40),
                       ("dc-glow", 160, 160), ("dc-column", 150, 44), ("dc-info", 600, 520), ("dc-icons", 128, 128),
                       ("tab-bp", 200, 64), ("tab-bp-on", 200, 64), ("button-info", 64, 64)):
        png("image/ui/%s.png" % name, w, h)
    for suffix in ("zhs", "zht", "jp", "kr", "en"):
        png("image/ui/fx-6-%s.png" % suffix, 560, 96)
    with open(os.path.join(RES, SHEET), "w", encoding="utf-8") as f:
        f.write(json.dumps({"texture": "image/ui/dc-icons.png", "frames": {"10-7-1.png": {"rect": [0, 0, 128, 128]}}},
                           indent=2) + "\n")


def nameless(embedded):
    """A view inside a list row carries no name: named views join a process-wide table."""
    embedded["properties"] = [p for p in embedded["properties"] if p["name"] != "name"]
    return embedded


def tab_button(key):
    name = "ccb/object/button-tab-" + key
    write_layout(name, button_root("RadioButton", (200, 64), [
        sprite("image/ui/tab-bp.png", (100, 32), name="face"),
        node("Node", "checked", (100, 32), member="check_node", visible=False,
             children=[sprite("image/ui/tab-bp-on.png", (0, 0), name="tab-bp-on")]),
        label("text_label", key, (100, 32), size=26, color=LIGHT, name="text"),
        node("Node", "news", (190, 56), member="new_node", visible=False,
             children=[sprite("image/ui/badge-new.png", (0, 0), name="badge")]),
        control((200, 64))]), BUTTON_TIMELINES)
    return name


def round_button(file, caption, image):
    write_layout(file, button_root("RichButton", (64, 64), [
        node("EffectNode", "gray", size=(64, 64), member="gray_root", children=[
            sprite(image, (32, 32), name="face")], keyframes=PRESS),
        label("text_label", caption, (32, 32), size=30, color=LIGHT, name="text"),
        control((64, 64))]), BUTTON_TIMELINES)
    return file


def level_glow():
    """The glow over the level badge, a view of its own with the timeline "levelup"."""
    name = "ccb/object/dc-levelup"
    root = node("ViewNode", size=(0, 0), children=[sprite("image/ui/dc-glow.png", (0, 0), name="glow")])
    root["children"][0]["keyframes"] = {"levelup": {
        "opacity": [{"time": 0, "value": 255}, {"time": 0.8, "value": 0}],
        "scale": [{"time": 0, "value": [0.6, 0.6]}, {"time": 0.8, "value": [1.4, 1.4], "easing": "backout"}]}}
    root["children"][0]["properties"].append(prop("opacity", "byte", 0))
    write_layout(name, root, [("levelup", 0.8)])
    return name


def screen():
    w, h = 750, 1334
    info = round_button("ccb/object/button-dc-info", "?", "image/ui/button-info.png")
    close = round_button("ccb/object/button-dc-close", "X", "image/ui/button-close.png")
    header = node("Node", "header", (15, 1000), size=(720, 200), children=[
        sprite("image/ui/dc-header.png", (360, 100), name="header_back"),
        sprite("10-7-1.png", (80, 100), name="level_icon", member="_level_icon", sheet=SHEET),
        embed(level_glow(), "_level_fx", (80, 100), name="level_fx"),
        label("_level_label", "lv0", (80, 100), size=30, color=LIGHT, name="level"),
        label(None, "bp_score", (170, 140), size=22, anchor=(0, 0.5), color=LIGHT, name="score_title"),
        sprite("image/ui/dc-bar-back.png", (400, 92), name="bar_back"),
        node("Node", "score_bar", (174, 92), size=(452, 18), anchor=(0, 0.5), member="_score_bar",
             children=[sprite("image/ui/dc-bar.png", (226, 9), name="bar")]),
        label("_score_label", "0 / 0", (400, 52), size=22, color=GOLD, name="score"),
        embed(info, "_info_button", (670, 150), name="_info_button")])
    # The column headings of the ladder; the pass column's belongs to the paid root, shown once the
    # ladder is filled.
    headings = [(x, key) for x, key in zip(COLUMNS, ("bp_level", "bp_pass", "bp_ad", "bp_free"))]
    column = [[sprite("image/ui/dc-column.png", (x, 0), name="column_%d" % i),
               label(None, key, (x, 0), size=22, color=LIGHT, name="column_text_%d" % i)]
              for i, (x, key) in enumerate(headings)]
    columns = node("Node", "reward_head", (0, 830), member="_reward_head", children=column[0] + column[2] + column[3] + [
        node("Node", "paid_root", (0, 0), member="_paid_root", visible=False, children=column[1])])
    children = [
        sprite("image/ui/dc-back.png", (w / 2, h / 2), name="back"),
        sprite("image/ui/fx-6-en.png", (w / 2, 1250), name="title", member="_title_sprite"),
        embed(close, "_close_button", (700, 1280), name="_close_button"),
        header,
        embed(tab_button("bp_rewards"), "_reward_button", (230, 920), name="_reward_button"),
        embed(tab_button("bp_tasks"), "_task_button", (520, 920), name="_task_button"),
        columns,
        node("MyScrollLayer", "reward_scroll", (0, 130), size=(750, 680), member="_reward_scroll"),
        node("MyScrollLayer", "task_scroll", (0, 130), size=(750, 680), member="_task_scroll", visible=False),
        embed("ccb/object/button-store-fund_get_all", "_batch_button", (w / 2, 70), name="_batch_button"),
    ]
    shield = control((w, h), selector="onShakeEvent", events=32, name="shield", member=None)
    panel = node("Node", "panel", (w / 2, h / 2), size=(w, h), anchor=(0.5, 0.5), children=children,
                 keyframes={"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.2, "value": 255}]},
                            "close": {"opacity": [{"time": 0, "value": 255}, {"time": 0.2, "value": 0}]}})
    # The screen fills the window from the node it is added to.
    root = node("BattlePassView", size=(w, h), anchor=(0, 0), children=[shield, panel])
    full = os.path.join(RES, "ccb/ui/dc.json")
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps({"root": root, "timelines": [
            {"name": "open", "duration": 0.2},
            {"name": "close", "duration": 0.2, "callbacks": [{"time": 0.2, "name": "onCloseEnd", "target": "root"}]}]},
            indent=1) + "\n")


def reward_row():
    cells = [nameless(embed(CELL, member, (x, 100))) for member, x in
             zip(("_pay_reward", "_ad_reward", "_free_reward"), COLUMNS[1:])]
    row = node("BPRewardItem", size=(750, 170), anchor=(0, 0), children=[
        node("EffectNode", "row", size=(750, 170), member="_eff_root", children=[
            sprite("image/ui/dc-row.png", (375, 85), name="row_back"),
            label("_level_label", "", (COLUMNS[0], 85), size=30, color=GOLD, name="level")] + cells),
        node("Node", "pay_hint", (COLUMNS[1] + 48, 148), member="_pay_hint", visible=False,
             children=[sprite("image/ui/dc-hint.png", (0, 0), name="hint")])])
    row["keyframes"] = ROW_KEYS
    write_layout("ccb/ui/dc-1", row, ROW_TIMELINES)


def task_row():
    row = node("BPTaskItem", size=(750, 170), anchor=(0, 0), children=[
        node("EffectNode", "row", size=(750, 170), member="_eff_root", children=[
            sprite("image/ui/dc-task.png", (375, 85), name="task_back"),
            label("_title_label", "", (60, 118), size=26, anchor=(0, 0.5), color=LIGHT, name="title"),
            sprite("image/ui/dc-task-bar-back.png", (270, 60), name="task_bar_back"),
            node("Node", "progress_bar", (63, 60), size=(414, 16), anchor=(0, 0.5), member="_progress_bar",
                 children=[sprite("image/ui/dc-task-bar.png", (207, 8), name="task_bar")]),
            label("_progress_label", "", (270, 28), size=20, color=LIGHT, name="progress"),
            sprite("image/ui/dc-score.png", (560, 85), name="score_icon"),
            label("_score_label", "", (590, 85), size=28, anchor=(0, 0.5), color=GOLD, name="score")]),
        node("Node", "hint_node", (700, 130), member="_hint_node", visible=False,
             children=[sprite("image/ui/dc-hint.png", (0, 0), name="hint")]),
        node("Node", "loop_root", (700, 40), member="_loop_root", visible=False,
             children=[sprite("image/ui/dc-more.png", (0, 0), name="more")])])
    row["keyframes"] = ROW_KEYS
    write_layout("ccb/ui/dc-2", row, ROW_TIMELINES)


def info_panel():
    w, h = 640, 560
    close = "ccb/object/button-dc-close"
    children = [sprite("image/ui/dc-info.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "bp_info", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                embed(close, "close_button", (w - 50, h - 50), name="close_button"),
                label(None, "bp_info_text", (w / 2, h - 150), size=22, color=LIGHT, name="info_text", dims=(540, 70))]
    for i in range(4):
        children.append(embed(CELL, "reward_%d" % (i + 1), (110 + 140 * i, 260), name="reward_%d" % (i + 1)))
    write_window("ccb/ui/dc-3", window_root("BPInfoView", (w, h), children))


if __name__ == "__main__":
    images()
    screen()
    reward_row()
    task_row()
    info_panel()
