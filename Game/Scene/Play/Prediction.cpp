/*
 * Simulates a body's flight through the level's obstacles in coarse steps, both to draw the aiming
 * path and to learn whether a flying critter is about to die. Update hides the markers, lets
 * ShowPath place them along a fresh prediction, then runs the timed doom check. Both go through
 * Predict into Simulate, which moves a copy of the body's box and at each step gathers, sorts and
 * resolves the obstacles it meets. The candidates pass through static scratch lists that are
 * overwritten at each step, so one simulation must finish before another starts. Start must run
 * before the index and the markers exist.
 */
#include "Game/Scene/Play/Prediction.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Quadtree2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Bounds;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

Prediction* Prediction::Instance = nullptr;
Managed::List<Quad2*>* Prediction::myQuads = nullptr;
Managed::List<Quad2*>* Prediction::nextQuads = nullptr;
Managed::List<PredictionObstacle*>* Prediction::obstacles = nullptr;

namespace
{
constexpr float kDefaultStepMultiplier = 4.0f;
// Equal to PhysObject2::kFlickImpulse. The two must change together, or the drawn path no longer
// matches the throw.
constexpr float kFlickImpulse = 1100.0f;
constexpr float kMarkerLayer = 23;
constexpr int32_t kMarkerSortingOrder = 100;
constexpr float kDoomCheckInterval = 1.0f;
constexpr float kDoomCheckTime = 2.0f;
constexpr int32_t kDoomCheckTicks = 2;
// Squared distance below which two path points count as one.
constexpr float kSamePoint = 1e-6f;

// Zero counts as positive. Uncollide and the bounce test in Simulate both compare signs and rely
// on this for an axis without motion or push.
float Sign(float x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Makes the three shared lists on first use. myQuads stands for all of them, so they must be made
// and reset together. Gather uses the lists without a check and needs this call first.
void EnsureScratch()
{
    if (Prediction::myQuads == nullptr)
    {
        Prediction::myQuads = Managed::NewList<Quad2*>();
        Prediction::nextQuads = Managed::NewList<Quad2*>();
        Prediction::obstacles = Managed::NewList<PredictionObstacle*>();
    }
}

// Compares by identity. An obstacle reaching over several cells can be listed in more than one of
// them, and a second entry would make it act twice in one step.
bool Listed(Managed::List<PredictionObstacle*>* list, PredictionObstacle* obstacle)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == obstacle)
        {
            return true;
        }
    }
    return false;
}

bool LiveWithCollider(PredictionObstacle* obstacle)
{
    return Object::op_Implicit(obstacle) && Object::op_Implicit(obstacle->Collider);
}

bool Considered(PredictionObstacle* obstacle, const Bounds& box)
{
    return LiveWithCollider(obstacle) && obstacle->Collider->get_enabled() &&
           obstacle->Collider->get_bounds().Intersects(box);
}

// The static and trigger candidates of the cells the box meets, level by level, each once. They are
// put in hierarchy order, as a plain list would hold them, so obstacles that sort equal along the
// motion are met in the same order with and without the index.
void GatherFromIndex(Quad2* root, const Bounds& box)
{
    Managed::List<PredictionObstacle*>* found = Prediction::obstacles;
    Prediction::myQuads->Add(root);
    // myQuads holds the current level and nextQuads collects its children, so the list being
    // walked does not grow under the loop. The walk ends at the level where no met cell has
    // children.
    while (Prediction::myQuads->Count() > 0)
    {
        for (int32_t i = 0; i < Prediction::myQuads->Count(); ++i)
        {
            Quad2* quad = (*Prediction::myQuads)[i];
            if (!quad->Bounds.Intersects(box))
            {
                continue;
            }
            // A cell with children passes the search on to them, and its own obstacle list is not
            // read; obstacles come from the leaves.
            if (quad->QuadChildren != nullptr && quad->QuadChildren->Length() > 0)
            {
                for (int32_t c = 0; c < quad->QuadChildren->Length(); ++c)
                {
                    Prediction::nextQuads->Add((*quad->QuadChildren)[c]);
                }
            }
            else if (quad->ListOfObstacles != nullptr)
            {
                for (int32_t o = 0; o < quad->ListOfObstacles->Length(); ++o)
                {
                    PredictionObstacle* obstacle = (*quad->ListOfObstacles)[o];
                    if (LiveWithCollider(obstacle) && !Listed(found, obstacle))
                    {
                        found->Add(obstacle);
                    }
                }
            }
        }
        Prediction::myQuads->Clear();
        for (int32_t i = 0; i < Prediction::nextQuads->Count(); ++i)
        {
            Prediction::myQuads->Add((*Prediction::nextQuads)[i]);
        }
        Prediction::nextQuads->Clear();
    }
    if (found->Count() > 1)
    {
        PredictionObstacle** first = &(*found)[0];
        std::stable_sort(first, first + found->Count(),
                         [](PredictionObstacle* a, PredictionObstacle* b)
                         { return Quadtree2::HierarchyRank(a) < Quadtree2::HierarchyRank(b); });
    }
}

