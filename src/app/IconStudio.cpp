// `revline sim icons`: the bike thumbnails and shop-part symbols the interface shows.
//
// Bike thumbnails are rendered in a small studio scene of their own: no floor, a key light
// from the upper left, a bright hemisphere ambient and a grey studio sky for the shiny parts
// to reflect. Each paint is drawn twice in the same pose, over black and over grey; the two
// frames give every pixel's coverage, so the thumbnail has a transparent background. It is
// drawn at three times the thumbnail's size, centred on the bike and filtered down, with a
// soft contact shadow under the wheels.
#include "app/IconStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "options/CommandLineOptions.h"
#include <stb_image_write.h>

#include "app/App.h"
#include "economy/RacerSkinInformation.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "presentation/SkinSetting.h"
#include "presentation/XeSkinLoader.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Shop symbols: shapes in a square from -1 to 1 (y up), painted and cut out in order.

using Shape = std::function<bool(Vec2)>;

struct Stroke {
    Shape shape;
    bool cut = false;  // clears what is under it instead of painting
};

Shape Circle(Vec2 c, float r) {
    return [=](Vec2 p) { return glm::length(p - c) <= r; };
}

Shape Ring(Vec2 c, float inner, float outer) {
    return [=](Vec2 p) {
        const float d = glm::length(p - c);
        return d >= inner && d <= outer;
    };
}

// A box of half size `half` centred on c, turned by `degrees`, its corners rounded by `round`.
Shape Box(Vec2 c, Vec2 half, float round = 0.f, float degrees = 0.f) {
    const float a = glm::radians(degrees);
    const float cs = std::cos(a), sn = std::sin(a);
    return [=](Vec2 p) {
        Vec2 q = p - c;
        q = {cs * q.x + sn * q.y, -sn * q.x + cs * q.y};
        const Vec2 d = glm::abs(q) - half + Vec2(round);
        const float outside = glm::length(glm::max(d, Vec2(0.f)));
        return outside + std::min(std::max(d.x, d.y), 0.f) - round <= 0.f;
    };
}

// Points within r of the segment a-b.
Shape Capsule(Vec2 a, Vec2 b, float r) {
    return [=](Vec2 p) {
        const Vec2 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
        return glm::length(p - (a + ab * t)) <= r;
    };
}

// Any simple polygon (even-odd rule).
Shape Polygon(std::vector<Vec2> points) {
    return [points = std::move(points)](Vec2 p) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 a = points[i], b = points[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    };
}

Shape Both(Shape a, Shape b) {
    return [=](Vec2 p) { return a(p) && b(p); };
}

// The outline of a rounded square (half size h, corner radius rc) broken into dashes: `perEighth`
// dashes on every eighth of the way round, one centred on the middle of each side.
Shape DashedRoundedSquare(float h, float rc, float thickness, int perEighth) {
    const Shape band = [=](Vec2 p) { return Box({0, 0}, Vec2(h + thickness / 2), rc + thickness / 2)(p) &&
                                            !Box({0, 0}, Vec2(h - thickness / 2), std::max(rc - thickness / 2, 0.f))(p); };
    const float straight = h - rc;
    const float eighth = straight + rc * glm::pi<float>() / 4.f;
    const float period = eighth / float(perEighth);
    return [=](Vec2 p) {
        if (!band(p)) return false;
        Vec2 q = glm::abs(p);
        if (q.x > q.y) std::swap(q.x, q.y);
        const float along = q.x <= straight ? q.x : straight + rc * std::atan2(q.x - straight, q.y - straight);
        const float phase = std::fmod(along + period * 0.3f, period);
        return phase < period * 0.6f;
    };
}

std::vector<Stroke> ClutchStrokes() {
    std::vector<Stroke> s;
    // Friction pads on the outside, cut apart by radial grooves.
    s.push_back({Ring({0, 0}, 0.56f, 0.86f)});
    for (int i = 0; i < 6; ++i)
        s.push_back({Box({0, 0}, {0.035f, 0.95f}, 0.f, 30.f * float(i)), true});
    s.push_back({Ring({0, 0}, 0.86f, 0.87f), true});
    // The tabs that ride in the basket.
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(60.f * float(i) + 15.f);
        const Vec2 at = Vec2(std::cos(a), std::sin(a)) * 0.89f;
        s.push_back({Box(at, {0.08f, 0.08f}, 0.025f, 60.f * float(i) + 15.f)});
    }
    // The steel carrier with lightening holes, and the splined hub.
    s.push_back({Ring({0, 0}, 0.19f, 0.51f)});
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(60.f * float(i));
        s.push_back({Circle(Vec2(std::cos(a), std::sin(a)) * 0.37f, 0.075f), true});
    }
    for (int i = 0; i < 10; ++i) {
        const float a = glm::radians(36.f * float(i));
        s.push_back({Circle(Vec2(std::cos(a), std::sin(a)) * 0.19f, 0.04f), true});
    }
    return s;
}

