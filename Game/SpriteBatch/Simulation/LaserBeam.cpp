/*
 * Runs a laser beam as a chain of segments: the beam object is invisible and keeps time, fade,
 * length and hits, while each segment is a physics body that moves and collides. When a segment
 * meets a wall, its collision handler freezes it and starts a reflected one at the same spot,
 * added at the end of Children, so index 0 is the oldest. Trim eats the chain from that end, and
 * HitTest samples points along the segments to kill critters or switch off their gravity. Removal
 * passes from the beam to its segments through ScheduleRemoval.
 */
#include "Game/SpriteBatch/Simulation/LaserBeam.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Vector2;

namespace
{
void Play(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// A segment's alpha above this shows an impact burst where it hits a wall.
constexpr float kImpactAlpha = 0.1882353f;
} // namespace

void puLaserBeam::Construct(puLaserBeam* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<puLaserBeam>(), LevelObjectKind::puLaserBeam);
    self->Visible = false;
    self->Children = Managed::NewList<puLaserBeamChild*>();
    self->MaxLength = 256.0f;
    // Two seconds at full strength, then Update takes off 255 a second, so a beam lasts about
    // three seconds of game time.
    self->MaxTime = 2.0f;
    self->ColorAlpha = 255.0f;
    self->LaserSpeed = 800.0f;
    self->tTestStep = 8;
    self->tUpdatesBetweenTests = 4;
}

puLaserBeam* puLaserBeam::New(Vector2 position, Vector2 velocity, bool isGravity)
{
    auto* self = reinterpret_cast<puLaserBeam*>(Managed::NewObject(Managed::ClassOf<puLaserBeam>()));
    Construct(self);
    // Set before the first segment is made, because puLaserBeamChild::New picks its texture by
    // this flag.
    self->GravityBeam = isGravity;
    self->set_Position(position);
    AppendToCurrentLevel(self);
    // From here on only the direction counts: the segment normalises the velocity and applies
    // LaserSpeed.
    InputManager::CorrectVelocityInput(velocity);
    puLaserBeamChild::New(self, position, velocity);
    Play(AudioManager::sndLaserBlast);
    return self;
}

void puLaserBeam::Update(Level* level)
{
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    CurrentTime += step;
    if (CurrentTime > MaxTime)
    {
        ColorAlpha -= 255.0f * step;
        if (ColorAlpha <= 0.0f)
        {
            ColorAlpha = 0.0f;
            // The segments see this flag in their own Update and schedule themselves too.
            ScheduleRemoval = true;
        }
    }
    for (int32_t k = 0; k < Children->Count(); ++k)
    {
        (*Children)[k]->Alpha = ColorAlpha / 255.0f;
    }
    Trim();
    // Hits are tested only on some updates, to spread the cost of sampling. The counter restarts
    // at 1, so with a limit of 4 three updates count up and the fourth tests. The comparison is
    // for equality, so the counter must not start above the limit.
    if (tCurrentFrame != tUpdatesBetweenTests)
    {
        ++tCurrentFrame;
        return;
    }
    HitTest(level);
    tCurrentFrame = 1;
}

// Holds the beam at MaxLength by eating the oldest segment from its tail.
void puLaserBeam::Trim()
{
    // A lone segment is shortened by its own Update instead.
    if (Children->Count() < 2)
    {
        return;
    }
    CurrentLength = 0.0f;
    for (int32_t k = 0; k < Children->Count(); ++k)
    {
        const puLaserBeamChild* segment = (*Children)[k];
        CurrentLength += VorlaEngine::Vector2::Distance(segment->get_Position(), segment->BackPoint);
    }
    if (CurrentLength <= MaxLength)
    {
        return;
    }
    puLaserBeamChild* oldest = (*Children)[0];
    const Vector2 along = Helper::NormVec2(oldest->get_Position() - oldest->OldBackPoint);
    // The whole excess comes off the oldest segment. With segments of 200 and 100 and a limit of
    // 256, the excess is 44, and the oldest is left 156 long.
    oldest->BackPoint = oldest->BackPoint + along * (CurrentLength - MaxLength);
    // Both distances run from OldBackPoint, the fixed start of the segment, so this is true once
    // the tail has reached or passed the head. Measuring from the tail to the head could not tell
    // an overshoot from a remainder.
    if (VorlaEngine::Vector2::Distance(oldest->BackPoint, oldest->OldBackPoint) >=
        VorlaEngine::Vector2::Distance(oldest->get_Position(), oldest->OldBackPoint))
    {
        // Marked here as well as dropped, since Destroy reaches only the segments still in
        // Children. An excess larger than this segment is not carried over; the next update
        // measures the rest again.
        oldest->ScheduleRemoval = true;
        Children->RemoveAt(0);
    }
}

