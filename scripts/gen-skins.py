#!/usr/bin/env python3
"""Writes the bike skins and the rider model as object templates.

    scripts/gen-skins.py            # rewrites content/templates/Bikes/** and the Racer Object

Every bike has one shared model (content/templates/Bikes/<Bike>/Model.json: frame, engine,
wheels, fork, swingarm, the SkinSetting with its pivots, animators and smoke) and one template
per paint that nests the model and adds the painted panels. Panels that sit on moving parts
(fenders on the fork, rims on the wheels, the headlight cowl on the front end) follow their
part with a ParentConstraint, so the model itself never needs to change colour.

Skin space: origin at wheel-axle height (0.32 m above the ground), +Z forward, +X right; the
physics wheels are 0.7 m ahead of and behind the origin.
"""
import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")
GROUND_Y = -0.32
WHEEL_Z = 0.7

# ---------------------------------------------------------------- maths (the engine's conventions)


def q_axis(axis, deg):
    a = math.radians(deg) / 2
    s = math.sin(a)
    return (math.cos(a), axis[0] * s, axis[1] * s, axis[2] * s)


def q_mul(a, b):
    w1, x1, y1, z1 = a
    w2, x2, y2, z2 = b
    return (w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2,
            w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
            w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2)


def q_inv(q):
    return (q[0], -q[1], -q[2], -q[3])


def q_rot(q, v):
    p = q_mul(q_mul(q, (0.0,) + tuple(v)), q_inv(q))
    return (p[1], p[2], p[3])


def euler_q(e):
    """Z first, then X, then Y: q = qy * qx * qz."""
    return q_mul(q_mul(q_axis((0, 1, 0), e[1]), q_axis((1, 0, 0), e[0])), q_axis((0, 0, 1), e[2]))


def q_matrix(q):
    w, x, y, z = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]


def q_euler(q):
    m = q_matrix(q)
    r12 = m[1][2]
    if abs(r12) < 0.99999:
        x = math.asin(max(-1.0, min(1.0, -r12)))
        y = math.atan2(m[0][2], m[2][2])
        z = math.atan2(m[1][0], m[1][1])
    else:
        x = math.pi / 2 if r12 < 0 else -math.pi / 2
        y = math.atan2(-m[2][0], m[0][0])
        z = 0.0
    return (math.degrees(x), math.degrees(y), math.degrees(z))


def add(a, b):
    return tuple(p + q for p, q in zip(a, b))


def sub(a, b):
    return tuple(p - q for p, q in zip(a, b))


def mul(a, s):
    return tuple(p * s for p in a)


def length(a):
    return math.sqrt(sum(p * p for p in a))


def norm(a):
    n = length(a)
    return tuple(p / n for p in a)


def mirror(p):
    return (-p[0], p[1], p[2])


def align_y(d):
    """Euler angles that turn local +Y toward direction d."""
    dx, dy, dz = norm(d)
    return (math.degrees(math.acos(max(-1.0, min(1.0, dy)))), math.degrees(math.atan2(dx, dz)), 0.0)


def align_z(d):
    """Euler angles that turn local +Z toward direction d (no roll)."""
    dx, dy, dz = norm(d)
    return (math.degrees(-math.asin(max(-1.0, min(1.0, dy)))), math.degrees(math.atan2(dx, dz)), 0.0)


def rnd(v):
    r = round(v, 4)
    return 0 if r == 0 else (int(r) if r == int(r) else r)


def vec(v):
    return {"x": rnd(v[0]), "y": rnd(v[1]), "z": rnd(v[2])}


def col(c, a=1.0):
    return {"x": rnd(c[0]), "y": rnd(c[1]), "z": rnd(c[2]), "w": rnd(c[3] if len(c) > 3 else a)}


# ---------------------------------------------------------------- scene graph


class Node:
    def __init__(self, name, pos=(0, 0, 0), rot=(0, 0, 0), scale=None, comps=None, moving=False, paint=False,
                 layer=None, active=None):
        self.name = name
        self.pos = tuple(pos)
        self.q = euler_q(rot)
        self.scale = scale
        self.comps = list(comps or [])
        self.children = []
        self.parent = None
        self.moving = moving    # moved by code every frame (fork, wheels, swingarm, front end)
        self.paint = paint      # belongs to the paint, not to the shared model
        self.layer = layer
        self.active = active

    def add(self, child):
        child.parent = self
        self.children.append(child)
        return child

    def world(self):
        if not self.parent:
            return (0.0, 0.0, 0.0), (1.0, 0.0, 0.0, 0.0)
        pp, pq = self.parent.world()
        return add(pp, q_rot(pq, self.pos)), q_mul(pq, self.q)

    def set_world(self, pos, q):
        pp, pq = self.parent.world()
        self.pos = q_rot(q_inv(pq), sub(pos, pp))
        self.q = q_mul(q_inv(pq), q)

    def path(self):
        names = []
        n = self
        while n.parent:
            names.append(n.name)
            n = n.parent
        return "/".join(reversed(names))

    def find(self, path):
        n = self
        for part in path.split("/"):
            n = next(c for c in n.children if c.name == part)
        return n

    def to_json(self, colours=None):
        out = {"name": self.name}
        if self.layer is not None:
            out["layer"] = self.layer
        if self.active is not None:
            out["active"] = self.active
        if any(abs(p) > 1e-9 for p in self.pos):
            out["position"] = vec(self.pos)
        e = q_euler(self.q)
        if any(abs(((a + 180) % 360) - 180) > 1e-4 for a in e):
            out["rotation"] = vec(e)
        if self.scale:
            out["scale"] = vec(self.scale)
        if self.comps:
            out["components"] = [resolve(c, colours) for c in self.comps]
        if self.children:
            out["children"] = [c.to_json(colours) for c in self.children]
        return out


def resolve(comp, colours):
    """Fills in paint colours named by key ("$main") from the paint's scheme."""
    if isinstance(comp, dict):
        return {k: resolve(v, colours) for k, v in comp.items()}
    if isinstance(comp, list):
        return [resolve(v, colours) for v in comp]
    if isinstance(comp, str) and comp.startswith("$"):
        return col(colours[comp[1:]])
    return comp


# ---------------------------------------------------------------- meshes and materials

BOX, CYL, SPH, CAP, TOR = 0, 1, 2, 3, 4


def material(c, metallic=0.0, rough=0.5, coat=0.0, emission=None, glow=1.0):
    m = {"color": c if isinstance(c, str) else col(c), "metallic": metallic, "roughness": rough}
    if coat:
        m["clearCoat"] = coat
    if emission:
        m["emissionColor"] = vec(emission)
        m["emissionIntensity"] = glow
    return m


def paint_mat(key, rough=0.3):
    return {"color": "$" + key, "metallic": 0.1, "roughness": rough, "clearCoat": 1}


RUBBER = material((0.045, 0.045, 0.05), rough=0.92)
CHROME = material((0.92, 0.92, 0.94), metallic=1, rough=0.12)
ALU = material((0.72, 0.72, 0.74), metallic=1, rough=0.35)
DARK_METAL = material((0.22, 0.22, 0.24), metallic=0.8, rough=0.45)
BLACK = material((0.05, 0.05, 0.06), rough=0.55)
SATIN_BLACK = material((0.09, 0.09, 0.1), metallic=0.3, rough=0.4)
SEAT = material((0.06, 0.06, 0.065), rough=0.8)
GOLD = material((0.86, 0.62, 0.2), metallic=1, rough=0.3)
GLASS = material((0.25, 0.3, 0.35, 0.45), rough=0.05)
LAMP = material((0.9, 0.92, 1.0), rough=0.1, emission=(1, 0.97, 0.9), glow=2.5)
TAIL_LAMP = material((0.5, 0.02, 0.02), rough=0.2, emission=(1, 0.1, 0.05), glow=3)
DISC = material((0.6, 0.6, 0.62), metallic=1, rough=0.25)


def mesh(kind, mat, size=None, radius=None, height=None, tube=None, center=None, segments=None, shadows=True):
    m = {"type": "MeshRenderer", "mesh": kind, "material": mat}
    if size is not None:
        m["size"] = vec(size)
    if radius is not None:
        m["radius"] = rnd(radius)
    if height is not None:
        m["height"] = rnd(height)
    if tube is not None:
        m["tubeRadius"] = rnd(tube)
    if center is not None:
        m["center"] = vec(center)
    if segments is not None:
        m["segments"] = segments
    if not shadows:
        m["castShadows"] = False
    return m


def is_paint(mat):
    return isinstance(mat.get("color"), str)


def part(parent, name, kind, mat, pos=(0, 0, 0), rot=(0, 0, 0), scale=None, **kw):
    n = Node(name, pos, rot, scale, [mesh(kind, mat, **kw)], paint=is_paint(mat))
    return parent.add(n)


def box(parent, name, mat, pos, size, rot=(0, 0, 0)):
    return part(parent, name, BOX, mat, pos, rot, size=size)


def rod(parent, name, mat, a, b, radius, segments=16):
    """A cylinder from point a to point b (in the parent's space)."""
    mid = mul(add(a, b), 0.5)
    return part(parent, name, CYL, mat, mid, align_y(sub(b, a)), radius=radius, height=length(sub(b, a)),
                segments=segments)


def capsule(parent, name, mat, a, b, radius, segments=20):
    mid = mul(add(a, b), 0.5)
    return part(parent, name, CAP, mat, mid, align_y(sub(b, a)), radius=radius,
                height=length(sub(b, a)) + 2 * radius, segments=segments)


def ball(parent, name, mat, pos, radius, scale=None, rot=(0, 0, 0), segments=24):
    return part(parent, name, SPH, mat, pos, rot, scale, radius=radius, segments=segments)


def egg(parent, name, mat, pos, dims, rot=(0, 0, 0), segments=28):
    """An ellipsoid `dims` wide, high and long: the rounded bodywork of the bikes."""
    return part(parent, name, SPH, mat, pos, rot, dims, radius=0.5, segments=segments)


def slab(parent, name, mat, a, b, width, thickness):
    """A box from a to b, `width` across (x) and `thickness` at right angles."""
    d = sub(b, a)
    mid = mul(add(a, b), 0.5)
    return part(parent, name, BOX, mat, mid, align_y(d), size=(width, length(d), thickness))


# ---------------------------------------------------------------- common bike parts


