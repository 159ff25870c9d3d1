/*
 * Produces bubbles on a timer and lets them grow, rise, pick up a critter and pop.
 * BubbleMaker2::Update creates a bubble and sets its ParentEmitter; the bubble grows on top of its
 * maker until IsMature, then moves by its own Rigidbody. OnTriggerEnter2D either takes a passenger
 * or pops the bubble on a listed layer, and Update keeps the passenger centred. Kill gives the
 * passenger back to physics, plays the burst and destroys the bubble. Carrying and isCarrying
 * together tell a bubble that never had a passenger from one that has lost it.
 */
#include "Game/Scene/Play/Bubble2.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
} // namespace

void BubbleMaker2::Construct(BubbleMaker2* self)
{
    PhysObject2::Construct(self);
    self->EmitEvery = 5.0f;
}

void BubbleMaker2::Start()
{
    // Starts the timer below zero so that the delay applies once: from 0, a StartDelay of 2 and an
    // EmitEvery of 5 put the first bubble at 7 seconds and later ones 5 seconds apart.
    timer -= StartDelay;
}

// The middle of the collider's upper edge: a centre at y 100 with a half height of 20 gives 120.
// Without a collider the maker's own position has to do.
Vector3 BubbleMaker2::TopCentre()
{
    if (!Object::op_Implicit(Collider))
    {
        return get_transform()->get_position();
    }
    const VorlaEngine::Bounds bounds = Collider->get_bounds();
    return bounds.center() + kUp * bounds.extents().y;
}

void BubbleMaker2::Update()
{
    timer += VorlaEngine::Time::get_deltaTime();
    if (timer < EmitEvery)
    {
        return;
    }
    VorlaEngine::Debug::Log(Managed::NewString(std::string(SceneNames::kBubbleReleasedLog) +
                                               std::to_string(VorlaEngine::Time::get_time())));
    if (Object::op_Implicit(BubbleTemplate))
    {
        auto* made = static_cast<GameObject*>(
            Object::CastTo(Object::Instantiate(BubbleTemplate, TopCentre(), VorlaEngine::Quaternion::identity()),
                           Managed::ClassOf<GameObject>()));
        if (Bubble2* bubble = Object::op_Implicit(made) ? made->GetComponent<Bubble2>() : nullptr)
        {
            // Must be set before the bubble's first Update, because a growing bubble without a
            // ParentEmitter destroys itself.
            bubble->ParentEmitter = this;
        }
    }
    // Reset to zero rather than reduced by EmitEvery, so time beyond the mark is dropped: after
    // firing at 5.02 the next wait is again a full 5 seconds. This happens without a template too.
    timer = 0.0f;
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
}

void Bubble2::Construct(Bubble2* self)
{
    // At 0.5 per second a bubble takes 2 seconds to grow from nothing to full scale.
    self->GrowthPerSecond = 0.5f;
    self->Speed = 64.0f;
    self->MatureRadius = 48.0f;
}

void Bubble2::Start()
{
    transform = get_transform();
    // A new bubble starts at nothing, and Update raises the scale to 1.
    transform->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
    Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
    AudioSource = GetComponent<VorlaEngine::AudioSource>();
    Collider = GetComponent<VorlaEngine::CircleCollider2D>();
    if (Object::op_Implicit(AudioSource) && Object::op_Implicit(SoundManager::Instance))
    {
        AudioSource->set_outputAudioMixerGroup(SoundManager::Instance->AudioMixerGroup);
    }
    // Hands the bubble to the level loader, as it was instantiated without a parent.
    LevelLoader::Grab(get_gameObject());
}

// Lines up the middle of the passenger's collider with the bubble, not its pivot, which may lie
// off-centre. A passenger at (10, 10) with its collider centred at (14, 16), in a bubble at (50,
// 50), moves by (36, 34) to (46, 44), which puts the collider's centre at (50, 50). With no
// collider at hand the pivot is used.
void Bubble2::CentreOnBubble(PhysObject2* passenger, VorlaEngine::Collider2D* touched)
{
    VorlaEngine::Collider2D* own = Object::op_Implicit(passenger->Collider) ? passenger->Collider : touched;
    VorlaEngine::Transform* moved = passenger->get_transform();
    if (!Object::op_Implicit(own))
    {
        moved->set_position(transform->get_position());
        return;
    }
    moved->set_position(moved->get_position() + (transform->get_position() - own->get_bounds().center()));
}

