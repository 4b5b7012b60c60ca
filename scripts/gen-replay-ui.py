#!/usr/bin/env python3
"""Writes the race screen's ghost and replay interface templates into content/templates/:

    scripts/gen-replay-ui.py

Interface/Ghost Race View.json   the live gap to the ghost, and NEW BEST / GHOST / REPLAY on the result panel
Interface/Replay Viewer.json     the replay viewer: recorded speed, RPM and gear, pause, slow motion,
                                 restart, a scrubber, the next recording of the folder and the way out
Interface/Replays Canvas.json    the play menu's REPLAYS list: the replays folder's recordings, newest first
Interface/Replay Item Button.json  one entry of that list: what was raced, the time, bike and date, BEST

Layouts are for the 1280x720 reference canvas.
"""
import argparse
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")

ORANGE = (1.0, 0.427, 0.0, 0.96)
WHITE = (1, 1, 1, 1)
DIM = (0.72, 0.76, 0.84, 1)
PANEL = (0.04, 0.05, 0.08, 0.8)
BLUE = (0.16, 0.45, 0.85, 0.96)
SHADOW = {"x": 0, "y": 0, "z": 0, "w": 0.65}


def vec(*v):
    return {k: x for k, x in zip("xyzw", v)}


def rect(anchor, pivot, pos, size, anchor_max=None):
    return {"type": "RectTransform", "anchorMin": vec(*anchor), "anchorMax": vec(*(anchor_max or anchor)),
            "pivot": vec(*pivot), "anchoredPosition": vec(*pos), "sizeDelta": vec(*size)}


def fill():
    return rect((0, 0), (0.5, 0.5), (0, 0), (0, 0), (1, 1))


def image(color, radius=18, raycast=False):
    return {"type": "UiImage", "color": vec(*color), "cornerRadius": radius, "raycastTarget": raycast}


def text(value, size, color=WHITE, alignment=4, bold=False):
    t = {"type": "Text", "text": value, "fontSize": size, "color": vec(*color), "alignment": alignment,
         "wrap": False, "shadowColor": SHADOW}
    if bold:
        t["fontStyle"] = 1
    return t