def wheel(parent, name, pos, radius, tube, rim_key, spokes=5, disc=True, rim_width=None, side_disc=0.07):
    """A wheel that spins about its own x axis. Rim and spokes are painted (ParentConstraint)."""
    w = parent.add(Node(name, pos, moving=True))
    part(w, "Tyre", TOR, RUBBER, rot=(0, 0, 90), radius=radius - tube, tube=tube, segments=40)
    part(w, "Hub", CYL, ALU, rot=(0, 0, 90), radius=0.05, height=(rim_width or tube * 1.6) + 0.02, segments=16)
    rim = w.add(Node("Rim", paint=True))
    rim_r = radius - tube * 1.75
    part(rim, "Rim Hoop", TOR, {"color": "$" + rim_key, "metallic": 0.7, "roughness": 0.3}, rot=(0, 0, 90),
         radius=rim_r, tube=0.016, segments=40)
    for i in range(spokes):
        a = 360.0 * i / spokes
        ra = math.radians(a)
        mid_r = (rim_r + 0.05) / 2
        part(rim, "Spoke %d" % (i + 1), BOX, {"color": "$" + rim_key, "metallic": 0.7, "roughness": 0.3},
             (0, math.cos(ra) * mid_r, math.sin(ra) * mid_r), (a, 0, 0), size=(0.03, rim_r - 0.05, 0.022))
    if disc:
        part(w, "Brake Disc", CYL, DISC, (side_disc, 0, 0), (0, 0, 90), radius=radius * 0.55, height=0.008,
             segments=32)
        if side_disc > 0:
            part(w, "Brake Disc L", CYL, DISC, (-side_disc, 0, 0), (0, 0, 90), radius=radius * 0.55, height=0.008,
                 segments=32)
    return w


def front_end(skin, shape):
    """Steering head, front end with bars and fork, the fork slider with the front wheel."""
    rake = shape["rake"]
    axle = (0.0, shape["wheel_y"], WHEEL_Z)
    head_y = shape["head_y"]
    fork_len = (head_y - axle[1]) / math.cos(math.radians(rake))
    head = (0.0, head_y, axle[2] - fork_len * math.sin(math.radians(rake)))
    steering = skin.add(Node("Steering Head", head, (-rake, 0, 0)))
    fe = steering.add(Node("Front End", moving=True))
    wobble = shape.get("wobble", 14)
    steering.add(Node("Turn Left", rot=(0, -wobble, 0)))
    steering.add(Node("Turn Right", rot=(0, wobble, 0)))
    travel = 0.05
    fe.add(Node("Fork Compressed", (0, -fork_len + travel, 0)))
    fe.add(Node("Fork Extended", (0, -fork_len - travel, 0)))
    fw = shape["fork_width"]
    tube_r = shape.get("fork_radius", 0.026)
    tube_len = fork_len * 0.62
    tube_mat = shape.get("fork_mat", GOLD)
    for side, x in (("R", fw), ("L", -fw)):
        rod(fe, "Fork Tube " + side, tube_mat, (x, 0.06, 0), (x, -tube_len, 0), tube_r)
    box(fe, "Top Clamp", ALU, (0, 0.05, 0), (fw * 2 + 0.09, 0.03, 0.08))
    box(fe, "Lower Clamp", ALU, (0, -0.1, 0), (fw * 2 + 0.09, 0.035, 0.07))
    slider = fe.add(Node("Fork Slider", (0, -fork_len, 0), moving=True))
    leg_len = fork_len * 0.5
    for side, x in (("R", fw), ("L", -fw)):
        rod(slider, "Fork Leg " + side, shape.get("leg_mat", SATIN_BLACK), (x, 0.0, 0), (x, leg_len, 0),
            tube_r + 0.01)
        box(slider, "Caliper " + side, DARK_METAL, (x * 0.95, 0.1, -0.1), (0.04, 0.1, 0.06))
    rod(slider, "Front Axle", ALU, (-fw - 0.02, 0, 0), (fw + 0.02, 0, 0), 0.014)
    # The wheel keeps the fork's rake about x, which a spinning wheel does not show.
    wheel(slider, "Front Wheel", (0, 0, 0), shape["wheel_r"], shape["front_tube"], "rim", shape.get("spokes", 5),
          side_disc=shape.get("front_disc", 0.07))
    return steering, fe, slider, fork_len


def bars(fe, shape, lever=True):
    """Handlebar grips at shape grips (skin space); returns the grip positions in front-end space."""
    fe_pos, fe_q = fe.world()
    inv = q_inv(fe_q)
    grip = shape["grip"]
    local_r = q_rot(inv, sub(grip, fe_pos))
    local_l = q_rot(inv, sub(mirror(grip), fe_pos))
    inner_r = (shape["fork_width"] + 0.03, 0.06, 0)
    inner_l = mirror(inner_r)
    bar_mat = shape.get("bar_mat", SATIN_BLACK)
    rod(fe, "Bar R", bar_mat, inner_r, local_r, 0.012)
    rod(fe, "Bar L", bar_mat, inner_l, local_l, 0.012)
    out_r = add(local_r, mul(norm(sub(local_r, inner_r)), 0.06))
    out_l = add(local_l, mul(norm(sub(local_l, inner_l)), 0.06))
    rod(fe, "Grip R", RUBBER, mul(add(local_r, inner_r), 0.5), out_r, 0.018)
    rod(fe, "Grip L", RUBBER, mul(add(local_l, inner_l), 0.5), out_l, 0.018)
    if lever:
        box(fe, "Lever R", ALU, add(local_r, (0, 0.0, 0.07)), (0.12, 0.01, 0.015))
        box(fe, "Lever L", ALU, add(local_l, (0, 0.0, 0.07)), (0.12, 0.01, 0.015))
    return local_r, local_l


def swingarm(skin, shape):
    pivot = shape["swing_pivot"]
    axle = (0.0, shape["rear_wheel_y"], -WHEEL_Z)
    sa = skin.add(Node("Swingarm", pivot, moving=True))
    tilt = shape.get("swing_travel", 4.0)
    skin.add(Node("Swingarm Squat", pivot, (tilt, 0, 0)))
    skin.add(Node("Swingarm Lift", pivot, (-tilt, 0, 0)))
    local_axle = sub(axle, pivot)
    wheel(sa, "Rear Wheel", local_axle, shape["rear_wheel_r"], shape["rear_tube"], "rim", shape.get("spokes", 5),
          side_disc=-0.075 if shape.get("rear_disc", True) else 0, disc=shape.get("rear_disc", True))
    return sa, local_axle


def arm_pair(sa, local_axle, width, mat, thickness=0.06):
    for side, x in (("R", width), ("L", -width)):
        slab(sa, "Arm " + side, mat, (x, 0, 0.02), (x, local_axle[1], local_axle[2]), 0.035, thickness)
    rod(sa, "Pivot Shaft", ALU, (-width - 0.02, 0, 0), (width + 0.02, 0, 0), 0.018)
    rod(sa, "Rear Axle", ALU, (-width - 0.02, local_axle[1], local_axle[2]), (width + 0.02, local_axle[1],
                                                                                local_axle[2]), 0.014)


# ---------------------------------------------------------------- rider pivots, animators, smoke


def curve(points, smooth=True):
    keys = []
    for i, (t, v) in enumerate(points):
        if smooth:
            tan = 0.0
        else:
            prev = points[max(i - 1, 0)]
            nxt = points[min(i + 1, len(points) - 1)]
            tan = (nxt[1] - prev[1]) / (nxt[0] - prev[0]) if nxt[0] != prev[0] else 0.0
        keys.append({"time": rnd(t), "value": rnd(v), "inTangent": rnd(tan), "outTangent": rnd(tan)})
    return {"keys": keys}


def rider_pivots(skin, fe, shape):
    g = skin.add(Node("Rider Pivots"))
    hip = g.add(Node("Hip Pivot", shape["hip"], (shape.get("hip_pitch", 0), 0, 0)))
    base = g.add(Node("Shoulder Base", shape["shoulder"]))
    base.add(Node("Shoulder Pivot"))
    g.add(Node("Back Target", mul(add(shape["hip"], shape["shoulder"]), 0.5)))
    for side, m in (("R", lambda p: p), ("L", mirror)):
        g.add(Node("Elbow Pivot " + side, m(shape["elbow"])))
        foot = g.add(Node("Foot Pivot " + side, m(shape["peg"]), shape.get("foot_rot", (0, 0, 0))))
        if side == "R":
            foot.add(Node("Foot IK Offset R"))
        g.add(Node("Knee Pivot " + side, m(shape["knee"])))
    # Hands ride on the bars, so they turn with the front end.
    for side, m in (("R", lambda p: p), ("L", mirror)):
        h = fe.add(Node("Hand Pivot " + side))
        grip = m(shape["grip"])
        elbow = m(shape["elbow"])
        fingers = norm(add(norm(sub(grip, elbow)), (0, -0.6, 0.25)))
        # The hand bone runs along local -Y: point it from the wrist over the grip.
        h.set_world(grip, euler_q(align_y(mul(fingers, -1))))
    return hip


LEANS = []
ARM_REACH = 0.56  # shoulder to wrist, a little short of the rider's straight arm (0.57)
TUCK = (0, -0.07, 0.1)        # shoulders when riding
THROTTLE_TUCK = (0, -0.05, 0.06)
LEAN_BACK = (0, 0.08, -0.3)   # shoulders at full wheelie slider
STAND_UP = (0, 0.12, -0.04)   # shoulders in a standing wheelie
HIP_BACK = (0, 0.0, -0.09)
HIP_UP = (0, 0.1, -0.06)


def arm_gap(shape, shoulder_offset, hip_offset):
    base = add(add(shape["hip"], hip_offset), (0, 0.06, 0))
    shoulder = add(shape["shoulder"], shoulder_offset)
    root = add(add(base, mul(norm(sub(shoulder, base)), 0.44)), (0.19, 0, 0))
    return length(sub(root, shape["grip"]))


def settle_shoulders(shape, rest_gap=0.44):
    """Brings the shoulders forward until the arms are bent at rest, leaving room to lean back."""
    sh = shape["shoulder"]
    while arm_gap(shape, (0, 0, 0), (0, 0, 0)) > rest_gap:
        sh = add(sh, (0, -0.004, 0.01))
        shape["shoulder"] = sh
    return shape


def lean_scale(shape):
    """How much of the wheelie lean this bike's bars allow before the hands would let go."""
    def worst(t):
        gaps = []
        for slider in (0.0, 1.0):
            for stand in (0.0, 1.0):
                for tuck in (0.0, 1.0):
                    sh = add(add(mul(LEAN_BACK, slider * t), mul(STAND_UP, stand * t)), mul(TUCK, tuck))
                    sh = add(sh, mul(THROTTLE_TUCK, tuck))
                    hip = add(mul(HIP_BACK, slider * t), mul(HIP_UP, stand * t))
                    gaps.append(arm_gap(shape, sh, hip))
        return max(gaps)
    if worst(0.0) > ARM_REACH:
        raise SystemExit("%s: the rider cannot reach the bars (%.3f)" % (shape.get("name", "?"), worst(0.0)))
    lo, hi = 0.0, 1.0
    if worst(1.0) <= ARM_REACH:
        return 1.0
    for _ in range(30):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if worst(mid) <= ARM_REACH else (lo, mid)
    return lo


