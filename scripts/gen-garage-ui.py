#!/usr/bin/env python3
"""Writes the garage's interface templates and its showroom sets into content/templates/:

    scripts/gen-garage-ui.py

Interface/Garage State Pannel.json    the garage panel: collection, items, abilities, skins, close-up
Interface/Collection Xe Button.json   a row of the bike list
Interface/Item In Shop Button.json    a row of the item shop
Interface/Skin Item Button.json       a button of the skin shop
Game Play Object/Garage Camera Group.json    the showroom: turntable, lights, backdrop
Game Play Object/Close Up Camera Group.json  the close-up viewer's own set and camera

Layouts are for the 1280x720 reference canvas; panels hang from the screen's sides and stretch
between the top and bottom bars, so 4:3 and 20:9 screens keep them clear of the showroom bike.
"""
import argparse
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")

ORANGE = (1.0, 0.522, 0.0, 1)
WHITE = (1, 1, 1, 1)
DIM = (0.8, 0.83, 0.9, 1)
PANEL = (0.04, 0.05, 0.08, 0.84)
TILE = (0.1, 0.12, 0.17, 0.92)
DARK = (0, 0, 0, 0.22)
GREEN = (0.2, 0.72, 0.36, 1)
RED = (0.86, 0.24, 0.2, 1)


def v2(x, y):
    return {"x": x, "y": y}


def v3(x, y, z):
    return {"x": x, "y": y, "z": z}


def col(c):
    return {"x": c[0], "y": c[1], "z": c[2], "w": c[3]}


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": v2(*amin), "anchorMax": v2(*amax), "pivot": v2(*pivot),
            "anchoredPosition": v2(*pos), "sizeDelta": v2(*size)}


def fill():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def image(color, radius=0, raycast=False, icon=None, texture=None):
    c = {"type": "UiImage", "color": col(color), "cornerRadius": radius, "raycastTarget": raycast}
    if icon:
        c["icon"] = icon
    if texture:
        c["texture"] = texture
    return c


def text(s, size, color=WHITE, align=4, bold=True, wrap=False):
    return {"type": "Text", "text": s, "fontSize": size, "color": col(color), "alignment": align, "wrap": wrap,
            "fontStyle": 1 if bold else 0, "shadowColor": col((0, 0, 0, 0.6))}


def node(name, comps, children=None, active=True, **extra):
    n = {"name": name}
    if not active:
        n["active"] = False
    n.update(extra)
    n["components"] = comps
    if children:
        n["children"] = children
    return n


def show(delay=0.0):
    return {"type": "UiShowAnimation", "duration": 0.28, "delay": delay, "fromScale": 0.94, "fromAlpha": 0, "overshoot": True}


def label(name, s, size, r, color=WHITE, align=4, bold=True, wrap=False):
    return node(name, [r, text(s, size, color, align, bold, wrap)])


def icon_node(name, r, icon=None, texture=None, color=WHITE):
    return node(name, [r, image(color, 0, False, icon, texture)])


def button(name, r, caption, icon=None, color=TILE, sound=1, size=24, active=True, radius=18):
    children = []
    if icon:
        # Icon and caption side by side, centred together on the button.
        isz = round(size * 1.15)
        width = r["sizeDelta"]["x"] if r["anchorMin"] == r["anchorMax"] else 0
        children.append(icon_node("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (12, 0), (isz, isz)), icon=icon))
        children.append(label("Label", caption, size, rect((0, 0), (1, 1), (0, 0.5), (12 + isz + 6, 0), (-(12 + isz + 10), 0)),
                              align=3 if width and width < 160 else 4))
    else:
        children.append(label("Label", caption, size, fill()))
    # No click sound where the button's own action plays one.
    comps = [r, image(color, radius, True), {"type": "Button"}]
    if sound is not None:
        comps.append({"type": "ButtonFXsound", "sound": sound})
    return node(name, comps, children, active)


def between_bars(side, width, x):
    """A panel hanging from the left (side 0) or right (side 1) edge, between the bars."""
    return rect((side, 0), (side, 1), (side, 0.5), (x, 2), (width, -216))


# How much taller a header is for its back arrow, which takes a thumb.
BACK_HEADER = 30


def header(title, back=True):
    """The panel's title and underline; with `back`, the arrow before the title makes it BACK_HEADER taller."""
    grow = BACK_HEADER if back else 0
    kids = [label("Title", title, 28, rect((0, 1), (1, 1), (0, 1), (24 + (72 if back else 0), -12 - grow / 2), (-140, 40)), align=3),
            node("Underline", [rect((0, 1), (1, 1), (0.5, 1), (0, -58 - grow), (-40, 2)), image((1, 0.45, 0.05, 0.7))])]
    if back:
        kids.append(node("Back Button", [rect((0, 1), (0, 1), (0, 1), (8, -4), (78, 78)), image(TILE, 14, True),
                                         {"type": "Button"}, {"type": "ButtonFXsound", "sound": 1}],
                         [icon_node("Icon", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (30, 30)), icon="arrow-left")]))
    return kids


def slider_gauge(name, r, color=ORANGE):
    return node(name, [r, {"type": "Slider", "interactable": False, "value": 0}], [
        node("Track", [fill(), image((1, 1, 1, 0.12), 4)]),
        node("Fill Area", [fill()], [node("Fill", [rect((0, 0), (0.5, 1), (0.5, 0.5), (0, 0), (0, 0)), image(color, 4)])])])


# ---- the bike collection ------------------------------------------------------------------

ABILITIES = [("Force", "ENGINE FORCE", "ForceAbilityInf", 0, "N"),
             ("Max Speed", "MAX SPEED", "MaxSpeedAbilityInf", 1, "km/h"),
             ("Overflow", "OVER-REV", "OverflowDurationAbilityInf", 2, "s"),
             ("Dash", "DASH", "DashForceAbilityInf", 3, "")]


def ability_read_out(name, caption, index, unit, y):
    base = "My Garage/Xe Information Pannel/Abilities/" + name + "/"
    return node(name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-32, 58)), image(TILE, 12),
                       {"type": "AbilityInformation", "abilityType": index, "abilityIcon": base + "Ability Icon",
                        "AbilityValueText": base + "Value", "AbilityLevelText": base + "Level"}], [
        node("Ability Icon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (8, 0), (46, 46)),
                              {"type": "AbilityIcon", "levelSlider": base + "Ability Icon/Gauge", "IconObject": base + "Ability Icon/Picture"}], [
            icon_node("Picture", rect((0, 0), (1, 1), (0.5, 0.5), (0, 4), (-6, -10))),
            slider_gauge("Gauge", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 6)))]),
        label("Caption", caption, 17, rect((0, 1), (1, 1), (0, 1), (64, -6), (-150, 24)), DIM, align=3),
        label("Level", "LEVEL 1", 15, rect((0, 0), (1, 0), (0, 0), (64, 6), (-150, 22)), ORANGE, align=3),
        label("Value", "", 24, rect((1, 0), (1, 1), (1, 0.5), (-40, 0), (120, 0)), align=5),
        label("Unit", unit, 14, rect((1, 0), (1, 1), (1, 0.5), (-8, -6), (30, 0)), DIM, align=3, bold=False)])


