/*
 * Fills the built-in matrix and vector tables with what a receiving pass needs from one light's
 * shadow map, at slots looked up by name on first use. The shadow data passes through unchanged
 * and can be computed beforehand with ComputeLightShadowData, while the texel offsets are derived
 * here from the map's size.
 */
#include "Runtime/Camera/RenderLoops/ShadowReceiverValues.h"

#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <limits>

namespace
{
// Indexes looked up once: the tables are fixed, so the positions never change.
struct ShadowReceiverIndexes
{
    int world2Shadow = 0;
    int lightPositionRange = 0;
    int lightmapFade = 0;
    int lightShadowData = 0;
    int offsets[4] = {};

    ShadowReceiverIndexes()
    {
        GetBuiltinMatrixIndex("_World2Shadow", &world2Shadow);
        GetBuiltinVectorIndex("_LightPositionRange", &lightPositionRange);
        GetBuiltinVectorIndex("vorla_LightmapFade", &lightmapFade);
        GetBuiltinVectorIndex("_LightShadowData", &lightShadowData);
        GetBuiltinVectorIndex("_ShadowOffsets0", &offsets[0]);
        GetBuiltinVectorIndex("_ShadowOffsets1", &offsets[1]);
        GetBuiltinVectorIndex("_ShadowOffsets2", &offsets[2]);
        GetBuiltinVectorIndex("_ShadowOffsets3", &offsets[3]);
    }
};

const ShadowReceiverIndexes& GetShadowReceiverIndexes()
{
    // Built on the first call rather than at program start, so the name lookups run once and later
    // calls only read the indexes.
    static const ShadowReceiverIndexes indexes;
    return indexes;
}
} // namespace

void SetShadowReceiverValues(BuiltinShaderValues& values, const ShadowReceiverSetup& setup)
{
    const ShadowReceiverIndexes& at = GetShadowReceiverIndexes();
    values.matrices[at.world2Shadow] = setup.worldToShadow;
    if (setup.pointLight)
    {
        // A range of 10 gives w = 0.1; a range of zero gives 0 instead of a division by zero. For
        // other light types the slot keeps its earlier value.
        const float inverseRange = setup.lightRange != 0.0f ? 1.0f / setup.lightRange : 0.0f;
        values.vectors[at.lightPositionRange] =
            Vector4f(setup.lightPosition.x, setup.lightPosition.y, setup.lightPosition.z, inverseRange);
    }
    values.vectors[at.lightmapFade] = setup.shadowData;
    values.vectors[at.lightShadowData] = setup.shadowData;
    // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024 = 0.00048828125. A
    // size of zero collapses the four taps onto one point.
    const float e = setup.mapWidth > 0 ? 0.5f / float(setup.mapWidth) : 0.0f;
    const float g = setup.mapHeight > 0 ? 0.5f / float(setup.mapHeight) : 0.0f;
    values.vectors[at.offsets[0]] = Vector4f(-e, -g, 0.0f, 0.0f);
    values.vectors[at.offsets[1]] = Vector4f(e, -g, 0.0f, 0.0f);
    values.vectors[at.offsets[2]] = Vector4f(-e, g, 0.0f, 0.0f);
    values.vectors[at.offsets[3]] = Vector4f(e, g, 0.0f, 0.0f);
}

Vector4f ComputeLightShadowData(float strength, float farDistance, float shadowDistance, float fadeDistance)
{
    // Strength 0.8, far 1000, distance 100 and fade 20 give (0.2, 10, 0.05, 0). Both distances
    // must be positive, which also keeps shadowDistance from dividing by zero.
    if (fadeDistance > 0.0f && shadowDistance > 0.0f)
    {
        return Vector4f(1.0f - strength, farDistance / shadowDistance, 5.0f / shadowDistance,
                        1.0f - 5.0f * fadeDistance / shadowDistance);
    }
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}
