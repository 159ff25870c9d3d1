#include "ScriptAPI/UI/PositionAsUV1.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
void PositionAsUV1::ModifyVertices(Managed::List<UIVertex>* verts)
{
    if (!IsActive())
    {
        return;
    }
    for (int32_t i = 0; i < verts->Count(); ++i)
    {
        UIVertex vert = (*verts)[i];
        vert.uv1 = Vector2(vert.position.x, vert.position.y);
        (*verts)[i] = vert;
    }
}

namespace
{
using P = PositionAsUV1;

Managed::Class* const s_PositionAsUV1 =
    Managed::ClassBuilder<P>(kUIImage, "VorlaEngine.UI", "PositionAsUV1")
        .Parent<BaseVertexEffect>()
        .Method<&P::ModifyVertices>("ModifyVertices", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine::UI
