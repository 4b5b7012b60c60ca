#pragma once
// The smaller levels of a texture's mipmap chain, made on the CPU the way GL's own generation
// makes them: each level samples the one above bilinearly at its texel centres (an even size
// averages 2x2 texels), and sRGB colour is averaged as light, not as coded values. A software
// driver compiles a shader for its own generation the first time it meets each format, which
// cost the first frame tens of milliseconds per format; these pictures are small.
#include <vector>

#include "platform/render/Image.h"

namespace rl {

// Level 1 (half the size, rounded down, at least 1) down to 1x1; none for a 1x1 picture.
// With `srgb`, red, green and blue are sRGB-coded; alpha is linear either way.
std::vector<Image> MakeMipLevels(const Image& top, bool srgb);

// The next level below `level`.
Image HalveImage(const Image& level, bool srgb);

}  // namespace rl
