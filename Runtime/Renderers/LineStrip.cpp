/*
 * Turns a list of world points into a triangle strip that faces the camera and draws it.
 * DrawLineStrip reserves vertex memory, points the parameter record at it and calls
 * BuildLineStrip, which moves each point into camera space and writes a pair of vertices around
 * it. The draw then uses the camera-to-world matrix as its world matrix, because the vertices are
 * already in camera space. The record's vertex and bounds pointers are valid only during the
 * build.
 */
#include "Runtime/Renderers/LineStrip.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cmath>

namespace
{
// Position, colour and the first texture coordinate.
constexpr uint32_t kLineStripChannelMask = 13;

// Blends in floating point and rounds to nearest by adding 0.5 before the cast: 0 to 255 at t =
// 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the cast within a byte.
uint8_t LineColorChannel(uint8_t start, uint8_t end, float t)
{
    const float value = (1.0f - t) * (float(start) / 255.0f) + t * (float(end) / 255.0f);
    const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 SampleColorKeys(const ColorRGBA32* keys, uint32_t x)
{
    uint32_t key = x >> 16;
    // Past the last pair the position is the last pair's end; callers stay below 262144.
    key = key > 3u ? 3u : key;
    // The upper 16 bits choose the key pair and the next 8 the blend: x = 98304 (0x18000) gives
    // key 1 and fraction 128, halfway between keys 1 and 2.
    const uint32_t fraction = (x >> 8) & 0xFFu;
    const uint32_t a = keys[key].GetWord();
    const uint32_t b = keys[key + 1].GetWord();
    // Bytes 0 and 2 are blended together. A falling channel makes the difference wrap, but the
    // mask removes the excess: 200 to 100 at fraction 128 adds -50 modulo 2^24 and leaves 150.
    const uint32_t low =
        ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * fraction) >> 8)) & 0x00FF00FFu;
    // Bytes 1 and 3 are shifted down before the subtraction, and multiplying by the 8-bit fraction
    // moves them back up, so no final shift is needed here.
    const uint32_t high =
        ((a & 0xFF00FF00u) + ((((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * fraction)) & 0xFF00FF00u;
    return ColorRGBA32::FromWord(low | high);
}

void BuildLineStrip(LineParameters& parameters, const Vector3f* points, int32_t count)
{
    if (count < 2)
    {
        return;
    }
    const Matrix4x4f& view = parameters.view;
    LineStripVertex* out = parameters.vertices;
    Vector3f direction;
    Vector3f q = view.MultiplyPoint3(points[0]);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f current = q;
        // The last point has no successor and keeps the direction of the segment before it. The
        // count check above guarantees that the first pass sets a direction.
        if (i < count - 1)
        {
            q = view.MultiplyPoint3(points[i + 1]);
            direction = current - q;
        }
        // These are the x and y of the cross product of the view ray to the point and the segment
        // direction, so the band widens across the line as seen on screen.
        Vector2f side(current.y * direction.z - current.z * direction.y,
                      current.z * direction.x - current.x * direction.z);
        const float lengthSquared = side.x * side.x + side.y * side.y;
        // A segment pointing straight at the camera, or two equal points, gives a zero side
        // vector. It stays zero, so both vertices fall on the point instead of becoming NaN.
        if (lengthSquared != 0.0f)
        {
            const float length = std::sqrt(lengthSquared);
            side.x /= length;
            side.y /= length;
        }
        const float t = float(i) / float(count - 1);
        // Widths are full widths, hence the half: from 1 to 3 at t = 0.5 the width is 2 and each
        // side moves by 1.
        const float halfWidth = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const Vector3f offset(halfWidth * side.x, halfWidth * side.y, 0.0f);
        ColorRGBA32 color;
        if (parameters.colorKeys != nullptr)
        {
            color = SampleColorKeys(parameters.colorKeys, uint32_t(t * 262143.0f));
        }
        else
        {
            const ColorRGBA32& s = parameters.startColor;
            const ColorRGBA32& e = parameters.endColor;
            color = ColorRGBA32(LineColorChannel(s.r, e.r, t), LineColorChannel(s.g, e.g, t),
                                LineColorChannel(s.b, e.b, t), LineColorChannel(s.a, e.a, t));
        }
        if (out != nullptr)
        {
            out[2 * i] = LineStripVertex{current - offset, color, Vector2f(t, 1.0f)};
            out[2 * i + 1] = LineStripVertex{current + offset, color, Vector2f(t, 0.0f)};
        }
        if (parameters.bounds != nullptr)
        {
            // The box takes the untransformed input point, not the camera-space one, and leaves
            // out the half-width.
            parameters.bounds->Encapsulate(points[i]);
        }
    }
}

VertexDeclaration* GetLineStripDeclaration(const ShaderChannelBindings& channels)
{
    VertexFormatManager* formats = GetVertexFormatManager();
    VertexFormat* format = formats != nullptr ? formats->GetVertexFormatForChannelMask(kLineStripChannelMask) : nullptr;
    // Bit 0, the position, is requested even if the pass does not list it; the other channels are
    // limited to those the strip has.
    return format != nullptr ? format->GetVertexDeclaration((channels.sourceMask & kLineStripChannelMask) | 1u, nullptr)
                             : nullptr;
}

bool DrawLineStrip(Renderer& renderer, LineParameters& parameters, const Vector3f* points, int32_t count,
                   MinMaxAABB& bounds, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || count < 2)
    {
        return false;
    }
    // Two vertices per point, matching the 2 * i and 2 * i + 1 writes in BuildLineStrip; the strip
    // needs no indices.
    const uint32_t vertexCount = uint32_t(count) * 2u;
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(sizeof(LineStripVertex), vertexCount, 0, kPrimitiveTriangleStrip, &vertices, &indices) ||
        vertices == nullptr)
    {
        return false;
    }
    Matrix4x4f view;
    view.SetIdentity();
    GetCurrentCameraView(view);
    parameters.vertices = static_cast<LineStripVertex*>(vertices);
    parameters.bounds = &bounds;
    parameters.view = view;
    BuildLineStrip(parameters, points, count);
    // The record belongs to the caller and outlives this draw (LineRenderer passes a member), so
    // the pointers to the chunk and to the caller's box must not stay in it.
    parameters.vertices = nullptr;
    parameters.bounds = nullptr;
    vbo.ReleaseChunk(vertexCount, 0);
    // The vertices are in camera space: the camera-to-world matrix puts them back in the world.
    Matrix4x4f cameraToWorld;
    if (!InvertMatrix4x4Full(view, cameraToWorld))
    {
        cameraToWorld.SetIdentity();
    }
    device->SetWorldMatrix(cameraToWorld);
    ApplyRendererPropertyBlock(renderer);
    vbo.DrawChunk(channels, GetLineStripDeclaration(channels));
    return true;
}
