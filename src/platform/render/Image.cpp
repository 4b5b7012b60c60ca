/*
 * Reads picture files into an Image through stb_image, writes an Image as PNG and makes
 * checkerboards. The pixels are four bytes each in rows without padding, which is what both stb
 * calls and the index sums here rely on.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"

namespace rl {

std::optional<Image> LoadImageFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; `channels` receives the
    // file's own count.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        Log::Error("image \"" + path + "\" could not be read: " + (why ? why : "unknown error"));
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    // Widened before multiplying, so a large picture does not overflow int.
    image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return image;
}

bool SavePng(const Image& image, const std::string& path) {
    // The writer reads width * height * 4 bytes, so a shorter buffer would be read past its end.
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        Log::Error("screenshot \"" + path + "\": there is no picture to write");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Error("screenshot \"" + path + "\" could not be written");
        return false;
    }
    return true;
}

Image MakeChecker(int size, int squarePixels, Vec4 first, Vec4 second) {
    Image image;
    image.width = image.height = std::max(size, 1);
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    // Clamped and then rounded to nearest: 0.25 gives 64.25, stored as 64.
    auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    const int square = std::max(squarePixels, 1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // With squares of 8, pixel (9, 3) adds 1 + 0, which is odd, and gets the second
            // colour.
            const Vec4& c = ((x / square + y / square) % 2 == 0) ? first : second;
            std::uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            p[0] = byte(c.x);
            p[1] = byte(c.y);
            p[2] = byte(c.z);
            p[3] = byte(c.w);
        }
    return image;
}

}  // namespace rl
