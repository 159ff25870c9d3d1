#pragma once

#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace Game
{
struct LevelObjectXNA;

// The older form of the level document, kept as a record only: nothing reads or writes documents of
// this form. Its stored members are those of the current form that it shares.
struct LevelXNA : Managed::Object
{
    static constexpr const char* kDefaultName = "Untitled Level";

    int32_t testVar;
    bool testBool;
    float testTimer;
    float InternalTimer;
    bool SpecialLevel;
    int32_t TotalObjects;
    bool BossLevel;
    Managed::Object* Ruleset;
    Game::RulesetType RulesetType;
    Managed::String* Name;
    Game::LevelStyle LevelStyle;
    Managed::List<LevelObjectXNA*>* ListAllObjects;
    float ccGRAVITY;
    Target* TargetPlayer1;
    Target* TargetPlayer2;
    Elevator* Elevator1;
    Elevator* Elevator2;
    int32_t MP_TargetPlayer1;
    int32_t MP_TargetPlayer2;
    int32_t MP_Elevator1;
    int32_t MP_Elevator2;
    VorlaEngine::Rect rectOutOfBounds;
    Managed::Object* Emitter;

    static void Construct(LevelXNA* self);
    static void Construct(LevelXNA* self, Game::RulesetType type);
    static LevelXNA* New();
};
} // namespace Game
