#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
// The 3D physics kit in its slot before the engine starts, as the player puts it there, so
// colliders have their shapes and bounds.
struct PhysicsKit
{
    PhysicsKit() { VorlaPhys::InstallVorlaPhys(); }
};
} // namespace

// The engine booted from the game's data folder (see BootedGame for the pixel tests' entries).
VORLA_TEST_SETUP(PhysicsKit, GameTesting::BootedGame);
