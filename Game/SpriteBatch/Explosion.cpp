/*
 * Creates explosions and enters them in a shared list that is itself made on first request.
 * Explosion::New sets the starting values and appends through get_Explosions, so the list exists
 * whichever of the two is called first; flashes have a list of the same kind behind get_Flashes.
 */
#include "Game/SpriteBatch/Explosion.h"

#include "Game/SpriteBatch/ExplosionFlash.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
Level* ExplosionManager::LevelCurrent = nullptr;
Managed::List<Explosion*>* ExplosionManager::Explosions = nullptr;
Managed::List<ExplosionFlash*>* ExplosionManager::Flashes = nullptr;

Managed::List<Explosion*>* ExplosionManager::get_Explosions()
{
    // The static pointer is null until this has run once, so code that may come first has to use
    // the getter, not the field.
    if (Explosions == nullptr)
    {
        Explosions = Managed::NewList<Explosion*>();
    }
    return Explosions;
}

Managed::List<ExplosionFlash*>* ExplosionManager::get_Flashes()
{
    if (Flashes == nullptr)
    {
        Flashes = Managed::NewList<ExplosionFlash*>();
    }
    return Flashes;
}

Explosion* Explosion::New(VorlaEngine::Vector2 position, float maxRadius)
{
    auto* explosion = reinterpret_cast<Explosion*>(Managed::NewObject(Managed::ClassOf<Explosion>()));
    // Returning before the append keeps a null entry out of the list.
    if (explosion == nullptr)
    {
        return nullptr;
    }
    explosion->Position = position;
    explosion->Radius = 0.0f;
    explosion->MaxRadius = maxRadius;
    ExplosionManager::get_Explosions()->Add(explosion);
    return explosion;
}

namespace
{
Managed::Class* const s_Explosion = Managed::ClassBuilder<Explosion>(kGameImage, "Game", "Explosion")
                                        .Field<&Explosion::Position>("Position")
                                        .Field<&Explosion::Radius>("Radius")
                                        .Field<&Explosion::MaxRadius>("MaxRadius")
                                        .Field<&Explosion::ScheduleRemoval>("ScheduleRemoval")
                                        .Register();
} // namespace
} // namespace Game