def skin_animators(skin, shape):
    """Four animators that move the rider pivots by the skin's parameters."""
    t = lean_scale(shape)
    LEANS.append(t)
    def animator(name, poses, smoothing=6):
        return skin.add(Node(name, comps=[{"type": "Animator", "root": "", "smoothing": smoothing,
                                            "controller": {"name": name, "poses": poses}}]))

    def pose(target, parameter, position=(0, 0, 0), rotation=(0, 0, 0), frm=0, to=1):
        p = {"target": target, "parameter": parameter}
        if (frm, to) != (0, 1):
            p["from"], p["to"] = frm, to
        if any(position):
            p["position"] = vec(position)
        if any(rotation):
            p["rotation"] = vec(rotation)
        return p

    P = "Rider Pivots/"
    H = "Steering Head/Front End/"
    animator("Hip Animator", [
        pose(P + "Hip Pivot", "Moving value", (0, -0.01, 0.03), (6, 0, 0)),
        # The slider pulls the front up as it goes down: 0 is the hardest pull, the deepest lean.
        pose(P + "Hip Pivot", "Wheelie Slider", mul(HIP_BACK, t), (-8, 0, 0), frm=1, to=0),
        pose(P + "Hip Pivot", "isWheelie", mul(HIP_UP, t), (-10, 0, 0)),
    ])
    animator("Arm Animator", [
        # Opening the throttle: a crouch over the bars and elbows out.
        pose(P + "Shoulder Base/Shoulder Pivot", "isTangGa", THROTTLE_TUCK),
        pose(H + "Hand Pivot R", "isTangGa", rotation=(-18, 0, 0)),
        pose(P + "Elbow Pivot R", "isTangGa", (0.05, -0.02, 0)),
        pose(P + "Elbow Pivot L", "isTangGa", (-0.05, -0.02, 0)),
    ])
    animator("Body Animator", [
        pose(P + "Shoulder Base", "Moving value", TUCK),
        pose(P + "Shoulder Base", "Wheelie Slider", mul(LEAN_BACK, t), frm=1, to=0),
        pose(P + "Shoulder Base", "isWheelie", mul(STAND_UP, t)),
        pose(P + "Back Target", "Wheelie Slider", rotation=(-12, 0, 0), frm=1, to=0),
    ])
    animator("Leg Animator", [
        # Standing: the right knee opens for the foot that goes down.
        pose(P + "Knee Pivot R", "isMoving", (0.12, -0.05, 0.06), frm=1, to=0),
        pose(P + "Knee Pivot L", "isMoving", (-0.04, 0, 0.03), frm=1, to=0),
        pose(P + "Knee Pivot R", "isWheelie", (0.02, 0.04, 0.08)),
        pose(P + "Knee Pivot L", "isWheelie", (-0.02, 0.04, 0.08)),
    ])


def particles(name, pos, rot, **fields):
    base = {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "worldSpace": True}
    base.update(fields)
    return Node(name, pos, rot, comps=[base])


def smoke(skin, exhaust_tip, exhaust_dir):
    """Rear tyre smoke and exhaust smoke (idle puff and throttle plume)."""
    tyre = particles("Tyre Smoke", (0, GROUND_Y + 0.05, -WHEEL_Z - 0.1), (-15, 180, 0), playOnAwake=True,
                     emissionRate=0, maxParticles=400, startLifetime=2.4, startSpeed=1.6, startSize=0.55,
                     startColor=col((0.9, 0.9, 0.92), 0.6), gravityModifier=-0.03, drag=0.9,
                     sizeOverLifetime=4.0, shapeAngle=35, shapeRadius=0.15)
    skin.add(tyre)
    ex = skin.add(Node("Exhaust Smoke", exhaust_tip, align_z(exhaust_dir)))
    ex.add(particles("Idle Puff", (0, 0, 0), (0, 0, 0), emissionRate=0, maxParticles=60, startLifetime=1.2,
                     startSpeed=0.35, startSize=0.08, startColor=col((0.8, 0.82, 0.85), 0.35),
                     gravityModifier=-0.02, drag=1.2, sizeOverLifetime=3.5, shapeAngle=12))
    ex.add(particles("Throttle Plume", (0, 0, 0), (0, 0, 0), emissionRate=0, maxParticles=200, startLifetime=0.4,
                     startSpeed=1.0, startSize=0.1, startColor=col((0.55, 0.55, 0.58), 0.4),
                     gravityModifier=-0.02, drag=0.8, sizeOverLifetime=3.0, shapeAngle=8))
    ex.comps.append({
        "type": "ExhoustSmokeVFX", "GaAntiParticSystem": "Exhaust Smoke/Idle Puff", "gaAnti_VFX_deltaSpeed": 1,
        "TangGaVFX": "Exhaust Smoke/Throttle Plume",
        "Blend_TangGaVFX_On_RPM": curve([(0, 0), (0.6, 0.55), (1, 1)], smooth=False),
        "min_LifeTime": 0.35, "max_LifeTime": 0.9, "min_startSpeed": 0.8, "max_startSpeed": 3.2,
        "min_startSize": 0.08, "max_startSize": 0.2, "low_RPM_ROL": 8, "max_RPM_ROL": 45})


def skin_setting(shape):
    P = "Rider Pivots/"
    H = "Steering Head/Front End/"
    return {
        "type": "SkinSetting",
        "ExhoustSoundModuleTemplate": shape.get("engine_sound", "Sound/Engine Sound Module"),
        "XoayBanhSmoke": "Tyre Smoke",
        "exhoustSmokeVFX": "Exhaust Smoke",
        "FrontCollider": "Front Collider",
        "BanhTruocMesh": H + "Fork Slider/Front Wheel",
        "RearCollider": "Rear Collider",
        "BanhSauMesh": "Swingarm/Rear Wheel",
        "DanChanTruoc_Transform": "Steering Head/Front End",
        "DCT_TurnRight_Transform": "Steering Head/Turn Right",
        "DCT_TurnLeft_Transform": "Steering Head/Turn Left",
        "PhuocTruocTransform": H + "Fork Slider",
        "Min_NhungPhuocTruoc": H + "Fork Compressed",
        "Max_NhungPhuocTruoc": H + "Fork Extended",
        "PhuocTruoc_PositionTarget": 0.5,
        "Spring_PhuocTruoc": shape.get("fork_spring", 3.0),
        "Damper_PhuocTruoc": shape.get("fork_damper", 1.6),
        "ApplyTurningOnAngle": curve([(0, 0), (8, 0.25), (30, 1)]),
        "TurnDirectionOnTime": curve([(0, 0.5), (0.35, 0.85), (0.9, 0.2), (1.5, 0.75), (2.1, 0.32), (2.8, 0.62),
                                      (3.6, 0.45), (4.5, 0.5)]),
        "GapSauTransform": "Swingarm",
        "Min_NhungPhuocSau": "Swingarm Squat",
        "Max_NhungPhuocSau": "Swingarm Lift",
        "PhuocSau_PositionTarget": 0.5,
        "Spring_PhuocSau": shape.get("rear_spring", 2.5),
        "Damper_PhuocSau": shape.get("rear_damper", 1.4),
        "MovingSwitchCurve": curve([(0, 0), (1, 1)]),
        "MongAnimator": "Hip Animator",
        "TayAnimator": "Arm Animator",
        "BodyAnimator": "Body Animator",
        "ChanAnimator": "Leg Animator",
        "start_RayTransform": "Ground Probe",
        "end_RayTransform": "Ground Point",
        "racerRiggingPivot": {
            "LookOffset": vec((0, shape.get("look_height", 1.15), 12)),
            "LookMovingOffset": vec((0, shape.get("look_height", 1.15), 14)),
            "LookBlend": curve([(0, 0), (1, 1)]),
            "MongPivot": P + "Hip Pivot",
            "VaiPivot": P + "Shoulder Base/Shoulder Pivot",
            "LungTarget": P + "Back Target",
            "TayPhaiPivot": H + "Hand Pivot R",
            "CuiTroPhaiPivot": P + "Elbow Pivot R",
            "TayTraiPivot": H + "Hand Pivot L",
            "CuiTroTraiPivot": P + "Elbow Pivot L",
            "ChanPhaiPivot": P + "Foot Pivot R",
            "ChanPhai_IKOffset": P + "Foot Pivot R/Foot IK Offset R",
            "Stand_IKoffset_Distance": vec((0, 0.1, 0)),
            "DauGoiPhaiPivot": P + "Knee Pivot R",
            "ChanTraiPivot": P + "Foot Pivot L",
            "DauGoiTraiPivot": P + "Knee Pivot L",
        },
    }


def finish_skin(skin, shape):
    skin.comps.insert(0, skin_setting(shape))
    skin.add(Node("Ground Probe", (0, 0.1, 0)))
    skin.add(Node("Ground Point", (0, GROUND_Y, 0)))
    skin.add(Node("Front Collider", (0, 0, WHEEL_Z)))
    skin.add(Node("Rear Collider", (0, 0, -WHEEL_Z)))
    skin_animators(skin, shape)
    smoke(skin, shape["exhaust_tip"], shape["exhaust_dir"])


# ---------------------------------------------------------------- the bikes


