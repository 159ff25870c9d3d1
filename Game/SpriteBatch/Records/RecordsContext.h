#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct Level;
struct LevelObject;

// What the level records read of the game around them: the shell's texture table, screen areas and
// level in play, and the stored kinds the simulation defines. The shell and the simulation fill their
// entries while the game's code starts; an entry nobody filled answers as a game that has loaded
// nothing, is not in play and defines no stored kinds, which is what record tests run against.
struct RecordsContext
{
    // The size the bulk load recorded for the shared set's texture `id`; zero when none is recorded.
    VorlaEngine::Vector2 (*TextureSize)(int32_t id);
    // The shared set's texture `id`; none when it is not loaded.
    VorlaEngine::Texture2D* (*Texture)(int32_t id);
    // The level in play; none outside a session.
    Level* (*LevelInPlay)();
    // Whether an object made now joins the play session (the level in play counts it).
    bool (*MakingInPlay)();
    // The values a new XNA-era object takes its draw-order modifier from; none when there are none.
    Managed::Queue<float>* (*DrawOrderValues)();
    VorlaEngine::Rect (*ScreenArea)();
    VorlaEngine::Rect (*TitleSafeArea)();
    // Snaps a tall-screen offset to the screen's grid.
    void (*SnapScreenOffset)(VorlaEngine::Vector2& offset);
    // Makes every stored kind known to the level file's serializer; runs once per process.
    void (*RegisterStoredKinds)();
    // Mends what a stored object's own kind allows of a read object's values.
    void (*NormaliseStoredObject)(LevelObject* object);
};

// The context the records read; its entries may be replaced, a test keeps a copy and puts it back.
RecordsContext& RecordsContextInUse();

// The answers of a game that has loaded nothing.
RecordsContext DefaultRecordsContext();
} // namespace Game
