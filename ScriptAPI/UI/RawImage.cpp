#include "ScriptAPI/UI/RawImage.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
void RawImage::Construct(RawImage* self)
{
    MaskableGraphic::Construct(self);
    self->m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

void RawImage::set_texture(Texture* value)
{
    if (VorlaEngine::Object::op_Equality(m_Texture, value))
    {
        return;
    }
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect == value)
    {
        return;
    }
    m_UVRect = value;
    SetVerticesDirty();
}

Texture* RawImage::get_mainTexture()
{
    return VorlaEngine::Object::op_Equality(m_Texture, nullptr) ? s_WhiteTexture : m_Texture;
}

void RawImage::SetNativeSize()
{
    Texture* tex = get_mainTexture();
    if (VorlaEngine::Object::op_Equality(tex, nullptr))
    {
        return;
    }
    const int32_t w = Mathf::RoundToInt(float(tex->get_width()) * m_UVRect.width());
    const int32_t h = Mathf::RoundToInt(float(tex->get_height()) * m_UVRect.height());
    RectTransform* rect = get_rectTransform();
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(float(w), float(h)));
}

void RawImage::OnFillVBO(VertexList* vbo)
{
    Texture* tex = get_mainTexture();
    if (VorlaEngine::Object::op_Equality(tex, nullptr))
    {
        return;
    }
    const int32_t w = Mathf::RoundToInt(float(tex->get_width()) * m_UVRect.width());
    const int32_t h = Mathf::RoundToInt(float(tex->get_height()) * m_UVRect.height());
    RectTransform* rect = get_rectTransform();
    const Vector2 pivot = rect->get_pivot();
    const Rect r = rect->get_rect();
    // Widened before the step so an odd size at the top of the int range does not overflow.
    const int64_t paddedW = (w & 1) == 0 ? int64_t(w) : int64_t(w) + 1;
    const int64_t paddedH = (h & 1) == 0 ? int64_t(h) : int64_t(h) + 1;
    const float x0 = -pivot.x * r.width();
    const float y0 = -pivot.y * r.height();
    // A zero pixel size covers the whole rectangle: there is nothing to pad.
    const float fractionW = paddedW != 0 ? float(double(w) / double(paddedW)) : 1.0f;
    const float fractionH = paddedH != 0 ? float(double(h) / double(paddedH)) : 1.0f;
    const float x1 = (fractionW - pivot.x) * r.width();
    const float y1 = (fractionH - pivot.y) * r.height();
    vbo->Clear();
    AddQuad(vbo, Color32(m_Color), x0, y0, x1, y1, Vector2(m_UVRect.xMin(), m_UVRect.yMin()),
            Vector2(m_UVRect.xMax(), m_UVRect.yMax()));
}

namespace
{
using R = RawImage;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_RawImage = Managed::ClassBuilder<R>(kUIImage, "VorlaEngine.UI", "RawImage")
                                       .Parent<MaskableGraphic>()
                                       .Field<&R::m_Texture>("m_Texture", Managed::kFieldPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&R::m_UVRect>("m_UVRect", Managed::kFieldPrivate)
                                       .Attribute<SerializeField>()
                                       .Constructor<&R::Construct>()
                                       .Method<&R::get_mainTexture>("get_mainTexture", kVirtual)
                                       .Method<&R::OnFillVBO>("OnFillVBO", kFamilyVirtual)
                                       .Method<&R::SetNativeSize>("SetNativeSize", kVirtual)
                                       .Method<&R::get_texture>("get_texture")
                                       .Method<&R::set_texture>("set_texture")
                                       .Method<&R::get_uvRect>("get_uvRect")
                                       .Method<&R::set_uvRect>("set_uvRect")
                                       .Register();
} // namespace
} // namespace VorlaEngine::UI
