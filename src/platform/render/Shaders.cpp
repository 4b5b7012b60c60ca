/*
 * Holds the shader sources of the render passes as strings, each pass pairing a vertex function
 * with a fragment function through out and in variables that must agree in name and type. Lit
 * meshes, sky and particles write scene colour, while the shadow pair fills only depth, which the
 * lit shader then compares against. The downsampling and blur passes work on whole images, and the
 * composite adds the bloom to the exposed scene and maps it to display range. The three image
 * passes and the sky all take vUv from the one fullscreen vertex shader. The gradient text is put
 * before both shaders that call SkyColor, since GLSL needs a function declared before its use.
 */
#include "platform/render/Shaders.h"

namespace rl::shaders {
namespace {

// The sky gradient, shared by the sky itself and by reflections.
const char* kSky = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
vec3 SkyColor(vec3 d) {
    if (d.y >= 0.0) return mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.65, d.y));
    return mix(uSkyHorizon, uSkyBottom, smoothstep(0.0, 0.15, -d.y));
}
)";

}  // namespace

// There is no model matrix or normal matrix, so moving a mesh means rewriting its vertices. The
// attribute locations must match the vertex layout set up for the draw. Normals go through
// unnormalised because interpolation shortens them anyway, and the fragment shader normalises
// them.
std::string LitVertex() {
    // Batched vertices: already in world space, each carrying its mesh's material (the same
    // on every vertex of a triangle, hence flat).
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aBaseColor;
layout(location = 4) in vec4 aSurface;
layout(location = 5) in vec3 aEmission;
uniform mat4 uViewProjection;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vBaseColor;
flat out vec4 vSurface;
flat out vec3 vEmission;
void main() {
    vWorldPos = aPosition;
    vNormal = aNormal;
    vUv = aUv;
    vBaseColor = aBaseColor;
    vSurface = aSurface;
    vEmission = aEmission;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
}

// The diffuse term leaves out the usual division by pi, so the specular terms are multiplied by pi
// to keep their balance. Roughness stops at 0.045 because at zero the GGX denominator vanishes
// where the half vector meets the normal. Emission is added after shadow and clear coat, so
// neither dims it, but before fog, which does. Fog follows a squared exponential: density 0.01 at
// distance 100 leaves about 37% of the surface colour.
std::string LitFragment() {
    // SunShadow treats points outside the map as lit. It shifts the lookup along the normal, by
    // the full offset at grazing sun and half of it when facing the sun, to keep surfaces from
    // shadowing themselves. With a fade from 40 to 50, strength 0.8 and distance 45, a fully
    // blocked point keeps 0.6 of its sunlight. Shadow also cuts reflections, down to 35% at the
    // darkest.
    return std::string(kSky) + R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;  // texture repeats applied
flat in vec4 vBaseColor;  // linear
flat in vec4 vSurface;    // metallic, roughness, clear coat, 1 when the surface takes shadows
flat in vec3 vEmission;
layout(location = 0) out vec4 outColor;

uniform sampler2D uAlbedo;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;    // toward the sun
uniform vec3 uSunColor;  // linear, intensity included
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uReflection;

uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world to shadow-map texture space
uniform float uShadowStrength;  // the sun's
uniform float uShadowNormalOffset;
uniform float uShadowTexel;  // one shadow-map texel in texture coordinates
uniform vec2 uShadowFade;  // distance where shadows start to fade, and where they end
uniform vec4 uFog;         // colour, density (0: none)

const float PI = 3.14159265;

float DistributionGGX(float NdotH, float a) {
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Smith visibility with the 1 / (4 NdotL NdotV) folded in.
float Visibility(float NdotV, float NdotL, float a) {
    float k = a * 0.5;
    return 0.25 / ((NdotV * (1.0 - k) + k) * (NdotL * (1.0 - k) + k));
}

// Split-sum environment response without a lookup table (an analytic fit).
vec3 EnvironmentBrdf(vec3 F0, float roughness, float NdotV) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return F0 * ab.x + ab.y;
}

float SunShadow(vec3 n, float NdotL) {
    float strength = uShadowStrength * vSurface.w;
    if (strength <= 0.0) return 1.0;
    vec3 p = vWorldPos + n * (uShadowNormalOffset * (1.0 - 0.5 * NdotL));
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    // Four filtered taps: hard-edged shadows, but without stair steps along their edges.
    vec2 o = vec2(0.5 * uShadowTexel);
    float lit = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-o.x, -o.y), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(o.x, -o.y), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(-o.x, o.y), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(o.x, o.y), c.z)));
    float d = distance(vWorldPos, uCameraPos);
    float fade = clamp((d - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 1e-3), 0.0, 1.0);
    return mix(1.0, lit, strength * (1.0 - fade));
}

