#!/usr/bin/env python3
"""Writes the crash objects of a fall as object templates.

    scripts/gen-crash-objects.py           # rewrites the four templates below
    scripts/gen-crash-objects.py --out D   # writes them under D instead (the test compares)

content/templates/Game Play Object/:
  Falldown Xe Object, AI Falldown Xe Object            the crash bike (player's, computer's)
  Falldown Rag Doll Object, AI Falldown Rag Doll Object  the jointed rider thrown off

The ragdoll is the rider's build laid out as sitting on the bike: hips at the origin, the
spine pitched 30 degrees forward, arms reaching down to the bars, legs bent to the pegs. Its
parts weigh 75 kg together. Every outfit option of the rider on the bike (scripts/gen-skins.py)
is there in its colours, one child per option, and the rider-appearance component switches
them; an option that covers several parts (a shirt's sleeves, the second glove, the pants'
lower legs) has its other pieces follow it as twins.
"""
import json
import math
import os
import runpy
import sys
import types

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
OBJECTS = os.path.join(ROOT, "content", "templates", "Game Play Object")
TAG = "Rag doll"
SETTINGS = "GAME SETTINGS/Falldown Setting SO"
MIXER = "Audio/FX Mixer"


def rider_outfits():
    """The outfit tables of the rider on the bike, so the ragdoll wears the same options."""
    # Run as a library (not as __main__), so it writes nothing; its tables are all we take.
    return types.SimpleNamespace(**runpy.run_path(os.path.join(ROOT, "scripts", "gen-skins.py")))


# ---------------------------------------------------------------- small builders


def v3(x, y, z):
    return {"x": x, "y": y, "z": z}


def rgb(c):
    return {"x": c[0], "y": c[1], "z": c[2], "w": 1}


def mat(c, rough, **extra):
    m = {"color": rgb(c), "roughness": rough}
    m.update(extra)
    return m


def box_mesh(size, center, material):
    return {"type": "MeshRenderer", "mesh": 0, "size": v3(*size), "center": v3(*center), "material": material}


def sphere_mesh(radius, center, material):
    return {"type": "MeshRenderer", "mesh": 2, "radius": radius, "segments": 20, "center": v3(*center),
            "material": material}


def capsule_mesh(radius, height, material):
    return {"type": "MeshRenderer", "mesh": 3, "radius": radius, "height": height, "segments": 16,
            "material": material}


def node(name, position=(0, 0, 0), rotation=None, components=None, children=None):
    n = {"name": name, "tag": TAG, "position": v3(*position)}
    if rotation is not None:
        n["rotation"] = v3(rotation, 0, 0)
    n["components"] = components or []
    if children:
        n["children"] = children
    return n


def options(name, count, pieces, position=(0, 0, 0), rotation=None):
    """One child per outfit option; the first is worn until the rider's choice is applied."""
    made = []
    for i in range(count):
        n = node("%s %d" % (name, i), position, components=pieces(i))
        if rotation is not None:
            n["rotation"] = v3(rotation, 0, 0)
        if i:
            n["active"] = False
        made.append(n)
    return made


# ---------------------------------------------------------------- the ragdoll's build

SPINE_PITCH = 30      # degrees forward
SKIN = (0.12, 0.12, 0.14)   # the base suit under the outfit
FACE = (0.87, 0.67, 0.53)
MASS_TORSO = 34       # the root body; with the limbs 75 kg in all
LIMB_DRAG = {"drag": 0.3, "angularDrag": 0.8}


def along(origin, degrees, distance):
    """A point `distance` from `origin` (y, z) along a part pitched `degrees` about X from upright."""
    a = math.radians(degrees)
    return (origin[0] + distance * math.cos(a), origin[1] + distance * math.sin(a))


def at(x, yz):
    return (x, round(yz[0], 4), round(yz[1], 4))


def SPINE(d):
    """A point `d` up the spine from the hips."""
    return along((0.0, 0.0), SPINE_PITCH, d)


