#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Renderer;
class VertexDeclaration;
struct ShaderChannelBindings;

// One vertex of a line strip: camera-space position, colour, texture coordinate (24 bytes).
struct LineStripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

static_assert(sizeof(LineStripVertex) == 24, "line strip vertices are packed");

// A line's appearance as stored, and the parameter record of BuildLineStrip.
struct LineParameters
{
    LineStripVertex* vertices = nullptr;    // filled by the builder; set for each draw
    MinMaxAABB* bounds = nullptr;           // grown by every world point; set for each draw
    const ColorRGBA32* colorKeys = nullptr; // five keys, or null for the two colours
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;
    Matrix4x4f view; // the rendering camera's world-to-camera matrix
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    LineParameters() { view.SetIdentity(); }

    static const char* GetTypeString() { return "LineParameters"; }

    // The stored fields: the widths and the two colours.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(startWidth, "startWidth", 0x800);
        transfer.Transfer(endWidth, "endWidth", 0x800);
        SerializedColorRGBA start{startColor.GetWord()};
        transfer.Transfer(start, "m_StartColor", 0x800);
        startColor = ColorRGBA32::FromWord(start.rgba);
        SerializedColorRGBA end{endColor.GetWord()};
        transfer.Transfer(end, "m_EndColor", 0x800);
        endColor = ColorRGBA32::FromWord(end.rgba);
    }
};

// Builds a camera-facing band through `count` (at least 2) world points: two vertices per point,
// Q - o then Q + o, with Q the point in camera space and o the half-width side vector; u runs 0 to
// 1 along the points, v is 1 then 0. Colours come from the five keys when set, else from the two
// colours. Every world point grows the bounds.
void BuildLineStrip(LineParameters& parameters, const Vector3f* points, int32_t count);

// Five keys sampled at the 16.16 fixed-point position x (0 .. 262143), two byte channels at a time
// on the packed words.
ColorRGBA32 SampleColorKeys(const ColorRGBA32* keys, uint32_t x);

// The declaration of the fixed line-strip format (position, colour, uv) for the pass's channels.
VertexDeclaration* GetLineStripDeclaration(const ShaderChannelBindings& channels);

// Draws `count` world points as a line strip through one dynamic-buffer chunk, seen from the current
// camera, with the renderer's property block. False (nothing drawn) when the chunk is refused.
bool DrawLineStrip(Renderer& renderer, LineParameters& parameters, const Vector3f* points, int32_t count,
                   MinMaxAABB& bounds, const ShaderChannelBindings& channels);