// Where the step's candidates come from: the index and the root's moving obstacles, or one list.
struct Source
{
    // When root is set it wins over the list. With neither set nothing is gathered, and the path
    // bends under gravity alone.
    Quad2* root = nullptr;
    Managed::List<PredictionObstacle*>* all = nullptr;
};

// Refills the shared obstacle list for one step: static and trigger obstacles first, moving ones
// after them. Both sources keep this order, so obstacles that tie in the later sort are met alike.
// Moving obstacles are taken where they stand now; the simulation does not carry them forward in
// time.
void Gather(const Source& source, const Bounds& box)
{
    Managed::List<PredictionObstacle*>* found = Prediction::obstacles;
    Prediction::myQuads->Clear();
    Prediction::nextQuads->Clear();
    found->Clear();
    if (source.root != nullptr)
    {
        GatherFromIndex(source.root, box);
    }
    else if (source.all != nullptr)
    {
        for (int32_t i = 0; i < source.all->Count(); ++i)
        {
            PredictionObstacle* obstacle = (*source.all)[i];
            // The list holds each obstacle once, as the container's hierarchy does.
            if (LiveWithCollider(obstacle) && obstacle->Type != PredictionType::Dynamic)
            {
                found->Add(obstacle);
            }
        }
    }
    // Cells are coarser than the box, so their obstacles are tested again one by one. The loop
    // runs backwards because RemoveAt shifts the later entries down, and a forward loop would skip
    // the one after each removal.
    for (int32_t i = found->Count() - 1; i >= 0; --i)
    {
        PredictionObstacle* obstacle = (*found)[i];
        if (!obstacle->Collider->get_bounds().Intersects(box) || !obstacle->Collider->get_enabled())
        {
            found->RemoveAt(i);
        }
    }
    if (source.root != nullptr && source.root->DynamicObstacles != nullptr)
    {
        for (int32_t i = 0; i < source.root->DynamicObstacles->Length(); ++i)
        {
            PredictionObstacle* obstacle = (*source.root->DynamicObstacles)[i];
            if (Considered(obstacle, box))
            {
                found->Add(obstacle);
            }
        }
    }
    else if (source.all != nullptr)
    {
        for (int32_t i = 0; i < source.all->Count(); ++i)
        {
            PredictionObstacle* obstacle = (*source.all)[i];
            if (Object::op_Implicit(obstacle) && obstacle->Type == PredictionType::Dynamic && Considered(obstacle, box))
            {
                found->Add(obstacle);
            }
        }
    }
}

