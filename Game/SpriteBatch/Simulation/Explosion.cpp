/*
 * Runs the blasts of a level from creation to removal, along with the flashes and splashes that
 * fade beside them. Explosion::New adds a blast of radius 0 to a shared list; each Update grows it
 * and then applies its current radius to decals, bubbles and level objects. Explosives caught by a
 * blast are set off in turn, which lets a chain run on. Finished entries are removed only after
 * the growing pass. The lists and the current level are static, so Clear has to be called with the
 * new level when levels change.
 */
#include "Game/SpriteBatch/Simulation/Explosion.h"

#include "Game/SpriteBatch/Content/Rumble.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Particles/Splash.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>

namespace Game
{
using VorlaEngine::Vector2;

// Set by Clear. While it is null, blasts still act on decals and bubbles but on no level objects.
Level* ExplosionManager::LevelCurrent = nullptr;
// This list and the two below start null and are made on first use, so they should be reached
// through their getters.
Managed::List<Explosion*>* ExplosionManager::Explosions = nullptr;
Managed::List<ExplosionFlash*>* ExplosionManager::Flashes = nullptr;
Managed::List<Splash*>* ExplosionManager::Splashes = nullptr;

namespace
{
// Whether any of the rectangle's nine sample points lies within reach of the centre.
bool Reaches(const LevelObject* obj, Vector2 centre, float reach)
{
    // Only the sample points are compared, so a circle that fits between them does not count as
    // reaching the object.
    const VertexInfo samples(obj);
    for (const Vector2& point : samples.Vertex)
    {
        if (Vector2::Distance(point, centre) <= reach)
        {
            return true;
        }
    }
    return false;
}

// Drops the fraction towards zero: (12.9, -3.7) becomes (12, -3).
Vector2 Truncated(Vector2 v)
{
    return Vector2(float(int32_t(v.x)), float(int32_t(v.y)));
}
} // namespace

Managed::List<Explosion*>* ExplosionManager::get_Explosions()
{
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

Managed::List<Splash*>* ExplosionManager::get_Splashes()
{
    if (Splashes == nullptr)
    {
        Splashes = Managed::NewList<Splash*>();
    }
    return Splashes;
}

// Creates the blast with its scorch mark, flash and rumble, but hurts nothing yet; that begins
// with the next growth in Update. Returns null if no object could be made.
Explosion* Explosion::New(Vector2 position, float maxRadius)
{
    auto* explosion = reinterpret_cast<Explosion*>(Managed::NewObject(Managed::ClassOf<Explosion>()));
    if (explosion == nullptr)
    {
        return nullptr;
    }
    explosion->Position = position;
    explosion->Radius = 0.0f;
    explosion->MaxRadius = maxRadius;
    Managed::List<Explosion*>* explosions = ExplosionManager::get_Explosions();
    explosions->Add(explosion);
    DecalManager::AddDecal(position, MKIngame::texCharMark01, DecalType::Explosion);
    ExplosionFlash::New(position, 1.0f);
    // Counted after the new blast is added, so n is at least 1. One blast rumbles at 0.2 and 0.15;
    // five reach the caps of 1.0 and 0.75, and further ones add nothing.
    const float n = float(explosions->Count());
    Rumble::Vibrate(0.5f, std::min(0.2f * n, 1.0f), std::min(0.15f * n, 0.75f), 0.0f, 0.0f);
    return explosion;
}

// The radius is clamped in the frame that reaches the maximum. Update still calls Reach after
// this, so the blast acts once at its full size before it is removed.
void ExplosionManager::Grow(Explosion* e, float dt)
{
    e->Radius += Explosion::kGrowthRate * dt;
    if (e->Radius >= e->MaxRadius)
    {
        e->Radius = e->MaxRadius;
        e->ScheduleRemoval = true;
    }
}

void ExplosionManager::Reach(Explosion* e)
{
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    // The smaller of the two counts keeps the index inside the list if TotalDecals is the larger.
    for (int32_t k = std::min(DecalManager::TotalDecals, decals->Count()) - 1; k >= 0; --k)
    {
        Decal* decal = (*decals)[k];
        // An oil decal that already has a fire is passed over, so a blast growing across it over
        // several frames lights it once.
        if (decal->DecalType == DecalType::Oil && decal->Fire == nullptr &&
            Vector2::Distance(decal->Position, e->Position) <= e->Radius)
        {
            Fire::OnDecal(LevelCurrent, decal);
        }
    }
    Managed::List<Bubble*>* bubbles = BubbleManager::get_Bubbles();
    for (int32_t k = 0; k < bubbles->Count(); ++k)
    {
        Bubble* bubble = (*bubbles)[k];
        // Bubbles burst 64 beyond the blast's edge: at a radius of 100, those within 164 go.
        if (Vector2::Distance(bubble->Position, e->Position) <= e->Radius + 64.0f)
        {
            bubble->ScheduleRemoval = true;
        }
    }
    if (LevelCurrent == nullptr || LevelCurrent->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = LevelCurrent->ListAllObjects;
    ParticleManager* particles = MKMain::ParticleManager;
    // From the end, by index: objects the chain adds are not visited by this blast.
    for (int32_t k = objects->Count() - 1; k >= 0; --k)
    {
        // Handling an object may shorten the list, so the index is checked again before it is
        // used.
        if (k >= objects->Count())
        {
            continue;
        }
        LevelObject* obj = (*objects)[k];
        // Objects already due for removal are skipped. This is what keeps two neighbouring
        // explosives from setting each other off without end, and a wall from breaking twice.
        if (obj == nullptr || obj->ScheduleRemoval)
        {
            continue;
        }
        if (obj->IsExplosive)
        {
            if (Reaches(obj, e->Position, e->Radius))
            {
                obj->screenPosition = Truncated(obj->position);
                SetOff(obj, obj->screenPosition);
                if (obj->Kind == LevelObjectKind::puBomb && static_cast<puBomb*>(obj)->Emitter != nullptr)
                {
                    static_cast<puBomb*>(obj)->Emitter->ScheduleRemoval = true;
                }
            }
            // An explosive object is finished here and never reaches the cases by kind below.
            continue;
        }
        switch (obj->Kind)
        {
            case LevelObjectKind::BossBot:
            {
                const Vector2 centre = Truncated(e->Position);
                // The boss needs a closer hit, at three quarters of the radius: 75 for a blast of
                // 100. The second test catches a blast that starts inside its body while still too
                // small to touch a sample point.
                if (Reaches(obj, e->Position, 0.75f * e->Radius) ||
                    Extensions::MyExtensions::Contains2(obj->BoundingRect, Point(int32_t(centre.x), int32_t(centre.y))))
                {
                    static_cast<BossBot*>(obj)->TakeDamage();
                }
                break;
            }
            case LevelObjectKind::LevelBreakableObject:
                if (Reaches(obj, e->Position, e->Radius))
                {
                    if (particles != nullptr)
                    {
                        particles->CreateFX_BrokenWall(obj->position, LevelCurrent->LevelStyle);
                    }
                    obj->ScheduleRemoval = true;
                }
                break;
            case LevelObjectKind::Glass:
                // A pane shatters in a blast that reaches it; its shards fly from both of its halves.
                if (Reaches(obj, e->Position, e->Radius))
                {
                    if (particles != nullptr)
                    {
                        // A quarter of the height is the distance from the pane's centre to the
                        // middle of each half. A pane 128 tall throws shards from 32 above and 32
                        // below its position.
                        const float half = float(obj->BoundingRect.height()) * 0.25f;
                        particles->CreateFX_BrokenWall(obj->position - Vector2(0, half), LevelCurrent->LevelStyle);
                        particles->CreateFX_BrokenWall(obj->position + Vector2(0, half), LevelCurrent->LevelStyle);
                    }
                    obj->ScheduleRemoval = true;
                }
                break;
            case LevelObjectKind::Critter:
            {
                auto* critter = static_cast<Critter*>(obj);
                // Captured critters are spared. Kill gets no object, which the Exploded case does
                // not use.
                if (!critter->Captured && !critter->Dead && Reaches(obj, e->Position, e->Radius))
                {
                    critter->Kill(DeathType::Exploded, nullptr);
                }
                break;
            }
            default:
                break;
        }
    }
}

// Marks the object for removal as well as showing the blast, so later passes of Reach leave it
// alone. A drum must also stop leaking, as its oil would otherwise outlast it.
void ExplosionManager::SetOff(LevelObject* obj, Vector2 at)
{
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(at);
    }
    obj->ScheduleRemoval = true;
    if (obj->Kind == LevelObjectKind::Oildrum)
    {
        static_cast<Oildrum*>(obj)->StopLeaking();
    }
}

// Two clocks are in use: blasts grow and splashes fade by plain frame time, while flash timers and
// splash life spans follow the game speed through GT.
void ExplosionManager::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    const float step = dt * MKMain::GT;
    Managed::List<Explosion*>* explosions = get_Explosions();
    // The count is read again each time round: a chained blast grows in the pass that made it.
    for (int32_t k = 0; k < explosions->Count(); ++k)
    {
        Explosion* e = (*explosions)[k];
        Grow(e, dt);
        Reach(e);
    }
    // Removal waits until the growing pass is over, so that pass never loses its place. Going
    // backwards means RemoveAt shifts only entries already looked at.
    for (int32_t k = explosions->Count() - 1; k >= 0; --k)
    {
        if ((*explosions)[k]->ScheduleRemoval)
        {
            explosions->RemoveAt(k);
        }
    }
    Managed::List<ExplosionFlash*>* flashes = get_Flashes();
    for (int32_t k = flashes->Count() - 1; k >= 0; --k)
    {
        ExplosionFlash* flash = (*flashes)[k];
        flash->Timer += step;
        if (flash->Timer > flash->TimeThreshold)
        {
            flashes->RemoveAt(k);
        }
    }
    Managed::List<Splash*>* splashes = get_Splashes();
    for (int32_t k = splashes->Count() - 1; k >= 0; --k)
    {
        Splash* splash = (*splashes)[k];
        // A splash first uses up its life span at full strength, then loses 128 alpha a second.
        // From an alpha of 128 it is gone after about one second.
        if (splash->LifeSpan > 0.0f)
        {
            splash->LifeSpan -= step;
            continue;
        }
        splash->Alpha -= 128.0f * dt;
        if (splash->Alpha < 0.0f)
        {
            splashes->RemoveAt(k);
        }
    }
}

// Empties the three lists before taking the new level, so no blast from the old level can act on
// objects of the new one.
void ExplosionManager::Clear(Level* level)
{
    get_Explosions()->Clear();
    get_Flashes()->Clear();
    get_Splashes()->Clear();
    LevelCurrent = level;
}

namespace
{
// Registration runs during static initialisation; the pointer itself is not read here. Each name
// is paired by hand with its member, so a renamed field needs both sides changed.
Managed::Class* const s_Explosion = Managed::ClassBuilder<Explosion>(kGameImage, "Game", "Explosion")
                                        .Field<&Explosion::Position>("Position")
                                        .Field<&Explosion::Radius>("Radius")
                                        .Field<&Explosion::MaxRadius>("MaxRadius")
                                        .Field<&Explosion::ScheduleRemoval>("ScheduleRemoval")
                                        .Register();

Managed::Class* const s_Splash = Managed::ClassBuilder<Splash>(kGameImage, "Game", "Splash")
                                     .Field<&Splash::SplashTexture>("SplashTexture")
                                     .Field<&Splash::SplashNormal>("SplashNormal")
                                     .Field<&Splash::Scale>("Scale")
                                     .Field<&Splash::Origin>("Origin")
                                     .Field<&Splash::Position>("Position")
                                     .Field<&Splash::Rotation>("Rotation")
                                     .Field<&Splash::LifeSpan>("LifeSpan")
                                     .Field<&Splash::Color>("Color")
                                     .Field<&Splash::Alpha>("Alpha")
                                     .Register();
} // namespace
} // namespace Game
