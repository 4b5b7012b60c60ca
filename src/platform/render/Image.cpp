/*
 * Moves RGBA pictures between files and memory, and makes a checker picture without a file.
 * Loading reads the whole file first and then decodes it; saving encodes the whole PNG first and
 * then writes it, so a failed encoding leaves no file touched.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace rl {

std::optional<Image> LoadImageFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    std::vector<std::uint8_t> bytes;
    // The decoder takes the length as an int, hence the second limit. A failure that comes with no
    // reason is reported as too large.
    if (std::string why; !ReadBinaryFile(path, kMaxContentFileBytes, bytes, why) || bytes.size() > std::size_t(INT32_MAX)) {
        Log::Error("image \"" + path + "\" could not be read (" + (why.empty() ? "too large" : why) + ")");
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not needed.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        Log::Error("image \"" + path + "\" could not be read: " + (why ? why : "unknown error"));
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return image;
}

bool SavePng(const Image& image, const std::string& path) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        Log::Error("screenshot \"" + path + "\": there is no picture to write");
        return false;
    }
    // Encoded in memory, then written with every step checked: a full disk must not pass for a
    // picture written (the library's own file writer does not look at what the writes return).
    std::vector<std::uint8_t> png;
    const auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(to)->insert(static_cast<std::vector<std::uint8_t>*>(to)->end(), bytes, bytes + size);
    };
    // The last argument is the bytes from one row to the next: 256 pixels take 1024.
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Error("screenshot \"" + path + "\" could not be encoded");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Kept now because fclose may overwrite errno.
    int reason = errno;
    // Closing flushes what is still buffered, so a full disk may show only here. The file is
    // closed even after a failed write, but then the earlier reason stands.
    if (file && std::fclose(file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        Log::Error("screenshot \"" + path + "\" could not be written: " + std::strerror(reason));
        return false;
    }
    return true;
}

Image MakeChecker(int size, int squarePixels, Vec4 first, Vec4 second) {
    Image image;
    image.width = image.height = std::max(size, 1);
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    // Adding a half rounds to the nearest step: 0.25 gives 63.75, then 64.25, stored as 64.
    auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    const int square = std::max(squarePixels, 1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // With squares of 2 pixels, (0,0) and (2,2) take the first colour and (2,0) the
            // second.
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
