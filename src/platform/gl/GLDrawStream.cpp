/*
 * Batches primitives into as few indexed draws as it can, using GL objects that Create builds and
 * Destroy frees. A caller checks Accepts, calls Begin for a primitive and adds its vertices and
 * indices. Flush then writes the pending data into ring buffers, applies the draw state through a
 * cache of what GL has bound, and issues one glDrawElementsBaseVertex. Create must run with a
 * context current before any other call. SetProjection and ForgetTexture only mark cached state
 * stale, and the next Apply sends it again.
 */
#include "platform/gl/GLDrawStream.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

#include <cstddef>
#include <cstring>

namespace
{

// The vertex stage shared by every program. The header that BuildProgram prepends defines COMBINE
// and COLOR, so the mask coordinate at location 3 exists only in kind 3 programs.
const char* const VERTEX_SHADER = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 texCoord;
uniform mat4 projection;
COLOR out vec4 vertexColor;
out vec2 imageCoord;
#if COMBINE == 3
layout(location = 3) in vec2 maskCoord;
out vec2 maskImageCoord;
#endif
void main()
{
    gl_Position = projection * vec4(position, 0.0, 1.0);
    vertexColor = color;
    imageCoord = texCoord;
#if COMBINE == 3
    maskImageCoord = maskCoord;
#endif
}
)";

// One program per combine kind, chosen by COMBINE, and per way of taking
// the vertex colour, chosen by COLOR (empty: interpolated; "flat": from one
// vertex). Combine kind 1 blends vertex and texture colour by the texture
// factor's alpha, which is always 1: the colour is the vertex colour, the
// shape the texture's.
const char* const FRAGMENT_SHADER = R"(
COLOR in vec4 vertexColor;
in vec2 imageCoord;
uniform sampler2D image;
out vec4 fragColor;
#if COMBINE == 3
in vec2 maskImageCoord;
uniform sampler2D mask;
#endif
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

// Returns the shader name, or 0 with the driver's log (cut to 1023 characters) in `error`. A
// shader that fails is deleted here, so the caller has nothing to free.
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

// Shaders are freed on every path. On failure it returns 0 and leaves the log of the failing step
// in `error`.
GLuint BuildProgram(int combineKind, bool flat, std::string& error)
{
    // Example: kind 3 flat gives "#define COMBINE 3" and "#define COLOR flat", so both stages
    // declare vertexColor as flat; with an empty COLOR the qualifier vanishes and the colour is
    // interpolated. The version line must come first, which is why the header is prepended.
    const std::string header =
        Velk::Sprintf("#version 330 core\n#define COMBINE %d\n#define COLOR %s\n", combineKind,
                      flat ? "flat" : "");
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
    // The linked program keeps its own code, so the shader objects can be released at once,
    // whatever the link result.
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
    // The sampler uniforms are fixed here once: image reads unit 0 and mask reads unit 1. Programs
    // without a mask have no mask uniform, so its location is -1, which glUniform1i ignores.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "mask"), 1);
    glUseProgram(0);
    return program;
}

} // namespace

