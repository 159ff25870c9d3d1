#include "ScriptAPI/UI/Shadow.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/VertexList.h"

#include <cstdint>

namespace VorlaEngine::UI
{
namespace
{
float ClampDistance(float value)
{
    if (value > Shadow::kMaxEffectDistance)
    {
        return Shadow::kMaxEffectDistance;
    }
    if (value < -Shadow::kMaxEffectDistance)
    {
        return -Shadow::kMaxEffectDistance;
    }
    return value;
}

bool NearlyEqual(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < 9.99999944e-11f;
}
} // namespace

void Shadow::Construct(Shadow* self)
{
    self->m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    self->m_EffectDistance = Vector2(1.0f, -1.0f);
    self->m_UseGraphicAlpha = true;
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void Shadow::set_effectDistance(Vector2 value)
{
    const Vector2 clamped(ClampDistance(value.x), ClampDistance(value.y));
    if (NearlyEqual(m_EffectDistance, clamped))
    {
        return;
    }
    m_EffectDistance = clamped;
    DirtyGraphic();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

void Shadow::ApplyShadow(Managed::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    const int64_t neededCapacity = int64_t(verts->Count()) * 2;
    if (neededCapacity <= INT32_MAX && Detail::VertexCapacity(verts) < neededCapacity)
    {
        Detail::EnsureVertexCapacity(verts, int32_t(neededCapacity));
    }
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vt = (*verts)[i];
        verts->Add(vt);
        vt.position.x += x;
        vt.position.y += y;
        Color32 newColor = color;
        if (m_UseGraphicAlpha)
        {
            newColor.a = uint8_t(uint32_t(newColor.a) * uint32_t((*verts)[i].color.a) / 255u);
        }
        vt.color = newColor;
        (*verts)[i] = vt;
    }
}

void Shadow::ModifyVertices(Managed::List<UIVertex>* verts)
{
    if (!IsActive())
    {
        return;
    }
    ApplyShadow(verts, Color32(m_EffectColor), 0, verts->Count(), m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::Construct(Outline* self)
{
    Shadow::Construct(self);
}

void Outline::ModifyVertices(Managed::List<UIVertex>* verts)
{
    if (!IsActive())
    {
        return;
    }
    const int32_t count = verts->Count();
    const Color32 color(m_EffectColor);
    const float dx = m_EffectDistance.x;
    const float dy = m_EffectDistance.y;
    ApplyShadow(verts, color, 0, count, dx, dy);
    ApplyShadow(verts, color, count, count * 2, dx, -dy);
    ApplyShadow(verts, color, count * 2, count * 3, -dx, dy);
    ApplyShadow(verts, color, count * 3, count * 4, -dx, -dy);
}

namespace
{
using S = Shadow;
using O = Outline;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_Shadow = Managed::ClassBuilder<S>(kUIImage, "VorlaEngine.UI", "Shadow")
                                     .Parent<BaseVertexEffect>()
                                     .Field<&S::m_EffectColor>("m_EffectColor", Managed::kFieldPrivate)
                                     .Attribute<SerializeField>()
                                     .Field<&S::m_EffectDistance>("m_EffectDistance", Managed::kFieldPrivate)
                                     .Attribute<SerializeField>()
                                     .Field<&S::m_UseGraphicAlpha>("m_UseGraphicAlpha", Managed::kFieldPrivate)
                                     .Attribute<SerializeField>()
                                     .Constructor<&S::Construct>()
                                     .Method<&S::get_effectColor>("get_effectColor")
                                     .Method<&S::set_effectColor>("set_effectColor")
                                     .Method<&S::get_effectDistance>("get_effectDistance")
                                     .Method<&S::set_effectDistance>("set_effectDistance")
                                     .Method<&S::get_useGraphicAlpha>("get_useGraphicAlpha")
                                     .Method<&S::set_useGraphicAlpha>("set_useGraphicAlpha")
                                     .Method<&S::ModifyVertices>("ModifyVertices", kVirtual)
                                     .Register();

Managed::Class* const s_Outline = Managed::ClassBuilder<O>(kUIImage, "VorlaEngine.UI", "Outline")
                                      .Parent<Shadow>()
                                      .Constructor<&O::Construct>()
                                      .Method<&O::ModifyVertices>("ModifyVertices", kVirtual)
                                      .Register();
} // namespace
} // namespace VorlaEngine::UI
