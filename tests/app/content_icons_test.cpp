// The pictures the content names for bike paints ("SkinIcon") and shop parts ("itemIcon") are
// there as "<content>/<path>.png": readable, of a sane size, a shape on a transparent
// background, and every paint of a bike showing its own colours. They are made by
// `revline sim icons` (scripts/gen-icons); a failure here usually means that was not run
// after a paint or a part was added.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/IconStudio.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/Resources.h"
#include "platform/render/Image.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Gathers the picture names that the content's JSON files give under a key, loads them as PNGs and
// measures their pixels. CollectStrings walks one parsed file to any depth and adds to a shared
// set, so a name used twice is checked once; NamedInResources feeds it the files under resources.
// The first test judges size, shape and transparency, and the second compares the paints of a bike
// pair by pair. The third reads no files: it builds two small frames through Output and checks
// what MatteFromTwoBackgrounds recovers from them.
void CollectStrings(const nlohmann::json& j, const std::string& key, std::set<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k == key && v.is_string() && !v.get<std::string>().empty()) out.insert(v.get<std::string>());
            CollectStrings(v, key, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) CollectStrings(v, key, out);
    }
}

// Every value of `key` anywhere in the content's resource files.
std::set<std::string> NamedInResources(const std::string& key) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(ContentFolder() / "resources")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The last argument turns parse exceptions off, so a broken file comes back as a discarded
        // value. It is reported and skipped, and the scan goes on to the remaining files.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) {
            ADD_FAILURE() << entry.path() << " is not JSON";
            continue;
        }
        CollectStrings(j, key, names);
    }
    return names;
}

// The ending is joined to the name as text before the path is built, because names in the content
// carry no extension. An empty optional means the picture could not be loaded, and callers must
// test for it before reading pixels.
std::optional<Image> LoadNamed(const std::string& path) {
    return LoadImageFile((ContentFolder() / (path + ".png")).string());
}

struct IconKind {
    const char* key;
    int minWidth, maxWidth;
    bool white;  // a symbol the interface tints
};

const IconKind kKinds[] = {
    {"SkinIcon", 128, 1024, false},
    {"itemIcon", 64, 512, true},
};

TEST(ContentIcons, EveryNamedPictureIsATransparentPng) {
    for (const IconKind& kind : kKinds) {
        const std::set<std::string> names = NamedInResources(kind.key);
        // Without this check a renamed key would give an empty set, and the loop below would pass
        // without looking at a single picture.
        EXPECT_FALSE(names.empty()) << "nothing in the content names a " << kind.key;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(kind.key) + " \"" + name + "\"");
            const std::optional<Image> image = LoadNamed(name);
            ASSERT_TRUE(image) << "no readable " << name << ".png in " << ContentFolder();
            EXPECT_GE(image->width, kind.minWidth);
            EXPECT_LE(image->width, kind.maxWidth);
            // Together with the next check this keeps the shape between 2:1 and square: a picture
            // 256 wide must be 128 to 256 high.
            EXPECT_GE(image->height * 2, image->width) << "too flat";
            EXPECT_LE(image->height, image->width) << "taller than wide";
            for (auto [x, y] : {std::pair{0, 0}, {image->width - 1, 0}, {0, image->height - 1},
                                {image->width - 1, image->height - 1}})
                EXPECT_EQ(image->At(x, y).w, 0) << "corner " << x << "," << y << " is not transparent";
            int solid = 0, notWhite = 0;
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x) {
                    const glm::u8vec4 p = image->At(x, y);
                    // The comparison adds 0 or 1. Solid needs alpha above 200, while notWhite
                    // counts any pixel with some alpha, so even the faint edge of a white symbol
                    // must have its colour channels at 250 or more.
                    solid += p.w > 200;
                    notWhite += p.w > 0 && (p.x < 250 || p.y < 250 || p.z < 250);
                }
            const int pixels = image->width * image->height;
            // For a 128 by 128 picture, 16384 pixels, the solid count must be above 819 and below
            // 14745.
            EXPECT_GT(solid, pixels / 20) << "next to nothing is drawn";
            EXPECT_LT(solid, pixels * 9 / 10) << "a filled box rather than a shape";
            if (kind.white) {
                EXPECT_EQ(notWhite, 0) << "a symbol that is not white";
            }
        }
    }
}

