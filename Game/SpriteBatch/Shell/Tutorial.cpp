/*
 * Keeps the switch that blocks the trajectory preview, publishes it as a managed static field, and
 * passes ResetStatics to the statics reset helper so the switch can go back to false.
 */
#include "Game/SpriteBatch/Shell/Tutorial.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
bool Tutorial::DisallowPreview = false;

void Tutorial::ResetStatics()
{
    DisallowPreview = false;
}

namespace
{
Managed::Class* const s_Tutorial = Managed::ClassBuilder<Tutorial>(kGameImage, "Game", "Tutorial")
                                       .StaticField<bool>("DisallowPreview", &Tutorial::DisallowPreview)
                                       .Register();

const GameStaticsReset s_TutorialReset(&Tutorial::ResetStatics);
} // namespace
} // namespace Game
