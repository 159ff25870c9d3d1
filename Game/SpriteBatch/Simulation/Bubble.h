#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

// The bubbles that makers blow: a bubble grows on its maker, is released rising slowly, may carry one
// caught body and bursts on solid blocks, saws, live zappers and fires, dropping what it carries.
namespace Game
{
struct BubbleMaker;
struct Level;
struct PhysObject;

struct Bubble : Managed::Object
{
    // Design pixels a second upwards once released.
    static constexpr float kRiseSpeed = 64.0f;
    static constexpr float kGrowthRate = 0.66f;
    static constexpr float kPopVolume = 0.6f;

    // The centre.
    VorlaEngine::Vector2 Position;
    VorlaEngine::Vector2 Origin;
    // Grows to 1; below 1 the bubble is still on its maker.
    float Scale;
    // A 48 x 48 square on the truncated Position once released; empty before.
    VorlaEngine::Rect BoundingRect;
    VorlaEngine::Vector2 Velocity;
    BubbleMaker* Parent;
    // The caught body, or none.
    PhysObject* Child;
    bool ScheduleRemoval;
    // Drawing scale factor: larger while it carries an oil drum.
    float ScaleModifier;

    // A bubble on its maker, with its sound.
    static Bubble* New(BubbleMaker* bubblemaker);
};

struct BubbleManager
{
    // Made on first use.
    static Managed::List<Bubble*>* Bubbles;
    // The two special levels whose carried bodies the rules watch.
    static const char* despair;
    static const char* dead;

    static Managed::List<Bubble*>* get_Bubbles();

    // One frame of every maker and bubble of the level.
    static void Update(Level* level);
    // Empties the list as a level is put into play.
    static void Clear();

private:
    static void Step(Bubble* bubble, Level* level, float step);
    static bool Bursts(const Bubble* bubble, Level* level);
    static void Burst(Bubble* bubble, Level* level);
};
} // namespace Game