// Returns whether the flight meets an instakill trigger, and fills simulationPoints with up to
// `ticks` places along the way. Gravity, then movement, then obstacles are applied in each step,
// so a bounce changes the motion from the next step on.
bool Simulate(PhysObject2* po, Vector2 velocity, float timeProjected, int32_t ticks,
              Managed::ArrayOf<Vector4>*& simulationPoints, const Source& source)
{
    const int32_t count = std::max(ticks, 0);
    // Made before the checks below, so the caller gets an array of the asked length even when the
    // prediction gives up early; ShowPath reads its length straight away.
    simulationPoints =
        reinterpret_cast<Managed::ArrayOf<Vector4>*>(Managed::NewArray(Managed::ClassOf<Vector4>(), count));
    if (!Object::op_Implicit(po) || !Object::op_Implicit(po->Collider))
    {
        return false;
    }
    Bounds box = po->Collider->get_bounds();
    Vector3 centre = box.center();
    // Snaps the start height to a whole unit, halves going away from zero (12.5 becomes 13), so
    // fractional changes in a resting body's height do not shift the whole path.
    centre.y = std::round(centre.y);
    box.set_center(centre);
    VorlaEngine::PhysicsMaterial2D* material = po->Collider->get_sharedMaterial();
    const float bounciness = Object::op_Implicit(material) ? material->get_bounciness() : 0.0f;

    const float m = Object::op_Implicit(Prediction::Instance) ? Prediction::Instance->PhysicsStepMultiplier
                                                              : kDefaultStepMultiplier;
    // NaN limits answer false here too; a step that does not advance would never end.
    if (!(timeProjected - VorlaEngine::Time::get_fixedDeltaTime() >= 0.0f) || !std::isfinite(timeProjected) ||
        !(VorlaEngine::Time::get_fixedDeltaTime() * m > 0.0f))
    {
        return false;
    }
    EnsureScratch();
    float elapsed = 0.0f;
    int32_t lastIndex = 0;
    bool doomed = false;
    bool landed = false;
    Vector2 v = velocity;
    // With a fixed step of 0.02 and a multiplier of 4, one pass covers 0.08 seconds. A projection
    // of 2 seconds then takes 25 passes: after 24 the elapsed 1.92 is still within 1.98, after 25
    // it is not. The check above guarantees that the first pass is wanted.
    do
    {
        const float step = VorlaEngine::Time::get_fixedDeltaTime() * m;
        v = v + VorlaEngine::Physics2D::get_gravity() * step;
        box.set_center(box.center() + Vector3(v.x, v.y, 0.0f) * step);
        if (!Finite(box.center()))
        {
            break;
        }
        // Maps the time elapsed before this step to a point index. With 8 points over 2 seconds,
        // 0.24 gives 0 and 0.32 gives 1. Index 0 is not written, because k must exceed lastIndex,
        // which starts at 0; ShowPath therefore draws from index 1.
        const int32_t k = int32_t(float(count) * Clamp01(elapsed / timeProjected));
        // Remembered so that a landing in this step can replace the point just written as well as
        // fill those after it.
        const int32_t before = lastIndex;
        if (k > lastIndex && k < count)
        {
            const Vector3 at = box.center();
            (*simulationPoints)[k] = Vector4(at.x, at.y, at.z, 0.0f);
            lastIndex = k;
        }

        Gather(source, box);
        Managed::List<PredictionObstacle*>* found = Prediction::obstacles;
        if (found->Count() >= 2)
        {
            Prediction::SortObstacles(found, box, Vector3(v.x, v.y, 0.0f));
        }
        for (int32_t i = 0; i < found->Count(); ++i)
        {
            PredictionObstacle* o = (*found)[i];
            const Bounds other = o->Collider->get_bounds();
            // Gather tested the box where it stood before this loop. A push from an earlier
            // obstacle may have moved it clear of this one, which must then have no effect.
            if (!other.Intersects(box))
            {
                continue;
            }
            if (o->Type == PredictionType::Static)
            {
                // The push runs along one axis, so n is a unit axis and r is the velocity mirrored
                // on it. Falling at (50, -200) onto a floor gives n (0, 1) and r (50, 200).
                const Vector3 push = Prediction::Uncollide(box, other, Vector3(v.x, v.y, 0.0f));
                box.set_center(box.center() + push);
                const Vector3 n = Vector3::Normalize(push);
                const float vn = v.x * n.x + v.y * n.y;
                const Vector2 r(v.x - 2.0f * vn * n.x, v.y - 2.0f * vn * n.y);
                // If the body already moves the way it is pushed, mirroring would send it back
                // into the obstacle. The box keeps its push, the velocity stays as it is, and the
                // remaining obstacles wait for the next step. A zero push has no direction to
                // mirror on and ends the loop likewise.
                if ((Sign(v.x) == Sign(n.x) && Sign(n.x) != Sign(r.x)) ||
                    (Sign(v.y) == Sign(n.y) && Sign(n.y) != Sign(r.y)) || n.sqrMagnitude() < 0.01f)
                {
                    break;
                }
                // The body's and the obstacle's bounce add up and scale just the axis that was
                // hit. With 0.2 and 0.3, the mirrored (50, 200) from a floor becomes (50, 100);
                // sideways speed is kept.
                const float f = bounciness + o->Bounce;
                v = push.x == 0.0f ? Vector2(r.x, r.y * f) : Vector2(r.x * f, r.y);
                // A fall stopped on a top with no bounce that outlasts a step is where the throw lands:
                // the body rubs to a halt there instead of gliding on along the floor.
                landed = landed || (push.y > 0.0f && v.y < -VorlaEngine::Physics2D::get_gravity().y * step);
            }
            else if (o->Type == PredictionType::StaticTrigger)
            {
                if (o->Instakill)
                {
                    // Overlapping boxes are enough for a trigger without a circle. A circle's
                    // bounds have corners outside the circle, so it gets an exact test, and the
                    // `doomed ||` keeps a hit from an earlier obstacle or step.
                    doomed = Object::op_Implicit(o->CircleCollider)
                                 ? doomed || Prediction::CheckCircleCollision(o->CircleCollider, box)
                                 : true;
                }
            }
            else if (Object::op_Implicit(o->TopCollider) && o->TopCollider->Simulate(box, Vector3(v.x, v.y, 0.0f)))
            {
                // A hit on the top collider reverses the vertical speed and scales it by Bounce.
                // The box is not pushed out as it is for static obstacles.
                v = Vector2(v.x, -v.y * o->Bounce);
            }
        }
        elapsed += VorlaEngine::Time::get_fixedDeltaTime() * m;
        if (landed)
        {
            // From this step's point on (taken inside the floor, before the push): the landing place.
            const Vector3 at = box.center();
            for (int32_t i = before + 1; i < count; ++i)
            {
                (*simulationPoints)[i] = Vector4(at.x, at.y, at.z, 0.0f);
            }
            break;
        }
    } while (elapsed <= timeProjected - VorlaEngine::Time::get_fixedDeltaTime());
    return doomed;
}
} // namespace