void puLaserBeam::HitTest(Level* level)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t c = 0; c < Children->Count(); ++c)
    {
        const puLaserBeamChild* segment = (*Children)[c];
        const Vector2 head = segment->get_Position();
        tTestPoint = Point(int32_t(head.x), int32_t(head.y));
        tTestAngle = Helper::NormVec2(segment->BackPoint - head);
        // Samples run from the head back and stop short of the tail by the margin. A segment
        // shorter than the margin gives a negative length and is not sampled at all.
        const float sampled = VorlaEngine::Vector2::Distance(head, segment->BackPoint) - float(kTailMargin);
        for (int32_t s = 0; float(s) <= sampled; s += tTestStep)
        {
            for (int32_t k = 0; k < objects->Count(); ++k)
            {
                LevelObject* obj = (*objects)[k];
                // Captured and dead critters are passed over. The kind is checked before the cast,
                // which is valid only for critters.
                if (obj == nullptr || obj->Kind != LevelObjectKind::Critter || obj->Captured ||
                    !MyExtensions::Contains2(obj->BoundingRect, tTestPoint) || static_cast<Critter*>(obj)->Dead)
                {
                    continue;
                }
                Hit(static_cast<Critter*>(obj));
            }
            const Vector2 move = tTestAngle * float(tTestStep);
            // Each move is cut to whole pixels per axis: a diagonal step of 8 is about 5.66 each
            // way and becomes 5 and 5.
            tTestPoint = Point(tTestPoint.x + int32_t(move.x), tTestPoint.y + int32_t(move.y));
        }
    }
}

void puLaserBeam::Hit(Critter* critter)
{
    if (!GravityBeam)
    {
        critter->Kill(DeathType::Zapped, this);
        return;
    }
    // Consecutive samples often fall on the same critter; once its gravity is 0 it is skipped, so
    // the glow is created once.
    if (critter->Gravity != 0.0f)
    {
        critter->Gravity = 0.0f;
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->CreateFX_CritterGravityGlow(critter);
        }
    }
}

void puLaserBeam::Destroy()
{
    // Segments are level objects of their own, so they must be marked separately from the beam.
    for (int32_t k = 0; k < Children->Count(); ++k)
    {
        (*Children)[k]->ScheduleRemoval = true;
    }
}

void puLaserBeamChild::Construct(puLaserBeamChild* self)
{
    PhysObject::Construct(self);
    self->SetKind(Managed::ClassOf<puLaserBeamChild>(), LevelObjectKind::puLaserBeamChild);
    // Starts at 224 because Update computes the left edge as 224 minus the length, and a new
    // segment has length 0.
    self->rectLength = VorlaEngine::Rect(224.0f, 0.0f, 0.0f, 64.0f);
    self->IsNotFlickable = true;
    self->DrawOrder = MKIngame::sortPhysItems;
    self->origin = Vector2(32.0f, 32.0f);
    self->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 18.0f, 18.0f);
    self->Gravity = 0.0f;
    self->CollisionRules = CollisionRules::Intangible;
    self->Visible = true;
    self->SpriteEffects = SpriteEffects::FlipHorizontally;
    self->Bounce = 1.001f;
}

