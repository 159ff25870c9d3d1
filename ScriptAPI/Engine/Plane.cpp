/*
 * Exposes the plane struct to scripts: the checks tie its memory layout to the engine's own type,
 * and the static initialiser at the end registers its fields, constructor and methods with the
 * engine image.
 */
#include "ScriptAPI/Engine/Plane.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Core/Math/Plane.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Inside this namespace the bare name means the script struct and the :: prefix the engine one.
static_assert(sizeof(Plane) == sizeof(::Plane) && offsetof(Plane, m_Normal) == offsetof(::Plane, normal) &&
              offsetof(Plane, m_Distance) == offsetof(::Plane, distance));
static_assert(std::is_trivially_copyable_v<Plane> && std::is_trivially_copyable_v<::Plane>);

namespace
{
using Managed::ClassBuilder;

// A C++ constructor has no address to bind, so this wrapper stands in for it. Normal (0, 2, 0)
// with point (0, 3, 0) stores (0, 1, 0) and distance -3.
void Construct(Plane* self, Vector3 inNormal, Vector3 inPoint)
{
    *self = Plane(inNormal, inPoint);
}

Managed::Class* const s_Plane = ClassBuilder<Plane>(kEngineImage, "VorlaEngine", "Plane")
                                    .Field<&Plane::m_Normal>("m_Normal", Managed::kFieldPrivate)
                                    .Field<&Plane::m_Distance>("m_Distance", Managed::kFieldPrivate)
                                    .Constructor<&Construct>()
                                    .Method<&Plane::normal>("get_normal")
                                    .Method<&Plane::distance>("get_distance")
                                    .Method<&Plane::Raycast>("Raycast")
                                    .Register();
} // namespace
} // namespace VorlaEngine