def sport_bike(name, shape):
    """A full-fairing sport bike (the 600 and, with a few changes, the 1000)."""
    settle_shoulders(shape)
    skin = Node(name)
    hyper = shape.get("hyper", False)
    steering, fe, slider, fork_len = front_end(skin, shape)
    bars(fe, shape)
    sa, axle = swingarm(skin, shape)
    arm_pair(sa, axle, 0.11, ALU if not hyper else SATIN_BLACK, 0.07)
    ch = skin.add(Node("Chassis"))
    head = steering.pos
    # Twin-spar aluminium frame from the steering head to the swingarm pivot.
    for side, x in (("R", 0.12), ("L", -0.12)):
        slab(ch, "Spar " + side, ALU, (x * 0.6, head[1] - 0.02, head[2] - 0.02), (x, 0.22, -0.15), 0.05, 0.1)
    # Engine block, cylinders leaning forward, sump.
    box(ch, "Crankcase", DARK_METAL, (0, 0.06, -0.02), (0.24, 0.2, 0.34))
    box(ch, "Cylinders", DARK_METAL, (0, 0.28, 0.14), (0.28, 0.22, 0.16), (-25, 0, 0))
    box(ch, "Sump", SATIN_BLACK, (0, -0.06, 0.02), (0.24, 0.08, 0.3))
    box(ch, "Radiator", material((0.12, 0.12, 0.13), metallic=0.5, rough=0.6), (0, 0.26, 0.33), (0.34, 0.28, 0.04),
        (-15, 0, 0))
    # Exhaust: headers under the engine to an under-seat or side silencer.
    if hyper:
        rod(ch, "Header", CHROME, (0, 0.2, 0.3), (0.0, -0.1, 0.22), 0.025)
        rod(ch, "Link Pipe", CHROME, (0, -0.1, 0.22), (0.16, -0.02, -0.3), 0.03)
        rod(ch, "Silencer", material((0.3, 0.3, 0.33), metallic=1, rough=0.25), (0.16, -0.02, -0.3),
            (0.2, 0.16, -0.72), 0.06, 24)
        part(ch, "Silencer Tip", CYL, CARBON, (0.2, 0.16, -0.72), align_y((0.04, 0.18, -0.42)), radius=0.062,
             height=0.04)
    else:
        rod(ch, "Header", CHROME, (0, 0.2, 0.3), (0.0, -0.12, 0.2), 0.024)
        rod(ch, "Link Pipe", CHROME, (0, -0.12, 0.2), (0.14, -0.06, -0.25), 0.028)
        rod(ch, "Silencer", material((0.7, 0.7, 0.72), metallic=1, rough=0.2), (0.14, -0.06, -0.25),
            (0.17, 0.12, -0.62), 0.055, 24)
    egg(ch, "Seat", SEAT, (0, 0.52, -0.32), (0.25, 0.08, 0.38), (4, 0, 0))
    box(ch, "Rear Shock", GOLD, (0, 0.25, -0.22), (0.05, 0.24, 0.05), (-30, 0, 0))
    egg(ch, "Tail Lamp", TAIL_LAMP, (0, 0.62, -0.88), (0.12, 0.05, 0.05), (14, 0, 0))
    box(ch, "Number Plate", SATIN_BLACK, (0, 0.3, -0.86), (0.18, 0.12, 0.02), (-30, 0, 0))
    egg(ch, "Windscreen", GLASS, (0, 0.67, 0.44), (0.24, 0.04, 0.34), (-35, 0, 0))
    egg(ch, "Headlight R", LAMP, (0.07, 0.5, 0.69), (0.1, 0.05, 0.08), (25, 18, 0))
    egg(ch, "Headlight L", LAMP, (-0.07, 0.5, 0.69), (0.1, 0.05, 0.08), (25, -18, 0))
    box(ch, "Rearsets R", ALU, (0.16, 0.08, -0.3), (0.05, 0.1, 0.03))
    box(ch, "Rearsets L", ALU, (-0.16, 0.08, -0.3), (0.05, 0.1, 0.03))
    # Painted bodywork, rounded: fairing, nose, belly pan, tank, tail.
    main, second, accent = paint_mat("main"), paint_mat("second"), paint_mat("accent")
    for side, x in (("R", 0.14), ("L", -0.14)):
        egg(ch, "Fairing " + side, main, (x, 0.3, 0.3), (0.09, 0.44, 0.82), (16, 0, 0))
        egg(ch, "Fairing Stripe " + side, accent, (x * 1.04, 0.3, 0.28), (0.09, 0.07, 0.72), (16, 0, 0))
    egg(ch, "Nose", main, (0, 0.5, 0.5), (0.3, 0.22, 0.5), (24, 0, 0))
    egg(ch, "Nose Tip", second, (0, 0.45, 0.66), (0.2, 0.1, 0.2), (30, 0, 0))
    egg(ch, "Belly Pan", second, (0, -0.04, 0.08), (0.28, 0.14, 0.6), (-4, 0, 0))
    egg(ch, "Tank", main, (0, 0.55, 0.02), (0.3, 0.27, 0.46), (-8, 0, 0))
    egg(ch, "Tank Stripe", accent, (0, 0.6, 0.02), (0.09, 0.2, 0.465), (-8, 0, 0))
    egg(ch, "Tail", main, (0, 0.55, -0.6), (0.18, 0.14, 0.62), (14, 0, 0))
    egg(ch, "Tail Stripe", second, (0, 0.54, -0.62), (0.185, 0.04, 0.56), (14, 0, 0))
    if hyper:
        for side, x, s in (("R", 0.17, 1), ("L", -0.17, -1)):
            box(ch, "Winglet " + side, second, (x, 0.42, 0.46), (0.1, 0.015, 0.14), (0, 0, s * -15))
    # Front fender on the fork slider.
    slab(slider, "Front Fender", main, (0, shape["wheel_r"] + 0.03, -0.15), (0, shape["wheel_r"] + 0.05, 0.15),
         0.12, 0.02)
    box(sa, "Hugger", second, add(axle, (0, shape["rear_wheel_r"] + 0.03, 0.1)), (0.14, 0.02, 0.3), (-20, 0, 0))
    rider_pivots(skin, fe, shape)
    finish_skin(skin, shape)
    return skin


CARBON = material((0.08, 0.08, 0.09), metallic=0.4, rough=0.3, coat=1)


def engine_fins(ch, pos, count, width, depth, step, mat, tilt=0):
    for i in range(count):
        box(ch, "Fin %d" % (i + 1), mat, add(pos, (0, i * step, 0)), (width, 0.012, depth), (tilt, 0, 0))


def street_bike(name, shape):
    """A naked street bike: round headlight, bare frame and engine, upright bars."""
    settle_shoulders(shape)
    skin = Node(name)
    steering, fe, slider, fork_len = front_end(skin, shape)
    bars(fe, shape)
    sa, axle = swingarm(skin, shape)
    arm_pair(sa, axle, 0.1, SATIN_BLACK, 0.06)
    main, second, accent = paint_mat("main"), paint_mat("second"), paint_mat("accent")
    fe.add(Node("Gauge", (0, 0.12, 0.02), (-50, 0, 0), comps=[mesh(CYL, BLACK, radius=0.05, height=0.03)]))
    # The headlight hangs ahead of the lower clamp.
    fe.add(Node("Headlight Shell", (0, -0.06, 0.12), (66, 0, 0), paint=True,
                comps=[mesh(CYL, main, radius=0.092, height=0.1, segments=28)]))
    fe.add(Node("Headlight", (0, -0.06, 0.125), (66, 0, 0), comps=[mesh(CYL, LAMP, radius=0.08, height=0.1)]))
    ch = skin.add(Node("Chassis"))
    head = steering.pos
    frame = material((0.1, 0.1, 0.11), metallic=0.5, rough=0.4)
    for side, x in (("R", 0.1), ("L", -0.1)):
        rod(ch, "Top Tube " + side, frame, (x * 0.4, head[1] + 0.02, head[2] - 0.02), (x, 0.5, -0.2), 0.018)
        rod(ch, "Down Tube " + side, frame, (x * 0.4, head[1] - 0.1, head[2]), (x, 0.02, 0.18), 0.018)
        rod(ch, "Seat Rail " + side, frame, (x, 0.5, -0.2), (x * 0.8, 0.55, -0.72), 0.014)
        rod(ch, "Seat Stay " + side, frame, (x, 0.14, -0.15), (x * 0.8, 0.5, -0.55), 0.014)
        rod(ch, "Rear Leg " + side, frame, (x, 0.5, -0.2), (x, 0.14, -0.15), 0.018)
    box(ch, "Crankcase", ALU, (0, 0.02, 0.0), (0.3, 0.2, 0.36))
    box(ch, "Cylinder Block", ALU, (0, 0.24, 0.1), (0.26, 0.22, 0.16), (-12, 0, 0))
    engine_fins(ch, (0, 0.16, 0.11), 5, 0.3, 0.2, 0.04, DARK_METAL, -12)
    box(ch, "Cylinder Head", DARK_METAL, (0, 0.38, 0.12), (0.28, 0.07, 0.18), (-12, 0, 0))
    box(ch, "Sump", DARK_METAL, (0, -0.12, 0.02), (0.22, 0.06, 0.24))
    rod(ch, "Header R", CHROME, (0.06, 0.26, 0.2), (0.06, -0.12, 0.24), 0.02)
    rod(ch, "Header L", CHROME, (-0.06, 0.26, 0.2), (-0.06, -0.12, 0.24), 0.02)
    rod(ch, "Collector", CHROME, (0, -0.14, 0.24), (0.13, -0.1, -0.22), 0.028)
    rod(ch, "Silencer", material((0.12, 0.12, 0.13), metallic=0.8, rough=0.3), (0.13, -0.1, -0.22),
        (0.16, 0.02, -0.55), 0.055, 24)
    part(ch, "Silencer Tip", CYL, CHROME, (0.16, 0.02, -0.56), align_y((0.03, 0.12, -0.33)), radius=0.04, height=0.03)
    box(ch, "Battery Box", SATIN_BLACK, (0, 0.34, -0.22), (0.18, 0.18, 0.16))
    box(ch, "Rear Shock", material((0.85, 0.15, 0.1), metallic=0.5, rough=0.4), (0, 0.28, -0.24), (0.05, 0.24, 0.05),
        (-35, 0, 0))
    egg(ch, "Seat", SEAT, (0, 0.56, -0.4), (0.27, 0.09, 0.56), (3, 0, 0))
    egg(ch, "Tail Lamp", TAIL_LAMP, (0, 0.58, -0.8), (0.1, 0.05, 0.05), (8, 0, 0))
    box(ch, "Number Plate", SATIN_BLACK, (0, 0.38, -0.82), (0.16, 0.11, 0.015), (-25, 0, 0))
    box(ch, "Radiator", material((0.12, 0.12, 0.13), metallic=0.5, rough=0.6), (0, 0.22, 0.3), (0.26, 0.22, 0.04),
        (-12, 0, 0))
    # Painted: tank with side shrouds, tail cowl, fenders.
    egg(ch, "Tank", main, (0, 0.6, 0.0), (0.33, 0.25, 0.48), (-8, 0, 0))
    egg(ch, "Tank Stripe", accent, (0, 0.64, 0.0), (0.1, 0.2, 0.485), (-8, 0, 0))
    for side, x, sg in (("R", 0.15, 1), ("L", -0.15, -1)):
        egg(ch, "Shroud " + side, second, (x, 0.48, 0.18), (0.06, 0.2, 0.3), (-20, 0, sg * 8))
        egg(ch, "Side Cover " + side, second, (x * 0.7, 0.42, -0.36), (0.05, 0.12, 0.22), (0, 0, 0))
    egg(ch, "Tail", main, (0, 0.6, -0.66), (0.19, 0.11, 0.34), (12, 0, 0))
    slab(slider, "Front Fender", main, (0, shape["wheel_r"] + 0.03, -0.16), (0, shape["wheel_r"] + 0.05, 0.14),
         0.11, 0.02)
    box(sa, "Hugger", second, add(axle, (0, shape["rear_wheel_r"] + 0.03, 0.12)), (0.13, 0.02, 0.28), (-20, 0, 0))
    rider_pivots(skin, fe, shape)
    finish_skin(skin, shape)
    return skin