def information_pannel():
    slots = []
    for i in range(5):
        slots.append(node("Slot %d" % (i + 1), [rect((0, 0.5), (0, 0.5), (0, 0.5), (i * 62, 0), (54, 54)), image(TILE, 10),
                                               {"type": "ItemBasicIcon", "enableLevelColor": True,
                                                "ItemIcon": "My Garage/Xe Information Pannel/Slots/Slot %d/Picture" % (i + 1)}],
                          [icon_node("Picture", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-14, -14)))]))
    reads = [ability_read_out(n, c, i, u, -4 - k * 64) for k, (n, c, _, i, u) in enumerate(ABILITIES)]
    fields = {"type": "BikeInformationUI",
              "SlotLists": ["My Garage/Xe Information Pannel/Slots/Slot %d" % (i + 1) for i in range(5)],
              "XeNameText": "My Garage/Xe Information Pannel/Bike Name"}
    for n, _, f, _, _ in ABILITIES:
        fields[f] = "My Garage/Xe Information Pannel/Abilities/" + n
    tabs = []
    for k, (name, caption, icon) in enumerate([("Items Button", "ITEMS", "gear"), ("Ability Button", "ABILITY", "plus"),
                                                ("Skins Button", "SKINS", "star")]):
        tabs.append(button(name, rect((0, 0), (0, 0), (0, 0), (16 + k * 118, 8), (112, 78)), caption, icon, size=16, sound=2))
    return node("Xe Information Pannel", [between_bars(1, 380, -24), image(PANEL, 24), show(), fields], [
        label("Bike Name", "", 28, rect((0, 1), (1, 1), (0, 1), (24, -12), (-48, 40)), align=3),
        node("Underline", [rect((0, 1), (1, 1), (0.5, 1), (0, -58), (-40, 2)), image((1, 0.45, 0.05, 0.7))]),
        label("Slots Caption", "EQUIPPED PARTS", 15, rect((0, 1), (1, 1), (0, 1), (24, -66), (-48, 22)), DIM, align=3),
        node("Slots", [rect((0, 1), (0, 1), (0, 1), (24, -92), (302, 54))], slots),
        node("Abilities", [rect((0, 0), (1, 1), (0.5, 1), (0, -158), (0, -236))], reads),
        # The bottom row opens the bike's sub-screens; the last place on it is kept free for
        # a fourth button.
        node("Sub Screen Buttons", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 94))], tabs)])


def collection_pannel():
    content = node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))])
    return node("Collection Pannel", [between_bars(0, 300, 24), image(PANEL, 24), show()], [
        *header("GARAGE", back=False),
        node("Viewport", [rect((0, 0), (1, 1), (0.5, 0), (0, 14), (-28, -86)), image(DARK, 14, True), {"type": "RectMask"},
                          {"type": "ScrollRect", "content": "My Garage/Collection Pannel/Viewport/Content", "horizontal": False, "vertical": True}],
             [content])])