bool GLDrawStream::Create(std::string& error)
{
    // Six programs are built, one for each of kinds 0, 1 and 3, interpolated or flat; slots 4 and
    // 5 stay 0. On the first failure Destroy frees whatever was made, and `error` holds that
    // program's log.
    for (int kind : {0, 1, 3})
        for (bool flat : {false, true})
        {
            const int slot = ProgramSlot(kind, flat);
            programs[slot] = BuildProgram(kind, flat, error);
            if (!programs[slot])
            {
                Destroy();
                return false;
            }
            projectionLocations[slot] = glGetUniformLocation(programs[slot], "projection");
            // Version 0 never equals projectionVersion, which starts at 1, so each program gets
            // the matrix on its first Apply.
            programProjectionVersions[slot] = 0;
        }

    glGenBuffers(1, &indexBuffer);
    glGenVertexArrays(LAYOUTS, vertexArrays);
    glGenBuffers(LAYOUTS, vertexBuffers);
    for (int layout : {PLAIN, MASKED})
    {
        // The index buffer binding belongs to each vertex array.
        glBindVertexArray(vertexArrays[layout]);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[layout]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // Each vertex buffer gets room for RING_VERTICES vertices of its own layout's size, with
        // no data.
        glBufferData(GL_ARRAY_BUFFER, RING_VERTICES * VERTEX_SIZES[layout], nullptr,
                     GL_STREAM_DRAW);
        ringVertices[layout] = 0;
    }
    // Both vertex arrays hold the same indexBuffer, so this single call sizes the shared index
    // ring.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, RING_INDICES * sizeof(uint16_t), nullptr, GL_STREAM_DRAW);
    ringIndex = 0;
    unsubmittedVertices = 0;

    auto attribute = [](GLuint location, GLint size, GLenum type, GLsizei stride, size_t offset)
    {
        glEnableVertexAttribArray(location);
        // Only the byte colour is normalized, so 0..255 become 0..1; the float attributes pass
        // through unchanged.
        glVertexAttribPointer(location, size, type, type == GL_UNSIGNED_BYTE, stride,
                              reinterpret_cast<void*>(offset));
    };
    glBindVertexArray(vertexArrays[PLAIN]);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[PLAIN]);
    constexpr GLsizei plainStride = sizeof(GLPlainVertex);
    attribute(0, 2, GL_FLOAT, plainStride, offsetof(GLPlainVertex, x));
    // Size GL_BGRA makes GL read the colour bytes in B, G, R, A memory order. For a 32-bit ARGB
    // value stored little-endian, the shader receives R, G, B, A.
    attribute(1, GL_BGRA, GL_UNSIGNED_BYTE, plainStride, offsetof(GLPlainVertex, color));
    attribute(2, 2, GL_FLOAT, plainStride, offsetof(GLPlainVertex, u));
    glBindVertexArray(vertexArrays[MASKED]);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[MASKED]);
    constexpr GLsizei stride = sizeof(GLVertex);
    attribute(0, 2, GL_FLOAT, stride, offsetof(GLVertex, x));
    attribute(1, GL_BGRA, GL_UNSIGNED_BYTE, stride, offsetof(GLVertex, color));
    attribute(2, 2, GL_FLOAT, stride, offsetof(GLVertex, u));
    attribute(3, 2, GL_FLOAT, stride, offsetof(GLVertex, maskU));

    // Linear filtering with mip levels, clamped, on both units; textures
    // limit their own level range, so a single level is complete.
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler);
    glBindSampler(1, sampler);

    // All four bytes are 255, so byte order does not matter: each texel is opaque white, which
    // leaves the vertex colour unchanged when multiplied.
    const uint32_t white = 0xFFFFFFFF;
    glGenTextures(1, &whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);

    // The cache starts as GL now is: no program, white on unit 0 (bound just above), unit 1
    // unknown, and blend factors of ~0 that no real state matches, so the first Apply sets them.
    appliedProgram = 0;
    appliedTextures[0] = whiteTexture;
    appliedTextures[1] = 0;
    appliedBlendSource = appliedBlendDestination = ~0u;
    // Reserving room for the largest draw keeps push_back from reallocating during a frame. Three
    // indices per two vertices is six indices for each four-vertex quad.
    plainVertices.reserve(MAX_VERTICES);
    maskedVertices.reserve(MAX_VERTICES);
    indices.reserve(MAX_VERTICES * 3 / 2);
    return true;
}