Vector3 Bubble2::get_vecStartPos()
{
    return Object::op_Implicit(ParentEmitter) ? ParentEmitter->TopCentre() : get_transform()->get_position();
}

void Bubble2::Update()
{
    if (!IsMature)
    {
        // Growth is placed relative to the maker, so a growing bubble goes when its maker does. A
        // mature one no longer needs it.
        if (!Object::op_Implicit(ParentEmitter))
        {
            Object::Destroy(get_gameObject());
            return;
        }
        Vector3 scale = transform->get_localScale() +
                        Vector3(1.0f, 1.0f, 1.0f) * (GrowthPerSecond * VorlaEngine::Time::get_deltaTime());
        // Stops the last step from overshooting, so growth ends at a scale of exactly 1.
        if (scale.x >= 1.0f)
        {
            scale = Vector3(1.0f, 1.0f, 1.0f);
        }
        transform->set_localScale(scale);
        // Lifts the centre by the current radius so that the bubble's bottom stays on the maker's
        // top: at scale 0.5 and a MatureRadius of 48 it sits 24 units above. The start point is
        // read afresh, so the bubble follows a moving maker.
        transform->set_position(get_vecStartPos() + kUp * (MatureRadius * scale.y));
        if (scale.x >= 1.0f)
        {
            IsMature = true;
            if (Object::op_Implicit(Rigidbody))
            {
                // Given once, at the moment of maturity. Until then the position is set directly,
                // and afterwards the Rigidbody carries the bubble.
                Rigidbody->set_velocity(Vector2(0.0f, Speed));
            }
        }
        return;
    }
    // False both for a bubble that never caught anything and for one whose passenger has been
    // destroyed; isCarrying separates the two below.
    const bool present = Object::op_Implicit(Carrying);
    if (present)
    {
        CentreOnBubble(Carrying);
    }
    // Pops when the passenger has vanished or has been captured elsewhere. An empty bubble that
    // never carried passes both tests and floats on.
    if ((!present && isCarrying) || (present && Carrying->Captured))
    {
        Kill();
    }
}

void Bubble2::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    // A growing bubble ignores contacts. So does one touched by its own passenger, which would
    // otherwise go on to the pop test below.
    if (!IsMature || !Object::op_Implicit(other) || (Object::op_Implicit(Carrying) && other == Carrying->Collider))
    {
        return;
    }
    GameObject* object = other->get_gameObject();
    const int32_t layer = object->get_layer();
    // One passenger at a time: a second critter skips this branch and is treated like other
    // contacts, popping the bubble if its layer is in PopOnLayers.
    if (layer == kCritterLayer && !Object::op_Implicit(Carrying))
    {
        PhysObject2* p = object->GetComponent<PhysObject2>();
        if (!Object::op_Implicit(p))
        {
            // Something on the critter layer without a PhysObject2 is neither carried nor allowed
            // to pop the bubble.
            return;
        }
        VorlaEngine::Rigidbody2D* body =
            Object::op_Implicit(p->Rigidbody) ? p->Rigidbody : other->get_attachedRigidbody();
        // Read before the body is made kinematic below. The bubble takes over the passenger's
        // direction but keeps its own speed: a velocity of (30, 40) becomes (0.6, 0.8), and at a
        // Speed of 64 that is (38.4, 51.2).
        Vector2 direction = Object::op_Implicit(body) ? body->get_velocity().normalized() : Vector2(0.0f, 0.0f);
        // A passenger at rest rides up at the bubble's own speed rather than hanging where it was caught.
        if (direction.x == 0.0f && direction.y == 0.0f)
        {
            direction = Vector2(0.0f, 1.0f);
        }
        if (Object::op_Implicit(Rigidbody))
        {
            Rigidbody->set_velocity(direction * Speed);
        }
        if (Object::op_Implicit(body))
        {
            body->set_gravityScale(0.0f);
            // A kinematic body without gravity does not pull against CentreOnBubble, which sets
            // its position frame by frame.
            body->set_isKinematic(true);
        }
        VorlaEngine::Collider2D* own = Object::op_Implicit(p->Collider) ? p->Collider : other;
        const VorlaEngine::Bounds bounds = own->get_bounds();
        CentreOnBubble(p, other);
        Carrying = p;
        // Stays true for the rest of the bubble's life, so that Update can notice a passenger that
        // has disappeared.
        isCarrying = true;
        if (Object::op_Implicit(Collider))
        {
            Collider->set_radius(MatureRadius);
        }
        const Vector3 size = bounds.size();
        const float s = std::max(size.x, size.y) * kHalfDiagonal;
        // A large passenger enlarges the bubble with 5 percent to spare: an s of 60 against a
        // MatureRadius of 48 gives a scale of 1.3125, a radius of 63. A passenger that fits leaves
        // the scale as it is.
        if (MatureRadius < s)
        {
            transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * (s * 1.05f / MatureRadius));
        }
        return;
    }
    // A missing list means no layer pops the bubble.
    for (int32_t i = 0; PopOnLayers != nullptr && i < PopOnLayers->Length(); ++i)
    {
        if ((*PopOnLayers)[i] == layer)
        {
            Kill();
            return;
        }
    }
}