class Limb:
    """A capsule hanging from a joint: its centre is half its length from the joint."""

    def __init__(self, name, x, joint, pitch, length, radius, mass):
        self.name, self.x, self.pitch, self.length, self.radius, self.mass = name, x, pitch, length, radius, mass
        d = math.radians(pitch)
        direction = (math.cos(d), math.sin(d))
        self.centre = (joint[0] + direction[0] * length / 2, joint[1] + direction[1] * length / 2)
        self.end = (joint[0] + direction[0] * length, joint[1] + direction[1] * length)

    def body(self, joint_component, children):
        comps = [
            dict({"type": "Rigidbody", "mass": self.mass}, **LIMB_DRAG),
            {"type": "CapsuleCollider", "radius": self.radius, "height": self.length, "direction": 1},
            capsule_mesh(self.radius * 0.97, self.length, mat(SKIN, 0.7)),
            joint_component,
        ]
        return node(self.name, at(self.x, self.centre), self.pitch, comps, children)


def cone_twist(swing, twist, anchor):
    return {"type": "ConeTwistJoint", "axis": v3(0, 1, 0), "swingSpan1": swing, "swingSpan2": swing,
            "twistSpan": twist, "connectedBody": "", "anchor": v3(0, anchor, 0)}


def hinge(axis_x, low, high, connected, anchor):
    return {"type": "HingeJoint", "axis": v3(axis_x, 0, 0), "useLimits": True, "minAngle": low, "maxAngle": high,
            "connectedBody": connected, "anchor": v3(0, anchor, 0)}


