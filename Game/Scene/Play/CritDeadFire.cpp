#include "Game/Scene/Play/CritDeadFire.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
void CritDeadFire::Construct(CritDeadFire* self)
{
    self->BounceUpVelocity = 256.0f;
}

namespace
{
using F = CritDeadFire;

Managed::Class* const s_CritDeadFire = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "CritDeadFire")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&F::BounceUpVelocity>("BounceUpVelocity")
                                           .Constructor<&F::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
