#include "Game/Scene/Play/Bubble2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
void Bubble2::Construct(Bubble2* self)
{
    LevelObject2::Construct(self);
}

namespace
{
Managed::Class* const s_Bubble2 = Managed::ClassBuilder<Bubble2>(kGameImage, "Game.Scene", "Bubble2")
                                      .Parent<LevelObject2>()
                                      .Field<&Bubble2::Carrying>("Carrying")
                                      .Constructor<&Bubble2::Construct>()
                                      .Register();
} // namespace
} // namespace Game::Scene
