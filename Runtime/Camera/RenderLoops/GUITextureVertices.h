#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstdint>

class DynamicVBO;
class VertexDeclaration;
struct ShaderChannelBindings;

namespace Prismark
{
class PropertySheet;
}

// The vertices every GUI texture draw writes: position (3 floats), colour (4 bytes), first texture
// coordinate (2 floats).
constexpr uint32_t kGUITextureChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kGUITextureVertexStride = 24;
constexpr uint32_t kGUIGridVertexCount = 16;
constexpr uint32_t kGUIGridIndexCount = 54;

// floor(value + 0.5).
float RoundGUIPixel(float value);
// One chunk: vertex k at (xs[k & 1], ys[k >> 1]) with coordinate (us[k & 1], vs[k >> 1]), two
// triangles. False when the buffer refused the chunk.
bool WriteGUIQuadChunk(DynamicVBO& vbo, const float xs[2], const float ys[2], const float us[2], const float vs[2],
                       ColorRGBA32 color);
// One chunk: vertex 4 * row + column at (xs[column], ys[row]), 18 triangles over the nine cells.
bool WriteGUIGridChunk(DynamicVBO& vbo, const float xs[4], const float ys[4], const float us[4], const float vs[4],
                       ColorRGBA32 color);
// The GUI vertex format's declaration for the channels a pass reads.
VertexDeclaration* GUIVertexDeclaration(const ShaderChannelBindings& bindings);
FastPropertyName GUIMainTexName();
// Stores the texture in "_MainTex" with `scale` and offset 0; false when the slot has no
// scale-and-offset record, which leaves the scale alone.
bool SetGUISheetMainTexture(Prismark::PropertySheet& sheet, class Texture* texture, const Vector2f& scale);
// The shutdown's step: the shared shader and material are forgotten, not destroyed.
void ForgetGUITextureMaterial();
