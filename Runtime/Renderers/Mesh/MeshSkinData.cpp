/*
 * Empties the blend-shape arrays together, since channels index shapes and shapes index vertices,
 * and finds channels by a linear scan.
 */
#include "Runtime/Renderers/Mesh/MeshSkinData.h"

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

int32_t BlendShapeData::FindChannelByNameHash(uint32_t nameHash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash == nameHash)
        {
            return int32_t(i);
        }
    }
    return -1;
}
