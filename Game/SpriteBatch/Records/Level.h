#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/DateTime.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Game
{
struct LevelObject;
struct Target;
struct Elevator;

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
// written in this order: DateModified, RulesetType, Name, LevelStyle, ListAllObjects, ccGRAVITY, the
// two targets and two elevators when set, and the four MP_ ids; the rest is run-time state.
struct Level : Managed::Object
{
    static constexpr const char* kDefaultName = "Untitled Level";
    // Objects one level file may hold: one per id a placed copy can draw.
    static constexpr int32_t kMaxObjects = 8095;

    Managed::DateTime DateModified;
    bool WorkshopItem;
    int32_t testVar;
    bool testBool;
    // A negative value stops it.
    float testTimer;
    float InternalTimer;
    bool SpecialLevel;
    int32_t TotalObjects;
    bool BossLevel;
    Managed::Object* Ruleset;
    Game::RulesetType RulesetType;
    Managed::String* Name;
    Game::LevelStyle LevelStyle;
    Managed::List<LevelObject*>* ListAllObjects;
    float ccGRAVITY;
    Target* TargetPlayer1;
    Target* TargetPlayer2;
    Elevator* Elevator1;
    Elevator* Elevator2;
    // UniqueIDs of the players' targets and elevators; -1 names none.
    int32_t MP_TargetPlayer1;
    int32_t MP_TargetPlayer2;
    int32_t MP_Elevator1;
    int32_t MP_Elevator2;
    // Objects outside it have left the room: twice the shell's screen area, centred on the title-safe area.
    VorlaEngine::Rect rectOutOfBounds;
    Managed::Object* Emitter;
    bool IsFromLevelEditor;
    Managed::Object* Rules;

    static void Construct(Level* self);
    static void Construct(Level* self, Game::RulesetType type);
    static Level* New();

    // Twice the shell's screen area, centred on its title-safe area, in whole units.
    static VorlaEngine::Rect DefaultOutOfBounds();

    // A deep copy through the level file, without the stop blocks, doors and ropes their owners
    // rebuild; run-time members come out at their defaults.
    Level* Clone();

    // The level file's text of this level, positions as stored.
    std::string WriteText();
    // Reads a level file. Values the file's kinds cannot honour are normalised; a document that the
    // serializer refuses, or that holds too many objects, a non-finite number, a texture id outside
    // the texture arrays, a colour index outside the palette, a scale at or below 0 or a negative
    // size, raises System.InvalidOperationException naming the element and its line.
    static Level* ReadText(std::string_view text);

    // The vertical offset that centres 720-high content on the shell's screen area, snapped to 16.
    static VorlaEngine::Vector2 ScreenOffset();
    // Moves every object by the screen offset (`sign` 1 after reading, -1 before writing).
    void ShiftObjects(float sign);

    // Lets ListAllObjects hold the stored kinds, in the level file's order; repeated calls do nothing.
    static void RegisterStoredKinds();
};
} // namespace Game