def status_pannels():
    purchased = node("Purchased UI", [rect((0.5, 0), (0.5, 0), (0.5, 0), (-20, 112), (240, 80))], [
        button("Use Button", fill(), "RIDE THIS BIKE", "check", ORANGE, sound=None, size=21, radius=22)], active=False)
    unpaid = node("UnPaid UI", [rect((0.5, 0), (0.5, 0), (0.5, 0), (-20, 112), (330, 86)), image(PANEL, 22)], [
        icon_node("Coin", rect((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (30, 30)), icon="coin", color=(1, 0.78, 0.2, 1)),
        label("Price Text", "", 26, rect((0, 0), (0, 1), (0, 0.5), (54, 0), (150, 0)), align=3),
        button("Purchase Button", rect((1, 0.5), (1, 0.5), (1, 0.5), (-4, 0), (112, 78)), "BUY", None, GREEN, sound=4, size=24)],
        active=False)
    return [purchased, unpaid]


def zoom_slider():
    # A thumb's height to grab; the track it draws stays slim.
    return node("Zoom Slider", [rect((0.5, 0), (0.5, 0), (0.5, 0), (-20, 204), (240, 78)), image((0, 0, 0, 0), 0, True),
                                {"type": "Slider", "value": 0}], [
        icon_node("Far Icon", rect((0, 0.5), (0, 0.5), (1, 0.5), (-6, 0), (18, 18)), icon="minus", color=DIM),
        icon_node("Near Icon", rect((1, 0.5), (1, 0.5), (0, 0.5), (6, 0), (18, 18)), icon="plus", color=DIM),
        node("Track", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 6)), image((1, 1, 1, 0.16), 3, True)]),
        node("Fill Area", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 6))],
             [node("Fill", [rect((0, 0), (0.5, 1), (0.5, 0.5), (0, 0), (0, 0)), image(ORANGE, 3)])]),
        node("Handle Area", [fill()], [node("Handle", [rect((0, 0.5), (0, 0.5), (0.5, 0.5), (0, 0), (22, 22)), image(WHITE, 11)])])])


def my_garage_canvas():
    p = "My Garage/"
    return node("My Garage", [fill(), {"type": "GarageCanvasController", "CollectionContent": p + "Collection Pannel/Viewport/Content",
                                       "CollectionButtonUI": "Interface/Collection Xe Button",
                                       "XeInformationPannel": p + "Xe Information Pannel", "PurchasedUI": p + "Purchased UI",
                                       "UnPaidUI": p + "UnPaid UI", "xePriceText": p + "UnPaid UI/Price Text",
                                       "PurchaseButton": p + "UnPaid UI/Purchase Button", "UseButton": p + "Purchased UI/Use Button"}],
                [collection_pannel(), information_pannel(), *status_pannels(), zoom_slider()], active=False)


# ---- item equipment and shop --------------------------------------------------------------

def tab(name, r, caption, icon=None, size=16, picture_path=None):
    kids = []
    fields = {"type": "TabButton", "textComponent": name + "/Label"}
    if icon:
        kids.append(icon_node("Icon", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -6), (22, 22)), icon=icon))
        fields["iconComponent"] = name + "/Icon"
    kids.append(label("Label", caption, size, rect((0, 0), (1, 0), (0.5, 0), (0, 4), (0, 22)) if icon else fill()))
    return node(name.split("/")[-1], [r, image(TILE, 12, True), {"type": "Button"}, {"type": "ButtonFXsound", "sound": 2}, fields], kids)


def item_details(path, name, r, with_buy, title=None):
    stars = [node("Star %d" % (j + 1), [rect((0, 0.5), (0, 0.5), (0, 0.5), (j * 22, 0), (18, 18)), image(ORANGE, 0, False, "star")])
             for j in range(5)]
    kids = [
        node("Item Icon", [rect((0, 1), (0, 1), (0, 1), (16, -14), (86, 86)), image(TILE, 14),
                           {"type": "ItemBasicIcon", "enableLevelColor": True, "ItemIcon": path + "/Item Icon/Picture"}],
             [icon_node("Picture", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-22, -22)))]),
        label("Item Name", "", 16, rect((0, 1), (1, 1), (0, 1), (112, -12), (-124, 64)), align=0, wrap=True),
        node("Stars", [rect((0, 1), (0, 1), (0, 1), (16, -108), (110, 18))], stars),
        icon_node("Coin", rect((0, 1), (0, 1), (0, 1), (112, -82), (18, 18)), icon="coin", color=(1, 0.78, 0.2, 1)),
        label("Item Price", "", 18, rect((0, 1), (1, 1), (0, 1), (136, -80), (-148, 22)), (1, 0.85, 0.4, 1), align=3),
        node("Properties", [rect((0, 0), (1, 1), (0.5, 1), (0, -134), (-24, -134 - 98)),
                            image(DARK, 10, True), {"type": "RectMask"},
                            {"type": "ScrollRect", "content": path + "/Properties/Content", "horizontal": False, "vertical": True}],
             [node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))], [
                 label("Label", "", 15, rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-20, 40)), DIM, align=0, bold=False, wrap=True)])])]
    fields = {"type": "ItemInformationInShopPannel", "itemIcon": path + "/Item Icon", "itemNameLabel": path + "/Item Name",
              "itemPriceLabel": path + "/Item Price", "starGroup": [path + "/Stars/Star %d" % (j + 1) for j in range(5)],
              "itemPropertiesContent": path + "/Properties/Content", "itemPropertiesLabel": path + "/Properties/Content/Label"}
    if with_buy:
        kids.append(button("Buy Button", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 12), (200, 78)), "BUY", "coin", GREEN, sound=None))
    else:
        kids.append(button("Sell Button", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 12), (200, 78)), "SELL", "coin", RED, sound=1))
    if title:
        # A caption above the details: the details move down by its height.
        for k in kids:
            rt = k["components"][0]
            if rt["anchorMin"]["y"] == 1:
                rt["anchoredPosition"]["y"] -= 34
            elif k["name"] == "Properties":
                rt["anchoredPosition"]["y"] -= 34
                rt["sizeDelta"]["y"] -= 34
        kids.insert(0, label("Caption", title, 15, rect((0, 1), (1, 1), (0, 1), (16, -10), (-32, 24)), DIM, align=3))
    return node(name, [r, image(PANEL, 20), show(), fields], kids, active=False)


