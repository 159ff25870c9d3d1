#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
bool Transition::IsTransitioning = false;

namespace
{
Managed::Class* const s_Transition = Managed::ClassBuilder<Transition>(kGameImage, "Game", "Transition")
                                         .StaticField<bool>("IsTransitioning", &Transition::IsTransitioning)
                                         .Register();
} // namespace
} // namespace Game
