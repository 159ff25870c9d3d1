#include "Game/SpriteBatch/Fire.h"

#include "Game/SpriteBatch/DecalManager.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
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

Fire* Fire::New(Level* lvl, VorlaEngine::Vector2 position)
{
    auto* fire = reinterpret_cast<Fire*>(Managed::NewObject(Managed::ClassOf<Fire>()));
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
