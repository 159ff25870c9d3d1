#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"

// The beam of a zapper: a level object of its own whose rectangle the zapper sets every frame. While
// its zapper is enabled the physics kills critters that touch it, and the zone sets off oil drums and
// bombs inside it.
namespace Game
{
struct Zapper;

struct ZapZone : LevelObject
{
    // The beam sheet's frame.
    static constexpr float kFrameWidth = 64.0f;
    static constexpr float kFrameHeight = 512.0f;

    // Not moved by the simulation.
    VorlaEngine::Vector2 Position;
    VorlaEngine::Vector2 ReferenceOffset;
    VorlaEngine::Vector2 Origin;
    // The owner, whose Enabled gates every effect.
    Zapper* Parent;
    VorlaEngine::Rect drawRect;
    // The special level whose drum tests set progress flags.
    Managed::String* despair;

    static void Construct(ZapZone* self);
    // A zone for the zapper, appended to the current level's objects; the zapper gets its own copy of
    // the beam material. The offset is not used.
    static ZapZone* New(Zapper* zapper, VorlaEngine::Vector2 offset);

    // The bounding rectangle grown by 16 on both sides across the zapper's direction, kept in drawRect.
    VorlaEngine::Rect get_DrawRect();

    // Advances the beam and, while the zapper is enabled, sets off drums and bombs inside the beam.
    void Update(Level* level);
};
} // namespace Game
