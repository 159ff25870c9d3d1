// A body's step: integration, the broad phase over the level's objects, the responses by the other
// object's collision rule, the rescue by an elevator and the contact response.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// Zero counts as positive in every direction test of the pass.
float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2 Centre(const Rect& r)
{
    return Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f);
}

bool Overlaps(const LevelObject* a, const LevelObject* b)
{
    return Extensions::MyExtensions::Intersects(a->BoundingRect, b->BoundingRect);
}

// Membership goes by the object's Kind, not by its collision rule, so an object whose rule is
// changed during play is still tracked in the custom list as before.
bool IsCustomKind(LevelObjectKind kind)
{
    return kind == LevelObjectKind::Oildrum || kind == LevelObjectKind::Spring || kind == LevelObjectKind::Spikes ||
           kind == LevelObjectKind::StopBlock;
}

// A rule the object's kind cannot carry out (set during play) is treated as a plain solid: the
// spring, saw and zap-zone responses read members only those kinds have.
CollisionRules EffectiveRule(const LevelObject* u)
{
    // Respond casts the object to Spring, Buzzsaw or ZapZone on the strength of this result alone,
    // so a new rule with a cast in its branch needs its kind checked here too.
    switch (u->CollisionRules)
    {
        case CollisionRules::Spring:
            return u->Kind == LevelObjectKind::Spring ? CollisionRules::Spring : CollisionRules::Solid;
        case CollisionRules::Buzzsaw:
            return u->Kind == LevelObjectKind::Buzzsaw ? CollisionRules::Buzzsaw : CollisionRules::Solid;
        case CollisionRules::Zapping:
            return u->Kind == LevelObjectKind::ZapZone ? CollisionRules::Zapping : CollisionRules::Solid;
        default:
            return u->CollisionRules;
    }
}

const char* RuleName(CollisionRules rule)
{
    // Indexed by the numeric value of the rule, so the order must follow the CollisionRules enum;
    // a value outside 0 to 9 yields "Unknown" instead of reading past the table.
    static const char* const names[] = {"Solid",   "Intangible", "Spring", "Spikes",  "Critter",
                                        "Buzzsaw", "Oildrum",    "Prison", "Zapping", "StopBlock"};
    const int32_t i = int32_t(rule);
    return i >= 0 && i < 10 ? names[i] : "Unknown";
}

std::string Text(Vector2 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

void Play(AudioManager::Clip* clip, float volume)
{
    // Sound is optional to the simulation: with no audio manager or no clip the step runs on
    // silently.
    if (MKMain::Audio != nullptr && clip != nullptr)
        MKMain::Audio->PlaySound(clip, volume);
}

void Log(const std::string& text)
{
    VorlaEngine::Debug::Log(Managed::NewString(text));
}
} // namespace

void CollisionEventHandler::Invoke(PhysObject* collider, LevelObject* collidee, Vector2 normal)
{
    // The two objects are passed as their pointers, the normal by the address of this parameter,
    // which lives until the call returns.
    void* const args[] = {collider, collidee, &normal};
    Managed::InvokeDelegate(this, args, 3);
}

VertexInfo::VertexInfo(const LevelObject* lvlobject)
{
    const Rect& r = lvlobject->BoundingRect;
    // Half sizes are cut to whole pixels while the centre point is not. A rectangle 65 high with
    // its top at 0 has its centre at 32.5, but its left and right middles at 65 - 32 = 33, because
    // they are measured up from the bottom edge.
    const float halfW = std::trunc(r.width() * 0.5f);
    const float halfH = std::trunc(r.height() * 0.5f);
    Vertex[0] = Vector2(r.x(), r.y());
    Vertex[1] = Vector2(r.xMax(), r.y());
    Vertex[2] = Vector2(r.xMax(), r.yMax());
    Vertex[3] = Vector2(r.x(), r.yMax());
    Vertex[4] = Centre(r);
    Vertex[5] = Vector2(r.x(), r.yMax() - halfH);
    Vertex[6] = Vector2(r.x() + halfW, r.yMax());
    Vertex[7] = Vector2(r.xMax(), r.yMax() - halfH);
    Vertex[8] = Vector2(r.x() + halfW, r.y());
}

