#include "platform/gl/GLDrawStream.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

#include <cstddef>
#include <cstring>

namespace
{

const char* const VERTEX_SHADER = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec2 maskCoord;
uniform mat4 projection;
out vec4 vertexColor;
out vec2 imageCoord;
out vec2 maskImageCoord;
void main()
{
    gl_Position = projection * vec4(position, 0.0, 1.0);
    vertexColor = color;
    imageCoord = texCoord;
    maskImageCoord = maskCoord;
}
)";

// One program per combine kind, chosen by COMBINE. The flat-colour kind
// blends vertex and texture colour by the texture factor's alpha, which is
// always 1: the colour is the vertex colour, the shape the texture's.
const char* const FRAGMENT_SHADER = R"(
in vec4 vertexColor;
in vec2 imageCoord;
in vec2 maskImageCoord;
uniform sampler2D image;
uniform sampler2D mask;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(image, imageCoord);
#if COMBINE == 1
    fragColor = vec4(vertexColor.rgb, texel.a * vertexColor.a);
#elif COMBINE == 3
    fragColor = texel * vertexColor * texture(mask, maskImageCoord);
#else
    fragColor = texel * vertexColor;
#endif
}
)";

GLuint CompileShader(GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
}

GLuint BuildProgram(int combineKind, std::string& error)
{
    const std::string header =
        Velk::Sprintf("#version 330 core\n#define COMBINE %d\n", combineKind);
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, header + VERTEX_SHADER, error);
    if (!vertex)
        return 0;
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, header + FRAGMENT_SHADER, error);
    if (!fragment)
    {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "mask"), 1);
    glUseProgram(0);
    return program;
}

} // namespace

bool GLDrawStream::Create(std::string& error)
{
    for (int kind : {0, 1, 3})
    {
        programs[kind] = BuildProgram(kind, error);
        if (!programs[kind])
        {
            Destroy();
            return false;
        }
        projectionLocations[kind] = glGetUniformLocation(programs[kind], "projection");
        programProjectionVersions[kind] = 0;
    }

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ARRAY_BUFFER, RING_VERTICES * sizeof(GLVertex), nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, RING_INDICES * sizeof(uint16_t), nullptr, GL_STREAM_DRAW);
    ringVertex = 0;
    ringIndex = 0;
    constexpr GLsizei stride = sizeof(GLVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GLVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GLVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GLVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GLVertex, maskU)));

    // Linear filtering with mip levels, clamped, on both units; textures
    // limit their own level range, so a single level is complete.
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler);
    glBindSampler(1, sampler);

    const uint32_t white = 0xFFFFFFFF;
    glGenTextures(1, &whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);

    appliedProgram = 0;
    appliedTextures[0] = whiteTexture;
    appliedTextures[1] = 0;
    appliedBlendSource = appliedBlendDestination = ~0u;
    vertices.reserve(MAX_VERTICES);
    indices.reserve(MAX_VERTICES * 3 / 2);
    return true;
}

void GLDrawStream::Destroy()
{
    vertices.clear();
    indices.clear();
    for (GLuint& program : programs)
    {
        if (program)
            glDeleteProgram(program);
        program = 0;
    }
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    if (sampler)
        glDeleteSamplers(1, &sampler);
    if (whiteTexture)
        glDeleteTextures(1, &whiteTexture);
    vertexArray = vertexBuffer = indexBuffer = sampler = whiteTexture = 0;
    appliedProgram = 0;
    appliedTextures[0] = appliedTextures[1] = 0;
}

bool GLDrawStream::Accepts(const GLDrawState& next, int vertexCount) const
{
    return indices.empty() ||
           (next == state && vertices.size() + vertexCount <= size_t(MAX_VERTICES));
}

uint16_t GLDrawStream::Begin(const GLDrawState& next, int vertexCount, const char* name)
{
    VELK_ASSERT(vertexCount <= MAX_VERTICES && Accepts(next, vertexCount));
    if (indices.empty())
        vertices.clear();
    state = next;
    primitiveName = name;
    return static_cast<uint16_t>(vertices.size());
}