def stroker_bike(name, shape):
    """A slim two-stroke race bike: narrow fairing, number plate nose, expansion chamber."""
    settle_shoulders(shape)
    skin = Node(name)
    steering, fe, slider, fork_len = front_end(skin, shape)
    bars(fe, shape)
    sa, axle = swingarm(skin, shape)
    arm_pair(sa, axle, 0.09, ALU, 0.08)
    main, second, accent = paint_mat("main"), paint_mat("second"), paint_mat("accent")
    ch = skin.add(Node("Chassis"))
    head = steering.pos
    for side, x in (("R", 0.1), ("L", -0.1)):
        slab(ch, "Spar " + side, ALU, (x * 0.6, head[1] - 0.02, head[2] - 0.02), (x, 0.2, -0.14), 0.04, 0.09)
    box(ch, "Crankcase", ALU, (0, 0.02, -0.02), (0.2, 0.2, 0.26))
    box(ch, "Cylinder", ALU, (0, 0.2, 0.08), (0.14, 0.2, 0.13), (-28, 0, 0))
    box(ch, "Head", DARK_METAL, (0, 0.31, 0.14), (0.15, 0.05, 0.14), (-28, 0, 0))
    # The expansion chamber swells under the engine and tucks up to the tail.
    pipe = material((0.55, 0.55, 0.58), metallic=1, rough=0.3)
    rod(ch, "Header", pipe, (0, 0.2, 0.2), (0.0, -0.1, 0.2), 0.022)
    egg(ch, "Expansion Chamber", pipe, (0.02, -0.14, -0.02), (0.13, 0.12, 0.5), (-8, 0, 0))
    rod(ch, "Stinger", pipe, (0.04, -0.1, -0.28), (0.11, 0.34, -0.6), 0.02)
    rod(ch, "Silencer", CARBON, (0.11, 0.34, -0.6), (0.12, 0.42, -0.76), 0.04, 20)
    egg(ch, "Seat", SEAT, (0, 0.54, -0.36), (0.2, 0.06, 0.28), (6, 0, 0))
    box(ch, "Radiator", material((0.12, 0.12, 0.13), metallic=0.5, rough=0.6), (0.0, 0.16, 0.27), (0.18, 0.22, 0.04),
        (-15, 0, 0))
    box(ch, "Rear Shock", GOLD, (0, 0.24, -0.2), (0.04, 0.22, 0.04), (-35, 0, 0))
    egg(ch, "Windscreen", GLASS, (0, 0.64, 0.42), (0.2, 0.035, 0.28), (-40, 0, 0))
    # Painted: narrow fairing, number plate nose, small tank, tall seat hump.
    for side, x in (("R", 0.1), ("L", -0.1)):
        egg(ch, "Fairing " + side, main, (x, 0.3, 0.3), (0.07, 0.4, 0.72), (18, 0, 0))
        egg(ch, "Fairing Band " + side, accent, (x * 1.05, 0.24, 0.26), (0.07, 0.09, 0.64), (18, 0, 0))
    egg(ch, "Nose", main, (0, 0.5, 0.5), (0.24, 0.2, 0.42), (26, 0, 0))
    ball(ch, "Number Disc", material((0.97, 0.97, 0.95), rough=0.4, coat=1), (0, 0.47, 0.69), 0.5,
         (0.17, 0.15, 0.04), (26, 0, 0))
    egg(ch, "Number", BLACK, (0, 0.475, 0.705), (0.05, 0.09, 0.02), (26, 0, 0))
    egg(ch, "Tank", main, (0, 0.5, 0.0), (0.26, 0.26, 0.4), (-10, 0, 0))
    egg(ch, "Tank Band", second, (0, 0.54, 0.0), (0.27, 0.07, 0.385), (-10, 0, 0))
    egg(ch, "Seat Hump", main, (0, 0.58, -0.6), (0.17, 0.17, 0.42), (16, 0, 0))
    egg(ch, "Hump Band", second, (0, 0.59, -0.6), (0.175, 0.05, 0.4), (16, 0, 0))
    egg(ch, "Belly", second, (0, -0.02, 0.14), (0.2, 0.12, 0.44), (-4, 0, 0))
    slab(slider, "Front Fender", main, (0, shape["wheel_r"] + 0.025, -0.14), (0, shape["wheel_r"] + 0.045, 0.14),
         0.09, 0.018)
    rider_pivots(skin, fe, shape)
    finish_skin(skin, shape)
    return skin


def scooter(name, shape):
    """A step-through scooter: small wheels, leg shield, floorboard, rear body over a swinging engine."""
    settle_shoulders(shape)
    maxi = shape.get("maxi", False)
    skin = Node(name)
    steering, fe, slider, fork_len = front_end(skin, shape)
    grip_r, grip_l = bars(fe, shape, lever=True)
    sa, axle = swingarm(skin, shape)
    main, second, accent = paint_mat("main"), paint_mat("second"), paint_mat("accent")
    # The swinging engine unit on the left, the silencer on the right.
    slab(sa, "Engine Unit", DARK_METAL, (-0.1, 0.0, 0.05), (-0.1, axle[1], axle[2]), 0.1, 0.16)
    box(sa, "Belt Cover", ALU, add(axle, (-0.14, 0.04, 0.2)), (0.03, 0.16, 0.36))
    rod(sa, "Silencer", material((0.14, 0.14, 0.15), metallic=0.7, rough=0.35), add(axle, (0.15, 0.03, 0.28)),
        add(axle, (0.16, 0.1, -0.14)), 0.06 if maxi else 0.05, 22)
    part(sa, "Silencer Tip", CYL, CHROME, add(axle, (0.16, 0.1, -0.15)), align_y((0, 0.07, -0.42)), radius=0.03,
         height=0.04)
    rod(sa, "Rear Axle", ALU, add(axle, (-0.12, 0, 0)), add(axle, (0.1, 0, 0)), 0.014)
    ch = skin.add(Node("Chassis"))
    wy = shape["wheel_y"]
    floor_y = shape.get("floor_y", -0.04)
    box(ch, "Floorboard", BLACK, (0, floor_y, 0.08), (0.3 if not maxi else 0.4, 0.035, 0.46))
    box(ch, "Floor Mat", material((0.15, 0.15, 0.16), rough=0.9), (0, floor_y + 0.02, 0.08),
        (0.26 if not maxi else 0.36, 0.01, 0.4))
    egg(ch, "Seat", SEAT, (0, shape["seat_y"], -0.4), (0.32 if not maxi else 0.38, 0.12, 0.62), (2, 0, 0))
    egg(ch, "Tail Lamp", TAIL_LAMP, (0, shape["seat_y"] - 0.14, -0.9), (0.16, 0.06, 0.06), (0, 0, 0))
    # Painted body: leg shield and apron, floor skirts, rear body, bar cover, front fender.
    top = steering.pos
    shield_h = top[1] - floor_y + 0.06
    egg(ch, "Leg Shield", main, (0, floor_y + shield_h / 2, top[2] + 0.02), (0.44 if not maxi else 0.56, shield_h,
                                                                            0.16), (-14, 0, 0))
    egg(ch, "Apron", main, (0, floor_y + shield_h * 0.45, top[2] + 0.1), (0.34 if not maxi else 0.46,
                                                                        shield_h * 0.85, 0.16), (-18, 0, 0))
    egg(ch, "Apron Stripe", accent, (0, floor_y + shield_h * 0.3, top[2] + 0.14), (0.2, 0.08, 0.12), (-18, 0, 0))
    for side, x in (("R", 0.16), ("L", -0.16)):
        egg(ch, "Skirt " + side, second, (x * (1.2 if maxi else 1.0), floor_y - 0.04, 0.06), (0.05, 0.1, 0.6))
    rear_len = 0.86 if not maxi else 1.0
    egg(ch, "Rear Body", main, (0, shape["seat_y"] - 0.2, -0.48), (0.36 if not maxi else 0.5, 0.42 if not maxi else 0.5,
                                                                rear_len),
        (-4, 0, 0))
    egg(ch, "Rear Stripe", accent, (0, shape["seat_y"] - 0.2, -0.5), (0.37 if not maxi else 0.45, 0.06, rear_len - 0.1),
        (-4, 0, 0))
    if maxi:
        # The tunnel between the footboards, a tall screen, twin lamps and a backrest.
        egg(ch, "Tunnel", second, (0, floor_y + 0.12, 0.06), (0.16, 0.22, 0.62), (6, 0, 0))
        egg(ch, "Backrest", SEAT, (0, shape["seat_y"] + 0.12, -0.72), (0.26, 0.14, 0.12), (-20, 0, 0))
        egg(ch, "Headlight R", LAMP, (0.1, top[1] - 0.05, top[2] + 0.16), (0.12, 0.05, 0.06), (10, 20, 0))
        egg(ch, "Headlight L", LAMP, (-0.1, top[1] - 0.05, top[2] + 0.16), (0.12, 0.05, 0.06), (10, -20, 0))
        egg(ch, "Front Cowl", second, (0, top[1] + 0.02, top[2] + 0.04), (0.5, 0.16, 0.34), (12, 0, 0))
        box(ch, "Windscreen", GLASS, (0, top[1] + 0.26, top[2] - 0.04), (0.44, 0.4, 0.012), (-28, 0, 0))
        box(ch, "Side Panel R", second, (0.2, shape["seat_y"] - 0.24, -0.44), (0.02, 0.14, 0.6), (-4, 0, 0))
        box(ch, "Side Panel L", second, (-0.2, shape["seat_y"] - 0.24, -0.44), (0.02, 0.14, 0.6), (-4, 0, 0))
    else:
        egg(ch, "Horn Cover", second, (0, top[1] - 0.06, top[2] + 0.12), (0.14, 0.1, 0.08), (-10, 0, 0))
        egg(ch, "Rack", CHROME, (0, shape["seat_y"] - 0.02, -0.84), (0.2, 0.02, 0.12))
    # The bar cover turns with the bars and carries the headlight on small scooters.
    cover_y = 0.13 if not maxi else 0.1
    fe.add(Node("Bar Cover", (0, cover_y, 0.0), (-12, 0, 0), (0.46 if not maxi else 0.5, 0.14, 0.26), paint=True,
                comps=[mesh(SPH, main, radius=0.5, segments=28)]))
    if not maxi:
        fe.add(Node("Headlight", (0, cover_y + 0.0, 0.12), (68, 0, 0),
                    comps=[mesh(CYL, LAMP, radius=0.06, height=0.04)]))
    fe.add(Node("Speedo", (0, cover_y + 0.07, -0.06), (-40, 0, 0), comps=[mesh(CYL, BLACK, radius=0.045,
                                                                                  height=0.02)]))
    for side, g in (("R", grip_r), ("L", grip_l)):
        stalk_top = add(g, (0.05 if side == "R" else -0.05, 0.12, -0.03))
        rod(fe, "Mirror Stalk " + side, CHROME, add(g, (-0.04 if side == "R" else 0.04, 0.02, 0)), stalk_top, 0.007)
        fe.add(Node("Mirror " + side, stalk_top, (80, 0, 0), comps=[mesh(CYL, CHROME, radius=0.04, height=0.015)]))
    fender_r = shape["wheel_r"] + 0.04
    slider.add(Node("Front Fender", (0, fender_r * 0.55, 0.02), (-10, 0, 0), (0.16, 0.12, fender_r * 1.7),
                    paint=True, comps=[mesh(SPH, main, radius=0.5, segments=24)]))
    rider_pivots(skin, fe, shape)
    finish_skin(skin, shape)
    return skin