std::vector<Stroke> CrankshaftStrokes() {
    std::vector<Stroke> s;
    const float journal = 0.1f;
    // Main journals on the axis, crank pins thrown up and down.
    s.push_back({Box({-0.80f, 0}, {0.16f, journal}, 0.03f)});
    s.push_back({Box({0, 0}, {0.14f, journal}, 0.f)});
    s.push_back({Box({0.80f, 0}, {0.16f, journal}, 0.03f)});
    s.push_back({Box({-0.965f, 0}, {0.03f, 0.05f}, 0.01f)});
    s.push_back({Box({0.93f, 0}, {0.05f, 0.13f}, 0.02f)});  // the flywheel flange
    for (float side : {-1.f, 1.f}) {
        const float cx = 0.37f * side;
        const float pinY = 0.36f * -side;
        s.push_back({Box({cx, pinY}, {0.16f, journal}, 0.f)});
        for (float web : {cx - 0.19f, cx + 0.19f}) {
            // A web: from the counterweight through the axis to the pin, edge on.
            const Vec2 centre{web, pinY * 0.2f - 0.05f * -side};
            const Vec2 half{0.075f, 0.5f};
            s.push_back({Box(centre, half + Vec2(0.02f), 0.08f), true});
            s.push_back({Box(centre, half, 0.06f)});
        }
    }
    return s;
}

std::vector<Stroke> EcuStrokes() {
    std::vector<Stroke> s;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 5; ++i) {
            const float along = -0.32f + 0.16f * float(i);
            Vec2 at = side < 2 ? Vec2(along, side == 0 ? 0.64f : -0.64f) : Vec2(side == 2 ? 0.64f : -0.64f, along);
            const Vec2 half = side < 2 ? Vec2(0.045f, 0.16f) : Vec2(0.16f, 0.045f);
            s.push_back({Box(at, half, 0.02f)});
        }
    s.push_back({Box({0, 0}, {0.56f, 0.56f}, 0.09f)});
    // An inset edge, the pin-one mark and a spark in the middle.
    s.push_back({Both(Box({0, 0}, {0.45f, 0.45f}, 0.05f),
                      [](Vec2 p) { return !Box({0, 0}, {0.415f, 0.415f}, 0.03f)(p); }),
                 true});
    s.push_back({Circle({-0.29f, 0.29f}, 0.06f), true});
    s.push_back({Polygon({{0.06f, 0.33f}, {-0.17f, -0.03f}, {-0.01f, -0.03f}, {-0.07f, -0.33f},
                          {0.18f, 0.06f}, {0.02f, 0.06f}}),
                 true});
    return s;
}

std::vector<Stroke> EmptySlotStrokes() {
    return {{DashedRoundedSquare(0.76f, 0.2f, 0.075f, 2)},
            {Box({0, 0}, {0.3f, 0.065f}, 0.04f)},
            {Box({0, 0}, {0.065f, 0.3f}, 0.04f)}};
}

std::vector<Stroke> FuelIntakeStrokes() {
    std::vector<Stroke> s;
    // A cone filter on its rubber neck, pointing right, its pleats running along it.
    const float x0 = -0.36f, x1 = 0.62f, h0 = 0.6f, h1 = 0.4f;
    auto halfHeight = [=](float x) { return h0 + (h1 - h0) * (x - x0) / (x1 - x0); };
    s.push_back({Box({-0.72f, 0}, {0.22f, 0.2f}, 0.03f)});
    s.push_back({Box({-0.72f, 0}, {0.06f, 0.27f}, 0.02f)});  // the clamp
    s.push_back({Box({-0.78f, 0}, {0.011f, 0.3f}), true});
    s.push_back({Box({-0.66f, 0}, {0.011f, 0.3f}), true});
    s.push_back({Box({-0.43f, 0}, {0.07f, 0.66f}, 0.03f)});  // the base flange
    s.push_back({Polygon({{x0, -h0}, {x1, -h1}, {x1, h1}, {x0, h0}})});
    s.push_back({Box({0.70f, 0}, {0.08f, 0.44f}, 0.06f)});  // the end cap
    s.push_back({Box({x0, 0}, {0.016f, 0.7f}), true});
    s.push_back({Box({x1 + 0.005f, 0}, {0.016f, 0.5f}), true});
    for (int k = -3; k <= 3; ++k) {
        const float f = float(k) / 4.f;
        s.push_back({Capsule({x0 + 0.07f, halfHeight(x0 + 0.07f) * f}, {x1 - 0.07f, halfHeight(x1 - 0.07f) * f}, 0.018f),
                     true});
    }
    return s;
}