// Creates a segment that starts as a point, with head and both back points at the same position,
// and grows as physics moves the head away. It joins the parent's Children at the end, which keeps
// that list in order of age.
puLaserBeamChild* puLaserBeamChild::New(puLaserBeam* parent, Vector2 position, Vector2 velocity)
{
    auto* self = reinterpret_cast<puLaserBeamChild*>(Managed::NewObject(Managed::ClassOf<puLaserBeamChild>()));
    Construct(self);
    self->Parent = parent;
    self->TextureID = parent != nullptr && parent->GravityBeam ? 53 : 42;
    if (parent != nullptr)
    {
        parent->Children->Add(self);
    }
    AppendToCurrentLevel(self);
    self->set_Position(position);
    self->BackPoint = position;
    self->OldBackPoint = position;
    // Normalised first, so a reflected segment moves as fast as the one before it.
    self->Velocity = Helper::NormVec2(velocity) * (parent != nullptr ? parent->LaserSpeed : 800.0f);
    const Level* level = MKIngame::LevelCurrent;
    Animation* anim = Animation::New(
        VorlaEngine::Rect(0.0f, 0.0f, 0.0f, 0.0f),
        MKMain::GetTexture(level != nullptr ? level->LevelStyle : LevelStyle::Debug, self->TextureID), 1, 1, 0);
    anim->animationFrame = self->rectLength;
    self->AnimationCurrent = anim;
    // The handler is found by its registered name, so the name given to the class builder and the
    // one compared here must stay the same.
    for (const Managed::Method* method : Managed::ClassOf<puLaserBeamChild>()->methods)
    {
        if (method->name == "EvaluateCollision")
        {
            self->eLaserCollision = reinterpret_cast<CollisionEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<CollisionEventHandler>(), self, method));
        }
    }
    self->add_CollisionHandler(self->eLaserCollision);
    return self;
}

void puLaserBeamChild::Update(Level* level)
{
    if (!Frozen)
    {
        const Vector2 heading = Helper::NormVec2(Velocity);
        // Gives -pi for a segment heading right and 0 for one heading left. A frozen segment keeps
        // its last angle, as this branch no longer runs.
        Rotation = std::atan2(heading.y, heading.x) - std::numbers::pi_v<float>;
        const Vector2 travel = Velocity;
        PhysObject::Update(level);
        // Asked again because PhysObject::Update can run EvaluateCollision, which freezes the
        // segment in the middle of this call.
        if (!Frozen)
        {
            // Physics may change the direction but not the speed, which is set back to LaserSpeed
            // after each step.
            Velocity = Helper::NormVec2(Velocity) * (Parent != nullptr ? Parent->LaserSpeed : 800.0f);
        }
        else
        {
            // The wall's bounce turned the body round; a frozen segment keeps pointing the way it
            // travelled, which its tail follows toward the head.
            Velocity = travel;
        }
    }
    else if (origin.x != 0.0f)
    {
        // Runs once, on the first update after freezing: setting origin.x to 0 makes the condition
        // above false from then on. The tail moves 32 forward together with the origin change, so
        // repeating it would shorten the segment on each update.
        SpriteEffects = SpriteEffects::None;
        origin = Vector2(0.0f, 32.0f);
        BackPoint = BackPoint + Helper::NormVec2(Velocity) * 32.0f;
    }
    const int32_t length = int32_t(VorlaEngine::Vector2::Distance(get_Position(), BackPoint));
    auto* anim = static_cast<Animation*>(AnimationCurrent);
    if (anim != nullptr)
    {
        // The frame always ends at 256 and only its left edge moves. At length 100 a moving
        // segment gets x 124 and width 132, the extra 32 matching its origin, while a frozen one
        // gets x 156 and width 100. Longer segments stop at x 0.
        float x = float((Frozen ? 256 : 224) - length);
        if (x < 0.0f)
        {
            x = 0.0f;
        }
        anim->animationFrame.m_XMin = x;
        anim->animationFrame.m_Width = 256.0f - x;
    }
    // Only the oldest segment trims itself: a newer one that did would hold the total at the limit
    // and leave a stub of the older one uneaten for good.
    const bool oldest = Parent == nullptr || Parent->Children->Count() == 0 || (*Parent->Children)[0] == this;
    // The tail advances at the head's own speed, so a moving segment holds its length, while a
    // frozen one shrinks toward its fixed head.
    if (float(length) > kMaxSegmentLength && oldest)
    {
        BackPoint = BackPoint + Velocity * (VorlaEngine::Time::get_deltaTime() * MKMain::GT);
    }
    if (Parent != nullptr && Parent->ScheduleRemoval)
    {
        ScheduleRemoval = true;
    }
}

// Takes off the same delegate that New added, which is why it is kept in a field; null means none
// was bound.
void puLaserBeamChild::Unsubcribe()
{
    if (eLaserCollision != nullptr)
    {
        remove_CollisionHandler(eLaserCollision);
    }
}