void main() {
    vec4 base = vBaseColor * texture(uAlbedo, vUv);
    float metallic = vSurface.x;
    float clearCoat = vSurface.z;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 l = uSunDir;
    float NdotV = max(dot(n, v), 1e-4);
    float NdotL = max(dot(n, l), 0.0);
    float roughness = clamp(vSurface.y, 0.045, 1.0);
    float a = roughness * roughness;
    vec3 F0 = mix(vec3(0.04), base.rgb, metallic);
    vec3 diffuseColor = base.rgb * (1.0 - metallic);
    float shadow = SunShadow(n, NdotL);

    vec3 h = normalize(l + v);
    float NdotH = max(dot(n, h), 0.0);
    float VdotH = max(dot(v, h), 0.0);
    float fresnelWeight = pow(1.0 - VdotH, 5.0);
    vec3 F = F0 + (1.0 - F0) * fresnelWeight;
    vec3 specular = DistributionGGX(NdotH, a) * Visibility(NdotV, NdotL, a) * F;
    vec3 sun = uSunColor * NdotL * shadow;
    vec3 color = (diffuseColor * (1.0 - F) + specular * PI) * sun;

    color += diffuseColor * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 r = reflect(-v, n);
    vec3 skyAverage = (uSkyTop + 2.0 * uSkyHorizon + uSkyBottom) * 0.25;
    vec3 environment = mix(SkyColor(r), skyAverage, a) * uReflection;
    float specularOcclusion = mix(0.35, 1.0, shadow);
    color += environment * EnvironmentBrdf(F0, roughness, NdotV) * specularOcclusion;

    if (clearCoat > 0.0) {
        const float coatA = 0.0064;  // roughness 0.08
        float coatFresnel = 0.04 + 0.96 * fresnelWeight;
        vec3 coatSun = vec3(DistributionGGX(NdotH, coatA) * Visibility(NdotV, NdotL, coatA) * coatFresnel * PI) * sun;
        float coatView = 0.04 + 0.96 * pow(1.0 - NdotV, 5.0);
        vec3 coatSky = SkyColor(r) * uReflection * coatView * specularOcclusion;
        color = color * (1.0 - clearCoat * coatView) + clearCoat * (coatSun + coatSky);
    }
    color += vEmission;
    if (uFog.a > 0.0) {
        float fd = distance(vWorldPos, uCameraPos) * uFog.a;
        color = mix(uFog.rgb, color, exp(-fd * fd));
    }
    outColor = vec4(color, base.a);
}
)";
}

// Reads only location 0, the same position attribute as the lit shader, so both passes can draw
// from the same vertices.
std::string ShadowVertex() {
    return R"(
layout(location = 0) in vec3 aPosition;  // world space
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * vec4(aPosition, 1.0); }
)";
}

// Depth comes from gl_Position without any colour output, yet GLES still needs a fragment stage to
// link the program. Texture alpha is not looked at, so a caster blocks light with its whole
// triangles.
std::string ShadowFragment() {
    return R"(
void main() {}
)";
}

// Needs a draw of three vertices and no attributes. Vertices 0, 1 and 2 land on (-1,-1), (3,-1)
// and (-1,3), one triangle that covers the screen, and clipping leaves vUv running from 0 to 1.
// Its depth equals the usual clear value, so a depth test, if on, must accept equal depths.
std::string FullscreenVertex() {
    return R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane
}
)";
}

// Turns each pixel back into a world direction through a point on the far plane, so the inverse
// matrix and camera position must belong to the same camera. The tight power draws the disc, at
// half strength about 1.7 degrees from its centre, and the wide one a glow, at half strength near
// 14 degrees. Both stop just below the horizon.
std::string SkyFragment() {
    return std::string(kSky) + R"(
in vec2 vUv;
layout(location = 0) out vec4 outColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCameraPos);
    vec3 color = SkyColor(d);
    float s = max(dot(d, uSunDir), 0.0);
    color += uSunColor * (pow(s, 1500.0) * 12.0 + pow(s, 24.0) * 0.12) * step(0.0, d.y + 0.02);
    outColor = vec4(color, 1.0);
}
)";
}