void Prediction::Construct(Prediction* self)
{
    // Defaults only: Start later replaces IsOn with the player's option. emptyVec4 is a
    // placeholder too, as each Predict call puts a new array in its place.
    self->IsOn = true;
    self->PhysicsStepMultiplier = kDefaultStepMultiplier;
    self->PredictionTime = 2.0f;
    self->PredictionTicks = 8;
    self->emptyVec4 = reinterpret_cast<Managed::ArrayOf<Vector4>*>(Managed::NewArray(Managed::ClassOf<Vector4>(), 3));
}

void Prediction::Start()
{
    Instance = this;
    Quadtree = Quadtree2::New(2);
    Target = GetComponent<Target2>();
    // The number of markers is settled here. If PredictionTicks is raised afterwards, no markers
    // are added and the arrow, which belongs to index PredictionTicks - 1, has none to sit on.
    const int32_t count = std::max(PredictionTicks, 0);
    spriteTrans = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Transform*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Transform>(), count));
    spriteRends = reinterpret_cast<Managed::ArrayOf<VorlaEngine::SpriteRenderer*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::SpriteRenderer>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* marker =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(marker, Managed::NewString(SceneNames::kPredictionMarkerName));
        marker->set_layer(int32_t(kMarkerLayer));
        VorlaEngine::Transform* t = marker->get_transform();
        t->set_position(Vector3(0.0f, 0.0f, 0.0f));
        t->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        t->set_parent(get_transform());
        (*spriteTrans)[i] = t;
        auto* renderer = marker->AddComponent<VorlaEngine::SpriteRenderer>();
        if (Object::op_Implicit(SpriteDot))
        {
            renderer->set_sprite(SpriteDot);
        }
        if (Object::op_Implicit(MarkerMaterial))
        {
            renderer->set_material(MarkerMaterial);
        }
        renderer->set_sortingLayerName(Managed::NewString(SceneNames::kPredictionMarkerSortingLayer));
        renderer->set_sortingOrder(kMarkerSortingOrder);
        renderer->set_enabled(false);
        (*spriteRends)[i] = renderer;
    }
    // Read once at start. Without an Options2 instance the built-in default decides.
    IsOn = Object::op_Implicit(Options2::Instance) ? Options2::Instance->ShowTrajectory : Options2::kShowTrajectory;
}