std::vector<Stroke> PistonStrokes() {
    std::vector<Stroke> s;
    const Vec2 pin{0.f, 0.02f};
    const Vec2 bigEnd{0.f, -0.7f};
    // The piston: crown and ring lands above, skirt below, a gudgeon pin through it.
    s.push_back({Box({0, 0.32f}, {0.5f, 0.52f}, 0.07f)});
    s.push_back({Box({0, 0.845f}, {0.5f, 0.02f}, 0.f)});  // a flat crown
    for (float y : {0.66f, 0.56f, 0.46f}) s.push_back({Box({0, y}, {0.6f, 0.018f}), true});
    // The connecting rod, cut free of the skirt, down to its big end.
    s.push_back({Capsule(pin, bigEnd, 0.15f), true});
    s.push_back({Circle(pin, 0.24f), true});
    s.push_back({Polygon({{-0.08f, pin.y}, {0.08f, pin.y}, {0.13f, bigEnd.y}, {-0.13f, bigEnd.y}})});
    s.push_back({Ring(pin, 0.09f, 0.18f)});
    s.push_back({Circle(bigEnd, 0.26f)});
    s.push_back({Circle(bigEnd, 0.13f), true});
    return s;
}

// The two mission kinds of the mission screen.
std::vector<Stroke> BattleRaceStrokes() {
    std::vector<Stroke> s;
    // A chequered flag on its pole.
    s.push_back({Capsule({-0.66f, -0.9f}, {-0.66f, 0.78f}, 0.06f)});
    s.push_back({Circle({-0.66f, 0.84f}, 0.1f)});
    const float x0 = -0.56f, x1 = 0.8f, y0 = -0.02f, y1 = 0.78f;
    s.push_back({Box({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, 0.03f)});
    const int columns = 5, rows = 3;
    const Vec2 cell{(x1 - x0) / float(columns), (y1 - y0) / float(rows)};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if ((r + c) % 2 == 1)
                s.push_back({Box({x0 + cell.x * (float(c) + 0.5f), y0 + cell.y * (float(r) + 0.5f)}, cell * 0.5f - Vec2(0.012f)),
                             true});
    // The ground line under it.
    s.push_back({Box({0.f, -0.9f}, {0.86f, 0.05f}, 0.05f)});
    return s;
}

std::vector<Stroke> WheelieTrainingStrokes() {
    std::vector<Stroke> s;
    // A bike on its back wheel: the front wheel up in the air, the frame between them.
    const Vec2 rear{-0.42f, -0.5f}, front{0.42f, 0.2f};
    for (Vec2 wheel : {rear, front}) {
        s.push_back({Ring(wheel, 0.22f, 0.36f)});
        s.push_back({Circle(wheel, 0.08f)});
    }
    s.push_back({Capsule(rear, {0.05f, -0.1f}, 0.07f)});
    s.push_back({Capsule({0.05f, -0.1f}, front, 0.07f)});
    s.push_back({Capsule({-0.2f, -0.08f}, {0.1f, 0.02f}, 0.1f)});  // the seat and tank
    s.push_back({Capsule(front, {0.3f, 0.62f}, 0.055f)});           // the fork up to the bars
    s.push_back({Capsule({0.2f, 0.66f}, {0.46f, 0.6f}, 0.05f)});
    // The ground under the back wheel.
    s.push_back({Box({-0.3f, -0.92f}, {0.62f, 0.05f}, 0.05f)});
    return s;
}

// Ability pictures: the ability's symbol inside a ring of five segments, one lit per level.
constexpr int kAbilityLevels = 5;
constexpr std::array<const char*, 4> kAbilityIconNames{"Force", "Max Speed", "Over-rev", "Dash"};

std::vector<Stroke> AbilitySymbol(std::string_view name) {
    std::vector<Stroke> s;
    if (name == "Force") {  // a lightning bolt
        s.push_back({Polygon({{0.12f, 0.62f}, {-0.36f, -0.04f}, {-0.04f, -0.04f}, {-0.16f, -0.62f}, {0.36f, 0.08f}, {0.04f, 0.08f}})});
    } else if (name == "Max Speed") {  // a speedometer dial with its needle far round
        s.push_back({Both(Ring({0, -0.1f}, 0.44f, 0.56f), [](Vec2 p) { return p.y > -0.28f; })});
        for (int i = 0; i < 5; ++i) {
            const float a = glm::radians(200.f - 55.f * float(i));
            s.push_back({Capsule(Vec2(std::cos(a), std::sin(a)) * 0.3f + Vec2(0, -0.1f), Vec2(std::cos(a), std::sin(a)) * 0.4f + Vec2(0, -0.1f), 0.035f)});
        }
        s.push_back({Capsule({0, -0.1f}, {0.34f, 0.14f}, 0.06f)});
        s.push_back({Circle({0, -0.1f}, 0.1f)});
    } else if (name == "Over-rev") {  // a flame
        s.push_back({[](Vec2 p) {
            const Vec2 q = p - Vec2(0.f, -0.22f);
            const float body = glm::length(q * Vec2(1.f, 0.9f)) - 0.34f;  // the round base
            const float top = std::abs(q.x) - 0.34f * (1.f - std::clamp(q.y, 0.f, 0.84f) / 0.84f);
            return body <= 0.f || (q.y >= 0.f && q.y <= 0.84f && top <= 0.f);
        }});
        s.push_back({Circle({0, -0.28f}, 0.14f), true});
    } else if (name == "Dash") {  // two chevrons
        for (float x : {-0.26f, 0.14f}) {
            s.push_back({Capsule({x, 0.36f}, {x + 0.26f, 0.f}, 0.085f)});
            s.push_back({Capsule({x + 0.26f, 0.f}, {x, -0.36f}, 0.085f)});
        }
    }
    return s;
}

std::vector<Stroke> AbilityStrokes(std::string_view name, int level) {
    std::vector<Stroke> s = AbilitySymbol(name);
    for (int j = 0; j < std::min(level, kAbilityLevels); ++j) {
        // Clockwise from the top, each segment a fifth of the ring less a gap.
        const float from = 90.f - 72.f * float(j) - 6.f, to = 90.f - 72.f * float(j + 1) + 6.f;
        s.push_back({Both(Ring({0, 0}, 0.78f, 0.95f), [=](Vec2 p) {
            float a = glm::degrees(std::atan2(p.y, p.x));
            while (a > from) a -= 360.f;
            while (a < to) a += 360.f;
            return a <= from && a >= to;
        })});
    }
    return s;
}

}  // namespace
Image Rasterize(const std::vector<Stroke>& strokes, int size);
namespace {

struct ShopIcon {
    const char* name;
    std::vector<Stroke> (*strokes)();
};

const std::array<ShopIcon, 2> kMissionIcons{{{"Battle Race", BattleRaceStrokes},
                                             {"Wheelie Training", WheelieTrainingStrokes}}};

const std::array<ShopIcon, 6> kShopIcons{{{"Clutch", ClutchStrokes},
                                          {"Crankshaft", CrankshaftStrokes},
                                          {"ECU", EcuStrokes},
                                          {"Empty Slot", EmptySlotStrokes},
                                          {"Fuel Intake", FuelIntakeStrokes},
                                          {"Piston", PistonStrokes}}};

// ---------------------------------------------------------------------------------------
// The renderer's output curve (tone map, then gamma 2.2) and its inverse.

float Tonemap(float x) { return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.f, 1.f); }

