#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

// The image every class of the UI toolkit registers in, and the small registration helper its
// generic collections share.
namespace VorlaEngine::UI
{
inline constexpr const char* kUIImage = "VorlaEngine.UI.dll";

namespace Detail
{
// A generic definition of the toolkit ("IndexedSet`1", "ObjectPool`1") whose instances all have the
// same layout: `instanceSize` bytes with the header, and the named fields at their byte offsets,
// typed System.Object (references) or System.Int32 (the rest).
struct GenericField
{
    const char* name;
    int32_t offset;
    bool reference;
};

Managed::Class* RegisterGenericDefinition(const char* namespaze, const char* name, int32_t instanceSize,
                                          std::initializer_list<GenericField> fields);

// An enumeration of the toolkit from a table of members kept in static storage: each member becomes
// a literal static field whose value lives in the table.
template <class E>
struct EnumMember
{
    const char* name;
    E value;
};

template <class E, size_t N>
Managed::Class* RegisterEnum(const char* namespaze, const char* name, EnumMember<E> (&members)[N])
{
    Managed::ClassBuilder<E> builder(kUIImage, namespaze, name);
    for (EnumMember<E>& member : members)
    {
        builder.template StaticField<E>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}
} // namespace Detail
} // namespace VorlaEngine::UI