void GLDrawStream::Destroy()
{
    // Every handle is set to 0 after deletion, so Destroy can follow a partial Create or run
    // twice.
    ClearVertices();
    indices.clear();
    for (GLuint& program : programs)
    {
        if (program)
            glDeleteProgram(program);
        program = 0;
    }
    for (GLuint& array : vertexArrays)
    {
        if (array)
            glDeleteVertexArrays(1, &array);
        array = 0;
    }
    for (GLuint& buffer : vertexBuffers)
    {
        if (buffer)
            glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    if (sampler)
        glDeleteSamplers(1, &sampler);
    if (whiteTexture)
        glDeleteTextures(1, &whiteTexture);
    indexBuffer = sampler = whiteTexture = 0;
    appliedProgram = 0;
    appliedTextures[0] = appliedTextures[1] = 0;
}

bool GLDrawStream::Accepts(const GLDrawState& next, int vertexCount) const
{
    // A draw also ends where the frame's next part is handed to OpenGL.
    const size_t vertices = PendingVertices() + vertexCount;
    // Example: 60,000 pending vertices plus a 6,000-vertex primitive make 66,000, over
    // MAX_VERTICES, so it returns false. With 15,000 vertices since the last hand-off, 1,000
    // pending and 500 more, the total of 16,500 passes SUBMIT_VERTICES and also ends the draw. An
    // empty stream accepts anything.
    return indices.empty() || (next == state && vertices <= size_t(MAX_VERTICES) &&
                               unsubmittedVertices + vertices <= SUBMIT_VERTICES);
}

uint16_t GLDrawStream::Begin(const GLDrawState& next, int vertexCount, const char* name)
{
    VELK_ASSERT(vertexCount <= MAX_VERTICES && Accepts(next, vertexCount));
    // Vertices left without indices are dropped. The new draw assumes flat colours until AddVertex
    // sees two colours within one primitive.
    if (indices.empty())
    {
        ClearVertices();
        flatColors = true;
    }
    state = next;
    // `masked` must be set before PendingVertices is read below, because it picks which vector is
    // counted. Example: with 40 vertices pending, Begin returns 40, so the primitive's indices
    // start at 40.
    masked = next.combineKind == 3;
    primitiveName = name;
    primitiveStart = PendingVertices();
    return static_cast<uint16_t>(primitiveStart);
}

bool GLDrawStream::Flush()
{
    // Vertices without indices are dropped and no draw is issued.
    if (indices.empty())
    {
        ClearVertices();
        return false;
    }
    // The program choice uses flatColors, which AddVertex gathered over the whole draw.
    Apply(state, flatColors);
    const int layout = masked ? MASKED : PLAIN;
    const size_t vertexSize = VERTEX_SIZES[layout];
    const size_t vertexCount = PendingVertices();
    const void* vertexData = masked ? static_cast<const void*>(maskedVertices.data())
                                    : static_cast<const void*>(plainVertices.data());
    size_t& ringVertex = ringVertices[layout];
    glBindVertexArray(vertexArrays[layout]);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[layout]);

    // The buffers are rings written without waiting: a draw's data goes
    // after the data of the draws before it, which OpenGL may still be
    // reading, and only a full ring is replaced by fresh storage.
    if (ringVertex + vertexCount > RING_VERTICES)
    {
        // Example: at 250,000 of 262,144 vertices, a draw of 20,000 does not fit. The buffer gets
        // fresh storage, which GL keeps apart from the old while earlier draws read the old, and
        // writing restarts at 0.
        glBufferData(GL_ARRAY_BUFFER, RING_VERTICES * vertexSize, nullptr, GL_STREAM_DRAW);
        ringVertex = 0;
    }
    if (ringIndex + indices.size() > RING_INDICES)
    {
        // The vertex array bound above carries indexBuffer as its element buffer, so this
        // reallocates the shared index ring.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, RING_INDICES * sizeof(uint16_t), nullptr,
                     GL_STREAM_DRAW);
        ringIndex = 0;
    }
    Write(GL_ARRAY_BUFFER, ringVertex * vertexSize, vertexData, vertexCount * vertexSize);
    Write(GL_ELEMENT_ARRAY_BUFFER, ringIndex * sizeof(uint16_t), indices.data(),
          indices.size() * sizeof(uint16_t));
    // Indices count from the draw's first vertex, and the base vertex adds that vertex's ring
    // position. This keeps 16-bit indices valid wherever the vertices landed; the byte offset
    // selects this draw's indices.
    glDrawElementsBaseVertex(state.mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(ringIndex * sizeof(uint16_t)),
                             static_cast<GLint>(ringVertex));
    ringVertex += vertexCount;
    ringIndex += indices.size();
    ClearVertices();
    indices.clear();
    VELK_ASSERT_MSG(glGetError() == GL_NO_ERROR,
                    Velk::Sprintf("GLRenderer::%s failed", primitiveName));
    // The count is raised after the draw, so the hand-off comes at the first draw that reaches
    // SUBMIT_VERTICES.
    unsubmittedVertices += vertexCount;
    if (unsubmittedVertices >= SUBMIT_VERTICES)
    {
        // glFlush sends the queued commands without waiting for them to finish.
        glFlush();
        unsubmittedVertices = 0;
    }
    return true;
}