float Untonemap(float y) {
    y = std::clamp(y, 0.f, 0.98f);
    const float a = 2.43f * y - 2.51f, b = 0.59f * y - 0.03f, c = 0.14f * y;
    return std::max((-b - std::sqrt(b * b - 4.f * a * c)) / (2.f * a), 0.f);
}

float OutputToLinear(std::uint8_t v) { return Untonemap(std::pow(float(v) / 255.f, 2.2f)); }
float LinearToOutput(float x) { return std::pow(Tonemap(x), 1.f / 2.2f) * 255.f; }

std::uint8_t ToByte(float v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

struct Bounds {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; x1 < x0 when nothing is there
    bool empty() const { return x1 < x0; }
    float cx() const { return 0.5f * float(x0 + x1 + 1); }
    float cy() const { return 0.5f * float(y0 + y1 + 1); }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

Bounds OpaqueBounds(const Image& image, std::uint8_t threshold = 24) {
    Bounds b{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > threshold) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    if (b.x1 < 0) return {};
    return b;
}

// The lowest covered pixel among the columns x0..x1 of the matte (its x and y), or none.
std::optional<Vec2> LowestPoint(const Image& matte, int x0, int x1) {
    for (int y = matte.height - 1; y >= 0; --y)
        for (int x = std::max(x0, 0); x <= std::min(x1, matte.width - 1); ++x)
            if (matte.At(x, y).w > 128) return Vec2{float(x) + 0.5f, float(y) + 0.5f};
    return std::nullopt;
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b, Vec2 scale) {
    const Vec2 ab = b - a;
    const float t = glm::dot(ab, ab) > 0.f ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f) : 0.f;
    return glm::length((p - (a + ab * t)) / scale);
}

// The matte filtered down by `factor` into a picture of w x h, the bike's bounds centred,
// over a soft shadow along the line where its wheels meet the ground.
Image Thumbnail(const Image& matte, int factor, int w, int h) {
    const Bounds b = OpaqueBounds(matte);
    Image out{w, h, std::vector<std::uint8_t>(size_t(w) * size_t(h) * 4, 0)};
    if (b.empty()) return out;
    const int dx = int(std::lround(float(w * factor) / 2.f - b.cx()));
    const int dy = int(std::lround(float(h * factor) / 2.f - b.cy()));
    // The wheels touch the ground at the lowest points of the bike's rear and front thirds.
    const int third = b.w() / 3;
    const Vec2 offset{float(dx), float(dy)};
    const Vec2 rear = (LowestPoint(matte, b.x0, b.x0 + third).value_or(Vec2(b.x0, b.y1)) + offset) / float(factor);
    const Vec2 front = (LowestPoint(matte, b.x1 - third, b.x1).value_or(Vec2(b.x1, b.y1)) + offset) / float(factor);
    const float wheelbase = glm::length(front - rear);
    const Vec2 spread{0.16f * wheelbase, std::max(0.035f * wheelbase, 2.f)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, bl = 0, a = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const int sx = x * factor + i - dx, sy = y * factor + j - dy;
                    if (sx < 0 || sy < 0 || sx >= matte.width || sy >= matte.height) continue;
                    const glm::u8vec4 p = matte.At(sx, sy);
                    const float pa = float(p.w) / 255.f;
                    r += float(p.x) * pa;
                    g += float(p.y) * pa;
                    bl += float(p.z) * pa;
                    a += pa;
                }
            const float n = float(factor * factor);
            a /= n;
            const Vec2 at{float(x) + 0.5f, float(y) + 0.5f - spread.y * 0.4f};
            const float t = std::clamp(1.f - DistanceToSegment(at, rear, front, spread), 0.f, 1.f);
            const float shadow = 0.45f * t * t * (3.f - 2.f * t);
            // Bike over shadow (black): premultiplied colours add up.
            const float outA = a + shadow * (1.f - a);
            std::uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (outA <= 0.f) continue;
            const float k = 1.f / (n * outA);
            o[0] = ToByte(r * k);
            o[1] = ToByte(g * k);
            o[2] = ToByte(bl * k);
            o[3] = ToByte(outA * 255.f);
        }
    return out;
}

