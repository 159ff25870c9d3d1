/*
 * Holds the two static flags for a level's outcome, cleared on each wake-up and by a registered
 * reset.
 */
#include "Game/Scene/Play/Rules2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
bool Rules2::LevelDone = false;
bool Rules2::LevelWon = false;

// Statics outlive the scene's objects, so without this a finished level's result would still stand
// when the next one begins.
void Rules2::Awake()
{
    LevelDone = false;
    LevelWon = false;
}

namespace
{
// Clears the same flags without needing an instance to wake.
const GameStaticsReset s_Reset(
    []
    {
        Rules2::LevelDone = false;
        Rules2::LevelWon = false;
    });

Managed::Class* const s_Rules2 = Managed::ClassBuilder<Rules2>(kGameImage, "Game.Scene", "Rules2")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .StaticField<bool>("LevelDone", &Rules2::LevelDone)
                                     .StaticField<bool>("LevelWon", &Rules2::LevelWon)
                                     .Method<&Rules2::Awake>("Awake", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace Game::Scene
