#pragma once
// Small owners of OpenGL objects and shader programs. Shaders are written once in the
// common part of GLSL 3.30 and GLSL ES 3.00; the version line and precisions are added here.
#include <string>
#include <utility>

#include "platform/render/GlApi.h"

namespace rl {

struct Image;

// Sends the levels below `top` (already sent as level 0) to the bound 2D texture, made on the
// CPU (MipLevels.h) rather than by glGenerateMipmap. Rows go as they are stored.
void UploadMipLevels(const Image& top, GLenum internalFormat, bool srgb);

enum class GlKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program };

// Deletes its object when it goes; needs the context that made it to be current then.
class GlObject {
public:
    GlObject() = default;
    GlObject(GlKind kind, GLuint id) : kind_(kind), id_(id) {}
    ~GlObject() { Reset(); }
    GlObject(GlObject&& other) noexcept : kind_(other.kind_), id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            Reset();
            kind_ = other.kind_;
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    static GlObject Make(GlKind kind);
    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset();

private:
    GlKind kind_ = GlKind::Buffer;
    GLuint id_ = 0;
};

class GlProgram {
public:
    // Compiles and links; false with an error line naming the program when that fails.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource, bool gles);
    GLuint id() const { return program_.id(); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_.id(), name); }
    void Use() const { glUseProgram(program_.id()); }

private:
    GlObject program_;
};

// Logs (as errors) whatever glGetError holds, naming where it was found. Debug builds only.
void CheckGlErrors(const char* where);

}  // namespace rl