void GLDrawStream::Write(GLenum target, size_t offset, const void* data, size_t size)
{
    // An unsynchronized mapping does not wait for draws that read the buffer. It depends on Flush
    // writing only past earlier draws' data or into fresh storage. Invalidating the range tells GL
    // that its old contents need not be kept.
    void* range = glMapBufferRange(target, offset, size,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                       GL_MAP_UNSYNCHRONIZED_BIT);
    VELK_ASSERT_MSG(range != nullptr, Velk::Sprintf("GLRenderer::%s failed", primitiveName));
    std::memcpy(range, data, size);
    glUnmapBuffer(target);
}

bool GLDrawStream::UsesTexture(GLuint name) const
{
    // Unit 1 counts only for the masked kind, the only kind whose shader samples it. Name 0 never
    // matches, since 0 stands for white.
    return IsPending() && name != 0 &&
           (state.textures[0] == name || (state.combineKind == 3 && state.textures[1] == name));
}

void GLDrawStream::SetProjection(const float matrix[16])
{
    for (int i = 0; i < 16; ++i)
        projection[i] = matrix[i];
    // Apply compares each program's version with this one, so the matrix goes to each program
    // once, before that program's next draw.
    ++projectionVersion;
}

void GLDrawStream::ForgetTexture(GLuint name)
{
    // Clearing the entry makes the next Apply bind again, since GL may give the deleted name to a
    // new texture.
    for (GLuint& applied : appliedTextures)
        if (applied == name)
            applied = 0;
}

void GLDrawStream::Apply(const GLDrawState& next, bool flat)
{
    const int kind = next.combineKind;
    const int slot = ProgramSlot(kind, flat);
    // Each GL call below runs only when the cached value differs, so draws with equal state issue
    // no state changes.
    if (programs[slot] != appliedProgram)
    {
        glUseProgram(programs[slot]);
        appliedProgram = programs[slot];
    }
    if (programProjectionVersions[slot] != projectionVersion)
    {
        // The matrix is stored row by row for row vectors, which is column
        // by column for GLSL's column vectors.
        glUniformMatrix4fv(projectionLocations[slot], 1, GL_FALSE, projection);
        programProjectionVersions[slot] = projectionVersion;
    }
    // This binds on the active unit, which Create set to unit 0 and which the unit 1 branch
    // restores.
    const GLuint image = next.textures[0] ? next.textures[0] : whiteTexture;
    if (image != appliedTextures[0])
    {
        glBindTexture(GL_TEXTURE_2D, image);
        appliedTextures[0] = image;
    }
    // Non-masked draws leave unit 1 alone, since their shaders never read it.
    if (kind == 3 && next.textures[1] != appliedTextures[1])
    {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, next.textures[1] ? next.textures[1] : whiteTexture);
        // Unit 0 is made active again so that the unit 0 bind above targets it on later calls.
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
