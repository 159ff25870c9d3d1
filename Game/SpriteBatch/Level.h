#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/DateTime.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace Game
{
struct LevelObject;

enum class RulesetType : int32_t
{
    Singleplayer = 0,
    Multiplayer = 1,
};

// Stored and compared by member name.
enum class LevelStyle : int32_t
{
    Swamp = 0,
    Desert = 1,
    Tropics = 2,
    Autumn = 3,
    Snowy = 4,
    Storm = 5,
    Debug = 6,
    Forest = 7,
};

// One level of the sprite-batch generation and the root of the level file. The stored members are
// written in this order: DateModified, RulesetType, Name, LevelStyle, ListAllObjects; the rest is
// run-time state.
struct Level : Managed::Object
{
    static constexpr const char* kDefaultName = "Untitled Level";

    Managed::DateTime DateModified;
    bool SpecialLevel;
    bool BossLevel;
    Game::RulesetType RulesetType;
    Managed::String* Name;
    Game::LevelStyle LevelStyle;
    Managed::List<LevelObject*>* ListAllObjects;
    // Objects outside it have left the room: twice the shell's screen area, centred on the title-safe area.
    VorlaEngine::Rect rectOutOfBounds;

    static void Construct(Level* self);
    static void Construct(Level* self, Game::RulesetType type);
    static Level* New();
};
} // namespace Game
