#include "ScriptAPI/UI/FontData.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
FontData* FontData::New()
{
    return reinterpret_cast<FontData*>(Managed::NewObject(Managed::ClassOf<FontData>()));
}

FontData* FontData::get_defaultFontData()
{
    FontData* data = New();
    data->m_FontSize = 14;
    data->m_LineSpacing = 1.0f;
    data->m_FontStyle = FontStyle::Normal;
    data->m_BestFit = false;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = TextAnchor::UpperLeft;
    data->m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    data->m_VerticalOverflow = VerticalWrapMode::Truncate;
    data->m_RichText = true;
    return data;
}

void FontData::OnAfterDeserialize()
{
    m_FontSize = Mathf::Clamp(m_FontSize, 0, kMaxFontSize);
    m_MinSize = Mathf::Clamp(m_MinSize, 0, kMaxFontSize);
    m_MaxSize = Mathf::Clamp(m_MaxSize, 0, kMaxFontSize);
}

namespace
{
using F = FontData;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_FontData = Managed::ClassBuilder<F>(kUIImage, "VorlaEngine.UI", "FontData")
                                       .Serializable()
                                       .Implements<ISerializationCallbackReceiver>()
                                       .Field<&F::m_Font>("m_Font", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_FontSize>("m_FontSize", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_FontStyle>("m_FontStyle", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_BestFit>("m_BestFit", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_MinSize>("m_MinSize", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_MaxSize>("m_MaxSize", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_Alignment>("m_Alignment", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_RichText>("m_RichText", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_HorizontalOverflow>("m_HorizontalOverflow", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_VerticalOverflow>("m_VerticalOverflow", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Field<&F::m_LineSpacing>("m_LineSpacing", kPrivate)
                                       .Attribute<SerializeField>()
                                       .Method<&F::get_defaultFontData>("get_defaultFontData")
                                       .Method<&F::get_font>("get_font")
                                       .Method<&F::set_font>("set_font")
                                       .Method<&F::get_fontSize>("get_fontSize")
                                       .Method<&F::set_fontSize>("set_fontSize")
                                       .Method<&F::get_fontStyle>("get_fontStyle")
                                       .Method<&F::set_fontStyle>("set_fontStyle")
                                       .Method<&F::get_bestFit>("get_bestFit")
                                       .Method<&F::set_bestFit>("set_bestFit")
                                       .Method<&F::get_minSize>("get_minSize")
                                       .Method<&F::set_minSize>("set_minSize")
                                       .Method<&F::get_maxSize>("get_maxSize")
                                       .Method<&F::set_maxSize>("set_maxSize")
                                       .Method<&F::get_alignment>("get_alignment")
                                       .Method<&F::set_alignment>("set_alignment")
                                       .Method<&F::get_richText>("get_richText")
                                       .Method<&F::set_richText>("set_richText")
                                       .Method<&F::get_horizontalOverflow>("get_horizontalOverflow")
                                       .Method<&F::set_horizontalOverflow>("set_horizontalOverflow")
                                       .Method<&F::get_verticalOverflow>("get_verticalOverflow")
                                       .Method<&F::set_verticalOverflow>("set_verticalOverflow")
                                       .Method<&F::get_lineSpacing>("get_lineSpacing")
                                       .Method<&F::set_lineSpacing>("set_lineSpacing")
                                       .Method<&F::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
                                       .Method<&F::OnAfterDeserialize>("OnAfterDeserialize", kVirtual)
                                       .Register();
} // namespace
} // namespace VorlaEngine::UI
