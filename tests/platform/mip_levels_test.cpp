// Mipmap levels made on the CPU: the chain's sizes, how each level samples the one above
// (2x2 averages for even sizes, the bilinear tap at the texel centre for odd ones), sRGB
// colour averaged as light, and, under Xvfb, the same texels as the GL driver's own
// glGenerateMipmap makes for the same pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/render/Image.h"
#include "platform/render/MipLevels.h"
#include "support/RenderWindowFixture.h"

namespace rl {
namespace {

Image Filled(int width, int height, glm::u8vec4 colour) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {colour.x, colour.y, colour.z, colour.w});
    return image;
}

// Columns alternate between two colours.
Image Stripes(int width, int height, glm::u8vec4 even, glm::u8vec4 odd) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::u8vec4 c = x % 2 ? odd : even;
            image.rgba.insert(image.rgba.end(), {c.x, c.y, c.z, c.w});
        }
    return image;
}

TEST(MipLevels, TheChainHalvesEachSideRoundingDownToOnePixel) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> levels;
    };
    const Case cases[] = {
        {1, 1, {}},
        {2, 2, {{1, 1}}},
        {4, 4, {{2, 2}, {1, 1}}},
        {192, 128, {{96, 64}, {48, 32}, {24, 16}, {12, 8}, {6, 4}, {3, 2}, {1, 1}}},
        {5, 1, {{2, 1}, {1, 1}}},
        {1, 3, {{1, 1}}},
        {384, 240, {{192, 120}, {96, 60}, {48, 30}, {24, 15}, {12, 7}, {6, 3}, {3, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<Image> levels = MakeMipLevels(Filled(c.width, c.height, {10, 20, 30, 40}), false);
        ASSERT_EQ(levels.size(), c.levels.size()) << c.width << "x" << c.height;
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].width, c.levels[i].first) << c.width << "x" << c.height << " level " << i + 1;
            EXPECT_EQ(levels[i].height, c.levels[i].second) << c.width << "x" << c.height << " level " << i + 1;
            EXPECT_EQ(levels[i].rgba.size(), size_t(levels[i].width * levels[i].height * 4));
            EXPECT_EQ(levels[i].At(0, 0), glm::u8vec4(10, 20, 30, 40)) << "a flat picture stays flat";
        }
    }
    EXPECT_TRUE(MakeMipLevels(Image{}, false).empty());
}

TEST(MipLevels, EachLevelSamplesTheOneAboveAtItsTexelCentres) {
    struct Case {
        const char* what;
        Image top;
        bool srgb;
        glm::u8vec4 expected;  // every texel of level 1
    };
    const glm::u8vec4 black{0, 0, 0, 0}, white{255, 255, 255, 255};
    const Case cases[] = {
        // Linear values: (0 + 255) / 2 = 127.5, rounded to the nearest.
        {"even, linear", Stripes(4, 2, black, white), false, {128, 128, 128, 128}},
        // sRGB: half the light of white is 0.7354 coded, 187.5 of 255; alpha stays linear.
        {"even, sRGB", Stripes(4, 2, black, white), true, {188, 188, 188, 128}},
        // Three texels to one: the centre of the one falls on the middle texel.
        {"odd, the middle texel", Stripes(3, 1, black, white), false, white},
    };
    for (const Case& c : cases) {
        const Image level = HalveImage(c.top, c.srgb);
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x) EXPECT_EQ(level.At(x, y), c.expected) << c.what << " at " << x << "," << y;
    }
    // Five to two: centres at 1.25 and 3.75 texels, between texels 0 and 1 and between 3 and 4.
    Image ramp{5, 1, {}};
    for (int x = 0; x < 5; ++x) ramp.rgba.insert(ramp.rgba.end(), {std::uint8_t(x * 40), 0, 0, 255});
    const Image level = HalveImage(ramp, false);
    EXPECT_EQ(level.At(0, 0).x, 30);   // 0 + 0.75 * 40
    EXPECT_EQ(level.At(1, 0).x, 130);  // 120 + 0.25 * 40
}

// The driver's own chain of the same picture, read back level by level, against ours: the
// textures must look the same as they did when the driver made the levels.
class RenderMipLevels : public test::RenderWindowFixture<64, 64> {};

std::vector<Image> ReadLevels(GLuint texture, int width, int height) {
    std::vector<Image> levels;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 1; width > 1 || height > 1; ++level) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        Image image{width, height, std::vector<std::uint8_t>(size_t(width * height * 4))};
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        levels.push_back(std::move(image));
    }
    return levels;
}

TEST_F(RenderMipLevels, MatchTheDriversOwnGeneration) {
    Image picture{24, 10, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.rgba.insert(picture.rgba.end(), {std::uint8_t(x * 10), std::uint8_t(y * 25), std::uint8_t((x * y) % 256),
                                                     std::uint8_t(255 - x * 5)});
    for (const GLenum format : {GLenum(GL_RGBA8), GLenum(GL_SRGB8_ALPHA8)}) {
        const bool srgb = format == GL_SRGB8_ALPHA8;
        GLuint textures[2];
        glGenTextures(2, textures);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         picture.rgba.data());
        }
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        UploadMipLevels(picture, format, srgb);
        const std::vector<Image> driver = ReadLevels(textures[0], picture.width, picture.height);
        const std::vector<Image> ours = ReadLevels(textures[1], picture.width, picture.height);
        glDeleteTextures(2, textures);
        ASSERT_EQ(driver.size(), ours.size());
        // The driver filters with 8-bit weights and rounds its own way: a step or two apart.
        for (size_t l = 0; l < driver.size(); ++l)
            for (size_t i = 0; i < driver[l].rgba.size(); ++i)
                ASSERT_LE(std::abs(int(driver[l].rgba[i]) - int(ours[l].rgba[i])), 2)
                    << (srgb ? "sRGB" : "linear") << " level " << l + 1 << " byte " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace rl
