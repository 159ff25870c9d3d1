#include "Game/SpriteBatch/Critter.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"

namespace Game
{
Critter* Critter::New()
{
    return reinterpret_cast<Critter*>(Managed::NewObject(Managed::ClassOf<Critter>()));
}

namespace
{
Managed::Class* const s_Critter = Managed::ClassBuilder<Critter>(kGameImage, "Game", "Critter")
                                      .Field<&Critter::Vocalization>("Vocalization")
                                      .Register();
} // namespace
} // namespace Game