FILTERS = [("All", "ALL", "allItemFillter"), ("Force", "FORCE", "forceItemFillter"), ("Speed", "SPEED", "maxspeedItemFillter"),
           ("Over-rev", "OVER-REV", "overFlowItemFillter"), ("Clutch", "CLUTCH", "cluthSentivityItemFillter")]


def shop_pannel():
    base = "Item Equipment/Shop Pannel/"
    filters = [tab("Item Equipment/Shop Pannel/Filters/" + n, rect((0, 0), (0, 1), (0, 0.5), (k * 104, 0), (98, 0)), c, size=15)
               for k, (n, c, _) in enumerate(FILTERS)]
    fields = {"type": "ItemShopPannel", "ItemListContentTransform": base + "List/Content", "ItemButtonUI": "Interface/Item In Shop Button",
              "ItemInformationPannel": base + "Item Details", "BuyButton": base + "Item Details/Buy Button"}
    for n, _, f in FILTERS:
        fields[f] = base + "Filters/" + n
    return node("Shop Pannel", [between_bars(1, 560, -24), image(PANEL, 24), show(), fields], [
        # The filter tabs head the shop: at a thumb's height a title above them would leave the
        # list too short.
        node("Filters", [rect((0, 1), (0, 1), (0, 1), (20, -10), (520, 78))], filters),
        node("List", [rect((0, 0), (0, 1), (0, 0), (14, 14), (250, -110)), image(DARK, 14, True), {"type": "RectMask"},
                      {"type": "ScrollRect", "content": base + "List/Content", "horizontal": False, "vertical": True}],
             [node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0)),
                               {"type": "VerticalLayoutGroup", "paddingLeft": 6, "paddingRight": 6, "paddingTop": 6, "paddingBottom": 6, "spacing": 6},
                               {"type": "ContentSizeFitter", "verticalFit": True}])]),
        item_details(base + "Item Details", "Item Details", rect((1, 0), (1, 1), (1, 0), (-14, 14), (280, -110)), True)])


def item_equipment_canvas():
    base = "Item Equipment/"
    slots = []
    for i in range(5):
        path = base + "Slots Pannel/Slot Tab %d" % (i + 1)
        slots.append(node("Slot Tab %d" % (i + 1), [rect((0, 1), (1, 1), (0.5, 1), (0, -96 - i * 81), (-28, 78)), image(TILE, 12, True),
                                                   {"type": "Button"},
                                                   {"type": "TabButton", "textComponent": path + "/Label"}], [
            node("Picture Frame", [rect((0, 0.5), (0, 0.5), (0, 0.5), (8, 0), (48, 48)), image((0, 0, 0, 0.35), 10),
                                   {"type": "ItemBasicIcon", "enableLevelColor": True, "ItemIcon": path + "/Picture Frame/Picture"}],
                 [icon_node("Picture", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-12, -12)))]),
            label("Label", "SLOT %d" % (i + 1), 18, rect((0, 0), (1, 1), (0, 0.5), (66, 0), (-74, 0)), align=3)]))
    controller = {"type": "ItemEquipmentCanvasController", "headerLabelText": base + "Slots Pannel/Title",
                  "SlotTabButtons": [base + "Slots Pannel/Slot Tab %d" % (i + 1) for i in range(5)],
                  "SlotItemIcons": [base + "Slots Pannel/Slot Tab %d/Picture Frame" % (i + 1) for i in range(5)],
                  "ShopContentPannel": base + "Shop Pannel", "ItemEquipmentPannel": base + "Equipped Item",
                  "_itemInfPannel": base + "Equipped Item", "sellButton": base + "Equipped Item/Sell Button"}
    return node("Item Equipment", [fill(), controller], [
        node("Slots Pannel", [between_bars(0, 230, 24), image(PANEL, 24), show()],
             [*header("SLOTS")] + slots),
        item_details(base + "Equipped Item", "Equipped Item", between_bars(0, 250, 266), False,
                     "IN THIS SLOT"),
        shop_pannel()], active=False)


# ---- abilities ----------------------------------------------------------------------------

PANNELS = [("Force", "ENGINE FORCE", "EngineForce_AP", "EngineForce_RecoverButton", 0),
           ("Max Speed", "MAX SPEED", "MaxSpeed_AP", "MaxSpeed_RecoverButton", 1),
           ("Overflow", "OVER-REV TIME", "OverflowDuration_AP", "OverflowDuration_RecoverButton", 2),
           ("Dash", "DASH", "DashForce_AP", "DashForce_RecoverButton", 3)]


