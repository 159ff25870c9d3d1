/*
 * Each frame runs in a fixed order: the makers' timers add new bubbles, then each bubble is moved
 * and tested against the level, and a last pass pops and removes the marked ones. A bubble blown
 * in a frame is therefore stepped and tested in that same frame. The bubbles live in one static
 * list that belongs to no level, so it has to be emptied when another level comes into play. A
 * bubble points at its maker while growing and at a carried body afterwards, and popping it cuts
 * both links.
 */
#include "Game/SpriteBatch/Simulation/Bubble.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

Managed::List<Bubble*>* BubbleManager::Bubbles = nullptr;
const char* BubbleManager::despair = "Despair";
const char* BubbleManager::dead = "Dead Calm";

namespace
{
// The centre is cut to whole pixels before the box is laid around it: (100.7, 50.2) gives a box
// from (76, 26) to (124, 74).
Rect BoxAround(Vector2 centre)
{
    return Rect(float(int32_t(centre.x) - 24), float(int32_t(centre.y) - 24), 48.0f, 48.0f);
}

// A level without a name matches nothing.
bool LevelNamed(const Level* level, const char* name)
{
    return level->Name != nullptr && Managed::ToUtf8(level->Name) == name;
}
} // namespace

Bubble* Bubble::New(BubbleMaker* bubblemaker)
{
    auto* bubble = reinterpret_cast<Bubble*>(Managed::NewObject(Managed::ClassOf<Bubble>()));
    if (bubble == nullptr)
    {
        return nullptr;
    }
    // Only a starting value: Step puts a growing bubble 32 pixels above its maker before the first
    // burst test.
    bubble->Position = bubblemaker->position + Vector2(0, 64);
    bubble->Origin = Vector2(64, 128);
    bubble->Scale = 0.0f;
    bubble->Parent = bubblemaker;
    bubble->ScaleModifier = 1.0f;
    if (MKMain::Audio != nullptr && AudioManager::sndBubbleCreate != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndBubbleCreate, kPopVolume);
    }
    return bubble;
}

Managed::List<Bubble*>* BubbleManager::get_Bubbles()
{
    // The other methods reach the list through this getter, so they work before any bubble has
    // been blown.
    if (Bubbles == nullptr)
    {
        Bubbles = Managed::NewList<Bubble*>();
    }
    return Bubbles;
}

void BubbleManager::Clear()
{
    get_Bubbles()->Clear();
}

void BubbleManager::Update(Level* level)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    // Emission, growth and rising share this step, so GT speeds up or slows down all three
    // together.
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    Managed::List<Bubble*>* bubbles = get_Bubbles();
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj->Kind != LevelObjectKind::BubbleMaker)
        {
            continue;
        }
        auto* maker = static_cast<BubbleMaker*>(obj);
        maker->EmissionTimer += step;
        // A reset set at run time to 0 or less would blow a bubble every frame; 5 s is the default.
        const float reset = maker->EmissionReset > 0.0f ? maker->EmissionReset : BubbleMaker::kEmissionReset;
        if (maker->EmissionTimer >= reset)
        {
            // The timer restarts from 0 and drops the excess, so a maker blows at most one bubble
            // a frame, however long the frame was.
            maker->EmissionTimer = 0.0f;
            if (Bubble* bubble = Bubble::New(maker))
            {
                bubbles->Add(bubble);
            }
        }
    }
    // This pass only marks. A bubble marked by other code is popped by the pass below just the
    // same.
    for (int32_t k = bubbles->Count() - 1; k >= 0; --k)
    {
        Bubble* bubble = (*bubbles)[k];
        Step(bubble, level, step);
        if (Bursts(bubble, level))
        {
            bubble->ScheduleRemoval = true;
        }
    }
    // Runs from the end because RemoveAt shifts the later entries down, and those have been
    // visited already.
    for (int32_t k = bubbles->Count() - 1; k >= 0; --k)
    {
        Bubble* bubble = (*bubbles)[k];
        if (bubble->ScheduleRemoval)
        {
            Burst(bubble, level);
            bubbles->RemoveAt(k);
        }
    }
}