bool WritePng(const Image& image, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        std::cerr << "revline sim icons: " << file.parent_path().string() << ": " << ec.message() << "\n";
        return false;
    }
    stbi_write_png_compression_level = 9;
    return SavePng(image, file.string());
}

// ---------------------------------------------------------------------------------------
// The studio.

constexpr int kThumbWidth = 384;
constexpr int kThumbHeight = 240;
constexpr int kOversample = 3;
constexpr float kFill = 0.86f;  // of the thumbnail's width and height the bike may take

struct Studio {
    Scene scene;
    Camera* camera = nullptr;
    XeSkinLoader* loader = nullptr;
    Renderer* renderer = nullptr;

    Studio() {
        RenderWorld& world = scene.System<RenderWorld>();
        world.quality().shadows = true;
        world.quality().antiAliasing = 4;
        world.quality().targetFrameRate = 0;
        world.quality().shadowMapSize = 2048;
        RenderSettings& look = world.settings();
        look.ambientColor = {0.86f, 0.88f, 0.92f};
        look.ambientIntensity = 0.95f;
        look.groundAmbientColor = {0.50f, 0.48f, 0.46f};
        look.reflectionIntensity = 0.8f;
        look.fog = false;
        look.shadowDistance = 12.f;

        GameObject& cameraObject = scene.CreateGameObject("Icon Camera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.AddComponent<Camera>();
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 60.f;
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->skyTopColor = {0.92f, 0.93f, 0.95f};
        camera->skyHorizonColor = {0.62f, 0.64f, 0.68f};
        camera->skyBottomColor = {0.16f, 0.16f, 0.17f};

        // The camera looks at the bike's right side from ahead of it, a little from above.
        const float yaw = glm::radians(38.f), pitch = glm::radians(11.f), distance = 8.f;
        const Vec3 aim{0.f, 0.75f, 0.f};
        const Vec3 toCamera{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
        cameraObject.transform().setPosition(aim + toCamera * distance);
        cameraObject.transform().setRotation(LookRotation(-toCamera));
        camera->fieldOfView = 26.f;

        // The key light comes over the camera's left shoulder.
        const Vec3 right = glm::normalize(glm::cross(kUp, -toCamera));
        GameObject& sun = scene.CreateGameObject("Key Light");
        Light& light = sun.AddComponent<Light>();
        light.color = {1.f, 0.97f, 0.93f};
        light.intensity = 2.3f;
        light.shadows = true;
        light.shadowStrength = 0.6f;
        sun.transform().setRotation(LookRotation(-glm::normalize(toCamera - right * 0.9f + kUp * 1.3f)));

        // Ground for the suspension to find; nothing draws it.
        GameObject& ground = scene.CreateGameObject("Ground");
        ground.transform().setPosition({0.f, -0.5f, 0.f});
        ground.AddComponent<BoxCollider>().size = {40.f, 1.f, 40.f};

        GameObject& bike = scene.CreateGameObject("Bike");
        bike.transform().setPosition({0.f, 0.32f, 0.f});
        GameObject& slot = scene.CreateGameObject("Skin Loader", &bike.transform());
        loader = &slot.AddComponent<XeSkinLoader>();
        renderer = &scene.System<Renderer>();
    }

    bool Load(int xe, int skin, bool rider) {
        loader->DestroyAll();
        scene.FlushDestroyed();
        loader->LoadSkin(xe, skin);
        if (!loader->xeSkin) return false;
        for (ParticleSystem* p : loader->xeSkin->GetComponentsInChildren<ParticleSystem>(true)) p->setEnabled(false);
        if (SkinSetting* s = loader->getSkinSetting(); s && rider) s->KhoiTaoRacer(RacerSkinInformation(), false);
        // Starts run, constraints and the suspension settle.
        for (int i = 0; i < 4; ++i) scene.Tick(1.f / 60.f);
        return true;
    }

    Image Shoot() {
        camera->backgroundColor = {0.f, 0.f, 0.f, 1.f};
        renderer->Render();
        const Image overBlack = renderer->ReadPixels();
        camera->backgroundColor = {0.75f, 0.75f, 0.75f, 1.f};
        renderer->Render();
        const Image overLight = renderer->ReadPixels();
        return MatteFromTwoBackgrounds(overBlack, overLight);
    }

    // Turns the camera onto the bike and narrows it until the bike fills the picture.
    void Frame() {
        for (int pass = 0; pass < 3; ++pass) {
            const Image matte = Shoot();
            const Bounds b = OpaqueBounds(matte);
            if (b.empty()) return;
            const Vec2 size{float(matte.width), float(matte.height)};
            const Ray ray = camera->ScreenPointToRay({b.cx(), size.y - b.cy()}, size);
            camera->transform().setRotation(LookRotation(ray.direction));
            const float fill = std::max(float(b.w()) / (size.x * kFill), float(b.h()) / (size.y * kFill));
            const float half = std::atan(std::tan(glm::radians(camera->fieldOfView) / 2.f) * fill);
            camera->fieldOfView = std::clamp(glm::degrees(2.f * half), 5.f, 80.f);
        }
    }
};

int RenderSkinIcons(const fs::path& out, const std::string& onlyBike, bool rider) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!catalogue || catalogue->Length() == 0) {
        std::cerr << "revline sim icons: no bike catalogue in " << ContentFolder().string() << "\n";
        return 1;
    }
    Studio studio;
    WindowOptions windowOptions;
    windowOptions.title = "RevLine icons";
    windowOptions.width = kThumbWidth * kOversample;
    windowOptions.height = kThumbHeight * kOversample;
    windowOptions.resizable = false;
    windowOptions.hidden = true;
    windowOptions.targetFrameRate = 0;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(windowOptions, &error);
    if (!window) {
        std::cerr << "revline sim icons: no window: " << error << " (run it under xvfb-run without a display)\n";
        return 1;
    }
    if (!studio.renderer->Attach(*window)) {
        std::cerr << "revline sim icons: the renderer could not be set up (see the log)\n";
        return 1;
    }
    const glm::ivec2 drawn = window->drawableSize();
    if (drawn.x != windowOptions.width || drawn.y != windowOptions.height) {
        std::cerr << "revline sim icons: the window is " << drawn.x << "x" << drawn.y << " pixels, not "
                  << windowOptions.width << "x" << windowOptions.height << "\n";
        studio.renderer->Detach();
        return 1;
    }
    int code = 0, written = 0;
    for (int xe = 0; xe < catalogue->Length(); ++xe) {
        auto bike = catalogue->getXeInformationSO(xe);
        if (!bike || (!onlyBike.empty() && bike->xeName != onlyBike)) continue;
        bool framed = false;
        for (int s = 0; s < bike->skinLength(); ++s) {
            const SkinItem& skin = bike->skinItemLists[size_t(s)];
            if (skin.SkinIcon.empty()) continue;
            if (!studio.Load(xe, s, rider)) {
                std::cerr << "revline sim icons: " << bike->xeName << " / " << skin.SkinName << ": no skin (see the log)\n";
                code = 1;
                continue;
            }
            // Every paint of a bike is the same shape: one framing serves them all.
            if (!framed) studio.Frame();
            framed = true;
            const Image thumb = Thumbnail(studio.Shoot(), kOversample, kThumbWidth, kThumbHeight);
            const fs::path file = out / (skin.SkinIcon + ".png");
            if (!WritePng(thumb, file)) {
                code = 1;
                continue;
            }
            ++written;
            std::cout << file.string() << "\n";
        }
    }
    studio.loader->DestroyAll();
    studio.renderer->Detach();
    if (written == 0 && code == 0) {
        std::cerr << "revline sim icons: no bike" << (onlyBike.empty() ? "" : " named '" + onlyBike + "'") << "\n";
        return 1;
    }
    return code;
}

