/*
 * Holds the constant vertex table of the skybox cube and the vertex format it is drawn with. A
 * face is known only by its place in the table, so x = +1 is face 2, vertices 12 to 17, and moving
 * a block would pair it with another material pass.
 */
#include "Runtime/Camera/SkyboxCubeVertices.h"

namespace
{
// Full white, so a shader that multiplies by the vertex colour keeps its own colour.
constexpr ColorRGBA32 kSkyboxWhite(255, 255, 255, 255);
} // namespace

// The mask 13 is 1 + 4 + 8, one bit for each member of SkyboxCubeVertex; a change to the struct
// needs a matching change to the mask and the stride.
StaticVertexFormat SkyboxCubeVertexFormat(kSkyboxCubeChannelMask);

// Each face: corners 1, 2, 3 and then 1, 3, 4, with the texture coordinates (0, 1), (1, 1), (1, 0)
// and (0, 0) on the four corners of every face.
const SkyboxCubeVertex SkyboxCubeVertices[kSkyboxCubeVertexCount] = {
    // z = +1
    {{-1, 1, 1}, kSkyboxWhite, {0, 1}},
    {{1, 1, 1}, kSkyboxWhite, {1, 1}},
    {{1, -1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, 1, 1}, kSkyboxWhite, {0, 1}},
    {{1, -1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, -1, 1}, kSkyboxWhite, {0, 0}},
    // z = -1
    {{1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{-1, 1, -1}, kSkyboxWhite, {1, 1}},
    {{-1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{-1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{1, -1, -1}, kSkyboxWhite, {0, 0}},
    // x = +1
    {{1, 1, 1}, kSkyboxWhite, {0, 1}},
    {{1, 1, -1}, kSkyboxWhite, {1, 1}},
    {{1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{1, 1, 1}, kSkyboxWhite, {0, 1}},
    {{1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{1, -1, 1}, kSkyboxWhite, {0, 0}},
    // x = -1
    {{-1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{-1, 1, 1}, kSkyboxWhite, {1, 1}},
    {{-1, -1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{-1, -1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, -1, -1}, kSkyboxWhite, {0, 0}},
    // y = +1
    {{-1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{1, 1, -1}, kSkyboxWhite, {1, 1}},
    {{1, 1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, 1, -1}, kSkyboxWhite, {0, 1}},
    {{1, 1, 1}, kSkyboxWhite, {1, 0}},
    {{-1, 1, 1}, kSkyboxWhite, {0, 0}},
    // y = -1
    {{-1, -1, 1}, kSkyboxWhite, {0, 1}},
    {{1, -1, 1}, kSkyboxWhite, {1, 1}},
    {{1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{-1, -1, 1}, kSkyboxWhite, {0, 1}},
    {{1, -1, -1}, kSkyboxWhite, {1, 0}},
    {{-1, -1, -1}, kSkyboxWhite, {0, 0}},
};