void BubbleManager::Step(Bubble* bubble, Level* level, float step)
{
    // While growing, the bubble is pinned to its maker, so Parent must be valid until release. At
    // 0.66 a second, growth takes about 1.5 seconds of step time.
    if (bubble->Scale < 1.0f)
    {
        bubble->Position = bubble->Parent->position + Vector2(0, -32);
        bubble->Scale += Bubble::kGrowthRate * step;
        if (bubble->Scale >= 1.0f)
        {
            bubble->Scale = 1.0f;
            // Position goes up by 64 as the origin's y goes from 128 to 64, so the top edge stays
            // at the old Position.y - 128 and the picture does not jump on release. Rising starts
            // with the next frame.
            bubble->Position.y -= 64.0f;
            bubble->Origin = Vector2(64, 64);
            bubble->Velocity.y = -Bubble::kRiseSpeed;
            bubble->BoundingRect = BoxAround(bubble->Position);
        }
        return;
    }
    PhysObject* child = bubble->Child;
    if (child != nullptr && child->Kind == LevelObjectKind::Oildrum)
    {
        bubble->ScaleModifier = 1.3f;
    }
    bubble->Position = bubble->Position + bubble->Velocity * step;
    // Bursts reads this box right after the step, so it has to follow each move.
    bubble->BoundingRect = BoxAround(bubble->Position);
    if (child == nullptr)
    {
        return;
    }
    // The carried body is put back on the bubble's centre each frame, whatever its own update did
    // to its position.
    child->set_Position(bubble->Position);
    // The flag is only raised here; a frame without a match does not lower it.
    if ((child->Kind == LevelObjectKind::Oildrum && LevelNamed(level, despair)) ||
        (child->Kind == LevelObjectKind::Critter && LevelNamed(level, dead)))
    {
        level->testBool = true;
    }
}

// Changes nothing and stops at the first hit. It is asked for growing bubbles too, whose box is
// still empty.
bool BubbleManager::Bursts(const Bubble* bubble, Level* level)
{
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr)
        {
            continue;
        }
        if (obj->CollisionRules == CollisionRules::Solid &&
            MyExtensions::Intersects(bubble->BoundingRect, obj->BoundingRect))
        {
            return true;
        }
        if (obj->Kind == LevelObjectKind::Buzzsaw)
        {
            const auto* saw = static_cast<const Buzzsaw*>(obj);
            // Measured from Position and not from the box, so a saw can also cut a bubble still on
            // its maker. A saw of radius 64 at scale 0.5 bursts it within 32 + 48 = 80 pixels.
            if (Vector2::Distance(bubble->Position, saw->position) < saw->Radius * saw->Scale + 48.0f)
            {
                return true;
            }
        }
        if (obj->Kind == LevelObjectKind::Zapper)
        {
            const auto* zapper = static_cast<const Zapper*>(obj);
            // The area that counts is the box of the zapper's child, and only while the zapper is
            // enabled.
            if (zapper->Enabled && zapper->Child != nullptr &&
                MyExtensions::Intersects(bubble->BoundingRect, zapper->Child->BoundingRect))
            {
                return true;
            }
        }
    }
    // Fires are kept in their manager's own list, so they need a loop of their own.
    Managed::List<Fire*>* fires = FireManager::get_Fires();
    for (int32_t k = 0; k < fires->Count(); ++k)
    {
        if (MyExtensions::Intersects(bubble->BoundingRect, (*fires)[k]->BoundingRect))
        {
            return true;
        }
    }
    return false;
}

void BubbleManager::Burst(Bubble* bubble, Level* level)
{
    if (MKMain::Audio != nullptr && AudioManager::sndBubblePop != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndBubblePop, Bubble::kPopVolume);
    }
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_BubblePop(bubble->Position);
    }
    // The body starts its fall from rest under the level's gravity, but keeps its sideways speed.
    if (bubble->Child != nullptr)
    {
        bubble->Child->Velocity.y = 0.0f;
        bubble->Child->Gravity = level->ccGRAVITY;
    }
    // Cleared last, since the drop above still needs Child.
    bubble->Child = nullptr;
    bubble->Parent = nullptr;
}

namespace
{
Managed::Class* const s_Bubble = Managed::ClassBuilder<Bubble>(kGameImage, "Game", "Bubble")
                                     .Field<&Bubble::Position>("Position")
                                     .Field<&Bubble::Origin>("Origin")
                                     .Field<&Bubble::Scale>("Scale")
                                     .Field<&Bubble::BoundingRect>("BoundingRect")
                                     .Field<&Bubble::Velocity>("Velocity")
                                     .Field<&Bubble::Parent>("Parent")
                                     .Field<&Bubble::Child>("Child")
                                     .Field<&Bubble::ScheduleRemoval>("ScheduleRemoval")
                                     .Field<&Bubble::ScaleModifier>("ScaleModifier")
                                     .Register();
} // namespace
} // namespace Game