TEST(ContentIcons, EveryPaintOfEveryBikeHasItsOwnThumbnail) {
    const std::set<std::string> named = NamedInResources("SkinIcon");
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue);
    ASSERT_GT(catalogue->Length(), 0);
    for (int xe = 0; xe < catalogue->Length(); ++xe) {
        auto bike = catalogue->getXeInformationSO(xe);
        ASSERT_TRUE(bike);
        std::map<std::string, Image> thumbs;
        for (const SkinItem& skin : bike->skinItemLists) {
            SCOPED_TRACE(bike->xeName + " / " + skin.SkinName);
            ASSERT_FALSE(skin.SkinIcon.empty()) << "a paint without a thumbnail";
            // Ties the catalogue to the names found in the resource files, which are the ones the
            // picture test above examines.
            EXPECT_TRUE(named.count(skin.SkinIcon));
            std::optional<Image> image = LoadNamed(skin.SkinIcon);
            ASSERT_TRUE(image);
            thumbs[skin.SkinName] = std::move(*image);
        }
        // Two paints of one bike differ clearly where both are solid.
        for (auto a = thumbs.begin(); a != thumbs.end(); ++a)
            for (auto b = std::next(a); b != thumbs.end(); ++b) {
                // The loops below read both pictures at the same coordinates within the first
                // one's size, so unequal sizes must stop the test here.
                ASSERT_EQ(a->second.width, b->second.width);
                ASSERT_EQ(a->second.height, b->second.height);
                int both = 0, differing = 0;
                for (int y = 0; y < a->second.height; ++y)
                    for (int x = 0; x < a->second.width; ++x) {
                        const glm::u8vec4 p = a->second.At(x, y), q = b->second.At(x, y);
                        // Pixels that are not nearly opaque in both pictures are left out, so soft
                        // edges and background do not count as a likeness or a difference.
                        if (p.w < 250 || q.w < 250) continue;
                        ++both;
                        // The three channel distances are summed before the comparison with 90.
                        // (200,40,40) against (40,40,200) gives 320 and counts; a grey of 100
                        // against one of 120 gives 60 and does not.
                        differing += std::abs(int(p.x) - int(q.x)) + std::abs(int(p.y) - int(q.y)) +
                                         std::abs(int(p.z) - int(q.z)) >
                                     90;
                    }
                // More than a fiftieth of the shared solid pixels must differ: with 5000 shared,
                // at least 101. If no pixel is solid in both, this is 0 > 0 and fails as well.
                EXPECT_GT(differing, both / 50)
                    << bike->xeName << ": " << a->first << " and " << b->first << " look the same";
            }
    }
}

// The studio's matte: a frame drawn over black and over a light grey gives back coverage and
// colour. The frames are made here as the renderer's output curve makes them.
float Output(float linear) {
    const float x = linear;
    // The curve gives 0 for black and would pass 1 for very bright input, hence the clamp, which
    // also keeps the result within a byte after scaling. The test's light grey of 0.52 becomes
    // about 0.63 here and about 206 after the power and the scaling.
    const float t = std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.f, 1.f);
    return std::pow(t, 1.f / 2.2f) * 255.f;
}

TEST(ContentIcons, TheMatteRecoversCoverageAndColour) {
    struct Case {
        float coverage;
        Vec3 colour;  // linear
    };
    const Case cases[] = {{1.f, {0.9f, 0.1f, 0.05f}}, {0.f, {0.5f, 0.5f, 0.5f}}, {0.5f, {0.04f, 0.04f, 0.04f}},
                          {0.25f, {0.8f, 0.8f, 0.2f}}, {0.75f, {0.2f, 0.3f, 0.9f}}};
    const float light = 0.52f;  // linear grey
    const int n = int(std::size(cases));
    // One pixel per case in the middle row; the corners are background.
    Image black{n + 2, 3, std::vector<std::uint8_t>(size_t(n + 2) * 3 * 4, 255)};
    Image grey = black;
    // Writes the colour channels only; alpha stays at the 255 the image was filled with. Pixels
    // lie row by row, four bytes each, so (2,1) in a picture 7 wide starts at byte (7 + 2) * 4 =
    // 36.
    auto set = [](Image& image, int x, int y, Vec3 linear) {
        std::uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::lround(Output(linear[c])));
    };
    // The background goes over the whole frame first, and the case pixels then replace part of the
    // middle row. In the other order they would be wiped out.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < n + 2; ++x) {
            set(black, x, y, Vec3(0.f));
            set(grey, x, y, Vec3(light));
        }
    for (int i = 0; i < n; ++i) {
        // Mixing is done in linear light, before the output curve. For coverage 0.5 and colour
        // 0.04, the black frame gets 0.02 and the grey one 0.02 + 0.26 = 0.28.
        const Case& c = cases[i];
        set(black, i + 1, 1, c.colour * c.coverage);
        set(grey, i + 1, 1, c.colour * c.coverage + Vec3(light * (1.f - c.coverage)));
    }
    const Image matte = MatteFromTwoBackgrounds(black, grey);
    ASSERT_EQ(matte.width, n + 2);
    EXPECT_EQ(matte.At(0, 0).w, 0);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("coverage " + std::to_string(c.coverage));
        const glm::u8vec4 p = matte.At(i + 1, 1);
        EXPECT_NEAR(p.w, c.coverage * 255.f, 12.f);
        // At zero coverage the colour is multiplied away and both frames show plain background, so
        // there is no colour to recover. Elsewhere the full colour is expected, not one darkened
        // by its coverage.
        if (c.coverage > 0.f) {
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], Output(c.colour[ch]), 12.f) << "channel " << ch;
        }
    }
}

}  // namespace
}  // namespace rl
