#pragma once

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace Game
{
using VorlaEngine::Detail::EnumMember;

// An enumeration of the game's image, each member a literal static field.
template <class E, size_t N>
Managed::Class* RegisterGameEnum(const char* name, EnumMember<E> (&members)[N])
{
    Managed::ClassBuilder<E> builder(kGameImage, "Game", name);
    for (EnumMember<E>& member : members)
    {
        builder.template StaticField<E>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}
} // namespace Game