void Prediction::Update()
{
    // All markers are hidden first, so when aiming stops, or ShowPath returns early, none from the
    // last frame stays on screen.
    for (int32_t i = 0; spriteRends != nullptr && i < spriteRends->Length(); ++i)
    {
        if (Object::op_Implicit((*spriteRends)[i]))
        {
            (*spriteRends)[i]->set_enabled(false);
        }
    }
    ShowPath();
    CheckDoomedCritter();
}

void Prediction::ShowPath()
{
    // The arrow's renderer doubles as the sign that aiming is under way: no enabled arrow, no
    // path.
    if (!IsOn || !Object::op_Implicit(Target) || !Object::op_Implicit(Target->DragObject) ||
        !Object::op_Implicit(Target->ArrowRenderer) || !Target->ArrowRenderer->get_enabled())
    {
        return;
    }
    Target2* aim = Object::op_Implicit(Target2::Instance) ? Target2::Instance : Target;
    // The impulse is taken directly as the starting velocity. A flick vector of (0.5, 0.5) at
    // power 0.8 gives (440, 440).
    const Vector2 velocity(aim->FlickVector.x * kFlickImpulse * aim->FlickPower,
                           aim->FlickVector.y * kFlickImpulse * aim->FlickPower);
    Predict(Target->DragObject, velocity, PredictionTime, PredictionTicks, simPoints);
    if (spriteTrans == nullptr || spriteRends == nullptr)
    {
        return;
    }
    // The smallest of the three lengths bounds the loop, since PredictionTicks can change after
    // the markers were made. With 8 throughout, markers 1 to 7 show and the seventh is the arrow.
    const int32_t shown = std::min({PredictionTicks, spriteTrans->Length(), simPoints->Length()});
    const VorlaEngine::Color colour = Target->ArrowRenderer->get_color();
    for (int32_t i = 1; i < shown; ++i)
    {
        VorlaEngine::Transform* marker = (*spriteTrans)[i];
        VorlaEngine::SpriteRenderer* renderer = (*spriteRends)[i];
        if (!Object::op_Implicit(marker) || !Object::op_Implicit(renderer))
        {
            continue;
        }
        const Vector4 point = (*simPoints)[i];
        marker->set_position(Vector3(point.x, point.y, point.z));
        renderer->set_enabled(true);
        renderer->set_color(colour);

        if (i == PredictionTicks - 1)
        {
            renderer->set_sprite(SpriteArrow);
            // A path that came to rest repeats its last point: the arrow keeps the way it came, or
            // the throw's when the path rests from its first point on.
            Vector3 along = marker->get_position() - (*spriteTrans)[i - 1]->get_position();
            // Looks back for the nearest earlier marker at a different place, stopping at 1
            // because marker 0 is not placed on the path. The limit is a squared distance, so
            // points closer than 0.001 count as the same.
            for (int32_t back = i - 2; back >= 1 && along.sqrMagnitude() < kSamePoint; --back)
            {
                along = marker->get_position() - (*spriteTrans)[back]->get_position();
            }
            if (along.sqrMagnitude() < kSamePoint)
            {
                along = Vector3(velocity.x, velocity.y, 0.0f);
            }
            if (along.sqrMagnitude() < kSamePoint)
            {
                continue;
            }
            // The first rotation only yields a direction square to the path within the picture's
            // plane; the second faces the sprite along -z with that direction as its up, which
            // leaves the sprite's own x axis along the path. For a path to the right, (1, 0, 0),
            // the first gives a right of (0, -1, 0), and using that as up puts x back at (1, 0,
            // 0).
            marker->set_rotation(VorlaEngine::Quaternion::LookRotation(along, Vector3(0.0f, 0.0f, -1.0f)));
            marker->set_rotation(
                VorlaEngine::Quaternion::LookRotation(Vector3(0.0f, 0.0f, -1.0f), marker->get_right()));
        }
    }
}

