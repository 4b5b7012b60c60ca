#!/usr/bin/env python3
"""Writes the four drag-strip track templates.

    scripts/gen-tracks.py           # rewrites content/templates/Tracks/*.json
    scripts/gen-tracks.py --out D   # writes them under D instead (the test compares)

Every track shares the strip itself: a 10 m asphalt lane along +Z, the start line at Z 0 with
the staging boxes just behind it, the start lights 9 m ahead, the finish gantry (moved to the
match distance by the race), both spawn points, three crowd stands and the three time-of-day
post-processing volumes. Each track then adds its own surroundings: an old airfield's runway,
hangars and tower; a desert's mesas, rocks and cacti; a harbour's quay, cranes, container
stacks and ship; a pine valley's guardrails, pines and hills.

Scattered props (trees, rocks, cacti, containers, pines, woods, hills) are placement tables
below, one row per prop; edit or add rows to move or add them. Everything else is built from
the rules here, so a change to a track is a change to this file, then a re-run.
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
TRACKS = os.path.join(ROOT, "content", "templates", "Tracks")

BOX, CYLINDER, SPHERE, CAPSULE, PLANE = 0, 1, 2, 3, 5
WHITE = (0.93, 0.93, 0.9)
PAINT = (0.92, 0.92, 0.9)   # runway markings


def n(v):
    """Computed numbers as the templates keep them: three decimals, whole ones as integers."""
    v = round(v, 3)
    return int(v) if v == int(v) else v


def v3(x, y, z):
    return {"x": x, "y": y, "z": z}


def rgba(c):
    return {"x": c[0], "y": c[1], "z": c[2], "w": 1}


def mat(c, rough, metallic=None, checker=None, scale=None, emission=None, glow=None):
    m = {"color": rgba(c), "roughness": rough}
    if metallic is not None:
        m["metallic"] = metallic
    if checker is not None:
        m["texture"] = "builtin:checker"
        m["checkerColor"] = rgba(checker)
        m["textureScale"] = {"x": scale[0], "y": scale[1]}
    if emission is not None:
        m["emissionColor"] = v3(*emission)
        m["emissionIntensity"] = glow
    return m


def box(material, size, shadows=True, kind=BOX):
    r = {"type": "MeshRenderer", "mesh": kind, "material": material, "size": v3(*size)}
    if not shadows:
        r["castShadows"] = False
    return r


def plane(material, size, shadows=False):
    return box(material, size, shadows, PLANE)


def cylinder(material, radius, height, segments, shadows=True, kind=CYLINDER):
    r = {"type": "MeshRenderer", "mesh": kind, "material": material, "radius": radius, "height": height,
         "segments": segments}
    if not shadows:
        r["castShadows"] = False
    return r


def capsule(material, radius, height, segments):
    return cylinder(material, radius, height, segments, kind=CAPSULE)


def sphere(material, radius, segments, shadows=True):
    r = {"type": "MeshRenderer", "mesh": SPHERE, "material": material, "radius": radius, "segments": segments}
    if not shadows:
        r["castShadows"] = False
    return r


def node(name, position=None, rotation=None, scale=None, components=None, children=None):
    o = {"name": name}
    if position is not None:
        o["position"] = v3(*position)
    if rotation is not None:
        o["rotation"] = v3(*rotation)
    if scale is not None:
        o["scale"] = v3(*scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def part(name, position, renderer, rotation=None, scale=None):
    return node(name, position, rotation, scale, [renderer])


def pairs(name, xs, zs, make):
    """Left and right copies at +-x for each z: "<name> <i> L", "<name> <i> R"."""
    out = []
    for i, z in enumerate(zs, 1):
        for side, sign in (("L", -1), ("R", 1)):
            out.append(make("%s %d %s" % (name, i, side), sign * xs, z))
    return out


# ---------------------------------------------------------------- what every track has


def ground(t):
    g = t["ground"]
    return part("Ground", (g.get("x", 0), 0, 650),
                plane(mat(g["color"], 0.95, checker=g["checker"], scale=g["scale"]), (g.get("width", 700), 1, 2200)))


def strip(t):
    line = mat(WHITE, 0.6)
    return node("Strip", children=[
        part("Asphalt", (0, 0.01, 660), plane(mat(t["asphalt"], 0.92, checker=t["asphalt_checker"], scale=(2, 350)),
                                              (10, 1, 1400))),
        part("Launch Pad", (0, 0.015, 20), plane(mat((0.09, 0.09, 0.1), 0.7), (9.4, 1, 100))),
        part("Centre Line", (0, 0.02, 660), box(mat(t["centre_line"], 0.6), (0.16, 0.01, 1400), False)),
        part("Left Edge Line", (-4.75, 0.02, 660), box(line, (0.14, 0.01, 1400), False)),
        part("Right Edge Line", (4.75, 0.02, 660), box(line, (0.14, 0.01, 1400), False)),
        part("Staging Box Left", (-1.6, 0.022, -2.2), box(line, (2.2, 0.01, 0.12), False)),
        part("Staging Box Right", (1.6, 0.022, -2.2), box(line, (2.2, 0.01, 0.12), False)),
    ])


def line_trigger(kind):
    return [{"type": kind}, {"type": "BoxCollider", "isTrigger": True, "center": v3(0, 1.5, 0), "size": v3(8, 3, 0.3)}]


def start_line():
    return node("Start Line", components=line_trigger("VachXuatPhat"), children=[
        part("Start Stripe", (0, 0.025, 0), box(mat(WHITE, 0.5), (9.6, 0.01, 0.3), False))])


def finish_line(t):
    metal = mat(t["metal"], 0.45, 0.8)
    return node("Finish Line", (0, 0, 402.3), components=line_trigger("VachDich"), children=[
        part("Finish Checker", (0, 0.025, 0),
             plane(mat(WHITE, 0.6, checker=(0.04, 0.04, 0.045), scale=(8, 0.75)), (9.6, 1, 1.6))),
        part("Finish Post Left", (-6.2, 3.6, 0), box(metal, (0.45, 7.2, 0.45))),
        part("Finish Post Right", (6.2, 3.6, 0), box(metal, (0.45, 7.2, 0.45))),
        part("Finish Beam", (0, 7, 0), box(metal, (13.2, 0.5, 0.5))),
        part("Finish Banner", (0, 6, 0), box(mat(t["banner"], 0.7, checker=t["banner_checker"], scale=(9, 1)),
                                             (11.6, 1.4, 0.12))),
        part("Finish Banner Trim", (0, 5.22, 0), box(mat(WHITE, 0.5), (11.6, 0.16, 0.14))),
    ])


def start_lights(t):
    metal = mat(t["metal"], 0.45, 0.8)
    amber = mat((0.5, 0.3, 0.04), 0.3, emission=(1, 0.6, 0.08), glow=1.4)
    green = mat((0.075, 0.5, 0.15), 0.3, emission=(0.15, 1, 0.3), glow=1.4)
    lamps = []
    for side, x in (("Left", -0.33), ("Right", 0.33)):
        for name, y, m in (("Amber 1", 5.5, amber), ("Amber 2", 4.95, amber), ("Green", 4.05, green)):
            lamps.append(part("Lamp %s %s" % (side, name), (x, y, -0.2), sphere(m, 0.2, 12, False)))
    return node("Start Lights", (0, 0, 9), children=[
        part("Lights Post Left", (-6.2, 3, 0), box(metal, (0.4, 6, 0.4))),
        part("Lights Post Right", (6.2, 3, 0), box(metal, (0.4, 6, 0.4))),
        part("Lights Beam", (0, 6, 0), box(metal, (13, 0.45, 0.45))),
        part("Lights Housing", (0, 4.7, 0), box(mat((0.05, 0.05, 0.06), 0.5), (1.3, 2.6, 0.35))),
    ] + lamps)


# The spectators' shirts row by row (cloth, pattern), and their faces.
CROWD_SHIRTS = [((0.92, 0.9, 0.86), (0.9, 0.2, 0.15)), ((0.95, 0.85, 0.3), (0.3, 0.5, 1)),
                ((0.6, 0.8, 1), (1, 0.3, 0.3)), ((1, 0.6, 0.3), (0.3, 0.3, 0.35))]
FACES = ((0.86, 0.66, 0.5), (0.25, 0.2, 0.18))


def crowd_stand(name, position, side, tiers, length, colours, min_play, max_play=4.0):
    """Tiers stepping up away from the strip (`side` -1: left of it), a row of spectators and
    their heads on each, a back wall, a roof sloping down toward the strip, four cheering
    sources along the front."""
    s = side
    tier_color, roof_color = colours
    steel = mat(tier_color, 0.6, 0.4)
    people = length - 1
    children = []
    for i in range(1, tiers + 1):
        cloth, pattern = CROWD_SHIRTS[(i - 1) % len(CROWD_SHIRTS)]
        x_tier, x_row = s * n(0.65 + 1.3 * (i - 1)), s * n(0.8 + 1.3 * (i - 1))
        children += [
            part("Tier %d" % i, (x_tier, n(0.275 * i), 0), box(steel, (1.3, n(0.55 * i), length))),
            part("Crowd Row %d" % i, (x_row, n(0.55 * i + 0.32), 0),
                 box(mat(cloth, 0.9, checker=pattern, scale=(n(people / 1.8), 0.5)), (0.55, 0.64, people))),
            part("Crowd Heads %d" % i, (x_row, n(0.55 * i + 0.8), 0),
                 box(mat(FACES[0], 0.8, checker=FACES[1], scale=(n(people / 0.9), 0.5)), (0.3, 0.3, people))),
        ]
    height = n(0.55 * tiers + 3.2)
    depth = n(1.3 * tiers)
    post_z = n(length / 2 - 0.3)
    children += [
        part("Back Wall", (s * n(depth + 0.1), n(height / 2), 0), box(steel, (0.2, height, length))),
        part("Roof", (s * n(depth / 2), height, 0), box(mat(roof_color, 0.5, 0.2), (n(depth + 1.2), 0.18, length + 1)),
             rotation=(0, 0, -s * 6)),
        part("Front Post A", (0, n(height / 2), -post_z), box(steel, (0.2, height, 0.2))),
        part("Front Post B", (0, n(height / 2), post_z), box(steel, (0.2, height, 0.2))),
        node("Audio Sources", children=[
            node("Cheer %d" % (k + 1), (s * 2.5, 2, n(length * f)),
                 components=[{"type": "AudioSource", "volume": 0.8, "spatialBlend": 1}])
            for k, f in enumerate((-0.375, -0.125, 0.125, 0.375))]),
    ]
    return node(name, position, components=[
        {"type": "CrowdGroup", "AudioSourceParent": name + "/Audio Sources", "minPlayTime": min_play, "maxPlayTime": max_play}],
        children=children)


def post_volume(name, p):
    exposure, contrast, saturation, tint, vignette, bloom, threshold = p
    return node(name, components=[{"type": "PostProcessVolume", "weight": 1, "profile": {
        "exposure": exposure, "contrast": contrast, "saturation": saturation, "tint": v3(*tint),
        "vignetteIntensity": vignette, "vignetteSmoothness": 0.5, "bloomIntensity": bloom,
        "bloomThreshold": threshold}}])


def track(t, scenery, stands, props):
    names = [s["name"] for s in stands]
    root = {"name": t["name"], "components": [{
        "type": "TrackItemSetting", "MasterSpawnTransform": "Master Spawn", "OcSpawnTransform": "Oc Spawn",
        "VachXuatPhatTransform": "Start Line", "VachDichTransform": "Finish Line", "PropMesh": "Prop Mesh",
        "crowdGroup": names, "isLocalPlay": True, "morningPostVolume": "Morning Post", "noonPostVolume": "Noon Post",
        "afternoonPostVolume": "Afternoon Post", "currentCrowdState": 0}]}
    root["children"] = [
        {"template": "Game Play Object/Drag Strip Ground", "name": "Ground Physics"},
        ground(t), strip(t), start_line(), finish_line(t), start_lights(t),
        node("Master Spawn", (-1.6, 0.32, -1.4)), node("Oc Spawn", (1.6, 0.32, -1.4)),
    ] + scenery + stands + [node("Prop Mesh", children=props)] + [
        post_volume("Morning Post", t["morning"]), post_volume("Noon Post", t["noon"]),
        post_volume("Afternoon Post", t["afternoon"])]
    return root


# ---------------------------------------------------------------- Old Airfield

OLD_AIRFIELD = {
    "name": "Old Airfield",
    "ground": {"color": (0.5, 0.52, 0.32), "checker": (0.94, 0.95, 0.9), "scale": (40, 120)},
    "asphalt": (0.22, 0.22, 0.23), "asphalt_checker": (0.95, 0.95, 0.95), "centre_line": (0.95, 0.95, 0.95),
    "metal": (0.6, 0.62, 0.65), "banner": (0.85, 0.1, 0.1), "banner_checker": (0.35, 0.35, 0.35),
    "morning": (0.05, 1.03, 0.88, (1.03, 0.99, 0.94), 0.25, 0.3, 1),
    "noon": (0, 1.1, 1, (1, 1, 1), 0.18, 0.2, 1.15),
    "afternoon": (-0.04, 1.1, 1.04, (1.05, 0.96, 0.86), 0.32, 0.45, 0.9),
}


def old_airfield_scenery():
    paint = mat(PAINT, 0.6)
    marks = [
        part("Runway", (0, 0.005, 850),
             plane(mat((0.55, 0.55, 0.53), 0.9, checker=(0.95, 0.95, 0.94), scale=(4, n(1900 / 12))), (46, 1, 1900))),
        part("Runway Edge Left", (-22.2, 0.018, 850), box(paint, (0.9, 0.01, 1900), False)),
        part("Runway Edge Right", (22.2, 0.018, 850), box(paint, (0.9, 0.01, 1900), False)),
    ]
    keys = (-19, -16.7, -14.4, -12.1, 12.1, 14.4, 16.7, 19)
    for end, z in (("Near", -22), ("Far", 1330)):
        marks += [part("Threshold Key %s %d" % (end, i), (x, 0.018, z), box(paint, (1.5, 0.01, 30), False))
                  for i, x in enumerate(keys, 1)]
    marks += pairs("Touchdown Bar", 11, (150, 300, 450),
                   lambda name, x, z: part(name, (x, 0.018, z), box(paint, (1.8, 0.01, 22), False)))
    marks += [part("Aiming Point " + side, (x, 0.018, 230), box(paint, (6, 0.01, 45), False))
              for side, x in (("L", -14), ("R", 14))]
    marks += [
        part("Taxiway", (-50, 0.004, 125), plane(mat((0.45, 0.45, 0.43), 0.9), (56, 1, 22))),
        part("Taxi Line", (-50, 0.012, 125), box(mat((0.95, 0.75, 0.1), 0.6), (56, 0.01, 0.3), False)),
    ]
    light = mat((0.9, 0.9, 0.7), 0.3, emission=(1, 0.9, 0.6), glow=0.9)
    marks += pairs("Edge Light", 23.2, range(0, 1261, 140),
                   lambda name, x, z: part(name, (x, 0.25, z), sphere(light, 0.18, 8, False)))
    return marks


OLD_QUONSET_TINTS = [(0.611, 0.619, 0.595), (0.651, 0.646, 0.634), (0.624, 0.631, 0.637)]
# x, z, crown colour
OLD_TREES = [
    (-88.821, 1002.445, (0.258, 0.449, 0.198)), (67.752, 143.776, (0.261, 0.392, 0.206)),
    (91.039, 20.919, (0.264, 0.381, 0.215)), (-102.052, 233.588, (0.261, 0.44, 0.185)),
    (93.498, 108.324, (0.271, 0.436, 0.219)), (62.676, 372.208, (0.256, 0.429, 0.187)),
    (-104.389, 1091.277, (0.24, 0.39, 0.207)), (80.36, 842.142, (0.25, 0.411, 0.181)),
    (66.747, 563.447, (0.261, 0.414, 0.21)), (-86.989, 1137.279, (0.258, 0.405, 0.186)),
    (63.287, -6.149, (0.268, 0.451, 0.21)), (65.466, 838.287, (0.231, 0.453, 0.206)),
    (-97.481, 768.317, (0.246, 0.449, 0.218)), (72.088, 534.847, (0.262, 0.435, 0.196)),
]


def old_airfield_props():
    props = []
    for i, (z, tint) in enumerate(zip((60, 125, 190), OLD_QUONSET_TINTS), 1):
        props.append(node("Quonset Hangar %d" % i, (-85, 0, z), children=[
            node("Shell", rotation=(0, 0, 90), components=[cylinder(
                mat(tint, 0.55, 0.6, checker=(0.85, 0.85, 0.85), scale=(14, 1)), 13, 40, 24)]),
            part("Doors", (20.1, 4.5, 0), box(mat((0.3, 0.33, 0.3), 0.7, 0.4), (0.3, 9, 16))),
        ]))
    roof = mat((0.35, 0.3, 0.28), 0.6, 0.4)
    for i, (z, walls) in enumerate(((420, (0.55, 0.6, 0.55)), (540, (0.6, 0.55, 0.48))), 1):
        props.append(node("Hangar %d" % i, (-85, 0, z), children=[
            part("Walls", (0, 8, 0), box(mat(walls, 0.7, 0.3, checker=(0.85, 0.85, 0.85), scale=(10, 16)), (44, 16, 70))),
            part("Roof Left", (-11, 19, 0), box(roof, (24.5, 0.8, 72)), rotation=(0, 0, 16)),
            part("Roof Right", (11, 19, 0), box(roof, (24.5, 0.8, 72)), rotation=(0, 0, -16)),
            part("Door", (22.1, 7, 0), box(mat((0.2, 0.22, 0.24), 0.6, 0.5), (0.3, 13, 54))),
        ]))
    concrete = mat((0.85, 0.82, 0.75), 0.8)
    props.append(node("Control Tower", (-48, 0, 300), children=[
        part("Base", (0, 4, 0), box(concrete, (18, 8, 14))),
        part("Shaft", (0, 13, 0), box(mat((0.88, 0.85, 0.78), 0.8), (5, 18, 5))),
        part("Cab Floor", (0, 22.3, 0), box(concrete, (8.4, 0.6, 8.4))),
        part("Cab Glass", (0, 24.2, 0), box(mat((0.25, 0.4, 0.5), 0.05, 0.7), (8, 3.2, 8))),
        part("Cab Roof", (0, 26, 0), box(mat((0.3, 0.3, 0.32), 0.6), (9, 0.5, 9))),
        part("Antenna", (2, 29, 2), cylinder(mat((0.22, 0.23, 0.25), 0.4, 0.8), 0.1, 6, 6)),
        part("Beacon", (0, 26.6, 0), cylinder(mat((0.9, 0.15, 0.1), 0.3, emission=(1, 0.2, 0.1), glow=1.2), 0.5, 0.8, 10)),
    ]))
    props.append(node("Windsock", (30, 0, 120), children=[
        part("Pole", (0, 4, 0), cylinder(mat((0.9, 0.9, 0.9), 0.5), 0.08, 8, 6)),
        part("Sock", (0, 7.8, 1.6), cylinder(mat((1, 0.45, 0.05), 0.8), 0.35, 3, 10), rotation=(80, 0, 0)),
    ]))
    for i, (position, turn, paint) in enumerate((((-45, 0, 200), 60, (0.55, 0.6, 0.45)),
                                                 ((-50, 0, 470), 110, (0.75, 0.75, 0.78))), 1):
        skin = mat(paint, 0.5, 0.4)
        props.append(node("Old Plane %d" % i, position, (0, turn, 0), children=[
            part("Fuselage", (0, 2, 0), capsule(skin, 1.1, 12, 12), rotation=(90, 0, 0)),
            part("Wing", (0, 2.2, 1.5), box(skin, (16, 0.25, 2.4))),
            part("Tailplane", (0, 2.5, -5.3), box(skin, (5.5, 0.2, 1.3))),
            part("Fin", (0, 3.6, -5.3), box(skin, (0.2, 2.4, 1.6))),
            part("Propeller", (0, 2, 6.1), cylinder(mat((0.15, 0.15, 0.15), 0.5, 0.6), 1.4, 0.08, 12), rotation=(90, 0, 0)),
        ]))
    tank = mat((0.85, 0.85, 0.82), 0.4, 0.5)
    props += [part("Fuel Tank %d" % i, (-70, 5, z), cylinder(tank, 9, 10, 20)) for i, z in enumerate((880, 905, 930), 1)]
    for i, (x, z, crown) in enumerate(OLD_TREES, 1):
        props.append(node("Tree %d" % i, (x, 0, z), children=[
            part("Trunk", (0, 1.5, 0), cylinder(mat((0.35, 0.25, 0.16), 0.9), 0.3, 3, 8)),
            part("Crown", (0, 5, 0), sphere(mat(crown, 0.9), 3.2, 12), scale=(1, 0.9, 1)),
        ]))
    return props


GREY_STAND = ((0.6, 0.6, 0.6), (0.45, 0.47, 0.5))  # steel tiers, roof


def old_airfield():
    t = OLD_AIRFIELD
    stands = [crowd_stand("Crowd Stand Left", (-13, 0, 12), -1, 4, 28, GREY_STAND, 0.5),
              crowd_stand("Crowd Stand Right", (13, 0, 12), 1, 4, 28, GREY_STAND, 0.5),
              crowd_stand("Crowd Stand Apron", (-13, 0, 300), -1, 3, 24, GREY_STAND, 1.0)]
    return track(t, old_airfield_scenery(), stands, old_airfield_props())


# ---------------------------------------------------------------- Desert Strip

DESERT_STRIP = {
    "name": "Desert Strip",
    "ground": {"color": (0.86, 0.7, 0.47), "checker": (0.98, 0.965, 0.94), "scale": (45, 140)},
    "asphalt": (0.2, 0.19, 0.19), "asphalt_checker": (0.95, 0.95, 0.95), "centre_line": (0.95, 0.75, 0.15),
    "metal": (0.62, 0.5, 0.36), "banner": (0.9, 0.35, 0.1), "banner_checker": (0.25, 0.25, 0.25),
    "morning": (0.05, 1.04, 0.95, (1.05, 0.97, 0.9), 0.22, 0.35, 1),
    "noon": (0, 1.12, 1.08, (1.02, 1, 0.95), 0.15, 0.25, 1.1),
    "afternoon": (-0.03, 1.08, 1.12, (1.05, 0.96, 0.87), 0.3, 0.5, 0.9),
}

# centre, turn, (width, height, depth), cliff, upper cliff and scree colours
DESERT_MESAS = [
    ((-300, 0, 420), 20, (160, 60, 90), (0.716, 0.403, 0.252), (0.797, 0.52, 0.323), (0.77, 0.561, 0.366)),
    ((-230, 0, 980), -15, (90, 85, 70), (0.745, 0.381, 0.234), (0.761, 0.539, 0.327), (0.756, 0.592, 0.38)),
    ((-480, 0, 1400), 5, (260, 75, 120), (0.733, 0.406, 0.23), (0.753, 0.522, 0.303), (0.77, 0.543, 0.34)),
    ((340, 0, 650), -25, (180, 65, 110), (0.717, 0.397, 0.25), (0.802, 0.529, 0.32), (0.816, 0.557, 0.35)),
    ((280, 0, 1250), 35, (70, 100, 60), (0.763, 0.424, 0.25), (0.82, 0.508, 0.31), (0.78, 0.531, 0.372)),
    ((560, 0, 260), 10, (240, 50, 100), (0.711, 0.417, 0.237), (0.844, 0.542, 0.301), (0.772, 0.588, 0.359)),
    ((-380, 0, -150), -30, (150, 45, 80), (0.762, 0.395, 0.228), (0.812, 0.537, 0.311), (0.76, 0.549, 0.38)),
]
# position, turn, scale, colour, radius
DESERT_ROCKS = [
    ((-55.966, 0.273, 118.109), 34.323, (1.024, 0.768, 1.168), (0.524, 0.358, 0.3), 1.093),
    ((54.45, 0.472, 135.496), 54.746, (1.089, 0.891, 1.382), (0.527, 0.392, 0.261), 1.887),
    ((-63.322, 0.347, 242.352), 139.084, (1.593, 0.664, 1.055), (0.629, 0.414, 0.253), 1.389),
    ((31.079, 0.187, 357.075), 172.644, (1.321, 0.712, 1.172), (0.523, 0.408, 0.263), 0.747),
    ((-40.056, 0.583, 729.925), 133.096, (1.472, 0.675, 1.014), (0.536, 0.367, 0.307), 2.333),
    ((66.543, 0.625, 223.43), 42.913, (0.973, 0.612, 1.478), (0.633, 0.41, 0.275), 2.5),
    ((-52.866, 0.562, 304.355), 100.686, (1.404, 0.621, 1.037), (0.593, 0.38, 0.258), 2.247),
    ((61.439, 0.29, 783.166), 31.726, (1.088, 0.734, 0.936), (0.638, 0.372, 0.248), 1.16),
    ((-33.39, 0.216, 726.707), 25.262, (1.36, 0.807, 1.251), (0.561, 0.438, 0.312), 0.863),
    ((14.035, 0.605, -16.022), 57.403, (1.345, 0.745, 1.338), (0.608, 0.444, 0.248), 2.42),
    ((-69.963, 0.423, 60.852), 63.33, (1.393, 0.838, 1.449), (0.613, 0.438, 0.296), 1.692),
    ((51.738, 0.586, 1167.12), 104.882, (1.301, 0.787, 1.129), (0.568, 0.428, 0.304), 2.342),
    ((-47.314, 0.47, 67.471), 79.294, (1.172, 0.821, 1.249), (0.649, 0.436, 0.295), 1.879),
    ((60.625, 0.525, 72.268), 110.611, (1.061, 0.81, 1.198), (0.515, 0.41, 0.279), 2.1),
    ((-65.387, 0.156, 302.812), 79.548, (1.019, 0.872, 1.296), (0.552, 0.417, 0.26), 0.623),
    ((63.72, 0.483, 398.127), 104.959, (1.54, 0.864, 1.131), (0.538, 0.393, 0.301), 1.932),
    ((-30.356, 0.398, 142.476), 81.117, (1.565, 0.683, 1.001), (0.627, 0.433, 0.294), 1.593),
    ((27.959, 0.357, 246.868), 13.442, (1.487, 0.895, 1.171), (0.598, 0.399, 0.268), 1.428),
    ((-13.826, 0.171, 1129.591), 81.87, (1.454, 0.606, 0.982), (0.609, 0.407, 0.267), 0.683),
    ((13.434, 0.269, 1071.756), 145.329, (1.213, 0.789, 1.293), (0.53, 0.357, 0.289), 1.075),
    ((-67.591, 0.25, 877.22), 49.024, (1.231, 0.814, 1.007), (0.577, 0.369, 0.247), 0.999),
    ((32.053, 0.41, 894.398), 167.869, (1.454, 0.872, 0.952), (0.596, 0.425, 0.273), 1.641),
    ((-53.898, 0.377, 134.079), 169.966, (1.298, 0.864, 1.378), (0.597, 0.439, 0.272), 1.507),
    ((38.895, 0.252, 832.772), 176.489, (1.402, 0.664, 1.44), (0.611, 0.431, 0.29), 1.01),
    ((-68.687, 0.545, 679.522), 99.054, (1.144, 0.625, 1.165), (0.555, 0.439, 0.304), 2.182),
    ((56.558, 0.164, 613.18), 25.29, (1.021, 0.701, 1.373), (0.623, 0.358, 0.3), 0.657),
]
# x, z, turn, trunk centre, trunk height, arm height, second arm, colour
DESERT_CACTI = [
    (-14.352, 553.673, 341.696, 2.654, 5.309, 3.481, False, (0.288, 0.467, 0.24)),
    (12.097, 220.198, 303.704, 2.408, 4.817, 3.245, True, (0.259, 0.471, 0.226)),
    (-29.159, 322.218, 348.639, 2.227, 4.453, 3.272, True, (0.289, 0.486, 0.207)),
    (27.872, 617.478, 348.986, 2.001, 4.002, 2.518, False, (0.272, 0.45, 0.225)),
    (-27.577, 422.66, 193.938, 2.751, 5.503, 3.231, True, (0.273, 0.449, 0.228)),
    (23.896, 1051.258, 293.658, 2.904, 5.809, 3.692, True, (0.258, 0.448, 0.204)),
    (-41.42, 508.482, 280.544, 2.147, 4.293, 2.715, False, (0.253, 0.461, 0.239)),
    (9.82, 189.34, 37.759, 2.034, 4.068, 2.909, True, (0.28, 0.434, 0.214)),
    (-35.312, 108.745, 135.265, 2.388, 4.776, 3.162, True, (0.257, 0.423, 0.221)),
    (23.882, 568.163, 306.453, 1.95, 3.899, 2.764, False, (0.254, 0.462, 0.226)),
    (-31.022, 938.144, 113.396, 2.041, 4.082, 2.73, True, (0.283, 0.478, 0.238)),
    (42.22, 216.503, 93.419, 2.998, 5.996, 4.052, True, (0.291, 0.417, 0.209)),
    (-12.493, 910.35, 6.393, 2.277, 4.554, 3.217, False, (0.286, 0.416, 0.216)),
    (16.234, 741.093, 181.003, 2.889, 5.778, 3.957, True, (0.295, 0.415, 0.22)),
    (-33.685, 183.578, 204.747, 1.838, 3.676, 2.638, True, (0.249, 0.408, 0.222)),
    (14.276, 178.526, 22.3, 2.005, 4.01, 2.562, False, (0.288, 0.494, 0.239)),
]


def desert_scenery():
    cone = mat((1, 0.45, 0.05), 0.6)
    red, white = mat((0.9, 0.2, 0.1), 0.5), mat((0.95, 0.95, 0.9), 0.5)
    out = pairs("Cone", 5.6, (-30, -10, 15, 40, 70), lambda name, x, z: part(name, (x, 0.35, z), cylinder(cone, 0.18, 0.7, 10)))
    zs = range(150, 1351, 120)
    return out + pairs("Marker Post", 6.4, zs, lambda name, x, z: part(
        name, (x, 0.6, z), cylinder(red if (z - 150) // 120 % 2 == 0 else white, 0.07, 1.2, 8)))


def desert_props():
    props = []
    for i, (centre, turn, (w, h, d), cliff, upper, scree) in enumerate(DESERT_MESAS, 1):
        props.append(node("Mesa %d" % i, centre, (0, turn, 0), children=[
            part("Cliff", (0, n(h / 2), 0), box(mat(cliff, 0.95), (w, h, d))),
            part("Upper Cliff", (n(w * 0.08), h + 4, n(-d * 0.05)), box(mat(upper, 0.95), (n(w * 0.8), 8, n(d * 0.82))),
                 rotation=(0, 7, 0)),
            node("Scree", scale=(n(w * 0.72), n(h * 0.45), n(d * 0.78)),
                 components=[sphere(mat(scree, 1.0), 1, 16, False)]),
        ]))
    for i, (position, turn, scale, colour, radius) in enumerate(DESERT_ROCKS, 1):
        props.append(node("Rock %d" % i, position, (0, turn, 0), scale, [sphere(mat(colour, 0.95), radius, 12)]))
    for i, (x, z, turn, trunk_y, height, arm_y, second, colour) in enumerate(DESERT_CACTI, 1):
        skin = mat(colour, 0.8)
        parts = [
            part("Trunk", (0, trunk_y, 0), capsule(skin, 0.32, height, 12)),
            part("Arm Left", (-0.6, arm_y, 0), capsule(skin, 0.22, 1.8, 12)),
            part("Elbow Left", (-0.35, n(arm_y - 0.7), 0), capsule(skin, 0.22, 0.9, 12), rotation=(0, 0, 90)),
        ]
        if second:
            parts += [part("Arm Right", (0.55, n(arm_y + 0.5), 0), capsule(skin, 0.2, 1.6, 12)),
                      part("Elbow Right", (0.33, n(arm_y - 0.2), 0), capsule(skin, 0.2, 0.8, 12), rotation=(0, 0, 90))]
        props.append(node("Cactus %d" % i, (x, 0, z), (0, turn, 0), children=parts))
    sand = mat((0.88, 0.72, 0.5), 1.0)
    for i, (x, z, radius) in enumerate(((-90, 200, 40), (110, 500, 55), (-120, 760, 50), (95, 1050, 45)), 1):
        props.append(node("Dune %d" % i, (x, n(-radius * 0.75), z), scale=(1.6, 1, 1),
                          components=[sphere(sand, radius, 18, False)]))
    return props


def desert_strip():
    steel = ((0.7, 0.6, 0.48), (0.9, 0.55, 0.2))  # tiers, roof
    stands = [crowd_stand("Crowd Stand Left", (-12, 0, 12), -1, 4, 28, steel, 0.5),
              crowd_stand("Crowd Stand Right", (12, 0, 12), 1, 4, 28, steel, 0.5),
              crowd_stand("Crowd Stand Finish", (-12, 0, 380), -1, 3, 20, steel, 1.0, 4.5)]
    return track(DESERT_STRIP, desert_scenery(), stands, desert_props())


# ---------------------------------------------------------------- Harbour Dragway

HARBOUR_DRAGWAY = {
    "name": "Harbour Dragway",
    # The quay ends 45 m right of the strip: the ground stops there and the water begins.
    "ground": {"color": (0.6, 0.6, 0.58), "checker": (0.97, 0.97, 0.965), "scale": (40, 220), "x": -153.5, "width": 393},
    "asphalt": (0.17, 0.17, 0.18), "asphalt_checker": (0.95, 0.95, 0.96), "centre_line": (0.95, 0.95, 0.95),
    "metal": (0.85, 0.7, 0.1), "banner": (0.1, 0.3, 0.75), "banner_checker": (0.7, 0.7, 0.7),
    "morning": (0, 1.03, 0.9, (0.98, 0.99, 1.04), 0.2, 0.3, 1),
    "noon": (0.05, 1.12, 1.02, (0.98, 1, 1.04), 0.15, 0.2, 1.15),
    "afternoon": (-0.03, 1.06, 1.06, (1.04, 0.97, 0.9), 0.28, 0.45, 0.9),
}

# "<block>-<row>-<column>-<level>", position, colour
HARBOUR_CONTAINERS = [
    ('1-1-1-1', (-18, 1.3, 38), (0.7, 0.66, 0.148)),
    ('1-1-1-2', (-18, 3.92, 38), (0.831, 0.881, 0.789)),
    ('1-1-2-1', (-18, 1.3, 51), (0.102, 0.319, 0.562)),
    ('1-2-1-1', (-21, 1.3, 38), (0.889, 0.501, 0.104)),
    ('1-2-1-2', (-21, 3.92, 38), (0.156, 0.429, 0.231)),
    ('1-2-1-3', (-21, 6.54, 38), (0.154, 0.459, 0.269)),
    ('1-2-1-4', (-21, 9.16, 38), (0.152, 0.476, 0.269)),
    ('1-2-2-1', (-21, 1.3, 51), (0.592, 0.121, 0.368)),
    ('1-2-2-2', (-21, 3.92, 51), (0.103, 0.304, 0.595)),
    ('1-3-1-1', (-24, 1.3, 38), (0.095, 0.285, 0.583)),
    ('1-3-1-2', (-24, 3.92, 38), (0.752, 0.659, 0.14)),
    ('1-3-1-3', (-24, 6.54, 38), (0.834, 0.482, 0.101)),
    ('1-3-1-4', (-24, 9.16, 38), (0.761, 0.609, 0.16)),
    ('1-3-2-1', (-24, 1.3, 51), (0.159, 0.447, 0.239)),
    ('1-3-2-2', (-24, 3.92, 51), (0.094, 0.314, 0.62)),
    ('1-3-2-3', (-24, 6.54, 51), (0.749, 0.632, 0.141)),
    ('1-3-2-4', (-24, 9.16, 51), (0.558, 0.129, 0.331)),
    ('2-1-1-1', (-18, 1.3, 130), (0.715, 0.157, 0.095)),
    ('2-1-2-1', (-18, 1.3, 143), (0.507, 0.115, 0.363)),
    ('2-1-2-2', (-18, 3.92, 143), (0.704, 0.172, 0.104)),
    ('2-2-1-1', (-21, 1.3, 130), (0.753, 0.157, 0.095)),
    ('2-2-1-2', (-21, 3.92, 130), (0.674, 0.161, 0.104)),
    ('2-2-2-1', (-21, 1.3, 143), (0.143, 0.421, 0.251)),
    ('2-2-2-2', (-21, 3.92, 143), (0.103, 0.303, 0.575)),
    ('2-2-2-3', (-21, 6.54, 143), (0.691, 0.17, 0.099)),
    ('2-3-1-1', (-24, 1.3, 130), (0.585, 0.126, 0.372)),
    ('2-3-1-2', (-24, 3.92, 130), (0.577, 0.112, 0.376)),
    ('2-3-1-3', (-24, 6.54, 130), (0.572, 0.121, 0.346)),
    ('2-3-2-1', (-24, 1.3, 143), (0.793, 0.661, 0.139)),
    ('2-3-2-2', (-24, 3.92, 143), (0.141, 0.459, 0.243)),
    ('2-3-2-3', (-24, 6.54, 143), (0.881, 0.841, 0.776)),
    ('3-1-1-1', (-18, 1.3, 300), (0.682, 0.165, 0.094)),
    ('3-1-1-2', (-18, 3.92, 300), (0.912, 0.891, 0.884)),
    ('3-1-1-3', (-18, 6.54, 300), (0.138, 0.441, 0.261)),
    ('3-1-1-4', (-18, 9.16, 300), (0.104, 0.295, 0.628)),
    ('3-1-2-1', (-18, 1.3, 313), (0.102, 0.312, 0.644)),
    ('3-2-1-1', (-21, 1.3, 300), (0.53, 0.122, 0.378)),
    ('3-2-1-2', (-21, 3.92, 300), (0.555, 0.121, 0.339)),
    ('3-2-1-3', (-21, 6.54, 300), (0.669, 0.149, 0.106)),
    ('3-2-2-1', (-21, 1.3, 313), (0.692, 0.646, 0.148)),
    ('3-2-2-2', (-21, 3.92, 313), (0.534, 0.117, 0.339)),
    ('3-2-2-3', (-21, 6.54, 313), (0.142, 0.417, 0.265)),
    ('3-3-1-1', (-24, 1.3, 300), (0.937, 0.531, 0.101)),
    ('3-3-1-2', (-24, 3.92, 300), (0.514, 0.115, 0.337)),
    ('3-3-1-3', (-24, 6.54, 300), (0.708, 0.637, 0.153)),
    ('3-3-1-4', (-24, 9.16, 300), (0.675, 0.167, 0.092)),
    ('3-3-2-1', (-24, 1.3, 313), (0.157, 0.422, 0.26)),
    ('3-3-2-2', (-24, 3.92, 313), (0.868, 0.788, 0.86)),
    ('4-1-1-1', (-18, 1.3, 520), (0.098, 0.283, 0.632)),
    ('4-1-1-2', (-18, 3.92, 520), (0.664, 0.16, 0.102)),
    ('4-1-2-1', (-18, 1.3, 533), (0.162, 0.459, 0.258)),
    ('4-1-2-2', (-18, 3.92, 533), (0.805, 0.915, 0.874)),
    ('4-2-1-1', (-21, 1.3, 520), (0.659, 0.165, 0.107)),
    ('4-2-1-2', (-21, 3.92, 520), (0.149, 0.465, 0.253)),
    ('4-2-2-1', (-21, 1.3, 533), (0.695, 0.677, 0.14)),
    ('4-3-1-1', (-24, 1.3, 520), (0.098, 0.284, 0.573)),
    ('4-3-1-2', (-24, 3.92, 520), (0.971, 0.521, 0.096)),
    ('4-3-2-1', (-24, 1.3, 533), (0.803, 0.667, 0.151)),
    ('4-3-2-2', (-24, 3.92, 533), (0.104, 0.32, 0.582)),
    ('4-3-2-3', (-24, 6.54, 533), (0.592, 0.129, 0.329)),
    ('4-3-2-4', (-24, 9.16, 533), (0.969, 0.485, 0.107)),
    ('5-1-1-1', (-18, 1.3, 760), (0.878, 0.477, 0.102)),
    ('5-1-1-2', (-18, 3.92, 760), (0.095, 0.296, 0.558)),
    ('5-1-1-3', (-18, 6.54, 760), (0.156, 0.448, 0.236)),
    ('5-1-2-1', (-18, 1.3, 773), (0.144, 0.437, 0.257)),
    ('5-1-2-2', (-18, 3.92, 773), (0.946, 0.492, 0.098)),
    ('5-1-2-3', (-18, 6.54, 773), (0.967, 0.503, 0.102)),
    ('5-2-1-1', (-21, 1.3, 760), (0.763, 0.694, 0.162)),
    ('5-2-1-2', (-21, 3.92, 760), (0.574, 0.129, 0.348)),
    ('5-2-1-3', (-21, 6.54, 760), (0.688, 0.157, 0.093)),
    ('5-2-2-1', (-21, 1.3, 773), (0.884, 0.538, 0.104)),
    ('5-3-1-1', (-24, 1.3, 760), (0.583, 0.124, 0.33)),
    ('5-3-1-2', (-24, 3.92, 760), (0.728, 0.168, 0.099)),
    ('5-3-1-3', (-24, 6.54, 760), (0.705, 0.605, 0.149)),
    ('5-3-1-4', (-24, 9.16, 760), (0.108, 0.314, 0.563)),
    ('5-3-2-1', (-24, 1.3, 773), (0.752, 0.62, 0.153)),
    ('5-3-2-2', (-24, 3.92, 773), (0.732, 0.7, 0.144)),
]
# colours of the ship's deck stacks, bow to stern
HARBOUR_SHIP_STACKS = [
    (0.682, 0.16, 0.101),
    (0.103, 0.293, 0.633),
    (0.141, 0.466, 0.252),
    (0.943, 0.479, 0.102),
    (0.896, 0.867, 0.782),
    (0.578, 0.127, 0.334),
]


def harbour_scenery():
    barrier = mat((0.72, 0.72, 0.7), 0.9, checker=(0.85, 0.85, 0.85), scale=(n(1400 / 6), 1))
    bollard = mat((0.12, 0.12, 0.13), 0.5, 0.6)
    return [
        part("Barrier Left", (-6, 0.45, 660), box(barrier, (0.5, 0.9, 1400))),
        part("Barrier Right", (6, 0.45, 660), box(barrier, (0.5, 0.9, 1400))),
        part("Quay Wall", (44, -1, 650), box(mat((0.5, 0.5, 0.48), 0.9), (2, 2.2, 2200))),
        part("Water", (400, -1.6, 650), plane(mat((0.08, 0.22, 0.32), 0.08, 0.3), (710, 1, 2200))),
    ] + [part("Bollard %d" % i, (42.5, 0.4, -20 + 110 * (i - 1)), cylinder(bollard, 0.35, 0.8, 10)) for i in range(1, 13)]


def crane(i, z, paint):
    steel = mat(paint, 0.5, 0.5)
    legs = [part("Leg %d" % (k + 1), (x, 17, lz), box(steel, (1.2, 34, 1.2)))
            for k, (x, lz) in enumerate(((-8, -7), (-8, 7), (8, -7), (8, 7)))]
    return node("Crane %d" % i, (40, 0, z), children=legs + [
        part("Sill Front", (-8, 34, 0), box(steel, (1.6, 1.6, 16))),
        part("Sill Back", (8, 34, 0), box(steel, (1.6, 1.6, 16))),
        part("Boom", (16, 40, 0), box(steel, (70, 2.2, 3))),
        part("Back Reach", (-16, 40, 0), box(steel, (14, 2, 3))),
        part("Machinery House", (-4, 43.2, 0), box(mat((0.9, 0.9, 0.88), 0.5), (9, 4.5, 6))),
        part("Apex", (-2, 48, 0), box(steel, (1, 12, 1))),
    ])


def harbour_props():
    props = [part("Container " + name, position,
                  box(mat(colour, 0.7, 0.2, checker=(0.82, 0.82, 0.82), scale=(14, 0.5)), (2.45, 2.6, 12.2)))
             for name, position, colour in HARBOUR_CONTAINERS]
    yellow, red = (0.92, 0.68, 0.08), (0.75, 0.15, 0.1)
    props += [crane(1, 90, yellow), crane(2, 330, red), crane(3, 610, yellow)]
    stacks = []
    for k, colour in enumerate(HARBOUR_SHIP_STACKS):
        rows = k % 3 + 2  # two to four containers high
        stacks.append(part("Deck Stack %d" % (k + 1), (0, n(7.4 + 2.6 * (rows - 1)), -55 + 24 * k),
                           box(mat(colour, 0.7, 0.2, checker=(0.75, 0.75, 0.75), scale=(8, 2)), (24, n(2.6 * rows), 20))))
    props.append(node("Ship", (75, -2, 420), children=[
        part("Hull", (0, 3, 0), box(mat((0.12, 0.14, 0.2), 0.6, 0.3), (28, 14, 190))),
        part("Boot Top", (0, -3.6, 0), box(mat((0.6, 0.12, 0.1), 0.7), (28.2, 1.5, 190.2))),
        part("Bridge", (0, 17, -78), box(mat((0.92, 0.92, 0.9), 0.5), (24, 14, 12))),
        part("Funnel", (0, 26, -86), box(mat((0.8, 0.25, 0.1), 0.5), (5, 8, 5))),
    ] + stacks))
    for i in range(1, 9):
        props.append(node("Floodlight %d" % i, (-9, 0, 40 + 160 * (i - 1)), children=[
            part("Mast", (0, 9, 0), cylinder(mat((0.22, 0.23, 0.25), 0.4, 0.8), 0.18, 18, 8)),
            part("Lamp Head", (0.6, 18, 0), box(mat((0.9, 0.9, 0.85), 0.3, emission=(1, 0.95, 0.85), glow=0.8), (1.6, 0.5, 0.8))),
        ]))
    for i, (x, z, w, d) in enumerate(((-75, 150, 30, 120), (-80, 520, 36, 160), (-70, 950, 26, 140)), 1):
        props.append(node("Warehouse %d" % i, (x, 0, z), children=[
            part("Walls", (0, 6, 0), box(mat((0.62, 0.66, 0.7), 0.7, 0.3, checker=(0.85, 0.85, 0.85), scale=(n(d / 6), 1)),
                                         (w, 12, d))),
            part("Roof", (0, 12.3, 0), box(mat((0.3, 0.35, 0.42), 0.6, 0.4), (w + 1, 0.6, d + 1))),
        ]))
    return props


def harbour_dragway():
    steel = ((0.55, 0.58, 0.62), (0.15, 0.35, 0.7))  # tiers, roof
    stands = [crowd_stand("Crowd Stand Left", (-12, 0, 10), -1, 4, 26, steel, 0.5),
              crowd_stand("Crowd Stand Right", (12, 0, 10), 1, 4, 26, steel, 0.5),
              crowd_stand("Crowd Stand Quay", (12, 0, 260), 1, 3, 22, steel, 1.0)]
    return track(HARBOUR_DRAGWAY, harbour_scenery(), stands, harbour_props())


# ---------------------------------------------------------------- Pine Valley Raceway

PINE_VALLEY = {
    "name": "Pine Valley Raceway",
    "ground": {"color": (0.3, 0.5, 0.2), "checker": (0.93, 0.96, 0.9), "scale": (50, 160)},
    "asphalt": (0.2, 0.2, 0.21), "asphalt_checker": (0.95, 0.95, 0.96), "centre_line": (0.95, 0.95, 0.95),
    "metal": (0.5, 0.36, 0.22), "banner": (0.12, 0.45, 0.2), "banner_checker": (0.45, 0.45, 0.45),
    "morning": (0.05, 1.02, 0.92, (0.98, 1, 1.05), 0.22, 0.35, 0.95),
    "noon": (0, 1.1, 1.12, (1, 1.02, 0.98), 0.15, 0.25, 1.1),
    "afternoon": (-0.03, 1.07, 1.1, (1.05, 0.97, 0.88), 0.28, 0.45, 0.9),
}

# x, z, turn, size, needle colour
PINES = [
    (-49.1, 78.167, 9.707, 2.018, (0.103, 0.292, 0.141)),
    (49.147, 734.862, 72.016, 1.682, (0.109, 0.276, 0.167)),
    (-60.145, 23.87, 52.901, 1.813, (0.141, 0.35, 0.158)),
    (33.308, 869.685, 45.911, 2.37, (0.08, 0.237, 0.108)),
    (-33.045, 872.233, 65.522, 1.625, (0.126, 0.317, 0.172)),
    (59.827, 241.174, 25.453, 2.119, (0.08, 0.282, 0.123)),
    (-50.855, 580.795, 24.008, 1.613, (0.099, 0.276, 0.144)),
    (26.957, 531.901, 14.066, 1.53, (0.118, 0.374, 0.146)),
    (-40.287, 276.19, 12.262, 1.93, (0.091, 0.262, 0.194)),
    (20.598, 173.98, 20.18, 1.98, (0.097, 0.274, 0.149)),
    (-23.583, 535.822, 63.41, 1.467, (0.109, 0.273, 0.149)),
    (59.874, 864.606, 60.609, 1.747, (0.141, 0.309, 0.171)),
    (-24.842, 1207.095, 23.429, 1.7, (0.109, 0.305, 0.15)),
    (63.267, 243.492, 83.975, 2.391, (0.142, 0.365, 0.172)),
    (-57.497, 587.837, 71.574, 1.468, (0.102, 0.283, 0.168)),
    (50.839, 325.802, 84.72, 1.718, (0.093, 0.254, 0.188)),
    (-44.713, 72.829, 17.794, 2.139, (0.074, 0.253, 0.13)),
    (22.911, 1186.328, 43.017, 2.237, (0.087, 0.266, 0.111)),
    (-19.937, 1203.084, 42.985, 1.76, (0.109, 0.279, 0.151)),
    (42.023, 819.726, 5.2, 1.47, (0.123, 0.323, 0.166)),
    (-55.992, 994.643, 87.902, 2.347, (0.099, 0.302, 0.144)),
    (22.619, 597.971, 74.276, 1.85, (0.085, 0.24, 0.112)),
    (-15.408, 858.577, 73.458, 1.736, (0.087, 0.281, 0.13)),
    (38.577, 8.927, 65.009, 1.428, (0.073, 0.267, 0.122)),
    (-27.672, 1000.479, 80.927, 1.629, (0.126, 0.356, 0.16)),
    (39.586, 474.901, 29.305, 1.91, (0.101, 0.313, 0.14)),
    (-58.458, 422.466, 38.958, 2.136, (0.101, 0.274, 0.14)),
    (47.137, 427.076, 40.008, 1.544, (0.083, 0.278, 0.124)),
    (-52.391, 336.872, 27.75, 1.775, (0.109, 0.321, 0.129)),
    (59.336, 1029.173, 75.629, 1.451, (0.123, 0.373, 0.163)),
    (-58.732, 443.841, 72.264, 1.461, (0.084, 0.267, 0.118)),
    (38.217, 404.411, 43.047, 2.329, (0.137, 0.32, 0.161)),
]
# centre, extent, colour of the far woods
FORESTS = [
    ((-130, 0, 250), (45, 24, 280), (0.109, 0.284, 0.147)),
    ((135, 0, 180), (50, 24, 260), (0.1, 0.262, 0.144)),
    ((-150, 0, 750), (55, 24, 330), (0.093, 0.264, 0.141)),
    ((150, 0, 700), (45, 24, 320), (0.109, 0.269, 0.154)),
    ((-125, 0, 1200), (50, 24, 280), (0.106, 0.272, 0.131)),
    ((145, 0, 1250), (55, 24, 320), (0.103, 0.253, 0.146)),
]
# centre, extent, radius, colour
HILLS = [
    ((-180, -72, 300), (1.4, 1, 1.2), 120, (0.32, 0.5, 0.22)),
    ((200, -84, 200), (1.4, 1, 1.2), 140, (0.3, 0.48, 0.2)),
    ((-220, -96, 800), (1.4, 1, 1.2), 160, (0.28, 0.46, 0.2)),
    ((240, -78, 900), (1.4, 1, 1.2), 130, (0.33, 0.52, 0.23)),
    ((0, -156, 1700), (1.4, 1, 1.2), 260, (0.2, 0.36, 0.2)),
    ((-420, -168, 1300), (1.4, 1, 1.2), 280, (0.16, 0.3, 0.17)),
    ((450, -180, 1400), (1.4, 1, 1.2), 300, (0.18, 0.32, 0.18)),
]


def pine_valley_scenery():
    rail = mat((0.75, 0.77, 0.8), 0.35, 0.9)
    posts = mat((0.45, 0.46, 0.48), 0.5, 0.7, checker=(0.2, 0.2, 0.2), scale=(350, 1))
    gravel = mat((0.52, 0.48, 0.42), 0.95, checker=(0.9, 0.9, 0.9), scale=(8, 1400))
    out = []
    for side, sign in (("Left", -1), ("Right", 1)):
        out += [part("Guardrail " + side, (sign * 6.2, 0.6, 660), box(rail, (0.12, 0.32, 1400))),
                part("Guardrail Posts " + side, (sign * 6.3, 0.3, 660), box(posts, (0.1, 0.6, 1400)))]
    return out + [part("Gravel " + side, (sign * 8.5, 0.005, 660), plane(gravel, (4, 1, 1400)))
                  for side, sign in (("Left", -1), ("Right", 1))]


def pine_valley_props():
    props = []
    for i, (x, z, turn, size, needles) in enumerate(PINES, 1):
        green = mat(needles, 0.9)
        props.append(node("Pine %d" % i, (x, 0, z), (0, turn, 0), (size, size, size), children=[
            part("Trunk", (0, 1.2, 0), cylinder(mat((0.35, 0.24, 0.15), 0.9), 0.25, 2.4, 8)),
            part("Tier 1", (0, 3, 0), sphere(green, 2.4, 10), scale=(1, 0.62, 1)),
            part("Tier 2", (0, 5, 0), sphere(green, 1.75, 10), scale=(1, 0.7, 1)),
            part("Tier 3", (0, 6.8, 0), sphere(green, 1.05, 8), scale=(1, 0.95, 1)),
        ]))
    props += [node("Forest %d" % i, centre, scale=extent, components=[sphere(mat(colour, 1.0), 1, 16, False)])
              for i, (centre, extent, colour) in enumerate(FORESTS, 1)]
    props += [node("Hill %d" % i, centre, scale=extent, components=[sphere(mat(colour, 1.0), radius, 24, False)])
              for i, (centre, extent, radius, colour) in enumerate(HILLS, 1)]
    props.append(node("Timing Cabin", (-13, 0, -20), children=[
        part("Walls", (0, 1.8, 0), box(mat((0.55, 0.35, 0.2), 0.85), (6, 3.6, 8))),
        part("Roof", (0, 4, 0), box(mat((0.35, 0.12, 0.1), 0.7), (7, 0.4, 9)), rotation=(0, 0, 8)),
        part("Window", (3.02, 2.2, 0), box(mat((0.55, 0.7, 0.85), 0.1, 0.6), (0.05, 1.2, 5))),
    ]))
    hay = mat((0.85, 0.72, 0.38), 1.0)
    return props + pairs("Hay Bale", 11, (470, 520, 900, 960),
                         lambda name, x, z: part(name, (x, 0.7, z), cylinder(hay, 0.7, 1.2, 12), rotation=(0, 0, 90)))


def pine_valley():
    wood = ((0.52, 0.4, 0.28), (0.18, 0.35, 0.18))  # tiers, roof
    stands = [crowd_stand("Crowd Stand Left", (-12, 0, 12), -1, 4, 28, wood, 0.5),
              crowd_stand("Crowd Stand Right", (12, 0, 12), 1, 4, 28, wood, 0.5),
              crowd_stand("Crowd Stand Hill", (12, 0, 340), 1, 3, 20, wood, 1.0, 4.5)]
    return track(PINE_VALLEY, pine_valley_scenery(), stands, pine_valley_props())


# ---------------------------------------------------------------- output

BUILDERS = [old_airfield, desert_strip, harbour_dragway, pine_valley]


def main():
    out = TRACKS
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        out = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: gen-tracks.py [--out FOLDER]")
    os.makedirs(out, exist_ok=True)
    for build in BUILDERS:
        t = build()
        with open(os.path.join(out, t["name"] + ".json"), "w") as f:
            f.write(json.dumps(t, indent=1) + "\n")


if __name__ == "__main__":
    main()