int DrawItemIcons(const fs::path& out) {
    for (const std::string& name : ShopIconNames()) {
        const fs::path file = out / "Item Shop" / "Icons" / (name + ".png");
        if (!WritePng(DrawShopIcon(name, 256), file)) return 1;
        std::cout << file.string() << "\n";
    }
    for (const char* name : kAbilityIconNames)
        for (int level = 1; level <= kAbilityLevels; ++level) {
            const fs::path file = out / "Ability Icons" / (std::string(name) + " " + std::to_string(level) + ".png");
            if (!WritePng(DrawAbilityIcon(name, level, 128), file)) return 1;
            std::cout << file.string() << "\n";
        }
    for (const ShopIcon& icon : kMissionIcons) {
        const fs::path file = out / "Mission Icons" / (std::string(icon.name) + ".png");
        if (!WritePng(DrawShopIcon(icon.name, 128), file)) return 1;
        std::cout << file.string() << "\n";
    }
    return 0;
}

int IconsMain(int argc, char** argv) {
    cxxopts::Options options("revline sim icons",
                             "Render a thumbnail of every bike paint and draw the shop's part symbols as PNG files.\n"
                             "Bike thumbnails need a window (without a display: xvfb-run -a revline sim icons ...).");
    options.add_options()
        ("out", "content folder to write into (default: the game's content folder)", cxxopts::value<std::string>())
        ("content-dir", "folder of the game's content to read", cxxopts::value<std::string>())
        ("only", "'skins', 'items' or 'all'", cxxopts::value<std::string>()->default_value("all"))
        ("bike", "only the paints of the catalogue bike of this name", cxxopts::value<std::string>())
        ("rider", "seat a rider on the bikes")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim icons: " << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help() << "\n";
        return 0;
    }
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim icons: unexpected argument '" << args.unmatched().front() << "'\n";
        return 2;
    }
    const std::string only = args["only"].as<std::string>();
    if (only != "skins" && only != "items" && only != "all") {
        std::cerr << "revline sim icons: --only takes skins, items or all\n";
        return 2;
    }
    if (args.count("content-dir")) SetContentFolder(args["content-dir"].as<std::string>());
    const fs::path out = args.count("out") ? fs::path(args["out"].as<std::string>()) : ContentFolder();
    int code = 0;
    if (only != "skins") code = DrawItemIcons(out);
    if (code == 0 && only != "items")
        code = RenderSkinIcons(out, args.count("bike") ? args["bike"].as<std::string>() : std::string(),
                               args.count("rider") > 0);
    return code;
}