void PhysObject::add_CollisionHandler(CollisionEventHandler* value)
{
    CollisionHandler = reinterpret_cast<CollisionEventHandler*>(Managed::CombineDelegates(CollisionHandler, value));
}

void PhysObject::remove_CollisionHandler(CollisionEventHandler* value)
{
    CollisionHandler = reinterpret_cast<CollisionEventHandler*>(Managed::RemoveDelegate(CollisionHandler, value));
}

// The multicast list is immutable: a handler that subscribes or leaves while the event runs changes
// the field, not the list being raised.
void PhysObject::RaiseCollision(LevelObject* collidee, Vector2 normal)
{
    CollisionEventHandler* handlers = CollisionHandler;
    if (handlers != nullptr)
        handlers->Invoke(this, collidee, normal);
}

float PhysObject::StepLength(float timeStep) const
{
    // The test is identity with the session's ghost object, not the IsGhostObject flag. Gravity
    // and movement both take their length from here, so the two stay in step for the preview
    // whatever time the caller passes.
    return this == MKIngame::lvlGhostObject ? kSubStep : timeStep;
}

void PhysObject::Update(Level* curLevel)
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    // The choice is made once, from the velocity at the start of the frame. At 640 pixels a second
    // a frame of 1/60 s covers about 10.7 pixels, more than 8, so it is cut; at 400 it covers
    // about 6.7 and runs as one step. A frame of zero length still runs one collision pass without
    // moving the body.
    if (dt > kLongFrame || Length(Velocity) * dt > kMaxTravel)
    {
        // Integer step counts keep the cut exact: summing 0.016 in floats drifts past the frame end.
        for (int32_t i = 0;; ++i)
        {
            const float t = float(i) * kSubStep;
            if (!(t < dt))
                break;
            // The last step takes the remainder, so the steps add up to the frame: 0.05 s becomes
            // three steps of 0.016 s and one of 0.002 s.
            update(curLevel, std::min(kSubStep, dt - t));
        }
        return;
    }
    update(curLevel, dt);
}

void PhysObject::Update(Level* curLevel, float timestep)
{
    update(curLevel, timestep);
}

void PhysObject::update(Level* curLevel, float timeStep)
{
    // Taken before the move, this strip starts at the body's bottom edge and is as wide as the
    // body; its height is left as it was.
    GroundBoundingRect.m_XMin = BoundingRect.x();
    GroundBoundingRect.m_Width = BoundingRect.width();
    GroundBoundingRect.m_YMin = BoundingRect.yMax();
    // Gravity comes before the move, so the speed gained in a step already shifts the body in that
    // step. A resting body is thereby pressed into its floor again and the contact is found anew.
    Velocity.y += Gravity * StepLength(timeStep);
    HandleCollisions(curLevel, timeStep);
}

void PhysObject::CalculateDepth(LevelObject* tempObj, Vector2& vec)
{
    const Rect& a = BoundingRect;
    const Rect& b = tempObj->BoundingRect;
    centerA = Centre(a);
    centerB = Centre(b);
    // Worked example: a 10 by 10 body at (0, 0) against a 10 by 10 block at (8, 0) has centres 8
    // apart in x and level in y. The half sizes add up to 10 on each axis, so the push is -10 + 8
    // = -2 in x and -10 in y. Equal centres count as left of or above the other. The result means
    // a separation only while the rectangles overlap, which callers check first.
    const float dx = centerA.x - centerB.x;
    const float dy = centerA.y - centerB.y;
    const float sx = a.width() * 0.5f + b.width() * 0.5f;
    const float sy = a.height() * 0.5f + b.height() * 0.5f;
    depthCalc = Vector2((dx > 0.0f ? sx : -sx) - dx, (dy > 0.0f ? sy : -sy) - dy);
    vec = depthCalc;
}

void PhysObject::CalculateDepth(LevelObject* tempObj)
{
    Vector2 depth;
    CalculateDepth(tempObj, depth);
    // Negated so that an ascending sort puts the greatest overlap first: a push of (-2, -10) gives
    // the key -12. The field belongs to the other object and is overwritten by the next body that
    // measures against it, so it holds only for the current pass.
    tempObj->PreviousCollisionDepth = -(std::fabs(depth.x) + std::fabs(depth.y));
}