STREET_250 = dict(
    rake=25, head_y=0.62, wheel_y=-0.01, wheel_r=0.31, front_tube=0.055, fork_width=0.08, fork_radius=0.022,
    fork_mat=CHROME, leg_mat=ALU, rear_wheel_y=-0.01, rear_wheel_r=0.31, rear_tube=0.068, swing_pivot=(0, 0.12, -0.15),
    grip=(0.33, 0.68, 0.2), hip=(0, 0.6, -0.32), shoulder=(0, 1.06, -0.08), elbow=(0.4, 0.84, 0.0),
    peg=(0.17, 0.08, -0.24), knee=(0.24, 0.46, 0.06), exhaust_tip=(0.16, 0.02, -0.57), exhaust_dir=(0.03, 0.3, -0.9),
    look_height=1.25,
)

STROKER_250 = dict(
    rake=23, head_y=0.56, wheel_y=-0.02, wheel_r=0.3, front_tube=0.048, fork_width=0.072, rear_wheel_y=-0.02,
    rear_wheel_r=0.3, rear_tube=0.058, swing_pivot=(0, 0.11, -0.14), grip=(0.26, 0.5, 0.32), hip=(0, 0.6, -0.34),
    shoulder=(0, 0.93, 0.02), elbow=(0.32, 0.72, 0.06), peg=(0.15, 0.14, -0.34), knee=(0.22, 0.44, 0.0),
    exhaust_tip=(0.12, 0.43, -0.78), exhaust_dir=(0.02, 0.3, -0.9), spokes=3, look_height=1.05,
)

SCOOTER_150 = dict(
    rake=27, head_y=0.56, wheel_y=-0.1, wheel_r=0.22, front_tube=0.045, fork_width=0.06, fork_radius=0.02,
    fork_mat=SATIN_BLACK, rear_wheel_y=-0.1, rear_wheel_r=0.22, rear_tube=0.05, swing_pivot=(0, 0.02, -0.3),
    rear_disc=False, front_disc=0.05, spokes=5, seat_y=0.44, floor_y=-0.05,
    grip=(0.3, 0.74, 0.16), hip=(0, 0.52, -0.36), shoulder=(0, 1.04, -0.24), elbow=(0.36, 0.84, -0.1),
    peg=(0.15, 0.06, 0.1), knee=(0.2, 0.38, 0.2), exhaust_tip=(0.16, 0.0, -0.85), exhaust_dir=(0, 0.2, -1),
    look_height=1.25, wobble=10,
)

MAXI_400 = dict(
    SCOOTER_150, maxi=True, rake=28, head_y=0.62, wheel_y=-0.05, wheel_r=0.27, front_tube=0.052, fork_width=0.075,
    rear_wheel_y=-0.05, rear_wheel_r=0.27, rear_tube=0.064, swing_pivot=(0, 0.06, -0.3), rear_disc=True,
    front_disc=0.07, seat_y=0.52, floor_y=0.02, grip=(0.33, 0.8, 0.12), hip=(0, 0.6, -0.32), shoulder=(0, 1.1, -0.22),
    elbow=(0.4, 0.9, -0.08), peg=(0.16, 0.12, 0.12), knee=(0.22, 0.44, 0.22), exhaust_tip=(0.16, 0.05, -0.86),
    exhaust_dir=(0, 0.2, -1), look_height=1.3,
)

SPORT_600 = dict(
    rake=24, head_y=0.6, wheel_y=0.0, wheel_r=0.32, front_tube=0.06, fork_width=0.085,
    rear_wheel_y=0.0, rear_wheel_r=0.32, rear_tube=0.08, swing_pivot=(0, 0.12, -0.15),
    grip=(0.3, 0.56, 0.3), hip=(0, 0.6, -0.3), shoulder=(0, 1.0, 0.0), elbow=(0.36, 0.78, 0.04),
    peg=(0.17, 0.1, -0.3), knee=(0.24, 0.44, 0.06), exhaust_tip=(0.17, 0.12, -0.64),
    exhaust_dir=(0.02, 0.3, -0.9),
)

HYPER_1000 = dict(SPORT_600, hyper=True, head_y=0.58, rear_tube=0.095, front_tube=0.062, fork_width=0.09,
                  fork_mat=material((0.85, 0.55, 0.15), metallic=1, rough=0.25),
                  grip=(0.3, 0.53, 0.3), hip=(0, 0.61, -0.32), shoulder=(0, 0.95, 0.02),
                  exhaust_tip=(0.2, 0.16, -0.74), exhaust_dir=(0.04, 0.4, -0.9))


PAINTS = {
    "Scooter 150": {
        "Factory White": dict(main=(0.94, 0.94, 0.95), second=(0.2, 0.2, 0.22), accent=(0.8, 0.1, 0.1),
                              rim=(0.75, 0.75, 0.77)),
        "Mint Retro": dict(main=(0.55, 0.85, 0.72), second=(0.95, 0.93, 0.86), accent=(0.95, 0.93, 0.86),
                           rim=(0.95, 0.93, 0.86)),
        "Night Black": dict(main=(0.05, 0.05, 0.06), second=(0.3, 0.3, 0.32), accent=(0.95, 0.2, 0.1),
                            rim=(0.95, 0.2, 0.1)),
        "Sunny Yellow": dict(main=(0.98, 0.82, 0.08), second=(0.1, 0.1, 0.11), accent=(0.1, 0.1, 0.11),
                             rim=(0.1, 0.1, 0.11)),
    },
    "Street 250": {
        "Factory Red": dict(main=(0.82, 0.05, 0.05), second=(0.1, 0.1, 0.11), accent=(0.95, 0.95, 0.95),
                            rim=(0.82, 0.05, 0.05)),
        "Urban Grey": dict(main=(0.4, 0.41, 0.43), second=(0.15, 0.15, 0.16), accent=(0.95, 0.75, 0.1),
                           rim=(0.95, 0.75, 0.1)),
        "Desert Sand": dict(main=(0.78, 0.66, 0.45), second=(0.35, 0.27, 0.18), accent=(0.95, 0.93, 0.88),
                            rim=(0.2, 0.2, 0.21)),
    },
    "Maxi 400": {
        "Titan Silver": dict(main=(0.72, 0.73, 0.76), second=(0.18, 0.18, 0.2), accent=(0.1, 0.35, 0.8),
                             rim=(0.72, 0.73, 0.76)),
        "Midnight Blue": dict(main=(0.05, 0.1, 0.35), second=(0.6, 0.6, 0.63), accent=(0.85, 0.85, 0.88),
                              rim=(0.6, 0.6, 0.63)),
        "Pearl White": dict(main=(0.96, 0.95, 0.92), second=(0.55, 0.42, 0.25), accent=(0.55, 0.42, 0.25),
                            rim=(0.55, 0.42, 0.25)),
        "Matte Black": dict(main=(0.07, 0.07, 0.075), second=(0.2, 0.2, 0.21), accent=(0.9, 0.4, 0.05),
                            rim=(0.9, 0.4, 0.05)),
    },
    "Stroker 250": {
        "Factory Racing": dict(main=(0.95, 0.95, 0.96), second=(0.85, 0.05, 0.05), accent=(0.85, 0.05, 0.05),
                               rim=(0.85, 0.62, 0.2)),
        "Blue Smoke": dict(main=(0.1, 0.3, 0.8), second=(0.95, 0.85, 0.1), accent=(0.95, 0.85, 0.1),
                           rim=(0.95, 0.85, 0.1)),
        "Chrome Flash": dict(main=(0.8, 0.82, 0.86), second=(0.1, 0.1, 0.11), accent=(0.95, 0.1, 0.4),
                             rim=(0.1, 0.1, 0.11)),
        "Tricolore": dict(main=(0.1, 0.55, 0.25), second=(0.95, 0.95, 0.95), accent=(0.8, 0.08, 0.1),
                          rim=(0.95, 0.95, 0.95)),
        "Gold Edition": dict(main=(0.07, 0.07, 0.08), second=(0.85, 0.65, 0.22), accent=(0.85, 0.65, 0.22),
                             rim=(0.85, 0.65, 0.22)),
    },
    "Sport 600": {
        "Factory Blue": dict(main=(0.05, 0.2, 0.75), second=(0.92, 0.92, 0.95), accent=(0.9, 0.1, 0.1),
                             rim=(0.1, 0.3, 0.85)),
        "Track Day": dict(main=(0.95, 0.95, 0.96), second=(0.85, 0.08, 0.08), accent=(0.08, 0.08, 0.1),
                          rim=(0.85, 0.08, 0.08)),
        "Carbon Black": dict(main=(0.06, 0.06, 0.07), second=(0.15, 0.15, 0.17), accent=(0.95, 0.5, 0.05),
                             rim=(0.95, 0.5, 0.05)),
        "Lime Storm": dict(main=(0.35, 0.85, 0.1), second=(0.06, 0.06, 0.07), accent=(0.95, 0.95, 0.95),
                           rim=(0.35, 0.85, 0.1)),
    },
    "Hyper 1000": {
        "Factory Red": dict(main=(0.8, 0.04, 0.04), second=(0.1, 0.1, 0.11), accent=(0.95, 0.95, 0.95),
                            rim=(0.8, 0.04, 0.04)),
        "Stealth Grey": dict(main=(0.28, 0.29, 0.31), second=(0.1, 0.1, 0.11), accent=(0.75, 0.1, 0.1),
                             rim=(0.15, 0.15, 0.16)),
        "Gulf Livery": dict(main=(0.45, 0.7, 0.88), second=(0.95, 0.45, 0.05), accent=(0.95, 0.45, 0.05),
                            rim=(0.95, 0.45, 0.05)),
        "Gold Carbon": dict(main=(0.09, 0.09, 0.1), second=(0.85, 0.62, 0.2), accent=(0.85, 0.62, 0.2),
                            rim=(0.85, 0.62, 0.2)),
        "Neon Night": dict(main=(0.1, 0.05, 0.2), second=(0.0, 0.95, 0.85), accent=(1.0, 0.1, 0.7),
                           rim=(0.0, 0.95, 0.85)),
    },
}

BIKES = {
    "Scooter 150": lambda: scooter("Scooter 150", SCOOTER_150),
    "Street 250": lambda: street_bike("Street 250", STREET_250),
    "Maxi 400": lambda: scooter("Maxi 400", MAXI_400),
    "Stroker 250": lambda: stroker_bike("Stroker 250", STROKER_250),
    "Sport 600": lambda: sport_bike("Sport 600", SPORT_600),
    "Hyper 1000": lambda: sport_bike("Hyper 1000", HYPER_1000),
}