bool GLDrawStream::Flush()
{
    if (indices.empty())
    {
        vertices.clear();
        return false;
    }
    Apply(state);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);

    // The buffers are rings written without waiting: a draw's data goes
    // after the data of the draws before it, which OpenGL may still be
    // reading, and only a full ring is replaced by fresh storage.
    if (ringVertex + vertices.size() > RING_VERTICES || ringIndex + indices.size() > RING_INDICES)
    {
        glBufferData(GL_ARRAY_BUFFER, RING_VERTICES * sizeof(GLVertex), nullptr, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, RING_INDICES * sizeof(uint16_t), nullptr,
                     GL_STREAM_DRAW);
        ringVertex = 0;
        ringIndex = 0;
    }
    Write(GL_ARRAY_BUFFER, ringVertex * sizeof(GLVertex), vertices.data(),
          vertices.size() * sizeof(GLVertex));
    Write(GL_ELEMENT_ARRAY_BUFFER, ringIndex * sizeof(uint16_t), indices.data(),
          indices.size() * sizeof(uint16_t));
    glDrawElementsBaseVertex(state.mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(ringIndex * sizeof(uint16_t)),
                             static_cast<GLint>(ringVertex));
    ringVertex += vertices.size();
    ringIndex += indices.size();
    vertices.clear();
    indices.clear();
    VELK_ASSERT_MSG(glGetError() == GL_NO_ERROR,
                    Velk::Sprintf("GLRenderer::%s failed", primitiveName));
    return true;
}

void GLDrawStream::Write(GLenum target, size_t offset, const void* data, size_t size)
{
    void* range = glMapBufferRange(target, offset, size,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                       GL_MAP_UNSYNCHRONIZED_BIT);
    VELK_ASSERT_MSG(range != nullptr, Velk::Sprintf("GLRenderer::%s failed", primitiveName));
    std::memcpy(range, data, size);
    glUnmapBuffer(target);
}

bool GLDrawStream::UsesTexture(GLuint name) const
{
    return IsPending() && name != 0 &&
           (state.textures[0] == name || (state.combineKind == 3 && state.textures[1] == name));
}

void GLDrawStream::SetProjection(const float matrix[16])
{
    for (int i = 0; i < 16; ++i)
        projection[i] = matrix[i];
    ++projectionVersion;
}

void GLDrawStream::ForgetTexture(GLuint name)
{
    for (GLuint& applied : appliedTextures)
        if (applied == name)
            applied = 0;
}

void GLDrawStream::Apply(const GLDrawState& next)
{
    const int kind = next.combineKind;
    if (programs[kind] != appliedProgram)
    {
        glUseProgram(programs[kind]);
        appliedProgram = programs[kind];
    }
    if (programProjectionVersions[kind] != projectionVersion)
    {
        // The matrix is stored row by row for row vectors, which is column
        // by column for GLSL's column vectors.
        glUniformMatrix4fv(projectionLocations[kind], 1, GL_FALSE, projection);
        programProjectionVersions[kind] = projectionVersion;
    }
    const GLuint image = next.textures[0] ? next.textures[0] : whiteTexture;
    if (image != appliedTextures[0])
    {
        glBindTexture(GL_TEXTURE_2D, image);
        appliedTextures[0] = image;
    }
    if (kind == 3 && next.textures[1] != appliedTextures[1])
    {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, next.textures[1] ? next.textures[1] : whiteTexture);
        glActiveTexture(GL_TEXTURE0);
        appliedTextures[1] = next.textures[1];
    }
    if (next.blendSource != appliedBlendSource || next.blendDestination != appliedBlendDestination)
    {
        glBlendFunc(next.blendSource, next.blendDestination);
        appliedBlendSource = next.blendSource;
        appliedBlendDestination = next.blendDestination;
    }
}