// The corner is scaled by half of aCenterSize.w, so corners at plus and minus 1 make that value
// the full width, provided the camera vectors have unit length.
std::string ParticleVertex() {
    return R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = aCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (aCenterSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";
}

// Halfway out alpha is 0.75 squared, about 0.56, and it reaches zero at radius 1. The clamp
// matters: at a quad's corner the unclamped value is -1, which squared would be opaque. Colour is
// not multiplied by alpha, so the blending has to do that.
std::string ParticleFragment() {
    return R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() {
    float edge = clamp(1.0 - dot(vCorner, vCorner), 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * edge * edge);
}
)";
}

std::string DownsampleFragment() {
    return R"(
in vec2 vUv;
layout(location = 0) out vec4 outColor;
uniform sampler2D uSource;
uniform vec2 uSourceTexel;
uniform float uThreshold;  // below 0: no bright-pass
void main() {
    vec2 o = uSourceTexel;
    vec3 c = texture(uSource, vUv + vec2(-o.x, -o.y)).rgb + texture(uSource, vUv + vec2(o.x, -o.y)).rgb +
             texture(uSource, vUv + vec2(-o.x, o.y)).rgb + texture(uSource, vUv + vec2(o.x, o.y)).rgb;
    c *= 0.25;
    if (uThreshold >= 0.0) {
        c = min(c, vec3(32.0));  // single blazing pixels must not flash the whole screen
        float bright = max(c.r, max(c.g, c.b));
        float knee = max(uThreshold * 0.5, 1e-4);
        float soft = clamp(bright - uThreshold + knee, 0.0, 2.0 * knee);
        soft = soft * soft / (4.0 * knee);
        c *= max(soft, bright - uThreshold) / max(bright, 1e-4);
    }
    outColor = vec4(c, 1.0);
}
)";
}

// Run once per axis. The fractional offsets fall between two texels so that linear filtering
// weights both, which means nearest filtering would break the curve. The weights add up to 1, so
// brightness is kept.
std::string BlurFragment() {
    return R"(
in vec2 vUv;
layout(location = 0) out vec4 outColor;
uniform sampler2D uSource;
uniform vec2 uStep;  // one texel along the blur's direction
void main() {
    // Nine-tap Gaussian from five bilinear taps.
    vec3 c = texture(uSource, vUv).rgb * 0.2270270;
    c += (texture(uSource, vUv + uStep * 1.3846154).rgb + texture(uSource, vUv - uStep * 1.3846154).rgb) * 0.3162162;
    c += (texture(uSource, vUv + uStep * 3.2307692).rgb + texture(uSource, vUv - uStep * 3.2307692).rgb) * 0.0702703;
    outColor = vec4(c, 1.0);
}
)";
}

// Exposure scales the scene but not the bloom. Saturation above 1 can push a channel below zero,
// so it is cut off before pow, which is undefined for negative bases. Contrast pivots on 0.5 after
// gamma encoding, and since the output is already encoded, the target must not encode it again.
std::string CompositeFragment() {
    // The vignette radius is 1 in the corners and 0.71 at the middle of each edge. With strength
    // 0.4 and smoothness 0, corners drop to 0.6 and edge middles to 0.9; more smoothness lowers
    // the exponent and darkens further inward.
    return R"(
in vec2 vUv;
layout(location = 0) out vec4 outColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform float uExposure;  // a multiplier
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uTint;  // sRGB, a filter over the finished picture
uniform float uVignette;
uniform float uVignetteSmoothness;

vec3 Tonemap(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec3 c = texture(uScene, vUv).rgb * uExposure;
    c += texture(uBloom, vUv).rgb * uBloomIntensity;
    c = Tonemap(c);
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = max(mix(vec3(luma), c, uSaturation), 0.0);
    c = pow(c, vec3(1.0 / 2.2));
    c = clamp((c - 0.5) * uContrast + 0.5, 0.0, 1.0) * uTint;
    float r = clamp(length(vUv - 0.5) * 1.41421356, 0.0, 1.0);
    c *= 1.0 - uVignette * pow(r, mix(4.0, 1.5, clamp(uVignetteSmoothness, 0.0, 1.0)));
    // A little noise so the sky's gradient does not band in 8 bits.
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    outColor = vec4(c + noise / 255.0, 1.0);
}
)";
}

}  // namespace rl::shaders
