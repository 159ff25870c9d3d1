#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"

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

    // Breaks the block: debris, the light mask rebuilt, nothing stopped from now on, fires on it put
    // out and the fluid cells reopened. Removing it is the caller's business.
    void Destroy();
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

    // Bobs 24 pixels above and below the position it had on its first frame, never sideways.
    void Update(Level* level);
    void LegacyActivate(Level* level);
};

struct Spikes : LevelSolidObject
{
    // Outward direction of the points.
    VorlaEngine::Vector2 Normal;

    static void Construct(Spikes* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Spikes* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // A 64-pixel-high strip keeps only its lower 32 pixels as the deadly rectangle.
    void Update(Level* level);
};

struct Buzzsaw : LevelSolidObject
{
    static constexpr float kRadius = 48.0f;

    float Radius;
    bool Chops;
    bool Bloodied;

    static void Construct(Buzzsaw* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Buzzsaw* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // The spin and bloodied animations at their playing rate, and a fresh whole-degree start angle.
    void LegacyActivate(Level* level);
    void Update(Level* level);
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

    void LegacyActivate(Level* level);
    void Unsubcribe();
    // Swings all the time; sparks while enabled and within a quarter degree of vertical.
    void Update(Level* level);
    // Its button switches it over on either alert.
    void OnButtonClick(Button* button, ButtonAlert alert);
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