def node(name, components, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def button(name, label, anchor, pivot, pos, size, color=ORANGE, font=26):
    return node(name, [rect(anchor, pivot, pos, size), image(color, 22, True), {"type": "Button"}],
                [node("Label", [fill(), text(label, font)])])


def ghost_race_view():
    gap = node("Gap Pannel", [rect((1, 1), (1, 1), (-24, -100), (176, 74)), image(PANEL, 18)], [
        node("Caption", [rect((0, 1), (0.5, 1), (0, -6), (0, 22), (1, 1)), text("<b>GHOST</b>", 15, DIM)]),
        node("Gap Text", [rect((0, 0), (0.5, 0), (0, 6), (0, 44), (1, 0)), text("", 34, WHITE, 4, True)]),
    ], active=False)
    extras = node("Result Extras", [fill()], [
        node("New Best", [rect((0.5, 1), (0.5, 1), (0, -88), (420, 56)), text(
            "<b><color=#FFC400>NEW BEST</color></b>", 44)], active=False),
        # Beside the panel, clear of its own buttons and hints.
        button("Ghost Button", "<b>GHOST</b>", (1, 0.5), (1, 0.5), (-30, 48), (220, 80)),
        button("Replay Button", "<b>REPLAY</b>", (1, 0.5), (1, 0.5), (-30, -48), (220, 80), BLUE),
    ], active=False)
    view = node("Ghost Race View", [fill(), {
        "type": "GhostRaceView", "GapPannel": "Gap Pannel", "GapText": "Gap Pannel/Gap Text",
        "ResultExtras": "Result Extras", "NewBestLabel": "Result Extras/New Best",
        "GhostButton": "Result Extras/Ghost Button", "ReplayButton": "Result Extras/Replay Button"}],
        [gap, extras])
    return view


def readout(name, caption, x):
    return node(name, [rect((0.5, 1), (0.5, 1), (x, -18), (200, 96)), image(PANEL, 18)], [
        node("Value", [rect((0, 1), (0.5, 1), (0, -6), (0, 60), (1, 1)), text("0", 46, WHITE, 4, True)]),
        node("Caption", [rect((0, 0), (0.5, 0), (0, 8), (0, 22), (1, 0)), text("<b>" + caption + "</b>", 15, DIM)]),
    ])


def replay_viewer():
    # A thumb's height to grab, drawn as the slimmer bar in its middle.
    scrubber = node("Scrubber", [rect((0, 0), (0.5, 0), (0, 20), (-700, 78), (1, 0)), image((0, 0, 0, 0), 0, True),
                                 {"type": "Slider", "direction": 0, "value": 0}], [
        node("Track", [rect((0, 0.5), (0.5, 0.5), (0, 0), (0, 44), (1, 0.5)), image((0.02, 0.03, 0.05, 0.7), 20)]),
        node("Fill Area", [rect((0, 0), (0.5, 0.5), (0, 0), (-16, -50), (1, 1))], [
            node("Fill", [rect((0, 0), (0.5, 0.5), (0, 0), (0, 0), (0, 1)), image((0.16, 0.45, 0.85, 0.8), 14)])]),
        node("Handle Slide Area", [rect((0, 0), (0.5, 0.5), (0, 0), (-28, -34), (1, 1))], [
            node("Handle", [rect((0, 0), (0.5, 0.5), (0, 0), (28, 8), (0, 1)), image(WHITE, 12)])]),
    ])
    controls = node("Controls", [rect((0, 0), (0.5, 0), (0, 0), (0, 130), (1, 0))], [
        button("Pause Button", "<b>PAUSE</b>", (0, 0), (0, 0), (24, 20), (150, 78), BLUE, 24),
        button("Slow Button", "<b>x0.25</b>", (0, 0), (0, 0), (186, 20), (120, 78), PANEL, 24),
        button("Restart Replay Button", "<b>RESTART</b>", (1, 0), (1, 0), (-146, 20), (150, 78), PANEL, 24),
        button("Close Button", "<b>CLOSE</b>", (1, 0), (1, 0), (-24, 20), (110, 78), ORANGE, 24),
        node("Scrub Area", [rect((0, 0), (0.5, 0), (0, 0), (0, 130), (1, 0))], [scrubber]),
        node("Time Text", [rect((0.5, 0), (0.5, 0), (0, 100), (300, 28)), text("", 20, DIM, 4, True)]),
    ])
    hud = node("Hud", [fill()], [
        node("Title", [rect((0, 1), (0, 1), (24, -24), (300, 60)), image(PANEL, 18)], [
            node("Label", [fill(), text("<b><color=#2E8BFF>REPLAY</color></b>", 30)]),
            node("Detail Text", [rect((0, 0), (0.5, 0), (0, -34), (0, 28), (1, 0)), text("", 16, DIM)]),
        ]),
        readout("Speed", "KM/H", -170),
        readout("Rpm", "RPM", 50),
        readout("Gear", "GEAR", 270),
        button("Next Button", "<b>NEXT RUN</b>", (1, 1), (1, 1), (-24, -100), (190, 78), PANEL, 22),
    ])
    return node("Replay Viewer", [fill(), {
        "type": "ReplayViewer", "SpeedText": "Hud/Speed/Value", "RpmText": "Hud/Rpm/Value", "GearText": "Hud/Gear/Value",
        "DetailText": "Hud/Title/Detail Text", "TimeText": "Controls/Time Text",
        "PauseButton": "Controls/Pause Button", "PauseLabel": "Controls/Pause Button/Label",
        "SlowButton": "Controls/Slow Button", "SlowLabel": "Controls/Slow Button/Label",
        "RestartButton": "Controls/Restart Replay Button", "CloseButton": "Controls/Close Button",
        "NextButton": "Hud/Next Button",
        "Scrubber": "Controls/Scrub Area/Scrubber"}], [hud, controls], active=False)


MENU_PANEL = (0.05, 0.065, 0.1, 0.94)
ROW = (1, 1, 1, 0.07)
GREEN = (0.13, 0.55, 0.24, 1)
GOLD = (1.0, 0.77, 0.0, 1)


def replays_canvas():
    """A list like the wheelie trainings': a header with the back arrow and a scrolling list."""
    back = node("Back Button", [rect((0, 0.5), (0, 0.5), (6, 0), (78, 78)), image((0.1, 0.12, 0.17, 0.92), 16, True),
                                {"type": "Button"}, {"type": "ButtonFXsound", "sound": 6}], [
        node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (40, 40)), dict(image(WHITE, 0), icon="arrow-left")])])
    header = node("Header", [rect((0, 1), (0.5, 1), (0, 0), (0, 84), (1, 1)), image((1, 1, 1, 0.05), 26)], [
        back,
        node("Title", [rect((0, 0), (0.5, 0.5), (30, 0), (-160, 0), (1, 1)), text("REPLAYS", 30, WHITE, 4, True)]),
        node("Underline", [rect((0.3, 0), (0.5, 0), (0, 0), (0, 4), (0.7, 0)), image((1.0, 0.522, 0.0, 1), 2)]),
    ])
    viewport = node("Viewport", [rect((0, 0), (0.5, 0), (0, 14), (-28, -112), (1, 1)), image((0, 0, 0, 0.22), 14, True),
                                 {"type": "RectMask"},
                                 {"type": "ScrollRect", "content": "List Pannel/Viewport/Content", "horizontal": False,
                                  "vertical": True}], [
        node("Content", [rect((0, 1), (0.5, 1), (0, 0), (0, 0), (1, 1)),
                         {"type": "VerticalLayoutGroup", "paddingLeft": 8, "paddingRight": 8, "paddingTop": 8,
                          "paddingBottom": 8, "spacing": 8},
                         {"type": "ContentSizeFitter", "verticalFit": True}])])
    empty = node("Empty Text", [rect((0, 0), (0.5, 0.5), (0, -20), (-80, -160), (1, 1)), dict(
        text("No replays yet.\nEvery race you finish is kept here, and a recording put into the data folder's "
             "replays folder shows up too.", 22, DIM), wrap=True)], active=False)
    panel = node("List Pannel", [rect((0, 1), (0, 1), (24, -108), (700, 500)), image(MENU_PANEL, 26),
                                 {"type": "UiShowAnimation", "duration": 0.3, "delay": 0.0, "fromScale": 0.9,
                                  "fromAlpha": 0, "overshoot": True}], [header, viewport, empty])
    return node("Replays", [fill(), {
        "type": "ReplaysCanvasController", "ListContent": "List Pannel/Viewport/Content",
        "ItemTemplate": "Interface/Replay Item Button", "EmptyText": "List Pannel/Empty Text"}], [panel])


