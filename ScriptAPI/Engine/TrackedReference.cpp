/*
 * Compares and hashes script-side handles by the native pointer they hold, treating a null
 * reference and a handle with a null pointer as equal.
 */
#include "ScriptAPI/Engine/TrackedReference.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
bool TrackedReference::op_Equality(const TrackedReference* x, const TrackedReference* y)
{
    if (!x && !y)
    {
        return true;
    }
    if (x && y)
    {
        return x->m_Ptr == y->m_Ptr;
    }
    // Exactly one side is null here, so the result depends on the other's pointer: null against
    // m_Ptr 0 is true, against 0x10 false.
    return (x ? x->m_Ptr : y->m_Ptr) == nullptr;
}

// An object of another type is compared as if it were null.
bool TrackedReference::Equals(Managed::Object* o) const
{
    const bool handle = o && Managed::IsInstanceOf(o, Managed::ClassOf<TrackedReference>());
    return op_Equality(handle ? reinterpret_cast<const TrackedReference*>(o) : nullptr, this);
}

// Keeps the low 32 bits, so equal pointers hash alike; 0x100000010 gives 16.
int32_t TrackedReference::GetHashCode() const
{
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
}

namespace
{
Managed::Class* const s_TrackedReference =
    Managed::ClassBuilder<TrackedReference>(kEngineImage, "VorlaEngine", "TrackedReference")
        .Field<&TrackedReference::m_Ptr>("m_Ptr", Managed::kFieldFamily)
        .Method<&TrackedReference::op_Equality>("op_Equality")
        .Method<&TrackedReference::op_Inequality>("op_Inequality")
        .Method<&TrackedReference::Equals>("Equals", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&TrackedReference::GetHashCode>("GetHashCode", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine
