/*
 * Creates and deletes OpenGL objects by kind, builds shader programs, sends mip levels and reports
 * GL errors. Build compiles both stages through Compile, links them in a local GlObject and moves
 * that into program_ only on success, so a failed build leaves the earlier program in place. Each
 * function needs a current GL context.
 */
#include "platform/render/Gl.h"

#include "platform/render/MipLevels.h"

#include <cstdio>
#include <vector>

#include "platform/core/Log.h"

namespace rl {

GlObject GlObject::Make(GlKind kind) {
    GLuint id = 0;
    switch (kind) {
        case GlKind::Buffer: glGenBuffers(1, &id); break;
        case GlKind::VertexArray: glGenVertexArrays(1, &id); break;
        case GlKind::Texture: glGenTextures(1, &id); break;
        case GlKind::Framebuffer: glGenFramebuffers(1, &id); break;
        case GlKind::Renderbuffer: glGenRenderbuffers(1, &id); break;
        case GlKind::Program: id = glCreateProgram(); break;
    }
    return GlObject(kind, id);
}

void GlObject::Reset() {
    // Id 0 marks an empty or moved-from owner, so resetting twice deletes once.
    if (!id_) return;
    switch (kind_) {
        case GlKind::Buffer: glDeleteBuffers(1, &id_); break;
        case GlKind::VertexArray: glDeleteVertexArrays(1, &id_); break;
        case GlKind::Texture: glDeleteTextures(1, &id_); break;
        case GlKind::Framebuffer: glDeleteFramebuffers(1, &id_); break;
        case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &id_); break;
        case GlKind::Program: glDeleteProgram(id_); break;
    }
    id_ = 0;
}

namespace {

// The version line has to come before any other code, so shader sources must not bring their own.
// GLSL ES has no default float precision in fragment shaders and none for shadow samplers, hence
// the extra lines.
const char* Prelude(bool gles) {
    if (gles)
        return "#version 300 es\n"
               "precision highp float;\nprecision highp int;\n"
               "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

GLuint Compile(const std::string& name, GLenum stage, const char* source, bool gles) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {Prelude(gles), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero; at least one byte is kept so that
        // text.data() is a valid string even when there is no log.
        std::vector<char> text(size_t(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
        Log::Error("shader \"" + name + "\" (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   ") does not compile: " + text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource, bool gles) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource, gles);
    // The fragment stage is not tried after a vertex failure, so one error is logged per build.
    const GLuint fs = vs ? Compile(name, GL_FRAGMENT_SHADER, fragmentSource, gles) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GlObject program = GlObject::Make(GlKind::Program);
    glAttachShader(program.id(), vs);
    glAttachShader(program.id(), fs);
    glLinkProgram(program.id());
    // An attached shader is only marked here and goes when its program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(size_t(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program.id(), GLsizei(text.size()), nullptr, text.data());
        Log::Error("shader \"" + name + "\" does not link: " + text.data());
        return false;
    }
    // The move assignment deletes the program held before.
    program_ = std::move(program);
    return true;
}

void UploadMipLevels(const Image& top, GLenum internalFormat, bool srgb) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const Image& below : MakeMipLevels(top, srgb))
        glTexImage2D(GL_TEXTURE_2D, ++level, GLint(internalFormat), below.width, below.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, below.rgba.data());
    // The default maximum level is 1000; naming the last level sent keeps the texture complete
    // however far the chain goes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

void CheckGlErrors(const char* where) {
#ifndef NDEBUG
    // Each call takes one error off; the limit ends the loop when the context keeps reporting
    // errors.
    for (int i = 0; i < 8; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        Log::Error(std::string("GL error 0x") + [e] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", unsigned(e));
            return std::string(buf);
        }() + " at " + where);
    }
#else
    (void)where;
#endif
}

}  // namespace rl