const bool registered =
    RegisterSimTool("icons", "render the bike paint thumbnails and draw the shop's part symbols (PNG)", IconsMain);

}  // namespace

const std::vector<std::string>& ShopIconNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const ShopIcon& icon : kShopIcons) v.emplace_back(icon.name);
        return v;
    }();
    return names;
}

Image DrawShopIcon(std::string_view name, int size) {
    const ShopIcon* icon = nullptr;
    for (const ShopIcon& i : kShopIcons)
        if (name == i.name) icon = &i;
    for (const ShopIcon& i : kMissionIcons)
        if (name == i.name) icon = &i;
    if (!icon || size <= 0) return {};
    return Rasterize(icon->strokes(), size);
}

Image DrawAbilityIcon(std::string_view name, int level, int size) {
    if (std::find(kAbilityIconNames.begin(), kAbilityIconNames.end(), name) == kAbilityIconNames.end() || size <= 0) return {};
    return Rasterize(AbilityStrokes(name, level), size);
}

Image Rasterize(const std::vector<Stroke>& strokes, int size) {
    constexpr int kGrid = 6;  // samples per pixel along each axis
    Image image{size, size, std::vector<std::uint8_t>(size_t(size) * size_t(size) * 4, 0)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    const Vec2 p{(float(x) + (float(i) + 0.5f) / kGrid) / float(size) * 2.f - 1.f,
                                 1.f - (float(y) + (float(j) + 0.5f) / kGrid) / float(size) * 2.f};
                    bool painted = false;
                    for (const Stroke& s : strokes)
                        if (s.shape(p)) painted = !s.cut;
                    covered += painted;
                }
            if (covered == 0) continue;
            std::uint8_t* o = &image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            o[0] = o[1] = o[2] = 255;
            o[3] = ToByte(255.f * float(covered) / float(kGrid * kGrid));
        }
    return image;
}