# ---------------------------------------------------------------- the rider

SKIN_TONE = material((0.86, 0.66, 0.52), rough=0.7)
LEATHER = dict(rough=0.45, coat=0.4)


def leather(c):
    return material(c, rough=0.45, coat=0.4)


def follow(parent, name, bone, comps=None, pos=(0, 0, 0), rot=(0, 0, 0), scale=None, **kw):
    """A clothing part that follows a bone of the skeleton."""
    n = parent.add(Node(name, scale=scale, comps=(comps or []) + [
        {"type": "ParentConstraint", "source": bone, "positionOffset": vec(pos), "rotationOffset": vec(rot)}], **kw))
    return n


SPINE = "Skeleton/Spine"
NECK = SPINE + "/Neck"
HEAD = NECK + "/Head"


def arm(side):
    return SPINE + "/Arm." + side


def forearm(side):
    return arm(side) + "/Forearm." + side


def hand(side):
    return forearm(side) + "/Hand." + side


def thigh(side):
    return "Skeleton/Thigh." + side


def shin(side):
    return thigh(side) + "/Shin." + side


def foot(side):
    return shin(side) + "/Foot." + side


HELMETS = [
    # shell, visor, stripe, extra
    dict(shell=(0.82, 0.05, 0.05), visor=material((0.05, 0.05, 0.07), metallic=0.6, rough=0.08),
         stripe=(0.95, 0.95, 0.95), stripe_kind="crown"),
    dict(shell=(0.05, 0.05, 0.055), rough=0.7, visor=material((0.3, 0.55, 0.95), metallic=1, rough=0.1),
         spoiler=(0.05, 0.05, 0.055)),
    dict(shell=(0.95, 0.95, 0.96), visor=material((0.95, 0.7, 0.2), metallic=1, rough=0.1),
         stripe=(0.1, 0.25, 0.85), stripe_kind="twin"),
    dict(shell=(0.98, 0.85, 0.05), visor=material((0.04, 0.04, 0.05), metallic=0.5, rough=0.1),
         stripe=(0.05, 0.05, 0.06), stripe_kind="band"),
    dict(shell=(0.1, 0.1, 0.11), metallic=0.4, visor=material((0.2, 0.9, 0.3), metallic=1, rough=0.1),
         stripe=(0.2, 0.85, 0.25), stripe_kind="crown", spoiler=(0.2, 0.85, 0.25)),
]

SHIRTS = [
    dict(main=(0.78, 0.06, 0.06), panel=(0.95, 0.95, 0.95), sleeve=(0.78, 0.06, 0.06), cuff=(0.95, 0.95, 0.95)),
    dict(main=(0.08, 0.22, 0.72), panel=(0.95, 0.95, 0.95), sleeve=(0.95, 0.95, 0.95), cuff=(0.08, 0.22, 0.72)),
    dict(main=(0.06, 0.06, 0.07), panel=(0.98, 0.8, 0.05), sleeve=(0.06, 0.06, 0.07), cuff=(0.98, 0.8, 0.05)),
    dict(main=(0.12, 0.6, 0.2), panel=(0.05, 0.05, 0.06), sleeve=(0.05, 0.05, 0.06), cuff=(0.12, 0.6, 0.2)),
]

GLOVES = [
    dict(main=(0.05, 0.05, 0.06), knuckle=(0.25, 0.25, 0.27)),
    dict(main=(0.92, 0.92, 0.93), knuckle=(0.8, 0.06, 0.06)),
    dict(main=(0.98, 0.8, 0.05), knuckle=(0.05, 0.05, 0.06)),
]

PANTS = [
    dict(main=(0.06, 0.06, 0.07), slider=(0.5, 0.5, 0.52)),
    dict(main=(0.1, 0.22, 0.6), slider=(0.95, 0.95, 0.95)),
    dict(main=(0.92, 0.92, 0.93), slider=(0.8, 0.06, 0.06)),
]

SHOES = [
    dict(main=(0.05, 0.05, 0.06), toe=(0.55, 0.55, 0.57)),
    dict(main=(0.93, 0.93, 0.94), toe=(0.08, 0.08, 0.09)),
    dict(main=(0.75, 0.06, 0.06), toe=(0.05, 0.05, 0.06)),
]


def skeleton(root):
    sk = root.add(Node("Skeleton"))
    spine = sk.add(Node("Spine", (0, 0.06, 0)))
    neck = spine.add(Node("Neck", (0, 0.5, 0)))
    head = neck.add(Node("Head", (0, 0.11, 0.02)))
    head.add(Node("FPS View", (0, 0.045, 0.2)))
    for side, x in (("R", 0.19), ("L", -0.19)):
        a = spine.add(Node("Arm." + side, (x, 0.44, 0)))
        f = a.add(Node("Forearm." + side, (0, -0.3, 0)))
        f.add(Node("Hand." + side, (0, -0.27, 0)))
    for side, x in (("R", 0.1), ("L", -0.1)):
        t = sk.add(Node("Thigh." + side, (x, -0.04, 0)))
        s = t.add(Node("Shin." + side, (0, -0.44, 0)))
        s.add(Node("Foot." + side, (0, -0.43, 0)))


def targets(root):
    g = root.add(Node("Targets"))
    g.add(Node("LookTarget", (0, 0.75, 10)))
    g.add(Node("BodyTarget", (0, 0.62, 0)))
    g.add(Node("LungTarget", (0, 0.3, 0)))
    for side, m in (("R", lambda p: p), ("L", mirror)):
        g.add(Node("TayTarget." + side, m((0.19, -0.05, 0.0))))
        g.add(Node("CuiTroTarget." + side, m((0.22, 0.2, -0.25))))
        g.add(Node("ChanTarget." + side, m((0.1, -0.91, 0))))
        g.add(Node("DauGoiTarget." + side, m((0.1, -0.45, 0.3))))


def rig(root):
    r = root.add(Node("Rig"))
    layer = r.add(Node("Rig Layer 0", active=False))
    T = "Targets/"
    layer.comps = [
        {"type": "AimConstraint", "constrained": SPINE, "target": T + "BodyTarget", "aimAxis": vec((0, 1, 0)),
         "upAxis": vec((0, 0, 1)), "worldUpObject": T + "LungTarget", "worldUpAxis": vec((0, 0, 1))},
        {"type": "AimConstraint", "constrained": HEAD, "target": T + "LookTarget", "aimAxis": vec((0, 0, 1)),
         "upAxis": vec((0, 1, 0)), "worldUpObject": SPINE, "worldUpAxis": vec((0, 1, 0))},
    ]
    for side in ("R", "L"):
        layer.comps.append({"type": "TwoBoneIKConstraint", "root": arm(side), "mid": forearm(side),
                            "tip": hand(side), "target": T + "TayTarget." + side,
                            "hint": T + "CuiTroTarget." + side, "hingeAxis": vec((-1, 0, 0))})
    for side in ("R", "L"):
        layer.comps.append({"type": "TwoBoneIKConstraint", "root": thigh(side), "mid": shin(side),
                            "tip": foot(side), "target": T + "ChanTarget." + side,
                            "hint": T + "DauGoiTarget." + side, "hingeAxis": vec((1, 0, 0))})


def helmet_piece(parent, i, h):
    shell = material(h["shell"], metallic=h.get("metallic", 0.1), rough=h.get("rough", 0.25), coat=1)
    hm = follow(parent, "Helmet %d" % i, HEAD, [mesh(SPH, shell, radius=0.145, center=(0, 0.035, -0.005),
                                                     segments=32)], scale=(1, 1.0, 1.1))
    hm.add(Node("Visor", (0, 0.04, 0.095), scale=(1.25, 0.5, 0.72),
                comps=[mesh(SPH, h["visor"], radius=0.1, segments=24)]))
    hm.add(Node("Chin Bar", (0, -0.05, 0.085), (25, 0, 0),
                comps=[mesh(BOX, shell, size=(0.15, 0.06, 0.08))]))
    kind = h.get("stripe_kind")
    if kind:
        stripe = material(h["stripe"], rough=0.3, coat=1)
        if kind == "crown":
            hm.add(Node("Stripe", (0, 0.035, -0.005), (0, 0, 90),
                        comps=[mesh(TOR, stripe, radius=0.142, tube=0.012, segments=40)]))
        elif kind == "twin":
            for k, x in ((1, 0.04), (2, -0.04)):
                hm.add(Node("Stripe %d" % k, (x, 0.035, -0.005), (0, 0, 90),
                            comps=[mesh(TOR, stripe, radius=0.137, tube=0.01, segments=40)]))
        else:
            hm.add(Node("Band", (0, 0.0, -0.005), comps=[mesh(TOR, stripe, radius=0.141, tube=0.014, segments=40)]))
    if h.get("spoiler"):
        hm.add(Node("Spoiler", (0, 0.13, -0.12), (-25, 0, 0),
                    comps=[mesh(BOX, material(h["spoiler"], rough=0.3, coat=1), size=(0.12, 0.02, 0.08))]))


def shirt_piece(parent, i, s):
    main = leather(s["main"])
    sh = follow(parent, "Shirt %d" % i, SPINE, [mesh(CAP, main, radius=0.155, height=0.6, center=(0, 0.25, 0),
                                                     segments=28)])
    sh.add(Node("Chest Panel", (0, 0.3, 0.13), (-6, 0, 0),
                comps=[mesh(BOX, leather(s["panel"]), size=(0.2, 0.2, 0.05))]))
    sh.add(Node("Back Hump", (0, 0.42, -0.12), scale=(1, 1.3, 0.8),
                comps=[mesh(SPH, leather(s["main"]), radius=0.1, segments=20)]))
    sh.add(Node("Collar", (0, 0.52, 0), comps=[mesh(CYL, leather(s["panel"]), radius=0.065, height=0.05)]))
    for side in ("R", "L"):
        up = follow(sh, "Upper Sleeve " + side, arm(side),
                    [mesh(CAP, leather(s["sleeve"]), radius=0.058, height=0.36, center=(0, -0.14, 0))])
        up.add(Node("Shoulder Armour", (0, -0.01, 0), comps=[mesh(SPH, leather(s["panel"]), radius=0.07)]))
        low = follow(sh, "Lower Sleeve " + side, forearm(side),
                     [mesh(CAP, leather(s["sleeve"]), radius=0.05, height=0.3, center=(0, -0.12, 0))])
        low.add(Node("Cuff", (0, -0.22, 0), comps=[mesh(CYL, leather(s["cuff"]), radius=0.055, height=0.06)]))


