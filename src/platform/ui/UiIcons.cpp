/*
 * Draws named icons and striped flags into RGBA images without any picture files. A name selects a
 * signed distance function, negative inside the shape and positive outside, which is sampled at
 * each pixel's centre and turned into coverage, giving edges about one pixel of smoothing at the
 * requested height. Flags parse a short description into stripes and an optional emblem, whose
 * shape goes through the same coverage step. An unknown name or a malformed description yields no
 * image.
 */
#include "platform/ui/UiIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace rl {
namespace {

using Sdf = std::function<float(Vec2)>;  // signed distance in icon units (the icon spans -1..1)

// Projects the point onto the line and clamps to the ends, so a stroke made from this distance has
// round caps. The two ends must differ, since equal ones divide by zero.
float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h);
}

// Joints come out round because the nearest segment wins before the radius is taken off. Fewer
// than two points leave the distance huge, so nothing is drawn.
float Polyline(Vec2 p, const std::vector<Vec2>& pts, float radius) {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, Segment(p, pts[i], pts[i + 1]));
    return d - radius;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a horizontal ray from the point crosses, so an odd number of crossings means
// inside, whichever way round the points are listed. At least one point is needed.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // One comparison includes equality and the other does not, so a ray through a corner
        // shared by two edges is not counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Box(Vec2 p, Vec2 center, Vec2 half) {
    const Vec2 q = glm::abs(p - center) - half;
    // The first term measures outside the box, the second inside. At the centre of a box with half
    // size (0.6, 0.45), the first is 0 and the second is -0.45, the nearest side.
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f);
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and turns 36 degrees per point; even points lie on the outer radius
        // and odd ones on the inner, which makes five tips.
        const float a = std::numbers::pi_v<float> / 2.f + float(i) * std::numbers::pi_v<float> / 5.f;
        const float r = i % 2 ? inner : outer;
        pts.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return pts;
}