def ability_pannel(name, caption, index, y):
    base = "Ability/Ability Pannel/" + name + "/"
    return node(name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-28, 80)), image(TILE, 14),
                       {"type": "AbilityPannel", "abilityType": index, "abilityIcon": base + "Ability Icon",
                        "abilityLevelLabel": base + "Level", "currentLevelValueLabel": base + "Current Value",
                        "nextLevelField": base + "Next Level", "nextLevelValueLabel": base + "Next Level/Value",
                        "UpgradeButton": base + "Upgrade Button"}], [
        node("Ability Icon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (10, 0), (58, 58)),
                              {"type": "AbilityIcon", "levelSlider": base + "Ability Icon/Gauge", "IconObject": base + "Ability Icon/Picture"}], [
            node("Picture", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 5), (-6, -12)), image(WHITE), show()]),
            slider_gauge("Gauge", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 7)))]),
        label("Caption", caption, 18, rect((0, 1), (0, 1), (0, 1), (80, -8), (180, 26)), align=3),
        label("Level", "", 16, rect((0, 0), (0, 0), (0, 0), (80, 10), (180, 24)), DIM, align=3, bold=False),
        label("Current Value", "", 26, rect((0, 0), (0, 1), (0, 0.5), (262, 0), (90, 0)), align=5),
        node("Next Level", [rect((0, 0), (0, 1), (0, 0.5), (356, 0), (100, 0))], [
            icon_node("Arrow", rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (16, 16)), icon="play", color=ORANGE),
            label("Value", "", 22, rect((0, 0), (1, 1), (0, 0.5), (22, 0), (-22, 0)), (0.55, 0.95, 0.6, 1), align=3)]),
        node("Recover Button", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-85, 0), (78, 78)), image((1, 1, 1, 0.1), 39, True), {"type": "Button"}],
             [icon_node("Icon", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (26, 26)), icon="minus")]),
        node("Upgrade Button", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-1, 0), (78, 78)), image(ORANGE, 39, True), {"type": "Button"}],
             [icon_node("Icon", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (26, 26)), icon="plus")])])


def ability_canvas():
    base = "Ability/Ability Pannel/"
    controller = {"type": "AbilityCanvasController", "current_NotUsedAP_Value": base + "Points/Value",
                  "BuyAP_Button": base + "Points/Buy Point Button", "BuyAP_PriceText": base + "Points/Buy Point Button/Price",
                  "ResetAP_Button": base + "Points/Reset Button"}
    for n, _, f, r, _ in PANNELS:
        controller[f] = base + n
        controller[r] = base + n + "/Recover Button"
    points = node("Points", [rect((0, 1), (1, 1), (0.5, 1), (0, -92), (-28, 82)), image(DARK, 14)], [
        label("Caption", "POINTS TO SPEND", 15, rect((0, 0), (0, 1), (0, 0.5), (14, 0), (150, 0)), DIM, align=3),
        label("Value", "0", 30, rect((0, 0), (0, 1), (0, 0.5), (186, 0), (60, 0)), ORANGE, align=3),
        node("Buy Point Button", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-126, 0), (196, 78)), image(GREEN, 16, True), {"type": "Button"}], [
            icon_node("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (10, 0), (22, 22)), icon="plus"),
            label("Caption", "POINT", 17, rect((0, 0), (0, 1), (0, 0.5), (36, 0), (62, 0)), align=3),
            icon_node("Coin", rect((0, 0.5), (0, 0.5), (0, 0.5), (98, 0), (18, 18)), icon="coin", color=(1, 0.85, 0.3, 1)),
            label("Price", "", 17, rect((0, 0), (1, 1), (0, 0.5), (120, 0), (-124, 0)), align=3)]),
        button("Reset Button", rect((1, 0.5), (1, 0.5), (1, 0.5), (-2, 0), (116, 78)), "RESET", "restart", TILE, sound=1, size=16)])
    rows = [ability_pannel(n, c, i, -178 - k * 81) for k, (n, c, _, _, i) in enumerate(PANNELS)]
    return node("Ability", [fill(), controller], [
        node("Ability Pannel", [between_bars(1, 680, -24), image(PANEL, 24), show()],
             [*header("ABILITY"), points] + rows)], active=False)


# ---- skins and the close-up ---------------------------------------------------------------

def change_skin_canvas():
    base = "Change Skin/Skin Pannel/"
    controller = {"type": "ChangeSkinCanvasController", "contentTransform": base + "List/Content",
                  "SkinItemButtonObject": "Interface/Skin Item Button", "PurchaseSkinButton": base + "Purchase Skin Button",
                  "skinPriceLabel": base + "Purchase Skin Button/Price", "CloseButton": base + "Back Button",
                  "ViewButton": base + "View Button", "viewSkinCanvas": "View Skin"}
    return node("Change Skin", [fill(), controller], [
        node("Skin Pannel", [between_bars(1, 380, -24), image(PANEL, 24), show()], [
            *header("PAINT"),
            node("List", [rect((0, 0), (1, 1), (0.5, 0), (0, 100), (-28, -100 - 102)), image(DARK, 14, True), {"type": "RectMask"},
                          {"type": "ScrollRect", "content": base + "List/Content", "horizontal": False, "vertical": True}],
                 [node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0)),
                                   {"type": "VerticalLayoutGroup", "paddingLeft": 8, "paddingRight": 8, "paddingTop": 8, "paddingBottom": 8, "spacing": 8},
                                   {"type": "ContentSizeFitter", "verticalFit": True}])]),
                        # Side by side under the list, so the list keeps its height.
            button("View Button", rect((0, 0), (0.5, 0), (0, 0), (14, 14), (-18, 78)), "CLOSE-UP", "star", TILE, sound=1, size=18),
            node("Purchase Skin Button", [rect((0.5, 0), (1, 0), (1, 0), (-14, 14), (-18, 78)), image(GREEN, 18, True), {"type": "Button"},
                                          {"type": "ButtonFXsound", "sound": 4}], [
                label("Caption", "BUY", 22, rect((0, 0), (0, 1), (0, 0.5), (14, 0), (54, 0)), align=3),
                icon_node("Medal", rect((1, 0.5), (1, 0.5), (1, 0.5), (-84, 0), (24, 24)), icon="star", color=(1, 0.85, 0.3, 1)),
                label("Price", "", 24, rect((1, 0), (1, 1), (1, 0.5), (-10, 0), (70, 0)), align=3)], active=False)])],
        active=False)


