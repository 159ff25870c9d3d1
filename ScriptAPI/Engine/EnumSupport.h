#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstddef>

// Registration of the engine API's enumerations from a table of members: each member becomes a
// literal static field whose value lives in the table.
namespace VorlaEngine::Detail
{
template <class E>
struct EnumMember
{
    const char* name;
    E value;
};

template <class E, size_t N>
Managed::Class* RegisterEnum(const char* namespaze, const char* name, EnumMember<E> (&members)[N])
{
    Managed::ClassBuilder<E> builder(kEngineImage, namespaze, name);
    for (EnumMember<E>& member : members)
    {
        builder.template StaticField<E>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}
} // namespace VorlaEngine::Detail
