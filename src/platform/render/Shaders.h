#pragma once
// The renderer's GLSL, in the part of the language that desktop GL 3.3 and GLES 3.0 share.
// Gl.cpp adds the version line.
#include <string>

namespace rl::shaders {

// Meshes lit by the sun, the ambient hemisphere and the reflected sky, with shadows and fog.
std::string LitVertex();
std::string LitFragment();
// Depth only, for the sun's shadow map.
std::string ShadowVertex();
std::string ShadowFragment();
// The sky gradient and the sun's disc behind everything.
std::string FullscreenVertex();
std::string SkyFragment();
// Camera-facing soft quads, one instance per particle.
std::string ParticleVertex();
std::string ParticleFragment();
// Post-processing: bright-pass and downsampling, a separable blur, and the final grade.
std::string DownsampleFragment();
std::string BlurFragment();
std::string CompositeFragment();

}  // namespace rl::shaders