Image MatteFromTwoBackgrounds(const Image& overBlack, const Image& overLight) {
    if (overBlack.empty() || overBlack.width != overLight.width || overBlack.height != overLight.height) return {};
    const int w = overBlack.width, h = overBlack.height;
    // The two backgrounds in linear light, from the four corners.
    Vec3 dark{0.f}, light{0.f};
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        const glm::u8vec4 d = overBlack.At(x, y), l = overLight.At(x, y);
        for (int c = 0; c < 3; ++c) {
            dark[c] += OutputToLinear(d[c]) / 4.f;
            light[c] += OutputToLinear(l[c]) / 4.f;
        }
    }
    Image matte{w, h, std::vector<std::uint8_t>(size_t(w) * size_t(h) * 4, 0)};
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const std::uint8_t* d = &overBlack.rgba[i * 4];
        const std::uint8_t* l = &overLight.rgba[i * 4];
        std::uint8_t* o = &matte.rgba[i * 4];
        if (d[0] == l[0] && d[1] == l[1] && d[2] == l[2]) {  // nothing of the background shows
            o[0] = d[0], o[1] = d[1], o[2] = d[2], o[3] = 255;
            continue;
        }
        // Each channel is coverage * colour + (1 - coverage) * background.
        float through = 0.f;
        Vec3 lin0;
        for (int c = 0; c < 3; ++c) {
            lin0[c] = OutputToLinear(d[c]);
            through += (OutputToLinear(l[c]) - lin0[c]) / std::max(light[c] - dark[c], 1e-3f) / 3.f;
        }
        // Eight-bit steps near the top of the tone curve are coarse: a few per cent either way
        // is background or solid.
        const float alpha = std::clamp((1.f - through - 0.04f) / 0.92f, 0.f, 1.f);
        if (alpha <= 0.f) continue;
        for (int c = 0; c < 3; ++c) o[c] = ToByte(LinearToOutput((lin0[c] - (1.f - alpha) * dark[c]) / alpha));
        o[3] = ToByte(alpha * 255.f);
    }
    return matte;
}

}  // namespace rl
