#pragma once

#include "Game/SpriteBatch/LevelObject.h"

// Placed blocks and traps that do not move: their stored members and parameterless forms.
namespace Game
{
struct LevelSolidObject : LevelObject
{
    static void Construct(LevelSolidObject* self);
};

struct LevelBreakableObject : LevelObject
{
    static void Construct(LevelBreakableObject* self);
};

struct Bullseye : LevelObject
{
    static void Construct(Bullseye* self);
};

struct InfoPoint : LevelObject
{
    Managed::String* Message;
    VorlaEngine::Vector2 positionModifier;
    VorlaEngine::Vector2 originalPosition;
    // Bob phase in degrees.
    float timer;
    bool Open;

    static void Construct(InfoPoint* self);
};

struct Spikes : LevelSolidObject
{
    // Outward direction of the points.
    VorlaEngine::Vector2 Normal;

    static void Construct(Spikes* self);
};

struct Buzzsaw : LevelSolidObject
{
    static constexpr float kRadius = 48.0f;

    float Radius;
    bool Chops;
    bool Bloodied;

    static void Construct(Buzzsaw* self);
};

struct Livewire : LevelObject
{
    float period;
    Managed::Object* eWireButton;
    Managed::Object* flash;
    VorlaEngine::Vector2 vecFlashPos;

    static void Construct(Livewire* self);
};

struct Glass : LevelObject
{
    static void Construct(Glass* self);
};

struct UtilityBox : LevelObject
{
    static void Construct(UtilityBox* self);
};

struct LightSource : LevelObject
{
    // An orb light rather than a beam.
    bool IsOrb;

    static void Construct(LightSource* self);
};

// Sets Color to the palette entry ColorIndex when the palette holds it, else leaves the default.
void ColorFromPalette(LevelObject* self);
} // namespace Game
