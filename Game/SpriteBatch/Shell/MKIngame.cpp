/*
 * Gives part of the in-game screen's static state its starting values, registers the class with
 * the managed runtime and allocates its instances. The session starts with no level, no ghost body
 * and no shake.
 */
#include "Game/SpriteBatch/Shell/MKIngame.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
VorlaEngine::Vector2 MKIngame::ShakeOffset{0.0f, 0.0f};
VorlaEngine::Vector2 MKIngame::vec32(32.0f, 32.0f);
Level* MKIngame::LevelCurrent = nullptr;
PhysObject* MKIngame::lvlGhostObject = nullptr;
bool MKIngame::LoggingCollisions = false;
// Starts as a null pointer rather than an empty list, so test it before asking for a count or an
// entry.
Managed::List<VorlaEngine::Color>* MKIngame::ColorList = nullptr;
bool MKIngame::UseMouseToMove = false;
bool MKIngame::IgnoreRecentMouseMovement = false;

namespace
{
// Entries bind managed names to the statics' addresses; vec32 has none, so it is not reachable by
// name through this table.
Managed::Class* const s_MKIngame =
    Managed::ClassBuilder<MKIngame>(kGameImage, "Game", "MKIngame")
        .StaticField<VorlaEngine::Vector2>("ShakeOffset", &MKIngame::ShakeOffset)
        .StaticField<Level*>("LevelCurrent", &MKIngame::LevelCurrent)
        .StaticField<PhysObject*>("lvlGhostObject", &MKIngame::lvlGhostObject)
        .StaticField<bool>("LoggingCollisions", &MKIngame::LoggingCollisions)
        .StaticField<Managed::List<VorlaEngine::Color>*>("ColorList", &MKIngame::ColorList)
        .StaticField<bool>("UseMouseToMove", &MKIngame::UseMouseToMove)
        .StaticField<bool>("IgnoreRecentMouseMovement", &MKIngame::IgnoreRecentMouseMovement)
        .Register();
} // namespace

// Relies on the registration above for the class it allocates.
MKIngame* MKIngame::New()
{
    return reinterpret_cast<MKIngame*>(Managed::NewObject(Managed::ClassOf<MKIngame>()));
}
} // namespace Game