bool PhysObject::IsInCustomCollisionList(LevelObject* obj)
{
    // The result is also left in isinCustReturn, which must be reset here or a match from an
    // earlier call would be returned again. Objects are matched by identity.
    isinCustReturn = false;
    if (CustomCollisionList != nullptr)
    {
        for (int32_t i = 0; i < CustomCollisionList->Count(); ++i)
        {
            if ((*CustomCollisionList)[i] == obj)
            {
                isinCustReturn = true;
                break;
            }
        }
    }
    return isinCustReturn;
}

void PhysObject::HandleCollisions(Level* curLevel, float timeStep)
{
    if (CollisionList == nullptr)
        CollisionList = Managed::NewList<LevelObject*>();
    if (CustomCollisionList == nullptr)
        CustomCollisionList = Managed::NewList<LevelObject*>();
    CollisionList->Clear();
    LastBounceNormal = Vector2(0.0f, 0.0f);

    // This has to precede the move: a NaN or infinite velocity would carry over into the position,
    // and later steps could not bring it back.
    if (!std::isfinite(Velocity.x) || !std::isfinite(Velocity.y))
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("PhysObject " + std::to_string(UniqueID) + ": velocity " +
                                                          Text(Velocity) + " is not finite; set to zero"));
        Velocity = Vector2(0.0f, 0.0f);
    }

    const float s = StepLength(timeStep);
    // The body moves the whole step first and overlaps are resolved afterwards, so the tests below
    // see it at its new place, possibly inside other objects.
    set_Position(Vector2(position.x + Velocity.x * s, position.y + Velocity.y * s));

    Managed::List<LevelObject*>* all = curLevel != nullptr ? curLevel->ListAllObjects : nullptr;
    if (all != nullptr)
    {
        for (int32_t i = 0; i < all->Count(); ++i)
        {
            LevelObject* other = (*all)[i];
            if (other != nullptr && other != this && Overlaps(this, other))
                CollisionList->Add(other);
        }
    }

    // Deepest first; the key is computed once per object and equal keys keep level order, so a run
    // repeats exactly.
    std::vector<std::pair<float, LevelObject*>> keyed;
    keyed.reserve(size_t(CollisionList->Count()));
    for (int32_t i = 0; i < CollisionList->Count(); ++i)
    {
        LevelObject* other = (*CollisionList)[i];
        CalculateDepth(other);
        keyed.emplace_back(other->PreviousCollisionDepth, other);
    }
    // Only the key is compared. Comparing whole pairs would break ties by pointer value, which can
    // differ from run to run.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        (*CollisionList)[int32_t(i)] = keyed[i].second;

    for (int32_t i = 0; i < CollisionList->Count(); ++i)
    {
        LevelObject* u = (*CollisionList)[i];
        // An earlier response in this loop may have pushed the body clear of this object, so the
        // overlap is tested again. Without this, a body lifted off one floor tile could still be
        // stopped by the side of the next.
        if (u == this || !Overlaps(this, u))
            continue;
        // Measured afresh from the body's present position; the depth behind the sort key predates
        // the pushes of this pass.
        CalculateDepth(u, CollisionDepth);
        // Rescue runs before Respond because it can set Captured, which the Prison and Zapping
        // branches read for the contacts that follow.
        Rescue(curLevel, u);
        if (Kind == LevelObjectKind::Critter)
        {
            auto* critter = static_cast<Critter*>(this);
            // A grounded critter gets the flag from any contact. In the air, contact with anything
            // but spikes clears it, and contact with spikes leaves it for the Spikes branch of
            // Respond to decide.
            if (critter->isGrounded)
                critter->NavigatingSpikes = true;
            else if (u->Kind != LevelObjectKind::Spikes)
                critter->NavigatingSpikes = false;
        }
        Respond(curLevel, u);
    }

    // The bubbles come after all contacts, so they are tested against the position the responses
    // settled on.
    if (!StepBubbles())
        return;
    KeepCustomList(curLevel);
}