// Watches one airborne critter and plays its death cry ahead of time if its present motion leads
// into an instakill trigger. Landing ends the watch, and so does the cry, which therefore sounds
// once.
void Prediction::CheckDoomedCritter()
{
    if (Object::op_Implicit(DoomedCritter) && DoomedCritter->IsGrounded)
    {
        DoomedCritter = nullptr;
    }
    // The exact comparison with zero works because the countdown below is clamped there: 0.01 left
    // minus a frame of 0.016 becomes 0, not -0.006. A critter set while the timer still runs waits
    // for the remainder.
    if (Object::op_Implicit(DoomedCritter) && fDoomCheckTimer == 0.0f)
    {
        fDoomCheckTimer = kDoomCheckInterval;
        const Vector2 velocity =
            Object::op_Implicit(DoomedCritter->Rigidbody) ? DoomedCritter->Rigidbody->get_velocity() : Vector2();
        // Only the answer matters here; the points are thrown away. Without a body the velocity is
        // zero and a straight fall is tested.
        if (Predict(DoomedCritter, velocity, kDoomCheckTime, kDoomCheckTicks, emptyVec4))
        {
            if (Object::op_Implicit(DoomedCritter->AudioSource))
            {
                DoomedCritter->AudioSource->Stop();
            }
            VoiceManager::Play(VocalsType::AboutToDie, DoomedCritter->AudioSourceDeath, true, false, 1.0f);
            DoomedCritter = nullptr;
        }
    }
    if (fDoomCheckTimer > 0.0f)
    {
        fDoomCheckTimer = std::max(fDoomCheckTimer - VorlaEngine::Time::get_deltaTime(), 0.0f);
    }
}

bool Prediction::Predict(PhysObject2* po, Vector2 velocity, float timeProjected, int32_t ticks,
                         Managed::ArrayOf<Vector4>*& simulationPoints)
{
    // Without an instance, its index or a root, the source stays empty: the path is then pure
    // gravity and the answer is false.
    Source source;
    if (Object::op_Implicit(Instance) && Instance->Quadtree != nullptr)
    {
        source.root = Instance->Quadtree->QuadRoot;
    }
    return Simulate(po, velocity, timeProjected, ticks, simulationPoints, source);
}

// Runs the same simulation over a plain list in place of the index, and so should give the same
// path for the same obstacles.
bool Prediction::PredictOverList(PhysObject2* po, Vector2 velocity, float timeProjected, int32_t ticks,
                                 Managed::ArrayOf<Vector4>*& simulationPoints, Managed::List<PredictionObstacle*>* all)
{
    Source source;
    source.all = all;
    return Simulate(po, velocity, timeProjected, ticks, simulationPoints, source);
}