def ragdoll(skins, computer):
    shirts, gloves, pants, shoes, helmets = skins.SHIRTS, skins.GLOVES, skins.PANTS, skins.SHOES, skins.HELMETS
    torso_at = at(0.0, SPINE(0.26))

    def shirt(i):
        s = shirts[i]
        return [box_mesh((0.35, 0.53, 0.23), (0, 0, 0), mat(s["main"], 0.45, clearCoat=0.4)),
                box_mesh((0.2, 0.3, 0.02), (0, 0.08, 0.116), mat(s["panel"], 0.45))]

    def helmet(i):
        h = helmets[i]
        visor = h["visor"]["color"]
        return [sphere_mesh(0.125, (0, 0.01, -0.005), mat(h["shell"], 0.25, clearCoat=1)),
                box_mesh((0.16, 0.06, 0.03), (0, 0.02, 0.118),
                         mat((visor["x"], visor["y"], visor["z"]), 0.1, metallic=0.8))]

    def sleeve(i):
        return [capsule_mesh(0.056, 0.3, mat(shirts[i]["main"], 0.45))]

    def glove(i):
        g = gloves[i]
        return [box_mesh((0.08, 0.11, 0.06), (0, 0.09, 0), mat(g["main"], 0.45)),
                box_mesh((0.085, 0.03, 0.04), (0, 0.11, 0.02), mat(g["knuckle"], 0.45)),
                capsule_mesh(0.05, 0.12, mat(g["main"], 0.45))]

    def thigh_pants(i):
        return [capsule_mesh(0.081, 0.45, mat(pants[i]["main"], 0.45))]

    def shin_pants(i):
        p = pants[i]
        return [capsule_mesh(0.066, 0.4, mat(p["main"], 0.45)),
                box_mesh((0.07, 0.1, 0.03), (0, -0.12, 0.065), mat(p["slider"], 0.4))]

    def shoe(i):
        s = shoes[i]
        return [box_mesh((0.1, 0.08, 0.26), (0, 0, 0.06), mat(s["main"], 0.45)),
                box_mesh((0.06, 0.03, 0.06), (0, 0.045, 0.14), mat(s["toe"], 0.3, metallic=0.6))]

    torso = node("Torso", torso_at, SPINE_PITCH, [
        {"type": "BoxCollider", "size": v3(0.34, 0.52, 0.22)},
        box_mesh((0.33, 0.51, 0.21), (0, 0, 0), mat(SKIN, 0.7)),
    ], options("Shirt", len(shirts), shirt))
    trigger = node("Crash Trigger", torso_at, SPINE_PITCH,
                   [{"type": "BoxCollider", "isTrigger": True, "size": v3(0.46, 0.64, 0.34)}])
    head = node("Head", at(0.0, SPINE(0.66)), SPINE_PITCH, [
        dict({"type": "Rigidbody", "mass": 5.5}, **LIMB_DRAG),
        {"type": "SphereCollider", "radius": 0.11},
        {"type": "ConeTwistJoint", "connectedBody": "", "anchor": v3(0, -0.13, 0), "axis": v3(0, 1, 0),
         "swingSpan1": 35, "swingSpan2": 35, "twistSpan": 40},
    ], [node("Face", components=[sphere_mesh(0.105, (0, 0, 0), mat(FACE, 0.7))])] +
        options("Helmet", len(helmets), helmet))

    limbs = []
    for side, sign in (("L", -1), ("R", 1)):
        upper_arm = Limb("Upper Arm " + side, sign * 0.22, SPINE(0.47), 115, 0.29, 0.05, 2.5)
        lower_arm = Limb("Lower Arm " + side, sign * 0.22, upper_arm.end, 115, 0.28, 0.045, 2.0)
        upper_leg = Limb("Upper Leg " + side, sign * 0.1, (0.0, 0.0), 120, 0.44, 0.075, 8.5)
        lower_leg = Limb("Lower Leg " + side, sign * 0.1, upper_leg.end, -160, 0.44, 0.06, 4.75)
        limbs += [
            upper_arm.body(cone_twist(70, 40, -0.145), options("Sleeve", len(shirts), sleeve)),
            lower_arm.body(hinge(-1, -5, 140, upper_arm.name, -0.14),
                           options("Glove", len(gloves), glove, (0, 0.06, 0))),
            upper_leg.body(cone_twist(55, 20, -0.22), options("Pants", len(pants), thigh_pants)),
            lower_leg.body(hinge(1, -75, 65, upper_leg.name, -0.22),
                           options("Pants", len(pants), shin_pants, (0, -0.02, 0)) +
                           options("Shoe", len(shoes), shoe, (0, 0.2, 0), 160)),
        ]

    def group(part, name, count):
        return ["%s/%s %d" % (part, name, i) for i in range(count)]

    twins = []
    for i in range(len(shirts)):
        twins += [{"piece": "Torso/Shirt %d" % i, "twin": "Upper Arm %s/Sleeve %d" % (s, i)} for s in "LR"]
    for i in range(len(gloves)):
        twins.append({"piece": "Lower Arm L/Glove %d" % i, "twin": "Lower Arm R/Glove %d" % i})
    for i in range(len(pants)):
        for twin in ("Upper Leg R", "Lower Leg L", "Lower Leg R"):
            twins.append({"piece": "Upper Leg L/Pants %d" % i, "twin": "%s/Pants %d" % (twin, i)})
    for i in range(len(shoes)):
        twins.append({"piece": "Lower Leg L/Shoe %d" % i, "twin": "Lower Leg R/Shoe %d" % i})

    controller = {"type": "AiFalldownRagDollObjectController" if computer else "FalldownRagdollObjectController",
                  "racerSetting": "", "rig": "", "falldownSettingSO": SETTINGS}
    if computer:  # it plays its own crash sound, once
        controller.update({"audioSource": "", "crashSoundClips": ["Crash Thud 1", "Crash Thud 2"],
                           "CrashAudioPlayTime": 0.5})
    controller["pieceTwins"] = twins
    components = [
        dict({"type": "Rigidbody", "mass": MASS_TORSO}, **LIMB_DRAG),
        controller,
        {"type": "RacerSetting", "head": "Head/Face", "helmets": group("Head", "Helmet", len(helmets)),
         "hands": group("Lower Arm L", "Glove", len(gloves)), "shirts": group("Torso", "Shirt", len(shirts)),
         "pants": group("Upper Leg L", "Pants", len(pants)), "shoes": group("Lower Leg L", "Shoe", len(shoes))},
        {"type": "AudioSource", "clip": "Crash Thud 1", "volume": 0.8, "spatialBlend": 1, "minDistance": 5,
         "mixer": MIXER, "mixerParameter": "crashVolume"},
    ]
    if not computer:  # the player's thud comes from the trigger; online it is a networked object
        components.append({"type": "TriggerEnterSound"})
        components += NETWORKED
    return {"name": ("AI " if computer else "") + "Falldown Rag Doll Object", "tag": TAG, "components": components,
            "children": [torso, trigger, head] + limbs}


