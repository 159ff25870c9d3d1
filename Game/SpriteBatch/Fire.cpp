/*
 * Keeps the list of fires, creates them and marks those that have lost their support. Fire::New
 * fills in a fire and appends it to the list that get_Fires makes on first use;
 * CheckForSolidObjects walks that same list and sets ScheduleRemoval, without taking anything out
 * itself.
 */
#include "Game/SpriteBatch/Fire.h"

#include "Game/SpriteBatch/DecalManager.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MyExtensions.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
Managed::List<Fire*>* FireManager::Fires = nullptr;

Managed::List<Fire*>* FireManager::get_Fires()
{
    if (Fires == nullptr)
    {
        Fires = Managed::NewList<Fire*>();
    }
    return Fires;
}

// A fire stays unmarked as long as one solid object other than obj meets the square around it.
// Leaving obj out answers which fires would still rest if obj were gone; a null obj leaves out
// nothing. The objects come from the current level, not from the level stored in the fire.
void FireManager::CheckForSolidObjects(LevelObject* obj)
{
    Level* level = MKIngame::LevelCurrent;
    if (level == nullptr)
    {
        return;
    }
    Managed::List<Fire*>* fires = get_Fires();
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t f = 0; f < fires->Count(); ++f)
    {
        Fire* fire = (*fires)[f];
        // A 32 x 32 square centred on the fire: for a position of (100, 200) it starts at (84,
        // 184).
        const VorlaEngine::Rect ground(fire->Position.x - 16.0f, fire->Position.y - 16.0f, 32.0f, 32.0f);
        bool resting = false;
        for (int32_t i = 0; i < objects->Count() && !resting; ++i)
        {
            const LevelObject* other = (*objects)[i];
            // The null test has to come first, since the later terms read through other.
            resting = other != nullptr && other != obj && other->IsSolidObject &&
                      Extensions::MyExtensions::Intersects(other->BoundingRect, ground);
        }
        if (!resting)
        {
            // Just a flag is set, so the list keeps its length while the loop indexes it.
            fire->ScheduleRemoval = true;
        }
    }
}

Fire* Fire::New(Level* lvl, VorlaEngine::Vector2 position)
{
    auto* fire = reinterpret_cast<Fire*>(Managed::NewObject(Managed::ClassOf<Fire>()));
    // A failed creation returns before the append, so the list gets no null entry.
    if (fire == nullptr)
    {
        return nullptr;
    }
    fire->Position = position;
    fire->Scale = 0.0f;
    fire->lifeSpan = 10.0f;
    fire->level = lvl;
    fire->Drawable = true;
    FireManager::get_Fires()->Add(fire);
    return fire;
}

namespace
{
Managed::Class* const s_Fire = Managed::ClassBuilder<Fire>(kGameImage, "Game", "Fire")
                                   .Field<&Fire::Position>("Position")
                                   .Field<&Fire::Scale>("Scale")
                                   .Field<&Fire::ScheduleRemoval>("ScheduleRemoval")
                                   .Field<&Fire::BoundingRect>("BoundingRect")
                                   .Field<&Fire::life>("life")
                                   .Field<&Fire::lifeSpan>("lifeSpan")
                                   .Field<&Fire::level>("level")
                                   .Field<&Fire::Permanent>("Permanent")
                                   .Field<&Fire::Drawable>("Drawable")
                                   .Field<&Fire::BossFireballs>("BossFireballs")
                                   .Field<&Fire::decal>("decal")
                                   .Register();
} // namespace
} // namespace Game