void PhysObject::Rescue(Level* curLevel, LevelObject* u)
{
    if (u->Kind != LevelObjectKind::Elevator || Kind != LevelObjectKind::Critter)
        return;
    auto* critter = static_cast<Critter*>(this);
    // The critter must lie within an enabled elevator, not just touch it. Testing Captured here
    // makes the rescue count once, although the overlap lasts for many steps.
    if (!Extensions::MyExtensions::Contains2(u->BoundingRect, BoundingRect) || !u->Enabled || Captured ||
        IsDecoyCritter || IsGhostObject || critter->Dead)
        return;

    // Set before the level and its rules are looked at, so a critter is captured even where
    // nothing can be counted, such as in an elevator that belongs to neither player.
    Captured = true;
    if (curLevel == nullptr)
        return;
    // The level's rule set is typed loosely until the rule set is complete; only a Ruleset is counted in.
    Managed::Object* held = curLevel->Ruleset;
    // The class must match exactly; an object of a class derived from Ruleset is not counted in
    // either.
    auto* rules = held != nullptr && Managed::GetObjectClass(held) == Managed::ClassOf<Ruleset>()
                      ? reinterpret_cast<Ruleset*>(held)
                      : nullptr;
    if (curLevel->RulesetType == RulesetType::Singleplayer)
    {
        // Single player shows the notice even without a rule set, whereas the two-player branch
        // needs one for its counters.
        if (rules != nullptr)
        {
            rules->set_Tracker_CrittersSaved(rules->get_Tracker_CrittersSaved() + 1);
            rules->sp_IconFadeTimer = 2.0f;
        }
        PlusOneNotice::New(get_Position());
    }
    else if (curLevel->RulesetType == RulesetType::Multiplayer && rules != nullptr)
    {
        // The elevator decides who scores, not the critter's Player_MP. If both ids were equal,
        // player 1 would get the save.
        const bool first = u->UniqueID == curLevel->MP_Elevator1;
        if (!first && u->UniqueID != curLevel->MP_Elevator2)
            return;
        int32_t& saves = first ? rules->p1saves : rules->p2saves;
        saves += 1;
        (first ? rules->Tracker_strP1Saves : rules->Tracker_strP2Saves) = Managed::NewString(std::to_string(saves));
        (first ? rules->mp_P1IconFadeTimer : rules->mp_P2IconFadeTimer) = 2.0f;
        PlusOneNotice::New(get_Position());
        Play(AudioManager::sndBeepGreat, 1.0f);
    }
}

void PhysObject::ResolveSolid(LevelObject* u, bool honourTarget)
{
    // A target passes through objects that are not marked solid, even when their rule is Solid or
    // Prison.
    if (honourTarget && Kind == LevelObjectKind::Target && !u->IsSolidObject)
        return;
    Vector2& d = CollisionDepth;
    // The body leaves along the axis of the smaller push: (-2, -10) moves it 2 pixels left with
    // normal (-1, 0). Equal pushes are resolved vertically. The other axis is cleared in
    // CollisionDepth itself, so the log shows the push really applied.
    if (std::fabs(d.x) < std::fabs(d.y))
    {
        d.y = 0.0f;
        set_Position(Vector2(position.x + d.x, position.y));
        LastBounceNormal = Vector2(Sign(d.x), 0.0f);
    }
    else
    {
        d.x = 0.0f;
        set_Position(Vector2(position.x, position.y + d.y));
        LastBounceNormal = Vector2(0.0f, Sign(d.y));
    }
    if (MKIngame::LoggingCollisions)
    {
        Log("Contact: other at " + Text(u->get_Position()) + ", body at " + Text(get_Position()) + ", push " + Text(d) +
            ", depth key " + std::to_string(u->PreviousCollisionDepth));
        const Managed::Class* klass = Managed::GetObjectClass(u);
        Log(std::string("Contact: other is ") + (klass != nullptr ? klass->name : "?") + " with rule " +
            RuleName(u->CollisionRules));
    }
    // The bounce follows the push and takes its normal, which points from the other object toward
    // the body.
    HandleBounce(LastBounceNormal, Bounce, u);
}

