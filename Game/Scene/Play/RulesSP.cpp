#include "Game/Scene/Play/RulesSP.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_RulesSP = Managed::ClassBuilder<RulesSP>(kGameImage, "Game.Scene", "RulesSP")
                                      .Parent<Rules2>()
                                      .Field<&RulesSP::DeadCritters>("DeadCritters")
                                      .Field<&RulesSP::DisablePause>("DisablePause")
                                      .Register();
} // namespace
} // namespace Game::Scene