def view_skin_canvas():
    return node("View Skin", [fill(),
                              {"type": "ViewSkinCanvasController", "CloseUpGroupName": "Close Up Camera Group",
                               "Z_RotationSpeed": 0.5, "Y_RotationSpeed": 140,
                               "BackButton": "View Skin/Back Button", "HideWhileOpen": "Change Skin/Skin Pannel"}], [
        node("Back Button", [rect((0, 1), (0, 1), (0, 1), (24, -108), (150, 78)), image(TILE, 18, True), {"type": "Button"},
                             {"type": "ButtonFXsound", "sound": 1}],
             [icon_node("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (24, 24)), icon="arrow-left"),
              label("Label", "BACK", 22, rect((0, 0), (1, 1), (0.5, 0.5), (16, 0), (-40, 0)))]),
        label("Hint", "Drag sideways to spin the bike, up or down to tilt the view", 18,
              rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 112), (700, 30)), (1, 1, 1, 0.7), bold=False)], active=False)


def garage_pannel():
    comp = {"type": "GarageMainStateController", "TranssisionSlideFXsoundDelayTime": 0.1, "ThemeMusicTurnOnDelayTime": 0.6,
            "OpenStateDelayTimes": 0.25, "ZoomSlider": "My Garage/Zoom Slider", "MyGarageCanvas": "My Garage",
            "ItemEquipmentCanvas": "Item Equipment", "AbilityCanvas": "Ability", "ChangeSkinCanvas": "Change Skin",
            "ItemEquipmentButton": "My Garage/Xe Information Pannel/Sub Screen Buttons/Items Button",
            "AbilityButton": "My Garage/Xe Information Pannel/Sub Screen Buttons/Ability Button",
            "ChangeSkinButton": "My Garage/Xe Information Pannel/Sub Screen Buttons/Skins Button",
            "BackToMyGarageButtons": ["Item Equipment/Slots Pannel/Back Button", "Ability/Ability Pannel/Back Button"]}
    return node("Garage State Pannel", [fill(), comp],
                [my_garage_canvas(), item_equipment_canvas(), ability_canvas(), change_skin_canvas(), view_skin_canvas()])


# ---- list entries -------------------------------------------------------------------------

def collection_row():
    return node("Collection Xe Button", [rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-16, 80)), image(TILE, 14, True), {"type": "Button"},
                                         {"type": "CollectionXeButtonUI", "XeNameText": "Name", "UsingTick": "Using Tick",
                                          "XeStatusText": "Status",
                                          "EnableButtonColor": col(ORANGE), "EnableLabelColor": col(WHITE),
                                          "DisableButtonColor": col((1, 1, 1, 0.07)), "DisableLabelColor": col(DIM)}], [
        label("Name", "", 21, rect((0, 1), (1, 1), (0, 1), (16, -12), (-60, 28)), align=3),
        label("Status", "", 14, rect((0, 0), (1, 0), (0, 0), (16, 12), (-60, 20)), DIM, align=3, bold=False),
        icon_node("Using Tick", rect((1, 0.5), (1, 0.5), (1, 0.5), (-14, 0), (28, 28)), icon="check")])


def shop_row():
    return node("Item In Shop Button", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 78)), image(TILE, 12, True), {"type": "Button"},
                                        {"type": "LayoutElement", "preferredHeight": 78},
                                        {"type": "ItemInShopUI", "itemBasicIcon": "Icon Frame", "itemPriceLabel": "Price", "itemNameLabel": "Name"}], [
        node("Icon Frame", [rect((0, 0.5), (0, 0.5), (0, 0.5), (8, 0), (50, 50)), image((0, 0, 0, 0.35), 10),
                            {"type": "ItemBasicIcon", "enableLevelColor": True, "ItemIcon": "Icon Frame/Picture"}],
             [icon_node("Picture", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-12, -12)))]),
        label("Name", "", 13, rect((0, 1), (1, 1), (0, 1), (66, -5), (-72, 48)), align=0, wrap=True),
        icon_node("Coin", rect((0, 0), (0, 0), (0, 0), (66, 6), (16, 16)), icon="coin", color=(1, 0.78, 0.2, 1)),
        label("Price", "", 15, rect((0, 0), (1, 0), (0, 0), (88, 4), (-94, 20)), (1, 0.85, 0.4, 1), align=3)])


def skin_row():
    return node("Skin Item Button", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 128)), image((1, 1, 1, 0.12), 16, True), {"type": "Button"},
                                     {"type": "LayoutElement", "preferredHeight": 128},
                                     {"type": "SkinItemButtonUI", "SkinIcon": "Inner/Skin Icon", "bodder": "", "SkinNameText": "Inner/Name",
                                      "equipedColor": col(ORANGE), "unPurchaseColor": col((1, 1, 1, 0.12))}], [
        node("Inner", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-8, -8)), image((0.06, 0.07, 0.1, 1), 12)], [
            icon_node("Skin Icon", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -4), (150, 94))),
            label("Name", "", 16, rect((0, 0), (1, 0), (0.5, 0), (0, 4), (-12, 22)), DIM)])])