void PhysObject::Respond(Level*, LevelObject* u)
{
    Vector2& d = CollisionDepth;
    const bool isCritter = Kind == LevelObjectKind::Critter;
    auto* critter = isCritter ? static_cast<Critter*>(this) : nullptr;
    // y grows downward, so a negative push lifts the body. This is worked out before any branch
    // clears d.x, and it holds only when lifting out is the shorter way.
    const bool onTop = std::fabs(d.y) < std::fabs(d.x) && d.y < 0.0f;

    switch (EffectiveRule(u))
    {
        case CollisionRules::Solid:
            ResolveSolid(u, true);
            break;
        case CollisionRules::Prison:
            // Prison walls stop captured bodies only; others pass through.
            if (Captured)
                ResolveSolid(u, true);
            break;
        case CollisionRules::StopBlock:
            // The block's Origin.x serves as the direction it blocks: below zero stops critters
            // walking left, otherwise right. It is truncated first, so -0.5 becomes zero and
            // counts as right. The exact comparison with 64 limits this to the walking speed,
            // letting thrown and skidding critters through.
            if (isCritter && !IsInCustomCollisionList(u) && !IsBeingDragged &&
                Sign(Velocity.x) == Sign(std::trunc(u->get_Origin().x)) && critter->isGrounded &&
                std::fabs(Velocity.x) == 64.0f)
            {
                ResolveSolid(u, false);
                // Only the rectangle is snapped to whole pixels; position keeps its fraction.
                BoundingRect.m_XMin = std::trunc(position.x - BoundingRect.width() * 0.5f);
                BoundingRect.m_YMin = std::trunc(position.y - BoundingRect.height() * 0.5f);
            }
            break;
        case CollisionRules::Spring:
        {
            // The custom list is updated at the end of a pass, so on the first step of a contact
            // the spring is not in it yet. On later steps of the same contact it is, and the
            // launch does not repeat.
            if (Kind == LevelObjectKind::Target || !onTop || IsInCustomCollisionList(u))
                break;
            auto* spring = static_cast<Spring*>(u);
            d.x = 0.0f;
            set_Position(Vector2(position.x, position.y + d.y));
            LastBounceNormal = Vector2(0.0f, -1.0f);
            HandleBounce(LastBounceNormal, 1.1f, u);
            // Read before the spring's own HandleBounce below, which can change the spring's
            // velocity.
            Velocity.y += 0.5f * spring->Velocity.y;
            // Preview and prediction copies get the same launch, but must not move, animate or
            // sound the real spring.
            if (!IsDecoyCritter && !IsGhostObject)
            {
                spring->HandleBounce(Vector2(0.0f, 1.0f), 0.75f, this);
                spring->Launch();
                Play(AudioManager::sndSpring, 0.5f);
            }
            break;
        }
        case CollisionRules::Spikes:
            if (!isCritter)
                break;
            // The size of d.x is the horizontal overlap, so the critter must reach more than 8
            // pixels over the spikes while falling. Failing any of these tests, a repeated contact
            // included, only marks it as navigating them.
            if (onTop && Velocity.y > 0.0f && std::fabs(d.x) > 8.0f && !IsInCustomCollisionList(u))
            {
                if (!critter->isGrounded)
                {
                    // Nothing is pushed or bounced here; the consequence of the landing is left to
                    // the collision handlers.
                    RaiseCollision(u, Vector2(0.0f, 0.0f));
                    if (!IsDecoyCritter)
                        Log("Critter " + std::to_string(UniqueID) + " landed on spikes after " +
                            std::to_string(TimeLapsed) + " s");
                }
            }
            else
            {
                critter->NavigatingSpikes = true;
            }
            break;
        case CollisionRules::Oildrum:
            // More than half of the critter's width must be over the drum: a 64 pixel wide critter
            // needs an overlap above 32. Anything less passes without a response.
            if (!isCritter || !onTop || Velocity.y <= 0.0f || std::fabs(d.x) <= BoundingRect.width() * 0.5f ||
                IsInCustomCollisionList(u))
                break;
            d.x = 0.0f;
            set_Position(Vector2(position.x, position.y + d.y));
            LastBounceNormal = Vector2(0.0f, -1.0f);
            HandleBounce(LastBounceNormal, 1.0f, u);
            // The bounce leaves at least 128 of sideways speed, so the critter does not come
            // straight down on the drum again: 50 becomes 128, -50 becomes -128, and 0 goes right.
            if (Velocity.x == 0.0f)
                Velocity.x = 128.0f;
            else if (std::fabs(Velocity.x) < 128.0f)
                Velocity.x = Sign(Velocity.x) * 128.0f;
            if (!IsDecoyCritter && !IsGhostObject)
            {
                if (MKMain::ParticleManager != nullptr)
                    MKMain::ParticleManager->CreateFX_OilSpray(u->get_Position() - Vector2(0.0f, 64.0f));
                Play(AudioManager::sndOildrumGlug, 1.0f);
            }
            break;
        case CollisionRules::Buzzsaw:
        {
            const auto* saw = static_cast<const Buzzsaw*>(u);
            const VertexInfo points(this);
            const Vector2 centre = u->get_Position();
            // The circle is tested against nine points of the body, and the event is raised for
            // each point inside it, up to nine times in a step. Handlers have to tolerate the
            // repeats. This applies to every kind of body.
            for (const Vector2& p : points.Vertex)
            {
                const Vector2 off(p.x - centre.x, p.y - centre.y);
                if (Length(off) < saw->Radius * u->Scale)
                    RaiseCollision(u, Vector2(0.0f, 0.0f));
            }
            break;
        }
        case CollisionRules::Zapping:
        {
            if (Kind != LevelObjectKind::Critter)
                break;
            auto* critter = static_cast<Critter*>(this);
            const Zapper* zapper = static_cast<ZapZone*>(u)->Parent;
            // Decoy copies are not exempt, so a death in the zone also happens to the copy a
            // prediction runs.
            if (zapper != nullptr && zapper->Enabled && !Captured && !critter->Dead)
                critter->Kill(DeathType::Zapped, nullptr);
            break;
        }
        case CollisionRules::Intangible:
        case CollisionRules::Critter:
        default:
            break;
    }
}