// Orders the obstacles by where their centres lie along the motion, nearest the start first, so
// the box is stopped by the first thing in its way. The entries must have live colliders, which
// Gather sees to. The scratch vector is static and keeps its storage between calls.
void Prediction::SortObstacles(Managed::List<PredictionObstacle*>* list, Bounds, Vector3 inVector)
{
    if (list == nullptr || list->Count() < 2)
    {
        return;
    }

    struct Entry
    {
        PredictionObstacle* obstacle;
        Vector3 centre;
    };

    // Each collider's box is asked for once, not at every comparison.
    static std::vector<Entry> entries;
    entries.clear();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        entries.push_back({(*list)[i], (*list)[i]->Collider->get_bounds().center()});
    }
    const Vector3 n = Vector3::Normalize(inVector);
    // Stable, and safe with a comparison that is not a strict order (near-equal centres).
    std::stable_sort(entries.begin(), entries.end(),
                     [&n](const Entry& a, const Entry& b)
                     {
                         // c < -c means c is negative: a lies behind b as seen along the motion.
                         // Moving right, with a at x 10 and b at 30, c is -1 and a goes first.
                         // Equal centres give 0 both ways and keep their order.
                         const float c = Vector3::Dot(Vector3::Normalize(a.centre - b.centre), n);
                         return c < -c;
                     });
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        (*list)[i] = entries[size_t(i)].obstacle;
    }
}

// Finds the push that moves `test` out of `other` along a single axis. px and py are the distances
// to the side on which the centre already lies. A box at (0, 9) with extents (5, 5) over a floor
// at (0, 0) with extents (50, 5) has px -55 and py 1; falling, it gets (0, 1.05).
Vector3 Prediction::Uncollide(Bounds test, Bounds other, Vector3 inVelocity)
{
    const float dx = test.center().x - other.center().x;
    const float dy = test.center().y - other.center().y;
    const float mx = test.extents().x + other.extents().x;
    const float my = test.extents().y + other.extents().y;
    float px = (dx > 0.0f ? mx : -mx) - dx;
    float py = (dy > 0.0f ? my : -my) - dy;
    // The shorter way out wins if the velocity runs against it. A body already moving that way did
    // not come in through that side, so the other axis is taken.
    if (std::fabs(px) < std::fabs(py))
    {
        if (Sign(inVelocity.x) != Sign(px))
        {
            py = 0.0f;
        }
        else
        {
            px = 0.0f;
        }
    }
    else if (Sign(inVelocity.y) == Sign(py))
    {
        py = 0.0f;
    }
    else
    {
        px = 0.0f;
    }
    // The gap keeps the pushed box from still touching the obstacle, which would count as a new
    // hit. The axis given up must stay exactly zero: Sign(0) is 1, so without the tests it would
    // gain 0.05, and Simulate could no longer tell a floor from a wall by push.x.
    constexpr float kClearance = 0.05f;
    if (px != 0.0f)
    {
        px += Sign(px) * kClearance;
    }
    if (py != 0.0f)
    {
        py += Sign(py) * kClearance;
    }
    return Vector3(px, py, 0.0f);
}

bool Prediction::CheckCircleCollision(VorlaEngine::CircleCollider2D* circle, Bounds bounds)
{
    if (!Object::op_Implicit(circle))
    {
        return false;
    }
    VorlaEngine::Transform* t = circle->get_transform();
    const Vector3 scale = t->get_localScale();
    const Vector2 offset = circle->get_offset();
    const Vector3 at = t->get_position() + Vector3(offset.x * scale.x, offset.y * scale.y, 0.0f);
    // The larger scale sets the radius, so the shape stays a circle: a scale of (2, -3) triples
    // it.
    const float radius = circle->get_radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const Vector3 lo = bounds.min();
    const Vector3 hi = bounds.max();
    // Clamping the centre to the box gives the box's nearest point; a centre inside the box is its
    // own nearest point, at distance 0. A circle of radius 5 at the origin misses a box from (4,
    // 4) to (10, 10), since 32 exceeds 25, although their bounds overlap.
    const float cx = std::clamp(at.x, lo.x, hi.x);
    const float cy = std::clamp(at.y, lo.y, hi.y);
    const float ex = at.x - cx;
    const float ey = at.y - cy;
    return ex * ex + ey * ey <= radius * radius;
}

