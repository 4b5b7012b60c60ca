#pragma once
// An 8-bit RGBA picture, rows from the top down (as PNG files and screens read).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) with y counted from the top; components 0..255.
    glm::u8vec4 At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Any format stb_image reads (PNG first of all), converted to RGBA; none with an error line.
std::optional<Image> LoadImageFile(const std::string& path);
// False (with an error line) when the file cannot be written.
bool SavePng(const Image& image, const std::string& path);
// Squares of `squarePixels` alternating between two colours (sRGB, 0..1).
Image MakeChecker(int size, int squarePixels, Vec4 first, Vec4 second);

}  // namespace rl
