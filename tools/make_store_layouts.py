#!/usr/bin/env python3
"""Writes the layouts of the store panels into res/ccb/ and the stand-in images they name: the buff
shop and the ad buffs, the gold and crystal panels with their buttons and cells, the level fund
with its row, the first gift, and the language flags of the settings panels. Running it again gives
the same files.

    python3 tools/make_store_layouts.py [res folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_item_layouts as L  # noqa: E402
from make_item_layouts import (BUTTON_TIMELINES, LIGHT, PRESS, button_root, control, embed, label, node, png,  # noqa: E402
                               sprite, window_root, write_layout, write_window)

GOLD = [255, 200, 0]
GREEN = [90, 190, 0]
STORE_BUTTON = "ccb/object/button-store"


def images():
    for name, w, h in (("window-store", 640, 960), ("window-small", 640, 620), ("window-gift", 640, 700), ("store-row", 580, 200), ("store-active", 560, 56),
                       ("expicon2", 64, 64), ("button-close", 64, 64),
                       ("button-gold", 260, 150), ("button-crystal", 260, 160), ("play-ad", 48, 48),
                       ("fund-row", 500, 116), ("gift-items", 520, 200)):
        png("image/ui/%s.png" % name, w, h)
    for suffix in ("zhs", "zht", "jp", "kr", "en"):
        png("image/ui/expicon2-%s.png" % suffix, 64, 64)
    # The language panel's flags, one a language by its number, named as the settings panel asks.
    for number in range(1, 6):
        png("nbutton-3-1-%d.png" % number, 60, 40)


# The captions of the fixed buttons, one layout each; the plain one's caption is the panel's.
CAPTIONS = ("fund_get", "fund_get_all", "package_046")


def caption_button(caption):
    """The store button with a fixed caption (a key of the string table), in a layout of its own."""
    file = STORE_BUTTON + ("-" + caption if caption else "")
    write_layout(file, button_root("RichButton", (200, 64), [
        node("EffectNode", "gray", size=(200, 64), member="gray_root", children=[
            sprite("image/ui/button-2.png", (100, 32), name="face", scale=None)], keyframes=PRESS),
        label("text_label", caption, (100, 32), size=22, color=LIGHT, name="text"),
        node("Node", "news", (190, 56), member="new_node", visible=False,
             children=[sprite("image/ui/badge-new.png", (0, 0), name="badge")]),
        control((200, 64))]), BUTTON_TIMELINES)
    return file


def store_button():
    """A button whose caption the panel writes (buy options, watch buttons), and the fixed ones."""
    for caption in ("",) + CAPTIONS:
        caption_button(caption)


def close_button(pos):
    return node("ControlButton", "close", pos, extra=[
        L.prop("preferedSize", "size", [64, 64]),
        L.prop("ccControl", "blockControl", {"selector": "onCloseEvent", "events": 32})],
        children=[sprite("image/ui/button-close.png", (32, 32), name="close_face")])


def hint_node(n):
    """The shine over a running buff, a view of its own with the timeline "hint-1"."""
    name = "ccb/object/buff-hint"
    root = node("ViewNode", size=(0, 0), children=[sprite("image/ui/item-hint.png", (0, 0), name="shine")])
    root["children"][0]["keyframes"] = {"hint-1": {"opacity": [{"time": 0, "value": 255}, {"time": 0.5, "value": 120},
                                                               {"time": 1.0, "value": 255}]}}
    write_layout(name, root, [("hint-1", 1.0)])
    return embed(name, "get_node_%d" % n, (50, -40), scale=0.7, named=False)


def buff_panel(cls, file, ad):
    w, h = 640, 960
    children = [sprite("image/ui/window-store.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label("title_label", "", (w / 2, h - 50), size=28, color=LIGHT),
                close_button((w - 50, h - 50))]
    for n in (1, 2, 3):
        y = h - 130 - 260 * (n - 1)
        row = [sprite("image/ui/store-row.png", (290, -90), name="row_%d" % n),
               sprite("image/ui/expicon2.png", (50, -40), name="exp_icon" if n == 1 else "buff_icon_%d" % n,
                      member="exp_icon" if n == 1 else None),
               label("title_label_%d" % n, "", (100, -40), size=24, anchor=(0, 0.5), color=GOLD)]
        if ad:
            row += [label("progress_label_%d" % n, "", (100, -84), size=20, anchor=(0, 0.5)),
                    label("time_label_%d" % n, "", (100, -120), size=20, anchor=(0, 0.5), color=GREEN),
                    embed(STORE_BUTTON, "buy_button_%d" % n, (460, -100), named=False)]
        else:
            for o in (1, 2):
                x = 150 + 250 * (o - 1)
                row += [sprite("image/ui/icon-diamond.png", (x - 60, -96), name="diamond_%d_%d" % (n, o), scale=0.5),
                        label("price_label_%d_%d" % (n, o), "", (x - 40, -96), size=22, anchor=(0, 0.5), color=LIGHT),
                        embed(STORE_BUTTON, "buy_button_%d_%d" % (n, o), (x + 40, -150), named=False)]
        row += [node("Node", "buy_root_%d" % n, (290, -40), member="buy_root_%d" % n, children=[
                    sprite("image/ui/store-active.png", (0, 0), name="active_%d" % n),
                    label("buff_label_%d" % n, "", (0, 0), size=20, color=GREEN, dims=(540, 50))]),
                hint_node(n)]
        children.append(node("Node", "buff_%d" % n, (30, y), children=row))
    write_window(file, window_root(cls, (w, h), children))


def gold_panel():
    w, h = 640, 620
    children = [sprite("image/ui/window-small.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "buy_gold", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                close_button((w - 50, h - 50))]
    for i in range(6):
        pos = (180 + 280 * (i % 2), h - 200 - 190 * ((i // 2) % 2))
        children.append(node("Node", "buy_root_%d" % i, pos if i < 4 else (0, 0), member="buy_root_%d" % i))
    write_window("ccb/ui/buygold", window_root("BuyGoldView", (w, h), children))
    for d in range(1, 7):
        write_layout("ccb/object/button-48-%d" % d, button_root("RichButton", (260, 150), [
            node("EffectNode", "gray", size=(260, 150), member="gray_root", children=[
                sprite("image/ui/button-gold.png", (130, 75), name="face")], keyframes=PRESS),
            sprite("image/ui/icon-gold.png", (130, 96), name="gold_icon"),
            label("text_label", "", (130, 52), size=26, color=GOLD, name="gold"),
            sprite("image/ui/icon-diamond.png", (96, 20), name="diamond_icon", scale=0.5),
            label("text_label2", "", (118, 20), size=22, color=LIGHT, anchor=(0, 0.5), name="price"),
            control((260, 150))]), BUTTON_TIMELINES)


def crystal_panel():
    w, h = 640, 620
    children = [sprite("image/ui/window-small.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "item_610008", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                close_button((w - 50, h - 50))]
    for i in range(4):
        children.append(node("Node", "buy_root_%d" % i, (180 + 280 * (i % 2), h - 200 - 200 * (i // 2)),
                             member="buy_root_%d" % i))
    write_window("ccb/ui/buycrystal", window_root("BuyCrystalView", (w, h), children))
    write_layout("ccb/object/button-60-1", button_root("BuyCrystalCell", (260, 160), [
        node("EffectNode", "gray", size=(260, 160), member="gray_root", children=[
            sprite("image/ui/button-crystal.png", (130, 80), name="face")], keyframes=PRESS),
        sprite("image/ui/icon-crystal.png", (130, 100), name="crystal_icon"),
        label("text_label", "", (130, 56), size=22, color=LIGHT, name="count"),
        node("Node", "diamond", (100, 22), member="diamondNode", children=[
            sprite("image/ui/icon-diamond.png", (0, 0), name="diamond_icon", scale=0.5),
            label("text_label2", "", (22, 0), size=22, color=LIGHT, anchor=(0, 0.5), name="price")]),
        node("Node", "play", (60, 22), member="playBtn", children=[sprite("image/ui/play-ad.png", (0, 0), name="play_icon")]),
        label("text_label3", "crystal_ad", (150, 22), size=20, color=GREEN, visible=False, name="free"),
        control((260, 160))]), BUTTON_TIMELINES)


def nameless(embedded):
    """A view inside a list row carries no name: named views join a process-wide table."""
    embedded["properties"] = [p for p in embedded["properties"] if p["name"] != "name"]
    return embedded


def fund_panel():
    w, h = 640, 960
    scroll = node("MyScrollLayer", "scroll", (70, 170), size=(500, 600), member="scrollLayer")
    children = [sprite("image/ui/window-store.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label("topLabel", "useful_174", (w / 2, h - 50), size=28, color=LIGHT),
                label("nameLebl", "", (w / 2, h - 120), size=22, color=GOLD),
                label("tipsLabel", "", (w / 2, h - 160), size=20),
                scroll,
                node("Node", "buy_panel", (w / 2, 100), member="buyPanel", visible=False),
                embed(STORE_BUTTON + "-fund_get_all", "oneGetBtn", (w / 2 - 120, 100), visible=False),
                embed(STORE_BUTTON + "-package_046", "closeBtn", (w / 2 + 120, 100))]
    write_window("ccb/ui/lg", window_root("LevelGiftView", (w, h), children))
    row = node("RewardCell", size=(500, 116), anchor=(0, 0), children=[
        node("EffectNode", "row", size=(500, 116), member="eff_root", children=[
            sprite("image/ui/fund-row.png", (250, 58), name="row_back"),
            sprite("image/ui/icon-diamond.png", (230, 58), name="diamond_icon", scale=0.5)]),
        label("levelLabel", "", (80, 58), size=30, color=GOLD, name="level"),
        label("numberLabel", "", (260, 58), size=26, color=LIGHT, anchor=(0, 0.5), name="diamonds"),
        nameless(embed(STORE_BUTTON + "-fund_get", "getBtn", (420, 58), scale=0.7))])
    row["keyframes"] = {"press": {"scale": [{"time": 0, "value": [0.97, 0.97]}]},
                        "normal": {"scale": [{"time": 0, "value": [1, 1]}]},
                        "tonormal": {"scale": [{"time": 0, "value": [1, 1]}]}}
    write_layout("ccb/ui/lg-1", row, [("press", 0.01), ("normal", 0.01), ("tonormal", 0.01)])


def gift_panel():
    w, h = 640, 700
    children = [sprite("image/ui/window-gift.png", (w / 2, h / 2), name="frame"),
                sprite("image/ui/window-title.png", (w / 2, h - 50), name="title_bar"),
                label(None, "first_gift", (w / 2, h - 50), size=28, color=LIGHT, name="title"),
                close_button((w - 50, h - 50)),
                sprite("image/ui/gift-items.png", (w / 2, h / 2 + 40), name="gift_items"),
                node("Node", "btn_panel", (w / 2, 110), member="btnPanel", children=[
                    embed(STORE_BUTTON + "-fund_get", "oneGetBtn", (0, 0))])]
    write_window("ccb/ui/fg", window_root("FirstGiftView", (w, h), children))


if __name__ == "__main__":
    images()
    store_button()
    buff_panel("BuffShopView", "ccb/ui/buffshop", False)
    buff_panel("BuffAdView", "ccb/ui/buffad", True)
    gold_panel()
    crystal_panel()
    fund_panel()
    gift_panel()