def replay_item_button():
    # Left: what was raced, then bike, date (and points); right: the time, and BEST under it.
    best = node("Best", [rect((1, 0), (1, 0), (-14, 8), (104, 28)), image(GOLD, 10)], [
        node("Label", [fill(), text("\u2605 BEST", 17, (0.1, 0.08, 0.02, 1), 4, True)])], active=False)
    return node("Replay Item Button", [
        rect((0, 1), (0, 1), (0, 0), (640, 84)), image(ROW, 14, True), {"type": "Button"},
        {"type": "ButtonFXsound", "sound": 3},
        {"type": "LayoutElement", "preferredHeight": 84},
        {"type": "ReplayItemUI", "TitleLabel": "Title", "TimeLabel": "Time", "DetailLabel": "Detail", "BestMark": "Best"}], [
        node("Icon", [rect((0, 0.5), (0, 0.5), (16, 0), (40, 40)), dict(image(WHITE, 0), icon="play")]),
        node("Title", [rect((0, 1), (0, 1), (70, -6), (-240, 40), (1, 1)), text("", 24, WHITE, 3, True)]),
        node("Detail", [rect((0, 0), (0, 0), (70, 6), (-240, 32), (1, 0)), text("", 19, DIM, 3)]),
        node("Time", [rect((1, 1), (1, 1), (-14, -6), (160, 40)), text("", 28, WHITE, 5, True)]),
        best,
    ])


def write(out, name, tree):
    folder = os.path.join(out, "Interface")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Writes the race screen's ghost and replay templates")
    parser.add_argument("--out", default=ROOT, help="the templates folder (default: content/templates)")
    out = parser.parse_args().out
    write(out, "Ghost Race View", ghost_race_view())
    write(out, "Replay Viewer", replay_viewer())
    write(out, "Replays Canvas", replays_canvas())
    write(out, "Replay Item Button", replay_item_button())