# ---------------------------------------------------------------- the crash bike

# The player's crash objects also go through the room in an online race: a view that syncs
# their pose and stream, and the binding of that view to the crash object. Offline the view
# stays unbound and does nothing.
NETWORKED = [{"type": "NetworkView", "observeTransform": True}, {"type": "NetworkCrashObject"}]

CRASH_CLIPS = ["Crash Metal 1", "Crash Metal 2", "Crash Metal 3"]


def crash_bike(computer):
    """The bike's shape in four boxes about its wheel axles; the visual is loaded at a fall."""
    def part(name, position, size):
        return {"name": name, "position": v3(*position), "components": [{"type": "BoxCollider", "size": v3(*size)}]}

    sound = {"type": "AudioSource", "clip": CRASH_CLIPS[0], "volume": 0.9, "spatialBlend": 1, "minDistance": 5,
             "mixer": MIXER, "mixerParameter": "crashVolume"}
    body = {"type": "Rigidbody", "mass": 180, "drag": 0.1, "angularDrag": 0.5}
    if computer:
        components = [body, {"type": "AiFalldownObject", "rig": "", "xeSkinLoader": "Skin Loader", "audioSource": "",
                             "crashSoundClips": CRASH_CLIPS, "CrashAudioPlayTime": 0.6,
                             "falldownSettingSO": SETTINGS}, sound]
    else:
        components = [body, {"type": "FalldownObject", "rig": "", "xeSkinLoader": "Skin Loader",
                             "falldownSettingSO": SETTINGS}, sound,
                      {"type": "XeCrashSound", "crashClips": CRASH_CLIPS, "audioSource": "",
                       "playOnCollisionEnter": True, "minImpactSpeed": 1.5}] + NETWORKED
    return {"name": ("AI " if computer else "") + "Falldown Xe Object", "components": components, "children": [
        part("Rear Wheel", (0, 0, -0.7), (0.16, 0.62, 0.62)),
        part("Front Wheel", (0, 0, 0.7), (0.12, 0.62, 0.62)),
        part("Body", (0, 0.45, -0.05), (0.4, 0.55, 1.3)),
        part("Handlebar", (0, 0.78, 0.45), (0.72, 0.08, 0.12)),
        {"name": "Skin Loader", "components": [{"type": "XeSkinLoader"}]},
    ]}


# ---------------------------------------------------------------- output


def dumps(data, indent=0):
    """Short values on one line, scene objects always opened up, two spaces per level."""
    flat = json.dumps(data)
    opened = isinstance(data, dict) and "name" in data
    if not isinstance(data, (dict, list)) or (len(flat) + indent <= 164 and not opened):
        return flat
    pad = "  " * (indent + 1)
    if isinstance(data, list):
        return "[\n" + ",\n".join(pad + dumps(v, indent + 1) for v in data) + "\n" + "  " * indent + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in data.items()) + \
        "\n" + "  " * indent + "}"


def main():
    out = OBJECTS
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        out = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: gen-crash-objects.py [--out FOLDER]")
    skins = rider_outfits()
    os.makedirs(out, exist_ok=True)
    for template in (crash_bike(False), crash_bike(True), ragdoll(skins, False), ragdoll(skins, True)):
        with open(os.path.join(out, template["name"] + ".json"), "w") as f:
            f.write(dumps(template) + "\n")


if __name__ == "__main__":
    main()