void puLaserBeamChild::EvaluateCollision(PhysObject* collider, LevelObject* collidee, Vector2 normal)
{
    // The Frozen check lets a segment spawn at most one successor, even if it touches several
    // walls.
    if (collider != this || collidee == nullptr || Frozen)
    {
        return;
    }
    const LevelObjectKind kind = collidee->Kind;
    // Coloured objects count as walls only while they are solid; anything else is passed through.
    const bool wall = kind == LevelObjectKind::LevelSolidObject || kind == LevelObjectKind::LevelBreakableObject ||
                      (kind == LevelObjectKind::LevelColoredObject && collidee->IsSolidObject);
    if (!wall)
    {
        return;
    }
    Frozen = true;
    // The limit counts segments still in Children, so room returns as Trim removes old ones. At
    // the limit the beam simply ends at this wall, without a successor or the impact sound.
    if (Parent != nullptr && Parent->Children->Count() < puLaserBeam::kMaxSegments)
    {
        puLaserBeamChild::New(Parent, get_Position(), Helper::Reflect(Velocity, normal));
        Play(AudioManager::sndLaserImpact);
    }
    // Independent of the limit above: the last segment also shows its burst, unless it has faded
    // to about 48 of 255 or less.
    if (Color.a > kImpactAlpha && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_LaserImpact(get_Position(), Parent != nullptr && Parent->GravityBeam);
    }
}

namespace
{
using Managed::ClassBuilder;
using Managed::XmlIgnoreAttribute;

// Each attribute applies to the field before it. Children and Parent refer to each other, a cycle
// that XML serialisation cannot write, so both are ignored.
Managed::Class* const s_puLaserBeam = ClassBuilder<puLaserBeam>(kGameImage, "Game", "puLaserBeam")
                                          .Parent<LevelObject>()
                                          .Field<&puLaserBeam::GravityBeam>("GravityBeam")
                                          .Field<&puLaserBeam::Children>("Children")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&puLaserBeam::CurrentLength>("CurrentLength")
                                          .Field<&puLaserBeam::MaxLength>("MaxLength")
                                          .Field<&puLaserBeam::CurrentTime>("CurrentTime")
                                          .Field<&puLaserBeam::MaxTime>("MaxTime")
                                          .Field<&puLaserBeam::ColorAlpha>("ColorAlpha")
                                          .Field<&puLaserBeam::LaserSpeed>("LaserSpeed")
                                          .Field<&puLaserBeam::tTestStep>("tTestStep")
                                          .Field<&puLaserBeam::tUpdatesBetweenTests>("tUpdatesBetweenTests")
                                          .Field<&puLaserBeam::tCurrentFrame>("tCurrentFrame")
                                          .Constructor<&puLaserBeam::Construct>()
                                          .VirtualMethod<&puLaserBeam::Update>("Update")
                                          .VirtualMethod<&puLaserBeam::Destroy>("Destroy")
                                          .Register();

// EvaluateCollision has to be registered here, as New binds the collision handler from this method
// table.
Managed::Class* const s_puLaserBeamChild = ClassBuilder<puLaserBeamChild>(kGameImage, "Game", "puLaserBeamChild")
                                               .Parent<PhysObject>()
                                               .Field<&puLaserBeamChild::Parent>("Parent")
                                               .Attribute<XmlIgnoreAttribute>()
                                               .Field<&puLaserBeamChild::rectLength>("rectLength")
                                               .Field<&puLaserBeamChild::BackPoint>("BackPoint")
                                               .Field<&puLaserBeamChild::OldBackPoint>("OldBackPoint")
                                               .Field<&puLaserBeamChild::Frozen>("Frozen")
                                               .Field<&puLaserBeamChild::eLaserCollision>("eLaserCollision")
                                               .Attribute<XmlIgnoreAttribute>()
                                               .Constructor<&puLaserBeamChild::Construct>()
                                               .VirtualMethod<&puLaserBeamChild::Update>("Update")
                                               .VirtualMethod<&puLaserBeamChild::Unsubcribe>("Unsubcribe")
                                               .Method<&puLaserBeamChild::EvaluateCollision>("EvaluateCollision")
                                               .Register();
} // namespace
} // namespace Game
