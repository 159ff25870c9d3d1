#include "Game/Scene/Play/BreakableObject2.h"

#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
using B = BreakableObject2;

Managed::Class* const s_BreakableObject2 = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BreakableObject2")
                                               .Parent<LevelObject2>()
                                               .Constructor<&B::Construct>()
                                               .Field<&B::TropicalDebris>("TropicalDebris")
                                               .Field<&B::NonTropicalDebris>("NonTropicalDebris")
                                               .Field<&B::Colors>("Colors")
                                               .Field<&B::Emitter>("Emitter")
                                               .Register();
} // namespace
} // namespace Game::Scene
