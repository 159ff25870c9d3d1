/*
 * Exposes the ray struct to scripts: it checks the layout against the engine's ray, builds the
 * text form and registers the type.
 */
#include "ScriptAPI/Engine/Ray.h"

#include "Runtime/Core/Math/Ray.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Both size and offsets are compared, since equal size alone would still let origin and direction
// be swapped.
static_assert(sizeof(Ray) == sizeof(::Ray) && offsetof(Ray, m_Origin) == offsetof(::Ray, origin) &&
              offsetof(Ray, m_Direction) == offsetof(::Ray, direction));
static_assert(std::is_trivially_copyable_v<Ray> && std::is_trivially_copyable_v<::Ray>);

Managed::String* Ray::ToString() const
{
    // The formatter takes object references, so both vectors are boxed first, in the order the
    // format text numbers them.
    Managed::Object* values[] = {Managed::Box(Managed::ClassOf<Vector3>(), &m_Origin),
                                 Managed::Box(Managed::ClassOf<Vector3>(), &m_Direction)};
    return Detail::FormatObjects(ScriptTexts::kRayFormat, values, 2);
}

namespace
{
using Managed::ClassBuilder;

// Goes through the normalising constructor: origin (1, 0, 0) with direction (0, 0, 5) stores (0,
// 0, 1), so GetPoint(2) gives (1, 0, 2).
void Construct(Ray* self, Vector3 origin, Vector3 direction)
{
    *self = Ray(origin, direction);
}

Managed::Class* const s_Ray = ClassBuilder<Ray>(kEngineImage, "VorlaEngine", "Ray")
                                  .Field<&Ray::m_Origin>("m_Origin", Managed::kFieldPrivate)
                                  .Field<&Ray::m_Direction>("m_Direction", Managed::kFieldPrivate)
                                  .Constructor<&Construct>()
                                  .Method<&Ray::origin>("get_origin")
                                  .Method<&Ray::direction>("get_direction")
                                  .Method<&Ray::GetPoint>("GetPoint")
                                  .Method<&Ray::ToString>("ToString")
                                  .Register();
} // namespace
} // namespace VorlaEngine
