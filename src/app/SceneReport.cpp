/*
 * Follows every object of a scene through a run and prints which ones moved, appeared or were
 * destroyed. The constructor takes a baseline sample; each later Sample updates the per-object
 * tracks, and Print compares them with the objects still alive. Tracks are keyed by object id, so
 * an object's path and positions stay known after it is destroyed.
 */
#include "app/SceneReport.h"

#include <algorithm>
#include <string>
#include <vector>
#include <functional>

#include "platform/core/NumberText.h"

namespace rl {
namespace {

// Visits a parent before its children, starting from each root.
void ForEachObject(Scene& scene, const std::function<void(GameObject&)>& visit) {
    std::function<void(Transform&)> walk = [&](Transform& t) {
        visit(t.gameObject());
        for (Transform* c : t.children()) walk(*c);
    };
    for (GameObject* root : scene.roots()) walk(root->transform());
}

std::string VecText(Vec3 v) {
    return "(" + FormatF2(v.x) + ", " + FormatF2(v.y) + ", " + FormatF2(v.z) + ")";
}

}  // namespace

SceneReport::SceneReport(Scene& scene) : scene_(scene) {
    // Ends as the highest id present at the start, in spite of the name. Sample counts a larger id
    // as created during the run.
    ForEachObject(scene_, [&](GameObject& o) { firstIdAtStart_ = std::max(firstIdAtStart_, o.id()); });
    Sample();
    // The baseline sample is not a frame of the run.
    frames_ = 0;
}

void SceneReport::Sample() {
    ++frames_;
    ForEachObject(scene_, [&](GameObject& o) {
        Track& t = tracks_[o.id()];
        const Vec3 p = o.transform().position();
        // The path is taken at first sight and kept, so later renaming or moving to another parent
        // does not change it.
        if (!t.seen) {
            t.seen = true;
            t.path = o.transform().PathFrom(nullptr);
            t.first = p;
            t.lowest = t.highest = p.y;
            if (o.id() > firstIdAtStart_) ++createdDuringRun_;
        }
        t.last = p;
        t.lowest = std::min(t.lowest, p.y);
        t.highest = std::max(t.highest, p.y);
    });
}

void SceneReport::Print(std::ostream& out) const {
    const FrameTime& time = scene_.time();
    out << "frames: " << time.frameCount << "\n";
    out << "game time: " << FormatF2(float(time.time)) << " s\n";
    // Adding 0.5 rounds to the nearest whole step: 49.9999 from float division prints as 50, not
    // 49.
    out << "physics steps: " << int(time.fixedTime / time.fixedDeltaTime + 0.5) << " of "
        << FormatFloat(time.fixedDeltaTime) << " s\n";
    out << "objects now: " << scene_.objectCount() << " (" << createdDuringRun_ << " created during the run)\n";
    std::map<std::uint64_t, bool> alive;
    ForEachObject(scene_, [&](GameObject& o) { alive[o.id()] = true; });
    int still = 0, carried = 0;
    std::vector<std::string> shown;  // moved objects; their children went with them
    for (const auto& track : tracks_) {
        const auto id = track.first;
        const auto& t = track.second;
        // The height range catches an object that went up and landed where it began, which first
        // and last positions alone would miss.
        const bool moved = glm::length(t.last - t.first) > 0.01f || t.highest - t.lowest > 0.01f;
        const bool gone = !alive.count(id);
        // An object made during the run is listed even if it never moved.
        if (!moved && !gone && id <= firstIdAtStart_) {
            ++still;
            continue;
        }
        // The slash keeps siblings apart: "Bike/Wheel" is under "Bike", "Bike2/Wheel" is not. This
        // finds parents already listed, and the tracks come in id order, so a parent with a higher
        // id than its child does not hide it.
        const bool underShown = std::any_of(shown.begin(), shown.end(), [&](const std::string& parent) {
            return t.path.size() > parent.size() && t.path.compare(0, parent.size() + 1, parent + "/") == 0;
        });
        // A destroyed part gets its own line even under a listed parent.
        if (underShown && !gone) {
            ++carried;
            continue;
        }
        shown.push_back(t.path);
        out << "  " << t.path << ": " << VecText(t.first) << " -> " << VecText(t.last);
        if (t.highest - t.lowest > 0.005f) out << ", height " << FormatF2(t.lowest) << ".." << FormatF2(t.highest);
        if (gone) out << " (destroyed)";
        out << "\n";
    }
    if (carried > 0) out << "  (" << carried << " parts moved with their objects)\n";
    if (still > 0) out << "  (" << still << " other objects stayed where they were)\n";
}

}  // namespace rl
