#pragma once

#include "Game/SpriteBatch/LevelObject.h"

// Placed blocks and traps that do not move: their stored members and parameterless forms.
namespace Game
{
struct LevelSolidObject : LevelObject
{
    static void Construct(LevelSolidObject* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(LevelSolidObject* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct LevelBreakableObject : LevelObject
{
    static void Construct(LevelBreakableObject* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(LevelBreakableObject* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Bullseye : LevelObject
{
    static void Construct(Bullseye* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Bullseye* self, VorlaEngine::Rect boundingRect, int32_t texID);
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
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(InfoPoint* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Spikes : LevelSolidObject
{
    // Outward direction of the points.
    VorlaEngine::Vector2 Normal;

    static void Construct(Spikes* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Spikes* self, VorlaEngine::Rect boundingRect, int32_t texID);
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
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Livewire* self, VorlaEngine::Rect boundingRect, int32_t texID);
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