// A free bubble catches the body; a second body touching an occupied bubble bursts it. False ends the
// pass: a dead, rescued or decoy critter touching a bubble skips the custom-list upkeep.
bool PhysObject::StepBubbles()
{
    Managed::List<Bubble*>* bubbles = BubbleManager::Bubbles;
    if (IsGhostObject || bubbles == nullptr || bubbles->Count() == 0)
        return true;
    for (int32_t k = 0; k < bubbles->Count(); ++k)
    {
        Bubble* b = (*bubbles)[k];
        // Being caught sets Gravity to zero, so this test also keeps a body from bursting the
        // bubble that carries it, and from being caught by a second one in the same pass.
        if (!Extensions::MyExtensions::Intersects(b->BoundingRect, BoundingRect) || Gravity == 0.0f)
            continue;
        if (Kind == LevelObjectKind::Critter && (static_cast<Critter*>(this)->Dead || Captured || IsDecoyCritter))
            return false;
        if (b->Child != nullptr)
        {
            b->ScheduleRemoval = true;
            continue;
        }
        Gravity = 0.0f;
        set_Position(b->Position);
        // A body at rest has no direction of its own: it takes the bubble's.
        const float speed = Length(Velocity);
        const Vector2 along = speed > 0.0f
                                  ? Vector2(Velocity.x / speed, Velocity.y / speed)
                                  : Vector2(b->Velocity.x / Bubble::kRiseSpeed, b->Velocity.y / Bubble::kRiseSpeed);
        // The body keeps its direction but takes the bubble's rise speed: (300, 400) has length
        // 500 and becomes (0.6, 0.8) times kRiseSpeed. Body and bubble then share one velocity and
        // travel together.
        Velocity = along * Bubble::kRiseSpeed;
        b->Velocity = Velocity;
        b->Child = this;
    }
    return true;
}

void PhysObject::KeepCustomList(Level* curLevel)
{
    Managed::List<LevelObject*>* all = curLevel != nullptr ? curLevel->ListAllObjects : nullptr;
    if (all == nullptr)
        return;
    // The whole level is scanned again instead of CollisionList, because the responses may have
    // moved the body since that list was built.
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        LevelObject* w = (*all)[i];
        if (w == nullptr || !IsCustomKind(w->Kind))
            continue;
        if (Overlaps(this, w))
        {
            customPresent = IsInCustomCollisionList(w);
            if (!customPresent)
                CustomCollisionList->Add(w);
            continue;
        }
        // An object the body no longer overlaps leaves the list, which makes its next touch a
        // first step again. One removal is enough, since an object is added only when absent.
        for (int32_t j = CustomCollisionList->Count() - 1; j >= 0; --j)
        {
            if ((*CustomCollisionList)[j] == w)
            {
                CustomCollisionList->RemoveAt(j);
                break;
            }
        }
    }
}