# ---- showroom sets ------------------------------------------------------------------------

def mesh(name, pos, comp, rot=(0, 0, 0)):
    return {"name": name, "position": v3(*pos), "rotation": v3(*rot), "components": [comp]}


def box(color, size, emission=None, intensity=1.0, rough=0.6, metal=0.0, shadows=True):
    m = {"color": col(color), "roughness": rough, "metallic": metal}
    if emission:
        m["emissionColor"] = v3(*emission)
        m["emissionIntensity"] = intensity
    return {"type": "MeshRenderer", "mesh": 0, "material": m, "size": v3(*size), "castShadows": shadows}


def garage_set(accent, ring_radius=2.5, glow=1.4):
    """Floor, turntable with a lit ring, a ring of wall panels with light strips, overhead bars."""
    kids = [
        mesh("Floor", (0, 0, 0), {"type": "MeshRenderer", "mesh": 5, "material": {
            "color": col((0.035, 0.037, 0.045, 1)), "texture": "builtin:checker", "checkerColor": col((0.05, 0.052, 0.06, 1)),
            "textureScale": v2(30, 30), "roughness": 0.35, "metallic": 0.2}, "size": v3(60, 1, 60), "castShadows": False}),
        mesh("Turntable Base", (0, 0.02, 0), {"type": "MeshRenderer", "mesh": 1, "material": {
            "color": col((0.08, 0.085, 0.1, 1)), "metallic": 0.4, "roughness": 0.4}, "radius": ring_radius + 0.25, "height": 0.04, "segments": 72}),
        mesh("Turntable", (0, 0.05, 0), {"type": "MeshRenderer", "mesh": 1, "material": {
            "color": col((0.2, 0.21, 0.24, 1)), "metallic": 0.7, "roughness": 0.2}, "radius": ring_radius, "height": 0.06, "segments": 72}),
        mesh("Turntable Ring", (0, 0.085, 0), {"type": "MeshRenderer", "mesh": 4, "material": {
            "color": col(accent + (1,)), "emissionColor": v3(*accent), "emissionIntensity": glow},
            "radius": ring_radius + 0.02, "tubeRadius": 0.03, "segments": 96}),
    ]
    n = 18
    radius = 14.0
    for i in range(n):
        a = 2 * math.pi * i / n
        x, z = round(radius * math.sin(a), 2), round(radius * math.cos(a), 2)
        deg = round(math.degrees(a), 1)
        kids.append(mesh("Wall %d" % (i + 1), (x, 5, z), box((0.055, 0.06, 0.075, 1), (5.04, 10, 0.3), rough=0.85, shadows=False), (0, deg, 0)))
        kids.append(mesh("Wall Stripe %d" % (i + 1), (round(x * 0.985, 2), 0.6, round(z * 0.985, 2)),
                         box(accent + (1,), (5.04, 0.06, 0.05), accent, 1.8, shadows=False), (0, deg, 0)))
        if i % 2 == 0:
            kids.append(mesh("Light Panel %d" % (i // 2 + 1), (round(x * 0.985, 2), 3.6, round(z * 0.985, 2)),
                             box((1, 1, 1, 1), (2.6, 1.2, 0.05), (0.95, 0.97, 1.0), 1.2, shadows=False), (0, deg, 0)))
    for k, x in enumerate((-2.2, 0, 2.2)):
        kids.append(mesh("Overhead Bar %d" % (k + 1), (x, 6.5, 0), box((1, 1, 1, 1), (0.25, 0.08, 7), (1, 0.98, 0.94), 2.4, shadows=False)))
    return kids


def garage_camera_group():
    rig = {"name": "Camera Rig", "position": v3(0, 0.6, 0), "rotation": v3(0, 0, 0), "components": [
        {"type": "RotateCameraGroupController", "rotateType": 0, "Original_Y_Rotation": -35, "Original_X_RotationValue": 0.35,
         "Original_ZoomValue": 0, "Keep_YRotation_Speed": 120, "Keep_XRotateValue_Speed": 1.5, "Keep_ZoomValue_Speed": 1.5,
         "XRotate_Object": "Camera Rig/Tilt", "XRotate_Top": "Camera Rig/Tilt Top", "XRotate_Bottom": "Camera Rig/Tilt Bottom",
         "cameraTransform": "Camera Rig/Tilt/Showroom Camera", "NearZoom_Tranform": "Camera Rig/Tilt/Near",
         "FarZoom_Transform": "Camera Rig/Tilt/Far", "Zoom_Speed": 2, "X_rotate_Speed": 2.5, "Y_rotate_Speed": 250}],
        "children": [
            {"name": "Tilt Top", "rotation": v3(18, 0, 0), "components": []},
            {"name": "Tilt Bottom", "rotation": v3(-2, 0, 0), "components": []},
            {"name": "Tilt", "components": [], "children": [
                {"name": "Far", "position": v3(0, 0.9, -6.2), "components": []},
                {"name": "Near", "position": v3(0, 0.5, -3.6), "components": []},
                {"name": "Showroom Camera", "position": v3(0, 0.9, -6.2), "rotation": v3(6, 0, 0), "components": [
                    {"type": "Camera", "fieldOfView": 36, "nearClipPlane": 0.1, "farClipPlane": 120, "clearFlags": 0,
                     "skyTopColor": v3(0.1, 0.12, 0.16), "skyHorizonColor": v3(0.22, 0.25, 0.3), "skyBottomColor": v3(0.08, 0.085, 0.1)},
                    {"type": "AudioListener"},
                    {"type": "PostProcessVolume", "weight": 1, "priority": 5, "profile": {
                        "bloomIntensity": 0.5, "bloomThreshold": 1.0, "vignetteIntensity": 0.36, "vignetteSmoothness": 0.5,
                        "contrast": 1.1, "saturation": 1.12}}]}]}]}
    bike = {"name": "Bike Slot", "position": v3(0, 0.35, 0), "rotation": v3(0, -90, 0), "components": [{"type": "XeSkinLoader"}]}
    return {"name": "Garage Camera Group", "children": [rig] + garage_set((0.15, 0.75, 1.0), 2.1) + [bike]}


def close_up_camera_group():
    spin = {"name": "Spin", "active": False, "position": v3(0, 0.55, 0), "components": [], "children": [
        {"name": "Tilt Top", "rotation": v3(0, 0, 0), "components": []},
        {"name": "Tilt Bottom", "rotation": v3(0, 0, 0), "components": []},
        {"name": "Tilt", "components": [], "children": [
            {"name": "Close Up Camera", "position": v3(0, 0.5, -4.2), "rotation": v3(6, 0, 0), "components": [
                {"type": "Camera", "fieldOfView": 34, "nearClipPlane": 0.1, "farClipPlane": 80, "clearFlags": 0, "depth": 5,
                 "skyTopColor": v3(0.16, 0.17, 0.2), "skyHorizonColor": v3(0.32, 0.32, 0.36), "skyBottomColor": v3(0.1, 0.1, 0.11)},
                {"type": "PostProcessVolume", "weight": 1, "priority": 6, "profile": {
                    "bloomIntensity": 0.55, "bloomThreshold": 1.0, "vignetteIntensity": 0.45, "vignetteSmoothness": 0.55,
                    "contrast": 1.12, "saturation": 1.15}}]}]}]}
    # The tilt goes from a high view (top) to a low one (bottom) about the group's side axis.
    spin["children"][0]["rotation"] = v3(32, 0, 0)
    spin["children"][1]["rotation"] = v3(-4, 0, 0)
    bike = {"name": "Bike Slot", "position": v3(0, 0.35, 0), "rotation": v3(0, -90, 0), "components": [{"type": "XeSkinLoader"}]}
    return {"name": "Close Up Camera Group", "position": v3(60, 0, 0), "children": [spin] + garage_set((1.0, 0.45, 0.05), 2.2, 0.7) + [bike]}


def dump(o, depth=0):
    """One object per line block, each component on a line of its own (as the other templates)."""
    pad = " " * depth
    head = {k: v for k, v in o.items() if k not in ("components", "children")}
    out = pad + "{" + json.dumps(head)[1:-1]
    comps = o.get("components", [])
    out += ',\n' + pad + ' "components": [\n' + ",\n".join(pad + "   " + json.dumps(c) for c in comps) + "\n" + pad + " ]"
    kids = o.get("children", [])
    if kids:
        out += ',\n' + pad + ' "children": [\n' + ",\n".join(dump(k, depth + 2) for k in kids) + "\n" + pad + " ]"
    return out + "\n" + pad + "}"


def write(path, obj):
    full = os.path.join(ROOT, path + ".json")
    with open(full, "w") as f:
        f.write(dump(obj) + "\n")


def check_paths(root):
    """Every object reference in the panel names an object of the panel (the loader would only log)."""
    paths = set()

    def walk(o, prefix):
        here = prefix + o["name"]
        paths.add(here)
        for c in o.get("children", []):
            walk(c, here + "/")
    for c in root.get("children", []):
        walk(c, "")
    keys = ("type", "text", "icon", "texture", "CollectionButtonUI", "ItemButtonUI", "SkinItemButtonObject", "CloseUpGroupName")
    bad = []
    def refs(o):
        for comp in o.get("components", []):
            for k, v in comp.items():
                vals = v if isinstance(v, list) else [v]
                for x in vals:
                    if isinstance(x, str) and x and k not in keys and "/" in x and x not in paths:
                        bad.append((o["name"], k, x))
        for c in o.get("children", []):
            refs(c)
    refs(root)
    for b in bad:
        print("no object for %s.%s: %s" % b)
    return not bad


def main():
    global ROOT
    parser = argparse.ArgumentParser(description="Write the garage's interface templates and showroom sets.")
    parser.add_argument("--out", help="templates folder to write into (default: content/templates)")
    args = parser.parse_args()
    if args.out:
        ROOT = args.out
    for sub in ("Interface", "Game Play Object"):
        os.makedirs(os.path.join(ROOT, sub), exist_ok=True)
    pannel = garage_pannel()
    if not check_paths(pannel):
        raise SystemExit(1)
    write("Interface/Garage State Pannel", pannel)
    write("Interface/Collection Xe Button", collection_row())
    write("Interface/Item In Shop Button", shop_row())
    write("Interface/Skin Item Button", skin_row())
    write("Game Play Object/Garage Camera Group", garage_camera_group())
    write("Game Play Object/Close Up Camera Group", close_up_camera_group())


if __name__ == "__main__":
    main()
