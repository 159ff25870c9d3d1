/*
 * Runs an emitter's life: it takes particles from the manager's pool, ages, styles and moves them,
 * and hands finished ones back. Update places the emitter first, then checks whether it should
 * retire, bursts, steps the particles and cleans up. ScheduleRemoval is only a mark during a step;
 * RemoveFinishedParticles collects marked particles at the end. A solid particle passes from
 * StepParticle through HandleCollision and CalculateDepth to HandleBounce, with the depth and
 * bounce normal kept on the particle between them. Emitters affect each other through the decal
 * list, the rain splash emitter and the static particle counters.
 */
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>

namespace Game
{
namespace
{
using VorlaEngine::Vector2;
using Ext = Extensions::MyExtensions;

// Half pi. Multiplied by a progress from 0 to 1 it covers the first quarter of a sine wave, which
// gives StepParticle its easing curves: at 0.5 the sine is about 0.71 and one minus the cosine
// about 0.29.
constexpr float kQuarterTurn = 1.5707964f;
// An oil decal this close to a fire particle catches.
constexpr float kIgnitionReach = 16.0f;
// The flame sprite of fire sparks only ignites this close to its emitter.
constexpr float kFlameIgnitionReach = 128.0f;

bool InPlay()
{
    return MKMain::GameState == GameState::Ingame || MKMain::GameState == GameState::Preview;
}

// Zero counts as positive, so a bounce normal built from this has a non-zero component.
// HandleBounce tests that component to decide which speed to damp and which bounce counter to
// raise.
float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// Takes degrees and returns a vector of length 1 with y growing downwards: 0 gives (1, 0) and 90
// gives about (0, 1).
Vector2 UnitAt(float degrees)
{
    const float radians = MathHelper::ToRadians(degrees);
    return Vector2(std::cos(radians), std::sin(radians));
}

bool ResetMessageShown()
{
    return MKMain::MKIngame != nullptr && MKMain::MKIngame->msgResetLevel != nullptr &&
           MKMain::MKIngame->msgResetLevel->Visible;
}

// Matches by address, so it tells whether this very object is in the list.
bool Contains(Managed::List<LevelObject*>* list, LevelObject* obj)
{
    for (int32_t k = 0; k < list->Count(); ++k)
    {
        if ((*list)[k] == obj)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// A setting that nobody changes keeps the value given here. These defaults allow a single burst,
// since ParticlesPerEmission and MaxEmissions are both 4 and MaxEmissions counts particles.
void ParticleEmitter::Construct(ParticleEmitter* self)
{
    self->aName = Managed::NewString("");
    self->ParticleList = Managed::NewList<Particle*>();
    self->coneEmissionOffset = 1;
    self->eEmitting = true;
    self->pDrawSorting = MKIngame::sortParticleFX;
    self->pScaleInitial = 1.0f;
    self->pScale = 1.0f;
    self->pScaleLast = 1.0f;
    self->pBoundingRectScale = 1.0f;
    self->pSolidChance = 25;
    self->pCollisionChance = 100;
    self->pColor = MKHUD::cWhite;
    self->pTransparency = 1.0f;
    self->pLifespanSeconds = 2.0f;
    self->pImpactType = ParticleImpactType::Blood;
    self->EmissionsPerSecond = 1.0f;
    self->ParticlesPerEmission = 4;
    self->MaxEmissions = 4;
    self->EmitterLifespanSeconds = 5.0f;
    self->DoneDigging = true;
}

void ParticleEmitter::Construct(ParticleEmitter* self, Game::Level*)
{
    Construct(self);
}

// Returns null when the managed allocation fails, so the caller has to test the result, as
// NewEmitter does.
ParticleEmitter* ParticleEmitter::New()
{
    auto* emitter = reinterpret_cast<ParticleEmitter*>(Managed::NewObject(Managed::ClassOf<ParticleEmitter>()));
    if (emitter != nullptr)
    {
        Construct(emitter);
    }
    return emitter;
}

// Some values differ from those of Construct: the solid chance becomes 100 instead of 25 and the
// impact type None instead of Blood. A reset emitter therefore behaves differently from a new one.
void ParticleEmitter::Reset()
{
    aName = Managed::NewString("");
    TotalParticles = 0;
    temp = 0;
    i = 0;
    f = halfWidthA = halfHeightA = halfWidthB = halfHeightB = 0.0f;
    distanceX = distanceY = minDistanceX = minDistanceY = x = c = t = 0.0f;
    tempObj = nullptr;
    // ParticleManager::Update resets an emitter only when its TotalParticles is 0. Activate resets
    // emitters that may still hold particles; RefreshGlobalParticleList can then put those back in
    // the queue.
    ParticleList->Clear();
    eEmissionConeDegrees = 0;
    eEqualConeEmissionStep = false;
    coneEmissionStep = 0.0f;
    coneEmissionOffset = 1;
    depthCalc = Vector2::zero();
    oldParent = nullptr;
    oldParentParticle = nullptr;
    ePosition = Vector2::zero();
    edirection = Vector2::zero();
    eRotation = 0.0f;
    eRotationOffset = 0.0f;
    eInheritRotationFromParent = false;
    Parent = nullptr;
    ParentParticle = nullptr;
    eParentOffset = Vector2::zero();
    eVelocity = Vector2::zero();
    eGravity = 0.0f;
    eEmitting = true;
    eNoLimit = false;
    pRotationOffset = 0.0f;
    pInheritRotationFromDirection = false;
    eDirectionRotationSpeedSeconds = 0.0f;
    pSpawnType = ParticleSpawnType::Point;
    pSpawnRectX = 0;
    pSpawnRectY = 0;
    pDrawSorting = MKIngame::sortParticleFX;
    pVelocity = 0.0f;
    pGravity = 0.0f;
    pOrigin = Vector2::zero();
    pRotationSpeedSeconds = 0.0f;
    pRandomizeInitRotation = false;
    pScale = 1.0f;
    pScaleVariance = 0;
    pCustomBoundingRect = VorlaEngine::Rect();
    pBoundingRectScale = 1.0f;
    pBounceAmount = 0.0f;
    pLimitBounces = false;
    pMaxBouncesX = 0;
    pMaxBouncesY = 0;
    pIsSolid = false;
    pSolidChance = 100;
    pCollisionChance = 100;
    pKillOnContact = false;
    pColor = MKHUD::cWhite;
    pTransparency = 1.0f;
    pTransparencyVariance = 0;
    pLifespanSeconds = 2.0f;
    pFadeOutTimeSeconds = 0.0f;
    pImpactType = ParticleImpactType::None;
    pIgnoreOutOfBounds = false;
    Level = nullptr;
    Texture = MKIngame::texHeat;
    emissionTimer = 0.0f;
    EmissionsPerSecond = 1.0f;
    ParticlesPerEmission = 4;
    MaxEmissions = 4;
    EmitterLifespanSeconds = 5.0f;
    emitterLifespan = 0.0f;
    totalEmissions = 0;
    ScheduleRemoval = false;
    particle = nullptr;
    newParticle = nullptr;
}

// Reads eRotation as degrees. In floats the cosine of 90 degrees is tiny but not zero, so small
// components are cut to 0 and a particle sent straight down does not drift sideways. The result is
// also kept in edirection.
Vector2 ParticleEmitter::get_eDirection()
{
    Vector2 direction = UnitAt(eRotation);
    if (std::fabs(direction.x) < 0.001f)
    {
        direction.x = 0.0f;
    }
    if (std::fabs(direction.y) < 0.001f)
    {
        direction.y = 0.0f;
    }
    edirection = direction;
    return direction;
}

void ParticleEmitter::Update()
{
    if (!InPlay())
    {
        return;
    }
    // Game time of this frame in seconds: the engine's frame time scaled by MKMain::GT.
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;

    if (Parent != nullptr)
    {
        // Parent takes precedence over ParentParticle. While either one is followed, eVelocity and
        // eGravity have no effect on the emitter.
        ePosition = Parent->get_Position() + eParentOffset;
    }
    else if (ParentParticle != nullptr && !ParentParticle->AvailableForUse)
    {
        ePosition = ParentParticle->Position + eParentOffset;
    }
    else
    {
        // Moves with the old velocity and applies gravity afterwards, the same order StepParticle
        // uses. An emitter whose ParentParticle is already back in the pool also gets here, but
        // the owner check below stops it in the same update.
        ePosition = ePosition + eVelocity * step;
        eVelocity.y += eGravity * step;
    }

    if (eDirectionRotationSpeedSeconds != 0.0f)
    {
        eRotation += eDirectionRotationSpeedSeconds * step;
    }
    if (eInheritRotationFromParent)
    {
        if (Parent != nullptr)
        {
            // Replaces the rotation in each update, so the turn added above does not build up
            // while the emitter inherits from a parent.
            eRotation = Parent->Rotation + eRotationOffset;
        }
        else if (ParentParticle != nullptr)
        {
            eRotation = ParentParticle->Rotation + eRotationOffset;
        }
    }
    if (Parent != nullptr && oldParent == nullptr)
    {
        oldParent = Parent;
    }
    if (ParentParticle != nullptr && oldParentParticle == nullptr)
    {
        oldParentParticle = ParentParticle;
    }

    emitterLifespan += step;
    // MaxEmissions counts particles, not bursts, and is tested before the burst, so the last burst
    // can go past it. With 4 per burst and a limit of 6, the second burst still runs because 4 is
    // below 6, and the total ends at 8. Retiring stops new bursts; particles already out live on
    // until they finish.
    if (!eNoLimit && (emitterLifespan >= EmitterLifespanSeconds || totalEmissions >= MaxEmissions))
    {
        ScheduleRemoval = true;
    }

    // An owner that retires, or is taken away, stops the emitter.
    const bool parentGone = Parent != nullptr ? Parent->ScheduleRemoval : oldParent != nullptr;
    // AvailableForUse is tested too, because it shows that the particle has gone back to the pool.
    // NewParticle clears both flags when it hands the particle out again.
    const bool parentParticleGone = ParentParticle != nullptr
                                        ? ParentParticle->ScheduleRemoval || ParentParticle->AvailableForUse
                                        : oldParentParticle != nullptr;
    if (parentGone || parentParticleGone)
    {
        eEmitting = false;
        ScheduleRemoval = true;
    }

    // A timer that starts at 0 bursts in the first update, and later in the update after each
    // reset. At 10 emissions per second and steps of 0.04, the third update passes 0.1 and resets
    // the timer, and the fourth bursts, so bursts come every 0.12 seconds.
    if (!ScheduleRemoval && eEmitting && emissionTimer == 0.0f)
    {
        Burst(true);
    }

    // The remainder is dropped, so the real period is a whole number of frames.
    emissionTimer += step;
    if (emissionTimer >= 1.0f / EmissionsPerSecond)
    {
        emissionTimer = 0.0f;
    }

    if (TotalParticles < 1)
    {
        return;
    }
    // Bounces may hand out particles of other emitters, never of this one, but read the count again.
    for (i = 0; i < ParticleList->Count(); ++i)
    {
        particle = (*ParticleList)[i];
        // Particles from this update's burst are stepped at once, so they end their first frame
        // one step old and already moved.
        StepParticle(particle, step);
    }
    RemoveFinishedParticles();
}

// Makes ParticlesPerEmission particles, not just one. Passing false makes a random cone take
// eRotation as plain degrees, whatever the parent is.
void ParticleEmitter::CreateSingleParticle()
{
    Burst(false);
}

// Velocity and rotation are set after NewParticle returns, because NewParticle sets the rotation
// to 0 and does not touch the velocity, which would otherwise be left from an earlier use.
// followParent matters only to random cones.
void ParticleEmitter::Burst(bool followParent)
{
    ParticleManager* manager = MKMain::ParticleManager;
    if (manager == nullptr)
    {
        return;
    }
    coneEmissionStep = 0.0f;
    for (int32_t k = 0; k < ParticlesPerEmission; ++k)
    {
        Particle* made = manager->NewParticle(this);
        newParticle = made;
        // This count has to match the length of ParticleList. It goes down again in
        // RemoveFinishedParticles, and the manager keeps a retiring emitter until it reaches 0.
        ++TotalParticles;
        const int32_t cone = eEmissionConeDegrees;
        if (cone == 0)
        {
            made->Velocity = get_eDirection() * pVelocity;
        }
        else if (eEqualConeEmissionStep && ParticlesPerEmission > 1)
        {
            // The fan starts at half the cone before eRotation. With rotation 0, a cone of 90, 4
            // particles and an offset of 1, the step is 90 / 3 = 30 and the angles are -45, -15,
            // 15 and 45.
            const float angle = eRotation - float(cone) / 2.0f + coneEmissionStep;
            made->Velocity = UnitAt(angle) * pVelocity;
            const int32_t divisor = ParticlesPerEmission - coneEmissionOffset;
            // Whole-number division drops the fraction, so a cone of 100 over 3 steps advances by
            // 33. A full circle needs offset 0: 360 / 4 = 90 spaces four particles evenly, while
            // offset 1 gives 120 and sends the last one the same way as the first. A zero divisor
            // leaves the angle unchanged.
            coneEmissionStep += divisor != 0 ? float(cone / divisor) : 0.0f;
        }
        else
        {
            const int32_t v = VorlaEngine::Random::Range(0, cone);
            float direction = eRotation;
            if (followParent && ParentParticle != nullptr)
            {
                // A particle's rotation is radians.
                direction = MathHelper::ToDegrees(eRotation);
            }
            else if (followParent && Parent != nullptr && Parent->Kind == LevelObjectKind::Target)
            {
                // Converts the parent's radians and turns back by a quarter: half pi becomes 90
                // degrees and then 0, which points right.
                direction = MathHelper::ToDegrees(eRotation) - 90.0f;
            }
            // Subtracting half the cone centres the draw on the direction. With a cone of 30, a v
            // of 0 gives 15 degrees to one side and a v of 20 gives 5 to the other.
            made->Velocity = UnitAt(direction + float(v - cone / 2)) * pVelocity;
        }
        made->Rotation =
            pRandomizeInitRotation ? MathHelper::ToRadians(float(VorlaEngine::Random::Range(0, 360))) : 0.0f;
        ParticleList->Add(made);
        ++totalEmissions;
    }
}

// The order of the steps matters. The closing scale and fade-out come after the opening ones and
// win where the time windows overlap, and the rectangle is moved before the collision check reads
// it.
void ParticleEmitter::StepParticle(Particle* p, float step)
{
    p->LifeInSeconds += step;
    // Copied in each step, so a change of pColor also reaches particles already in flight.
    p->Color = pColor;
    const float life = p->LifeInSeconds;

    if (pScaleInitTime > 0.0f && life <= pScaleInitTime)
    {
        const float r = life / pScaleInitTime;
        float ease = r;
        if (pScaleInitStyle == ScaleStyle::HardToSoft)
        {
            ease = std::sin(r * kQuarterTurn);
        }
        else if (pScaleInitStyle == ScaleStyle::SoftToHard)
        {
            // Ends at sin 1, about 0.84 of the way.
            ease = std::sin(1.0f - std::cos(r * kQuarterTurn));
        }
        ease = std::clamp(ease, 0.0f, 1.0f);
        // Built from the emitter's pScale, so the random variance that NewParticle added is
        // overwritten. From 0 to 2, a linear ease gives 1 at half the time.
        p->Scale = pScaleInitial + (pScale - pScaleInitial) * ease;
    }
    if (pScaleLastTime > 0.0f)
    {
        const float remaining = pLifespanSeconds - life;
        if (remaining <= pScaleLastTime)
        {
            const float s = remaining / pScaleLastTime;
            // As s falls from 1 to 0 towards the end of life, ease rises from 0 to 1. With a
            // lifespan of 2, a pScaleLastTime of 0.5 and a life of 1.75, s is 0.5: the ease is 0.5
            // for Linear, about 0.29 for SoftToHard and about 0.71 for HardToSoft.
            float ease = 1.0f - std::clamp(s, 0.0f, 1.0f);
            if (pScaleLastStyle == ScaleStyle::SoftToHard)
            {
                ease = 1.0f - std::sin(s * kQuarterTurn);
            }
            else if (pScaleLastStyle == ScaleStyle::HardToSoft)
            {
                ease = std::cos(s * kQuarterTurn);
            }
            p->Scale = pScale + (pScaleLast - pScale) * ease;
        }
    }
    if (pFadeInTimeSeconds > 0.0f && life <= pFadeInTimeSeconds)
    {
        const float r = life / pFadeInTimeSeconds;
        switch (pFadeInStyle)
        {
            case FadeStyle::Linear:
                p->Alpha = std::clamp(r, 0.0f, 1.0f);
                break;
            case FadeStyle::HardToSoft:
                p->Alpha = std::sin(r * kQuarterTurn);
                break;
            case FadeStyle::SoftToHard:
                p->Alpha = 1.0f - std::cos(r * kQuarterTurn);
                break;
        }
    }
    if (pFadeOutTimeSeconds > 0.0f && life >= pLifespanSeconds - pFadeOutTimeSeconds)
    {
        // The share of the fade still to come, which Linear uses directly as alpha. HardToSoft
        // loses most of its alpha early, with about 0.29 left at half time, while SoftToHard still
        // has about 0.71 there.
        const float s = (pLifespanSeconds - life) / pFadeOutTimeSeconds;
        switch (pFadeOutStyle)
        {
            case FadeStyle::Linear:
                p->Alpha = s;
                break;
            case FadeStyle::HardToSoft:
                p->Alpha = 1.0f - std::cos(s * kQuarterTurn);
                break;
            case FadeStyle::SoftToHard:
                p->Alpha = std::sin(s * kQuarterTurn);
                break;
        }
    }
    if (life >= pLifespanSeconds)
    {
        // The particle is still moved and collided in this step, so it can bounce once more before
        // it is collected.
        p->ScheduleRemoval = true;
    }

    p->Position = p->Position + p->Velocity * step;
    // Centres the rectangle on the position cut to whole pixels: x of 100.7 with a width of 16
    // gives 92. The size stays as NewParticle set it, even while the scale changes.
    p->BoundingRect.set_x(float(int32_t(p->Position.x)) - p->BoundingRect.width() / 2.0f);
    p->BoundingRect.set_y(float(int32_t(p->Position.y)) - p->BoundingRect.height() / 2.0f);
    if (p->FireAttachment != nullptr)
    {
        // The fire has its own rectangle, whose size was copied in NewParticle, so only its
        // position has to follow the particle.
        p->FireAttachment->Position = p->Position;
        p->FireAttachment->BoundingRect.set_x(p->BoundingRect.x());
        p->FireAttachment->BoundingRect.set_y(p->BoundingRect.y());
    }
    p->Velocity.y += pGravity * step;

    if (pInheritRotationFromDirection)
    {
        const float length = p->Velocity.magnitude();
        // A particle at rest has no direction and gets a zero vector instead of a division by
        // zero. atan2 of two zeros is 0, so it points right.
        p->VelocityNormalized = length > 0.0f ? p->Velocity / length : Vector2::zero();
        p->Rotation = std::atan2(p->VelocityNormalized.y, p->VelocityNormalized.x);
    }
    else
    {
        // Uses the plain frame time, so unlike movement the spin does not scale with MKMain::GT.
        p->Rotation += MathHelper::ToRadians(pRotationSpeedSeconds * VorlaEngine::Time::get_deltaTime());
    }
    p->Rotation += MathHelper::ToRadians(pRotationOffset);

    if (pImpactType == ParticleImpactType::Fire)
    {
        Managed::List<Decal*>* decals = DecalManager::get_Decals();
        // Taking the smaller of the two counts keeps the index inside the list even if TotalDecals
        // is larger.
        for (int32_t k = std::min(DecalManager::TotalDecals, decals->Count()) - 1; k >= 0; --k)
        {
            Decal* decal = (*decals)[k];
            if (decal->DecalType != DecalType::Oil || decal->Fire != nullptr ||
                Vector2::Distance(decal->Position, p->Position) > kIgnitionReach)
            {
                continue;
            }
            if (p->Texture != nullptr && p->Texture == MKIngame::texFirePart01 &&
                Vector2::Distance(p->Position, ePosition) > kFlameIgnitionReach)
            {
                continue;
            }
            // The loop goes on after a hit, so one particle can light several oil decals within
            // reach in the same step.
            Fire::OnDecal(Level, decal);
            p->ScheduleRemoval = true;
        }
    }

    if (p->IsSolid)
    {
        HandleCollision(p);
    }
}

// Walks backwards so that RemoveAt shifts only entries already visited. A particle leaves when it
// is marked or, unless pIgnoreOutOfBounds is set, when its rectangle no longer touches the level's
// rectOutOfBounds.
void ParticleEmitter::RemoveFinishedParticles()
{
    ParticleManager* manager = MKMain::ParticleManager;
    for (int32_t k = ParticleList->Count() - 1; k >= 0; --k)
    {
        Particle* p = (*ParticleList)[k];
        // An emitter made outside a level has nothing to leave.
        if (!p->ScheduleRemoval &&
            (pIgnoreOutOfBounds || Level == nullptr || Ext::Intersects(p->BoundingRect, Level->rectOutOfBounds)))
        {
            continue;
        }
        if (Critter::IsBloodGusherTexture(p->Texture))
        {
            // The texture test is the one NewParticle uses to start a gusher, so the two have to
            // change together.
            AudioManager::set_BloodGushersActive(AudioManager::get_BloodGushersActive() - 1);
        }
        if (pImpactType == ParticleImpactType::Fireball && p->FireAttachment != nullptr)
        {
            p->FireAttachment->ScheduleRemoval = true;
        }
        // Any emitter that follows this particle as its ParentParticle reads this flag and stops.
        p->AvailableForUse = true;
        --ParticleManager::TotalParticlesActive;
        --TotalParticles;
        if (manager != nullptr)
        {
            manager->GlobalParticleList->Enqueue(p);
        }
        ParticleList->RemoveAt(k);
    }
}

// Pushes the particle out of solid objects along the axis of smaller overlap. It needs the
// rectangle from the current StepParticle; a push changes only Position, and the rectangle catches
// up in the next step.
void ParticleEmitter::HandleCollision(Particle* p)
{
    if (MKIngame::Quadtree == nullptr)
    {
        return;
    }
    // A particle across a quad border at any depth finds nothing this frame.
    Managed::List<LevelObject*>* candidates = Quad::Candidates(MKIngame::Quadtree->QuadRoot, p->BoundingRect);
    DoneDigging = true;
    if (candidates == nullptr)
    {
        return;
    }
    for (int32_t k = 0; k < candidates->Count(); ++k)
    {
        LevelObject* obj = (*candidates)[k];
        tempObj = obj;
        if (obj->ScheduleRemoval)
        {
            continue;
        }
        if (ResetMessageShown())
        {
            return;
        }
        if (!Ext::Intersects(p->BoundingRect, obj->BoundingRect))
        {
            continue;
        }
        if (Contains(p->ColliderList, obj))
        {
            // Touching an object it once passed through ends the particle's check for this frame,
            // remaining candidates included.
            return;
        }
        temp = VorlaEngine::Random::Range(0, 101);
        // A hit is not remembered, so the roll is repeated in each frame of contact. With a chance
        // of 25, a roll of 25 still collides and 26 passes through.
        if (temp > pCollisionChance)
        {
            // The particle passes through this object for the rest of its life.
            p->ColliderList->Add(obj);
            return;
        }
        CalculateDepth(p, obj, p->CollisionDepth);
        if (obj->CollisionRules != CollisionRules::Solid || !obj->IsSolidObject)
        {
            continue;
        }
        Vector2& depth = p->CollisionDepth;
        // The smaller overlap usually marks the side where the particle came in, so only that axis
        // is corrected. A tie goes to the vertical branch.
        if (std::fabs(depth.x) < std::fabs(depth.y))
        {
            // With limits on and the horizontal bounces used up, the particle is neither pushed
            // out nor reflected and carries on into the object.
            if (!(pLimitBounces && p->NumBouncesX >= pMaxBouncesX))
            {
                depth.y = 0.0f;
                p->Position.x += depth.x;
                p->LastBounceNormal = Vector2(Sign(depth.x), 0.0f);
                HandleBounce(p, pBounceAmount, obj);
            }
        }
        else if (!(pLimitBounces && p->NumBouncesY >= pMaxBouncesY))
        {
            depth.x = 0.0f;
            p->Position.y += depth.y;
            p->LastBounceNormal = Vector2(0.0f, Sign(depth.y));
            // With limits, a push downwards off a ceiling does not count as a bounce.
            if (!(pLimitBounces && p->LastBounceNormal.y == 1.0f))
            {
                HandleBounce(p, pBounceAmount, obj);
            }
        }
    }
}

// Finds, for each axis, the centre distance at which the two rectangles just touch, less the
// actual distance. An 8 by 8 particle centred at (103, 50) and a 32 by 32 block at (120, 50) are
// 17 apart in x and need 20, so depth.x is -3, a push to the left. Depth.y is -20, so
// HandleCollision picks x.
void ParticleEmitter::CalculateDepth(Particle* p, LevelObject* obj, Vector2& vec)
{
    const VorlaEngine::Rect& a = p->BoundingRect;
    const VorlaEngine::Rect& b = obj->BoundingRect;
    halfWidthA = a.width() / 2.0f;
    halfHeightA = a.height() / 2.0f;
    halfWidthB = b.width() / 2.0f;
    halfHeightB = b.height() / 2.0f;
    p->centerA = Vector2(a.x() + halfWidthA, a.y() + halfHeightA);
    p->centerB = Vector2(b.x() + halfWidthB, b.y() + halfHeightB);
    distanceX = p->centerA.x - p->centerB.x;
    distanceY = p->centerA.y - p->centerB.y;
    minDistanceX = halfWidthA + halfWidthB;
    minDistanceY = halfHeightA + halfHeightB;
    // Equal centres count as the negative side, so the push goes left or up.
    depthCalc = Vector2((distanceX > 0.0f ? minDistanceX : -minDistanceX) - distanceX,
                        (distanceY > 0.0f ? minDistanceY : -minDistanceY) - distanceY);
    vec = depthCalc;
}

// Expects LastBounceNormal to be set already and to lie along a single axis, as HandleCollision
// leaves it. The impact mark is placed first, then the speed is damped and the bounce counted.
void ParticleEmitter::HandleBounce(Particle* p, float bounce, LevelObject*)
{
    p->Velocity = Ext::Reflect(p->Velocity, p->Velocity, p->LastBounceNormal);
    switch (pImpactType)
    {
        case ParticleImpactType::Blood:
            if (Texture != nullptr && Texture == MKIngame::texBloodPart02)
            {
                const int32_t pick = VorlaEngine::Random::Range(0, 3);
                VorlaEngine::Texture2D* spatter = pick == 2   ? MKIngame::texBloodSpatter04
                                                  : pick == 1 ? MKIngame::texBloodSpatter03
                                                              : MKIngame::texBloodSpatter02;
                DecalManager::AddDecal(p->Position, spatter, DecalType::Blood);
                Managed::List<Decal*>* decals = DecalManager::get_Decals();
                // Takes the last entry as the decal just added, which relies on AddDecal appending
                // to this list.
                Decal* newest = (*decals)[decals->Count() - 1];
                if (pick == 0)
                {
                    // Spatter 02 is turned the way the particle was turned and has its own origin,
                    // with a scale from 0.40 to about 0.75. The other two get a random angle and
                    // are larger, from 0.75 to about 1.
                    newest->Rotation = p->Rotation;
                    newest->Origin = Vector2(8, 16);
                    newest->Scale = float(VorlaEngine::Random::Range(40, 76)) / 100.0f;
                }
                else
                {
                    newest->Rotation = MathHelper::ToRadians(float(VorlaEngine::Random::Range(0, 360)));
                    newest->Origin = Vector2(16, 16);
                    newest->Scale = float(VorlaEngine::Random::Range(75, 101)) / 100.0f;
                }
            }
            else
            {
                DecalManager::AddDecal(p->Position, MKIngame::texBloodSpatter01, DecalType::Blood);
            }
            break;
        case ParticleImpactType::Oil:
            DecalManager::AddDecal(p->Position, MKIngame::texOilSpatter01, DecalType::Oil);
            break;
        case ParticleImpactType::Water:
            if (MKMain::ParticleManager != nullptr && MKMain::ParticleManager->peRainSplash != nullptr)
            {
                ParticleEmitter* splash = MKMain::ParticleManager->peRainSplash;
                // One splash emitter serves all the drops: it is moved to each hit and bursts
                // there at once, so its position is that of the latest hit.
                splash->ePosition = p->Position;
                splash->CreateSingleParticle();
            }
            break;
        case ParticleImpactType::Fire:
        case ParticleImpactType::Fireball:
        case ParticleImpactType::None:
            // No mark comes from the bounce itself here. Fire acts in StepParticle through nearby
            // oil decals, and a fireball carries its fire in FireAttachment.
            break;
    }
    // The reflection has already reversed the component, so the factor is the restitution.
    if (p->LastBounceNormal.x != 0.0f)
    {
        // A factor of 0.5 turns a speed of 200 into the wall into 100 away from it, and 0 stops
        // the particle on this axis.
        p->Velocity.x *= bounce;
        ++p->NumBouncesX;
    }
    if (p->LastBounceNormal.y != 0.0f)
    {
        p->Velocity.y *= bounce;
        ++p->NumBouncesY;
    }
    if (pBounceSound != nullptr && MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(BounceSoundPitchOffset, pBounceSound);
    }
    if (pKillOnContact)
    {
        // Collected at the end of the same Update, after HandleCollision has gone through its
        // remaining candidates.
        p->ScheduleRemoval = true;
    }
}

namespace
{
using E = ParticleEmitter;

// Runs during static initialisation. The strings are separate from the C++ identifiers, so
// renaming a member does not change its registered name.
Managed::Class* const s_ParticleEmitter = Managed::ClassBuilder<E>(kGameImage, "Game", "ParticleEmitter")
                                              .Field<&E::aName>("aName")
                                              .Field<&E::TotalParticles>("TotalParticles")
                                              .Field<&E::ParticleList>("ParticleList")
                                              .Field<&E::ePosition>("ePosition")
                                              .Field<&E::ePrepTime>("ePrepTime")
                                              .Field<&E::eEmissionConeDegrees>("eEmissionConeDegrees")
                                              .Field<&E::eEqualConeEmissionStep>("eEqualConeEmissionStep")
                                              .Field<&E::coneEmissionOffset>("coneEmissionOffset")
                                              .Field<&E::eRotation>("eRotation")
                                              .Field<&E::eRotationOffset>("eRotationOffset")
                                              .Field<&E::eInheritRotationFromParent>("eInheritRotationFromParent")
                                              .Field<&E::Parent>("Parent")
                                              .Field<&E::ParentParticle>("ParentParticle")
                                              .Field<&E::eParentOffset>("eParentOffset")
                                              .Field<&E::eVelocity>("eVelocity")
                                              .Field<&E::eGravity>("eGravity")
                                              .Field<&E::eEmitting>("eEmitting")
                                              .Field<&E::eNoLimit>("eNoLimit")
                                              .Field<&E::pSpawnType>("pSpawnType")
                                              .Field<&E::pVelocity>("pVelocity")
                                              .Field<&E::pGravity>("pGravity")
                                              .Field<&E::pScale>("pScale")
                                              .Field<&E::pIsSolid>("pIsSolid")
                                              .Field<&E::pImpactType>("pImpactType")
                                              .Field<&E::pColor>("pColor")
                                              .Field<&E::pLifespanSeconds>("pLifespanSeconds")
                                              .Field<&E::pDrawSorting>("pDrawSorting")
                                              .Field<&E::Level>("Level")
                                              .Field<&E::Texture>("Texture")
                                              .Field<&E::EmissionsPerSecond>("EmissionsPerSecond")
                                              .Field<&E::ParticlesPerEmission>("ParticlesPerEmission")
                                              .Field<&E::MaxEmissions>("MaxEmissions")
                                              .Field<&E::EmitterLifespanSeconds>("EmitterLifespanSeconds")
                                              .Field<&E::emitterLifespan>("emitterLifespan", Managed::kFieldPrivate)
                                              .Field<&E::totalEmissions>("totalEmissions", Managed::kFieldPrivate)
                                              .Field<&E::ScheduleRemoval>("ScheduleRemoval")
                                              .Method<&E::Update>("Update")
                                              .Method<&E::CreateSingleParticle>("CreateSingleParticle")
                                              .Method<&E::get_eDirection>("get_eDirection")
                                              .Register();
} // namespace
} // namespace Game
