#pragma once

#include "ScriptAPI/UI/BaseVertexEffect.h"

// VorlaEngine.UI.PositionAsUV1: copies each vertex's x and y into its second UV set.
namespace VorlaEngine::UI
{
class PositionAsUV1 : public BaseVertexEffect
{
public:
    void ModifyVertices(Managed::List<UIVertex>* verts) override;
};
} // namespace VorlaEngine::UI