float Prediction::OverlapArea(Bounds b1, Bounds b2)
{
    const Vector3 s1 = b1.size();
    const Vector3 s2 = b2.size();
    // Both widths minus the span they cover together leave the shared width: 0 to 10 and 6 to 20
    // give 10 + 14 - 20 = 4. A gap comes out negative, and two negative sides multiply to a
    // positive area, so the boxes must be known to meet.
    const float w = s1.x + s2.x - (std::max(b1.max().x, b2.max().x) - std::min(b1.min().x, b2.min().x));
    const float h = s1.y + s2.y - (std::max(b1.max().y, b2.max().y) - std::min(b1.min().y, b2.min().y));
    return w * h;
}

// Adds the lengths of the two pushes Uncollide chooses between, before its clearance; the floor
// example there gives 55 + 1 = 56. The distances are absolute, so the sum reads as a depth only
// for boxes that overlap.
float Prediction::CollisionDepth(Bounds test, Bounds other, Vector3)
{
    const float dx = test.center().x - other.center().x;
    const float dy = test.center().y - other.center().y;
    const float mx = test.extents().x + other.extents().x;
    const float my = test.extents().y + other.extents().y;
    const float px = (dx > 0.0f ? mx : -mx) - dx;
    const float py = (dy > 0.0f ? my : -my) - dy;
    return std::fabs(px) + std::fabs(py);
}

namespace
{
using P = Prediction;

// Drops the instance and the scratch lists together. A null myQuads makes EnsureScratch build all
// three again at the next simulation.
const GameStaticsReset s_Reset(
    []
    {
        P::Instance = nullptr;
        P::myQuads = nullptr;
        P::nextQuads = nullptr;
        P::obstacles = nullptr;
    });

using PredictFn = bool (*)(PhysObject2*, Vector2, float, int32_t, Managed::ArrayOf<Vector4>*&);

// The registered names are separate texts, so renaming a C++ member does not rename what is
// registered.
Managed::Class* const s_Prediction =
    Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "Prediction")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<P*>("Instance", &P::Instance)
        .StaticField<Managed::List<Quad2*>*>("myQuads", &P::myQuads, Managed::kFieldPrivate)
        .StaticField<Managed::List<Quad2*>*>("nextQuads", &P::nextQuads, Managed::kFieldPrivate)
        .StaticField<Managed::List<PredictionObstacle*>*>("obstacles", &P::obstacles, Managed::kFieldPrivate)
        .Field<&P::IsOn>("IsOn")
        .Field<&P::PhysicsStepMultiplier>("PhysicsStepMultiplier")
        .Field<&P::PredictionTime>("PredictionTime")
        .Field<&P::PredictionTicks>("PredictionTicks")
        .Field<&P::SpriteDot>("SpriteDot")
        .Field<&P::SpriteArrow>("SpriteArrow")
        .Field<&P::spriteTrans>("spriteTrans", Managed::kFieldPrivate)
        .Field<&P::spriteRends>("spriteRends", Managed::kFieldPrivate)
        .Field<&P::Quadtree>("Quadtree")
        .Field<&P::Target>("Target")
        .Field<&P::simPoints>("simPoints", Managed::kFieldPrivate)
        .Field<&P::DoomedCritter>("DoomedCritter")
        .Field<&P::fDoomCheckTimer>("fDoomCheckTimer", Managed::kFieldPrivate)
        .Field<&P::emptyVec4>("emptyVec4", Managed::kFieldPrivate)
        .Field<&P::MarkerMaterial>("MarkerMaterial")
        .Constructor<&P::Construct>()
        .Method<&P::Start>("Start", Managed::kMethodPrivate)
        .Method<&P::Update>("Update", Managed::kMethodPrivate)
        .Method<&P::ToggleAimPrediction>("ToggleAimPrediction")
        .Method<&P::Uncollide>("Uncollide")
        .Method<&P::CheckCircleCollision>("CheckCircleCollision")
        .Method<&P::DoesIntersect>("DoesIntersect")
        .Method<&P::OverlapArea>("OverlapArea")
        .Method<&P::CollisionDepth>("CollisionDepth")
        .Register();
} // namespace
} // namespace Game::Scene
