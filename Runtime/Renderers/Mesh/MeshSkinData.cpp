#include "Runtime/Renderers/Mesh/MeshSkinData.h"

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}
