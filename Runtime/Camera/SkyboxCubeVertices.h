#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"

#include <cstdint>

// One vertex of the skybox cube: position, colour, first texture coordinate (24 bytes).
struct SkyboxCubeVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

static_assert(sizeof(SkyboxCubeVertex) == 24, "the skybox draws with stride 24");

// Face k is vertices 6k to 6k + 5: a triangle list without indices on one plane of the cube
// spanning -1..1 (z+, z-, x+, x-, y+, y-), drawn with pass k of the skybox material.
constexpr int32_t kSkyboxCubeVertexCount = 36;
extern const SkyboxCubeVertex SkyboxCubeVertices[kSkyboxCubeVertexCount];

// The channels the vertices carry: position, colour and first texture coordinate, and the shared
// vertex format the skybox draws them with.
constexpr uint32_t kSkyboxCubeChannelMask = 13;
extern StaticVertexFormat SkyboxCubeVertexFormat;
