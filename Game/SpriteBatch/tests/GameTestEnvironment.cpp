#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Runtime/Testing/TestSetup.h"

// The engine booted from the game's data folder (see BootedGame for the pixel tests' entries).
VORLA_TEST_SETUP(GameTesting::BootedGame);
