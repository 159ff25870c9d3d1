/*
 * Gives the managed runtime its Rect type: the hash, boxed equality and text live here, while the
 * arithmetic stays inline in the header. Static initializers then register the class and, using
 * the class pointer that registration returned, the element names its fields have in XML.
 */
#include "ScriptAPI/Engine/Rect.h"

#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Core/Math/Rect.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Fields must sit at the same offsets as in Rectf, so reordering or adding one on either side
// stops the build.
static_assert(sizeof(Rect) == sizeof(Rectf) && offsetof(Rect, m_XMin) == offsetof(Rectf, x) &&
              offsetof(Rect, m_YMin) == offsetof(Rectf, y) && offsetof(Rect, m_Width) == offsetof(Rectf, width) &&
              offsetof(Rect, m_Height) == offsetof(Rectf, height));
// A bytewise copy between the two types is valid only while both stay trivially copyable.
static_assert(std::is_trivially_copyable_v<Rect> && std::is_trivially_copyable_v<Rectf>);

int32_t Rect::GetHashCode() const
{
    // The shifts differ per field; without them four equal fields would cancel to 0 under XOR.
    return Detail::HashOf(m_XMin) ^ (Detail::HashOf(m_Width) << 2) ^ (Detail::HashOf(m_YMin) >> 2) ^
           (Detail::HashOf(m_Height) >> 1);
}

bool Rect::Equals(Managed::Object* other) const
{
    // A null from the unboxing ends the && chain before r is read, so the answer is false.
    const Rect* r = Detail::UnboxAs<Rect>(other);
    return r && Detail::SameSingle(m_XMin, r->m_XMin) && Detail::SameSingle(m_YMin, r->m_YMin) &&
           Detail::SameSingle(m_Width, r->m_Width) && Detail::SameSingle(m_Height, r->m_Height);
}

Managed::String* Rect::ToString() const
{
    // The array order fixes which field fills which place in the format, and the count passed
    // below must match it.
    const float values[] = {m_XMin, m_YMin, m_Width, m_Height};
    return Detail::FormatSingles(ScriptTexts::kRectFormat, values, 4);
}

namespace
{
using Managed::ClassBuilder;

// Registered in place of the C++ constructor, whose address cannot be taken.
void Construct(Rect* self, float left, float top, float width, float height)
{
    *self = Rect(left, top, width, height);
}

void ConstructCopy(Rect* self, Rect source)
{
    *self = source;
}

// Contains and operator== are overloaded, so each needs a cast to pick one function.
Managed::Class* const s_Rect =
    ClassBuilder<Rect>(kEngineImage, "VorlaEngine", "Rect")
        .Field<&Rect::m_XMin>("m_XMin", Managed::kFieldPrivate)
        .Field<&Rect::m_YMin>("m_YMin", Managed::kFieldPrivate)
        .Field<&Rect::m_Width>("m_Width", Managed::kFieldPrivate)
        .Field<&Rect::m_Height>("m_Height", Managed::kFieldPrivate)
        .Constructor<&Construct>()
        .Constructor<&ConstructCopy>()
        .Method<&Rect::MinMaxRect>("MinMaxRect")
        .Method<&Rect::x>("get_x")
        .Method<&Rect::set_x>("set_x")
        .Method<&Rect::y>("get_y")
        .Method<&Rect::set_y>("set_y")
        .Method<&Rect::width>("get_width")
        .Method<&Rect::set_width>("set_width")
        .Method<&Rect::height>("get_height")
        .Method<&Rect::set_height>("set_height")
        .Method<&Rect::xMin>("get_xMin")
        .Method<&Rect::yMin>("get_yMin")
        .Method<&Rect::xMax>("get_xMax")
        .Method<&Rect::yMax>("get_yMax")
        .Method<&Rect::position>("get_position")
        .Method<&Rect::size>("get_size")
        .Method<&Rect::center>("get_center")
        .Method<static_cast<bool (Rect::*)(const Vector2&) const>(&Rect::Contains)>("Contains")
        .Method<static_cast<bool (Rect::*)(const Vector3&) const>(&Rect::Contains)>("Contains")
        .Method<static_cast<bool (*)(const Rect&, const Rect&)>(&operator==)>("op_Equality")
        .Method<&Rect::GetHashCode>("GetHashCode")
        .Method<&Rect::Equals>("Equals")
        .Method<&Rect::ToString>("ToString")
        .Register();

// Stored documents name a rectangle's members x, y, width and height.
const bool s_RectElementNames = []
{
    // This must stay below s_Rect: initializers run in order of definition, and earlier the
    // pointer would still be null.
    Managed::RegisterXmlElementName(s_Rect, "m_XMin", "x");
    Managed::RegisterXmlElementName(s_Rect, "m_YMin", "y");
    Managed::RegisterXmlElementName(s_Rect, "m_Width", "width");
    Managed::RegisterXmlElementName(s_Rect, "m_Height", "height");
    return true;
}();
} // namespace
} // namespace VorlaEngine