void Bubble2::Kill()
{
    // Hands the passenger's Rigidbody back to physics. Gravity goes to 1, not to a remembered
    // value, and sideways speed is halved while vertical speed is kept: (40, -10) becomes (20,
    // -10).
    if (Object::op_Implicit(Carrying) && Object::op_Implicit(Carrying->Rigidbody))
    {
        VorlaEngine::Rigidbody2D* body = Carrying->Rigidbody;
        body->set_gravityScale(1.0f);
        body->set_isKinematic(false);
        const Vector2 v = body->get_velocity();
        body->set_velocity(Vector2(v.x * 0.5f, v.y));
    }
    if (Object::op_Implicit(Emitter))
    {
        // The emitter is moved out to the level first, since as part of the bubble it would be
        // destroyed before its burst could be seen.
        LevelLoader::Grab(Emitter->get_gameObject());
        Emitter->Play();
    }
    Object::Destroy(get_gameObject());
    if (Object::op_Implicit(SoundManager::Instance))
    {
        // Played through the manager because the bubble's own AudioSource goes away with it.
        SoundManager::Instance->PlayOnce(Managed::InternString(SceneNames::kBubblePopSound), 1.0f);
    }
}

namespace
{
Game::LevelObject* BubbleMakerRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::BubbleMaker*>(Managed::NewObject(Managed::ClassOf<Game::BubbleMaker>()));
    // The record's constructor is called by hand after NewObject, so its defaults are in place
    // before it is returned.
    Game::BubbleMaker::Construct(record);
    return record;
}

using M = BubbleMaker2;
using B = Bubble2;

Managed::Class* const s_BubbleMaker2 = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "BubbleMaker2")
                                           .Parent<PhysObject2>()
                                           .Constructor<&M::Construct>()
                                           .Field<&M::BubbleTemplate>("BubbleTemplate")
                                           .Field<&M::EmitEvery>("EmitEvery")
                                           .Field<&M::StartDelay>("StartDelay")
                                           .Field<&M::timer>("timer", Managed::kFieldPrivate)
                                           .Method<&M::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                           .Register();

Managed::Class* const s_Bubble2 = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Bubble2")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .Constructor<&B::Construct>()
                                      .Field<&B::IsMature>("IsMature")
                                      .Field<&B::GrowthPerSecond>("GrowthPerSecond")
                                      .Field<&B::Speed>("Speed")
                                      .Field<&B::MatureRadius>("MatureRadius")
                                      .Field<&B::PopOnLayers>("PopOnLayers")
                                      .Field<&B::transform>("transform", Managed::kFieldPrivate)
                                      .Field<&B::Carrying>("Carrying")
                                      .Field<&B::Collider>("Collider")
                                      .Field<&B::Emitter>("Emitter")
                                      .Field<&B::AudioSource>("AudioSource")
                                      .Field<&B::Rigidbody>("Rigidbody")
                                      .Field<&B::ParentEmitter>("ParentEmitter")
                                      .Field<&B::isCarrying>("isCarrying", Managed::kFieldPrivate)
                                      .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&B::Update>("Update", Managed::kMethodPrivate)
                                      .Method<&B::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                      .Method<&B::Kill>("Kill")
                                      .Method<&B::get_vecStartPos>("get_vecStartPos")
                                      .Register();

// Needs s_BubbleMaker2 to be set already, so it must stay below that static. Bubble2 gets no
// operations, as it is a plain MonoBehaviour and not a LevelObject2.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &BubbleMakerRecord;
    LevelObject2::RegisterOperations(s_BubbleMaker2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