def glove_piece(parent, i, g):
    gl = parent.add(Node("Gloves %d" % i))
    for side in ("R", "L"):
        h = follow(gl, "Glove " + side, hand(side),
                   [mesh(BOX, leather(g["main"]), size=(0.09, 0.12, 0.045), center=(0, -0.06, 0.0))])
        h.add(Node("Gauntlet", (0, 0.02, 0), comps=[mesh(CYL, leather(g["main"]), radius=0.056, height=0.08)]))
        h.add(Node("Knuckles", (0, -0.06, 0.026), comps=[mesh(BOX, leather(g["knuckle"]), size=(0.085, 0.03, 0.02))]))
        h.add(Node("Thumb", (0.0, -0.05, -0.03), (-20, 0, 0),
                   comps=[mesh(CAP, leather(g["main"]), radius=0.016, height=0.08)]))


def pants_piece(parent, i, p):
    main = leather(p["main"])
    pa = parent.add(Node("Pants %d" % i))
    pa.add(Node("Seat Part", (0, 0.01, -0.015), scale=(0.32, 0.2, 0.27), comps=[mesh(SPH, main, radius=0.5, segments=24)]))
    for side in ("R", "L"):
        follow(pa, "Thigh " + side, thigh(side), [mesh(CAP, main, radius=0.08, height=0.54, center=(0, -0.2, 0))])
        s = follow(pa, "Shin " + side, shin(side), [mesh(CAP, main, radius=0.063, height=0.46, center=(0, -0.19, 0))])
        s.add(Node("Knee Slider", (0.06 if side == "R" else -0.06, 0.0, 0.04),
                   comps=[mesh(BOX, material(p["slider"], rough=0.4), size=(0.03, 0.09, 0.07))]))


def shoe_piece(parent, i, s):
    sh = parent.add(Node("Shoes %d" % i))
    for side in ("R", "L"):
        b = follow(sh, "Boot " + side, foot(side),
                   [mesh(BOX, leather(s["main"]), size=(0.1, 0.1, 0.27), center=(0, -0.04, 0.06))])
        b.add(Node("Shaft", (0, 0.07, -0.01), comps=[mesh(CYL, leather(s["main"]), radius=0.062, height=0.2)]))
        b.add(Node("Toe Slider", (0.05 if side == "R" else -0.05, -0.06, 0.13),
                   comps=[mesh(BOX, material(s["toe"], metallic=0.6, rough=0.3), size=(0.02, 0.04, 0.08))]))
        b.add(Node("Sole", (0, -0.085, 0.06), comps=[mesh(BOX, RUBBER, size=(0.105, 0.02, 0.28))]))


def show_controllers():
    def p(target, rotation, parameter="", period=0.0, phase=0.0, position=(0, 0, 0)):
        out = {"target": target, "parameter": parameter, "rotation": vec(rotation)}
        if any(position):
            out["position"] = vec(position)
        if period:
            out["period"] = period
        if phase:
            out["phase"] = phase
        return out

    def swing(target, rotation, period, phase=0.0):
        return [p(target, rotation, period=period, phase=phase),
                p(target, mul(rotation, -1), period=period, phase=phase + 0.5)]

    relaxed = [p(arm("R"), (0, 0, 8)), p(arm("L"), (0, 0, -8)), p(forearm("R"), (-12, 0, 0)),
               p(forearm("L"), (-12, 0, 0)), p(thigh("R"), (0, 0, 4)), p(thigh("L"), (0, 0, -4))]
    breathe = [p(SPINE, (2.5, 0, 0), period=3.6)]
    return [
        {"name": "Idle Breathe", "humanoid": True, "defaultState": "Idle", "states": [
            {"name": "Idle", "poses": relaxed + breathe + swing(HEAD, (0, 18, 0), 8.0)}]},
        {"name": "Hands On Hips", "humanoid": True, "defaultState": "Idle", "states": [
            {"name": "Idle", "poses": breathe + [
                p(arm("R"), (-10, 0, 42)), p(forearm("R"), (0, 0, -98)),
                p(arm("L"), (-10, 0, -42)), p(forearm("L"), (0, 0, 98)),
                p(thigh("R"), (0, 0, 7)), p(thigh("L"), (0, 0, -7))] + swing(HEAD, (0, 10, 0), 6.0)}]},
        {"name": "Wave", "humanoid": True, "defaultState": "Idle", "states": [
            {"name": "Idle", "poses": breathe + [
                p(arm("R"), (0, 0, 150)), p(arm("L"), (0, 0, -8)), p(forearm("L"), (-12, 0, 0)),
                p(thigh("R"), (0, 0, 4)), p(thigh("L"), (0, 0, -4)), p(HEAD, (0, 0, -8))] +
                swing(forearm("R"), (0, 0, 28), 1.1)}]},
        {"name": "Look Around", "humanoid": True, "defaultState": "Idle", "states": [
            {"name": "Idle", "poses": relaxed + breathe + swing(SPINE, (0, 14, 0), 9.0) +
                swing(HEAD, (0, 30, 0), 9.0, 0.1)}]},
    ]


def racer_object():
    root = Node("Racer Object")
    skeleton(root)
    targets(root)
    rig(root)
    body = root.add(Node("Body"))
    head = follow(body, "Head", HEAD, [mesh(SPH, SKIN_TONE, radius=0.1, center=(0, 0.03, 0.01))])
    follow(head, "Neck Skin", NECK, [mesh(CYL, SKIN_TONE, radius=0.05, height=0.14, center=(0, 0.05, 0))])
    groups = {}
    for slot, pieces, build in (("Helmets", HELMETS, helmet_piece), ("Gloves", GLOVES, glove_piece),
                                ("Shirts", SHIRTS, shirt_piece), ("Pants", PANTS, pants_piece),
                                ("Shoes", SHOES, shoe_piece)):
        g = body.add(Node(slot))
        for i, piece in enumerate(pieces):
            build(g, i, piece)
        groups[slot] = ["Body/%s/%s" % (slot, c.name) for c in g.children]
    shows = show_controllers()
    root.comps = [
        {"type": "Animator", "avatar": "Racer Humanoid", "smoothing": 4, "controller": shows[0]},
        {"type": "RigBuilder", "layers": ["Rig/Rig Layer 0"]},
        {"type": "RacerSetting", "head": "Body/Head", "helmets": groups["Helmets"], "hands": groups["Gloves"],
         "shirts": groups["Shirts"], "pants": groups["Pants"], "shoes": groups["Shoes"],
         "skinShowAnimators": shows, "FpsViewTransform": HEAD + "/FPS View",
         "LookTarget": "Targets/LookTarget", "BodyTarget": "Targets/BodyTarget", "LungTarget": "Targets/LungTarget",
         "TayPhaiTarget": "Targets/TayTarget.R", "CuiTroPhaiTarget": "Targets/CuiTroTarget.R",
         "TayTraiTarget": "Targets/TayTarget.L", "CuiTroTraiTarget": "Targets/CuiTroTarget.L",
         "ChanPhaiTarget": "Targets/ChanTarget.R", "DauGoiPhaiTarget": "Targets/DauGoiTarget.R",
         "ChanTraiTarget": "Targets/ChanTarget.L", "DauGoiTraiTarget": "Targets/DauGoiTarget.L",
         "animator": "", "rigBuilder": ""},
    ]
    # Only the first piece of each slot shows until the rider is dressed.
    for slot in ("Helmets", "Gloves", "Shirts", "Pants", "Shoes"):
        for k, c in enumerate(body.find(slot).children):
            if k:
                c.active = False
    return root


# ---------------------------------------------------------------- splitting model and paint


MOVING_PARENT_LIMIT = 32


def split_paint(model):
    """Takes the painted nodes out of the model; returns (model, painted nodes with their poses)."""
    painted = []

    def walk(n):
        keep = []
        for c in n.children:
            if c.paint:
                painted.append((c, n))
            else:
                keep.append(c)
                walk(c)
        n.children = keep

    walk(model)
    return painted


def paint_node(node, parent):
    """Places a painted node under the paint root: at its model pose, or following its moving part."""
    anchor = parent
    while anchor.parent and not anchor.moving:
        anchor = anchor.parent
    node.parent = parent
    pos, q = node.world()
    if anchor.parent is None:
        out = Node(node.name, pos, (0, 0, 0), node.scale, node.comps)
        out.q = q
    else:
        apos, aq = anchor.world()
        out = Node(node.name, pos, (0, 0, 0), node.scale, node.comps)
        out.q = q
        offset = q_rot(q_inv(aq), sub(pos, apos))
        rot = q_euler(q_mul(q_inv(aq), q))
        out.comps = node.comps + [{"type": "ParentConstraint", "source": anchor.path(),
                                   "positionOffset": vec(offset), "rotationOffset": vec(rot)}]
    out.children = node.children
    for c in out.children:
        c.parent = out
    return out


def write(path, data):
    full = os.path.join(TEMPLATES, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(dumps(data) + "\n")


def dumps(data, indent=0):
    """JSON with one object node per line group: short values stay on one line."""
    flat = json.dumps(data)
    if len(flat) + indent <= 110 or not isinstance(data, (dict, list)):
        return flat
    pad = "  " * (indent + 1)
    if isinstance(data, list):
        return "[\n" + ",\n".join(pad + dumps(v, indent + 1) for v in data) + "\n" + "  " * indent + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in data.items()) + "\n" + \
        "  " * indent + "}"


# Engine character by bike: the single-cylinder scooter, the twins, the two-stroke racer.
SCOOTER_150["engine_sound"] = "Sound/Engine Sound Module Single"
STREET_250["engine_sound"] = "Sound/Engine Sound Module Twin"
MAXI_400["engine_sound"] = "Sound/Engine Sound Module Twin"
STROKER_250["engine_sound"] = "Sound/Engine Sound Module Two-Stroke"

SHAPE_OF = {"Scooter 150": SCOOTER_150, "Street 250": STREET_250, "Maxi 400": MAXI_400, "Stroker 250": STROKER_250,
           "Sport 600": SPORT_600, "Hyper 1000": HYPER_1000}


def write_bike(bike):
    model = BIKES[bike]()
    print("%-12s wheelie lean %.2f, shoulders at %s" % (bike, LEANS[-1], tuple(round(v, 3) for v in SHAPE_OF[bike]["shoulder"])))
    painted = split_paint(model)
    write("Bikes/%s/Model" % bike, model.to_json())
    placed = [paint_node(n, parent) for n, parent in painted]
    for paint, colours in PAINTS[bike].items():
        root = {"template": "Bikes/%s/Model" % bike, "name": "%s %s" % (bike, paint),
                "children": [p.to_json(colours) for p in placed]}
        write("Bikes/%s/%s" % (bike, paint), root)


def main():
    bikes = sys.argv[1:] or list(BIKES)
    for bike in bikes:
        write_bike(bike)
    write("Game Play Object/Racer Object", racer_object().to_json())


if __name__ == "__main__":
    main()
