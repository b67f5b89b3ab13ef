// The one vertex stream every primitive of the GL renderer goes through.
// Vertices arrive already transformed into pixels of the projection; the
// stream collects them with their indices while the draw state (textures,
// combine kind, blend factors, lines or triangles) stays the same, and hands
// them to OpenGL in one draw call when the state changes, when the stream is
// full, or when the renderer flushes it (projection, viewport or render
// target change, clear, capture, end of frame).
//
// Only the masked combine kind reads mask coordinates, so the stream keeps
// two vertex layouts: draws of the other kinds store a 20-byte vertex
// without them (Mesa's software rasterizer fetches and shades every vertex
// on the CPU, so each byte less counts), masked draws the whole GLVertex.
//
// Each combine kind has two programs: one interpolates the vertex colour,
// the other takes it flat from one vertex. A draw whose primitives each
// have one colour on all their vertices (sprites, particles, text) is drawn
// with the flat one: the same pixels, and the software rasterizer sets up
// and interpolates four values less for every triangle and pixel.
//
// A large frame is handed to OpenGL in parts: a draw ends where the draws
// since the last hand-off reach SUBMIT_VERTICES vertices, and the stream
// flushes OpenGL after it.
// Mesa's software rasterizer bins a frame's triangles on the thread that
// draws and rasterizes them on its own threads only when they are flushed;
// handed over in parts, the first part is drawn while the rest is still
// being binned, instead of every core but one waiting for the whole frame.
// Small frames never reach the mark and go in one piece at the frame's end.
//
// It owns the GL objects it draws with: a vertex array per layout with its
// vertex buffer, one index buffer (all written as rings, so that a draw
// never waits for the one before it), a program per combine kind, the
// sampler of both texture units and a 1 x 1 white texture that stands in
// for "no texture". They are made once a GL context is current and deleted
// while it still is.
#pragma once

#include <cstdint>
#include <epoxy/gl.h>
#include <string>
#include <vector>

struct GLVertex
{
    float x;
    float y;
    // 32-bit ARGB, read by the shaders as BGRA bytes.
    uint32_t color;
    float u;
    float v;
    float maskU;
    float maskV;
};

// What the stream keeps of a vertex drawn without a mask.
struct GLPlainVertex
{
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};

struct GLDrawState
{
    // 0 on unit 0 draws with white; unit 1 is read by the masked kind only.
    GLuint textures[2] = {0, 0};
    int combineKind = 0;
    GLenum blendSource = GL_SRC_ALPHA;
    GLenum blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    // GL_TRIANGLES or GL_LINES.
    GLenum mode = GL_TRIANGLES;

    bool operator==(const GLDrawState& other) const = default;
};

class GLDrawStream
{
public:
    // Indices are 16-bit, so a draw holds at most this many vertices.
    static constexpr int MAX_VERTICES = 65536;

    GLDrawStream() = default;
    GLDrawStream(const GLDrawStream&) = delete;
    GLDrawStream& operator=(const GLDrawStream&) = delete;

    // False, with the reason in `error`, when the shaders do not build.
    bool Create(std::string& error);
    void Destroy();

    // False when a primitive of `vertexCount` vertices drawn with `state`
    // cannot join what is pending: the state differs, the stream is full or
    // the frame's part is.
    bool Accepts(const GLDrawState& state, int vertexCount) const;
    // Starts a primitive the stream accepts and returns the index its first
    // vertex will have. `name` is the primitive's operation, named when the
    // draw fails.
    uint16_t Begin(const GLDrawState& state, int vertexCount, const char* name);
    void AddVertex(const GLVertex& vertex)
    {
        if (PendingVertices() == primitiveStart)
            primitiveColor = vertex.color;
        else if (vertex.color != primitiveColor)
            flatColors = false;
        if (masked)
            maskedVertices.push_back(vertex);
        else
            plainVertices.push_back({vertex.x, vertex.y, vertex.u, vertex.v, vertex.color});
    }
    void AddIndex(uint16_t index) { indices.push_back(index); }

    // Draws what is pending; true when a draw call was issued.
    bool Flush();
    // The frame's end hands everything drawn so far to OpenGL: the count
    // towards the next hand-off starts again.
    void OnFrameSubmitted() { unsubmittedVertices = 0; }
    bool IsPending() const { return !indices.empty(); }
    bool UsesTexture(GLuint name) const;

    // Row-vector convention (a point is a row multiplied from the left),
    // uploaded to each program before its next draw.
    void SetProjection(const float matrix[16]);
    // A texture is being deleted: the binding cache forgets it.
    void ForgetTexture(GLuint name);

private:
    // Room in the GL buffers for several full draws.
    static constexpr size_t RING_VERTICES = size_t(MAX_VERTICES) * 4;
    static constexpr size_t RING_INDICES = RING_VERTICES * 3 / 2;
    // About 4,000 quads: at a few tenths of a microsecond each to bin, the
    // rasterizer threads wait a millisecond or two for their first part.
    static constexpr size_t SUBMIT_VERTICES = 16384;

    // The layouts, indexing the arrays below.
    enum Layout
    {
        PLAIN,
        MASKED,
        LAYOUTS
    };
    static constexpr size_t VERTEX_SIZES[LAYOUTS] = {sizeof(GLPlainVertex), sizeof(GLVertex)};

    void Apply(const GLDrawState& next, bool flat);
    void Write(GLenum target, size_t offset, const void* data, size_t size);
    size_t PendingVertices() const { return masked ? maskedVertices.size() : plainVertices.size(); }
    void ClearVertices()
    {
        plainVertices.clear();
        maskedVertices.clear();
    }

    std::vector<GLPlainVertex> plainVertices;
    std::vector<GLVertex> maskedVertices;
    std::vector<uint16_t> indices;
    GLDrawState state;
    // The pending draw's kind is the masked one.
    bool masked = false;
    // Every primitive of the pending draw has one colour: the first vertex's
    // of the primitive being added, which starts at `primitiveStart`.
    bool flatColors = true;
    uint32_t primitiveColor = 0;
    size_t primitiveStart = 0;
    const char* primitiveName = "";

    // Where the next draw's data goes in the buffers.
    size_t ringVertices[LAYOUTS] = {0, 0};
    size_t ringIndex = 0;
    // Vertices drawn since OpenGL was last flushed.
    size_t unsubmittedVertices = 0;

    GLuint vertexArrays[LAYOUTS] = {0, 0};
    GLuint vertexBuffers[LAYOUTS] = {0, 0};
    GLuint indexBuffer = 0;
    GLuint sampler = 0;
    GLuint whiteTexture = 0;
    // By combine kind 0, 1 and 3, each with the colour interpolated and
    // flat: see ProgramSlot.
    static constexpr int PROGRAM_SLOTS = 8;
    static int ProgramSlot(int combineKind, bool flat) { return combineKind * 2 + (flat ? 1 : 0); }
    GLuint programs[PROGRAM_SLOTS] = {};
    GLint projectionLocations[PROGRAM_SLOTS] = {};
    unsigned programProjectionVersions[PROGRAM_SLOTS] = {};
    float projection[16] = {};
    unsigned projectionVersion = 1;

    // What OpenGL has now; 0 and ~0 mean "set it on the next draw".
    GLuint appliedProgram = 0;
    GLuint appliedTextures[2] = {0, 0};
    GLenum appliedBlendSource = ~0u;
    GLenum appliedBlendDestination = ~0u;
};