// Shapes combine by arithmetic on distances: min joins two, max keeps their overlap, and max with
// a negated distance cuts one out. The lambdas capture by value because they are called after this
// function has returned.
std::optional<Sdf> Symbol(std::string_view name) {
    const float t = 0.14f;  // stroke half-width
    if (name == "circle") return Sdf([](Vec2 p) { return glm::length(p) - 0.9f; });
    // A band of half-width 0.15 around radius 0.75, so it runs from 0.6 to 0.9.
    if (name == "ring") return Sdf([](Vec2 p) { return std::abs(glm::length(p) - 0.75f) - 0.15f; });
    if (name == "check") return Sdf([t](Vec2 p) { return Polyline(p, {{-0.65f, 0.02f}, {-0.2f, -0.45f}, {0.68f, 0.5f}}, t); });
    if (name == "cross")
        return Sdf([t](Vec2 p) {
            return std::min(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}), Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f})) - t;
        });
    if (name == "plus")
        return Sdf([t](Vec2 p) {
            return std::min(Segment(p, {-0.7f, 0.f}, {0.7f, 0.f}), Segment(p, {0.f, -0.7f}, {0.f, 0.7f})) - t;
        });
    if (name == "minus") return Sdf([t](Vec2 p) { return Segment(p, {-0.7f, 0.f}, {0.7f, 0.f}) - t; });
    auto chevron = [t](float angle) {
        return Sdf([t, angle](Vec2 p) {
            // Turning the point back by the angle turns the drawn shape forward by it. For the up
            // arrow, (0, 0.35) becomes (0.35, 0), the tip.
            const float c = std::cos(-angle), s = std::sin(-angle);
            const Vec2 q(c * p.x - s * p.y, s * p.x + c * p.y);  // pointing right once turned back
            return Polyline(q, {{-0.25f, 0.6f}, {0.35f, 0.f}, {-0.25f, -0.6f}}, t);
        });
    };
    const float pi = std::numbers::pi_v<float>;
    if (name == "arrow-right") return chevron(0.f);
    if (name == "arrow-up") return chevron(pi / 2.f);
    if (name == "arrow-left") return chevron(pi);
    if (name == "arrow-down") return chevron(-pi / 2.f);
    if (name == "play") return Sdf([](Vec2 p) { return Polygon(p, {{-0.55f, 0.7f}, {0.75f, 0.f}, {-0.55f, -0.7f}}); });
    if (name == "star") return Sdf([](Vec2 p) { return Polygon(p, StarPoints({0.f, -0.05f}, 0.95f, 0.4f)); });
    if (name == "coin")
        return Sdf([](Vec2 p) {
            const float r = glm::length(p);
            // The second term is positive only for radii between 0.56 and 0.68, which leaves that
            // ring empty.
            return std::max(r - 0.9f, -std::abs(r - 0.62f) + 0.06f);  // a disc with a groove near its rim
        });
    if (name == "lock")
        return Sdf([](Vec2 p) {
            const float body = Box(p, {0.f, -0.3f}, {0.6f, 0.45f}) - 0.08f;
            // A full ring whose lower half falls within the body, so the union shows only an arch
            // above it.
            const float shackle = std::abs(glm::length(p - Vec2(0.f, 0.2f)) - 0.38f) - 0.11f;
            return std::min(body, p.y > 0.15f ? shackle : std::max(shackle, Box(p, {0.f, 0.f}, {0.6f, 0.6f})));
        });
    if (name == "gear")
        return Sdf([](Vec2 p) {
            const float r = glm::length(p);
            const float a = std::atan2(p.y, p.x);
            // The cosine repeats eight times per turn, giving eight teeth that reach 0.9 with gaps
            // down to 0.7; the next line also cuts the hole of radius 0.28.
            const float teeth = std::cos(a * 8.f) > 0.3f ? 0.9f : 0.7f;
            return std::max(r - teeth, 0.28f - r);
        });
    if (name == "home")
        return Sdf([](Vec2 p) {
            const float roof = Polygon(p, {{-0.9f, 0.05f}, {0.f, 0.85f}, {0.9f, 0.05f}});
            const float walls = Box(p, {0.f, -0.4f}, {0.6f, 0.45f});
            const float door = Box(p, {0.f, -0.55f}, {0.16f, 0.3f});
            return std::max(std::min(roof, walls), -door);
        });
    if (name == "podium")
        return Sdf([](Vec2 p) {
            // First place in the middle and highest, second on the left, third on the right,
            // a star over the winner's step.
            const float first = Box(p, {0.f, -0.3f}, {0.26f, 0.58f});
            // The three steps share a floor at y -0.88 (centre minus half height), with tops at
            // 0.28, -0.12 and -0.36. Changing a height means moving the centre too, or the step
            // leaves the floor.
            const float second = Box(p, {-0.6f, -0.5f}, {0.26f, 0.38f});
            const float third = Box(p, {0.6f, -0.62f}, {0.26f, 0.26f});
            const float star = Polygon(p, StarPoints({0.f, 0.6f}, 0.34f, 0.14f));
            return std::min({first, second, third, star});
        });
    if (name == "restart")
        return Sdf([pi](Vec2 p) {
            const float a = std::atan2(p.y, p.x);
            float arc = std::abs(glm::length(p) - 0.62f) - 0.13f;
            // Angles run counterclockwise from the right, so this opens the ring from 45 to about
            // 112 degrees. A distance of 1 is far enough outside to give no coverage.
            if (a > pi * 0.25f && a < pi * 0.62f) arc = 1.f;  // the gap the arrow points across
            const float head = Polygon(p, {{0.12f, 0.95f}, {0.58f, 0.58f}, {0.12f, 0.2f}});
            return std::min(arc, head);
        });
    return std::nullopt;
}

// Accepts exactly "#rrggbb" in either case and returns an opaque colour; "#ff8000" gives about (1,
// 0.502, 0).
std::optional<Vec4> HexColor(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    Vec4 c(1.f);
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char ch = char(std::tolower(static_cast<unsigned char>(s[size_t(1 + 2 * i + k)])));
            const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        c[i] = float(v) / 255.f;
    }
    return c;
}

// The loop runs one past the last character to push the final piece, so the result has at least
// one entry, even for empty input, and empty pieces are kept. The pieces are views into the input,
// which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char by) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == by) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Does no bounds check: the pixel must lie in the image and the buffer must already have its full
// size.
void Put(Image& img, int x, int y, Vec4 c) {
    const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
    for (int k = 0; k < 4; ++k) img.rgba[i + size_t(k)] = std::uint8_t(std::lround(std::clamp(c[k], 0.f, 1.f) * 255.f));
}

