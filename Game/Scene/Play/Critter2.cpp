#include "Game/Scene/Play/Critter2.h"

#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"

namespace Game::Scene
{
namespace
{
using C = Critter2;

Managed::Class* const s_Critter2 = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "Critter2")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&C::NoBounceMaterial>("NoBounceMaterial")
                                       .Field<&C::DeathSmokeFX>("DeathSmokeFX")
                                       .Field<&C::CritDeadFire>("CritDeadFire")
                                       .Register();
} // namespace
} // namespace Game::Scene