void PhysObject::HandleBounce(Vector2 n, float k, LevelObject* tempObj)
{
    // Handlers run before the velocity is read, so they see the speed of the impact, and a
    // velocity they set is the one that gets reflected.
    RaiseCollision(tempObj, n);
    if (Managed::List<Bubble*>* bubbles = BubbleManager::Bubbles)
    {
        for (int32_t i = 0; i < bubbles->Count(); ++i)
        {
            // A bounce bursts the bubble carrying this body, even when the checks below leave its
            // velocity alone.
            if ((*bubbles)[i]->Child == this)
                (*bubbles)[i]->ScheduleRemoval = true;
        }
    }
    const Vector2 v = Velocity;
    testReflect = Extensions::MyExtensions::Reflect(v, v, n);
    const Vector2 r = testReflect;
    // These two checks drop a reflection that would turn a body already leaving the surface back
    // into it. With a mirror reflection and normal (0, -1), a velocity of (0, -300) would become
    // (0, 300), so it is kept as it is.
    if (Sign(v.x) == Sign(n.x) && Sign(n.x) != Sign(r.x))
        return;
    if (Sign(v.y) == Sign(n.y) && Sign(n.y) != Sign(r.y))
        return;
    Velocity = r;
    // Only the axis of the normal is scaled: (100, 400) against a floor with k 0.5 mirrors to
    // (100, -400) and ends as (100, -200).
    if (n.x != 0.0f)
        Velocity.x *= k;
    if (n.y != 0.0f)
        Velocity.y *= k;

    const bool isCritter = Kind == LevelObjectKind::Critter;
    if (isCritter && !IsDecoyCritter && !IsGhostObject)
    {
        auto* critter = static_cast<Critter*>(this);
        // The -5 is the kNoCountdown marker, which exact comparison can match because it is
        // assigned, not computed. While a death is predicted the impact voice stays silent.
        if (Length(Velocity) > 160.0f && !critter->IsOnFire && !critter->Dead && !Captured && !critter->IsSkidding &&
            critter->CountdownToDeath == -5.0f && MKMain::Audio != nullptr)
            MKMain::Audio->PlayVocals(critter, VocalsType::Impact);
        // A burning critter hops off every floor at the same speed, whatever k was.
        if (n.x == 0.0f && n.y == -1.0f && critter->IsOnFire)
            Velocity.y = -640.0f;
    }

    const bool floor = n.y < -0.9f;
    const bool fromSpring = tempObj != nullptr && tempObj->Kind == LevelObjectKind::Spring;
    if (Kind == LevelObjectKind::Spring || Kind == LevelObjectKind::BubbleMaker || Kind == LevelObjectKind::Oildrum)
    {
        // The sound is chosen before the stop below, while Velocity still holds the strength of
        // the impact.
        if (Length(Velocity) > 160.0f && !fromSpring && !IsDecoyCritter && !IsGhostObject)
        {
            if (Kind == LevelObjectKind::Oildrum)
                Play(AudioManager::sndObjectThunk1, 1.0f);
            else
                Play(AudioManager::sndObjectTink1, 0.7f);
        }
        // These kinds come to rest on their first floor contact, sideways speed included, unless a
        // spring threw them.
        if (!fromSpring && floor)
            Velocity = Vector2(0.0f, 0.0f);
    }
    // A charred critter loses sideways speed on each floor contact: with Bounce 0.5, 100 drops to
    // 50, then 25.
    if (isCritter && TextureID == 36 && !fromSpring && floor)
        Velocity.x *= Bounce;
    if (isCritter)
    {
        // The facing follows the final velocity; at exactly zero the previous facing stays.
        if (Velocity.x > 0.0f)
            SpriteEffects = SpriteEffects::None;
        else if (Velocity.x < 0.0f)
            SpriteEffects = SpriteEffects::FlipHorizontally;
    }
}
} // namespace Game