std::optional<Image> Flag(std::string_view description, int height) {
    // "h:#a,#b,#c;star=#d"
    const auto parts = Split(description, ';');
    if (parts[0].size() < 3 || (parts[0][0] != 'h' && parts[0][0] != 'v') || parts[0][1] != ':') return std::nullopt;
    const bool horizontal = parts[0][0] == 'h';
    std::vector<Vec4> stripes;
    for (std::string_view c : Split(parts[0].substr(2), ',')) {
        // An empty stripe fails here too, so the list holds at least one colour when the drawing
        // loop indexes it.
        const auto color = HexColor(c);
        if (!color) return std::nullopt;
        stripes.push_back(*color);
    }
    std::optional<Sdf> emblem;
    Vec4 emblemColor(1.f);
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto kv = Split(parts[i], '=');
        if (kv.size() != 2) return std::nullopt;
        const auto color = HexColor(kv[1]);
        if (!color) return std::nullopt;
        emblemColor = *color;
        // With several emblems the last one wins, both shape and colour.
        if (kv[0] == "star") emblem = Sdf([](Vec2 p) { return Polygon(p, StarPoints({0.f, -0.03f}, 0.62f, 0.25f)); });
        else if (kv[0] == "disc") emblem = Sdf([](Vec2 p) { return glm::length(p) - 0.55f; });
        // Crosses run over the whole flag (x spans -1.5 to 1.5); the Nordic one sits towards the hoist.
        else if (kv[0] == "cross") emblem = Sdf([](Vec2 p) { return std::min(std::abs(p.x), std::abs(p.y)) - 0.2f; });
        else if (kv[0] == "nordic") emblem = Sdf([](Vec2 p) { return std::min(std::abs(p.x + 0.45f), std::abs(p.y)) - 0.18f; });
        else return std::nullopt;
    }
    Image img;
    img.height = std::max(height, 4);
    // Integer division rounds an odd height's width down: 5 gives 7.
    img.width = img.height * 3 / 2;
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    const float unitsPerPixel = 2.f / float(img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float along = horizontal ? (float(y) + 0.5f) / float(img.height) : (float(x) + 0.5f) / float(img.width);
            // With three horizontal stripes and height 24, row 8 gives 8.5 / 24 * 3 = 1.06, the
            // second stripe from the top. The min guards the index against rounding up to the
            // count.
            Vec4 c = stripes[std::min(size_t(along * float(stripes.size())), stripes.size() - 1)];
            if (emblem) {
                // Rows count downward while shapes have y upward, hence the flipped sign.
                const Vec2 p((float(x) + 0.5f - float(img.width) * 0.5f) * unitsPerPixel,
                             (float(img.height) * 0.5f - float(y) - 0.5f) * unitsPerPixel);
                const float cover = std::clamp(0.5f - (*emblem)(p) / unitsPerPixel, 0.f, 1.f);
                c = glm::mix(c, emblemColor, cover);
            }
            Put(img, x, y, c);
        }
    return img;
}

}  // namespace

std::optional<Image> MakeUiIcon(std::string_view name, int height) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("flag:", 0) == 0) return Flag(name.substr(5), height);
    const auto sdf = Symbol(name);
    if (!sdf) return std::nullopt;
    Image img;
    img.width = img.height = std::max(height, 4);
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    const float unitsPerPixel = 2.f / float(img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Maps pixel centres to -1..1 with y upward: at height 4, the top left pixel lands on
            // (-0.75, 0.75).
            const Vec2 p((float(x) + 0.5f) * unitsPerPixel - 1.f, 1.f - (float(y) + 0.5f) * unitsPerPixel);
            // Distance in pixels becomes coverage: 0.5 on the outline, 1 from half a pixel inside,
            // 0 from half a pixel outside.
            const float cover = std::clamp(0.5f - (*sdf)(p) / unitsPerPixel, 0.f, 1.f);
            // The shape lives in alpha alone and the colour stays white, unlike flags, which are
            // opaque throughout.
            Put(img, x, y, Vec4(1.f, 1.f, 1.f, cover));
        }
    return img;
}

}  // namespace rl
