/*
 * Builds a burst of particles ahead of time and releases it on demand. Start makes the particles
 * switched off and keeps them in Children; Fire switches them on, and from then on each moves
 * itself through ParticleWorld. Update destroys the creator once none of them is left, and
 * LateUpdate can detach it so that it does not go with its parent. A parent has to be there while
 * Start builds particles, because their material and starting place may come from it.
 */
#include "Game/Scene/Play/ParticleWorldCreator.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/ParticleWorld.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// Linear between the two ends: the range (2, 6) with a random value of 0.25 gives 3. Equal ends
// give a fixed result, and ends in reverse order work as well.
float RandomBetween(const Vector2& range)
{
    const float t = VorlaEngine::Random::get_value();
    return range.x + (range.y - range.x) * t;
}
} // namespace

void ParticleWorldCreator::Construct(ParticleWorldCreator* self)
{
    self->NumberOfParticles = 1;
    self->Color = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->ScaleRange = Vector2(1.0f, 1.0f);
    self->ColliderScale = 0.25f;
    self->EmissionArc = 360.0f;
    self->GravityScale = 1.0f;
    // Equal ends make this a constant: unless the range is changed, every particle keeps half its
    // speed at a bounce.
    self->BounceRange = Vector2(0.5f, 0.5f);
    self->DecalType = Game::Scene::DecalType::Blood;
    self->DecalScaleRange = Vector2(1.0f, 1.0f);
    self->MaxBounces = 99;
    self->MinBounces = 1;
    // Contacts count at any height up to 9000 until UpdateBounceThreshold gives the particles
    // another limit.
    self->BounceBelow = 9000.0f;
    self->SoundVolume = 1.0f;
    self->SoundPitchRange = Vector2(1.0f, 1.0f);
}

void ParticleWorldCreator::Start()
{
    // An owner that starts its creator itself (a breakable wall) then enables it, and the engine
    // starts it again: the second start would park a second set of particles that no Fire reaches.
    if (Children != nullptr)
    {
        return;
    }
    transform = get_transform();
    EmissionArc = std::clamp(EmissionArc, 0.0f, 360.0f);
    // A negative number is taken as 0. The array is then empty, and the next Update finds no
    // particle and destroys the creator.
    const int32_t count = std::max(NumberOfParticles, 0);
    // Set before the loop, so the guard at the top holds from here on. Slots not filled yet are
    // null, which is why Fire, Update and UpdateBounceThreshold test each entry.
    Children = reinterpret_cast<Managed::ArrayOf<ParticleWorld*>*>(
        Managed::NewArray(Managed::ClassOf<ParticleWorld>(), count));
    // The fan begins at one edge of the arc, half of it clockwise from the creator's up axis: an
    // arc of 90 starts 45 degrees to the right of up. The loop then turns the direction by one
    // step per particle.
    Vector3 direction = Quaternion::Euler(0.0f, 0.0f, -EmissionArc * 0.5f) * transform->get_up();
    const Quaternion step = Quaternion::Euler(0.0f, 0.0f, ParticlesArc::ArcStep(EmissionArc, count));
    // Read once for the whole burst; a volume changed later does not reach the audio sources made
    // here.
    const float globalVolume = Object::op_Implicit(SoundManager::Instance) ? SoundManager::Instance->SoundVolume : 1.0f;
    VorlaEngine::Material* material = nullptr;
    if (VorlaEngine::Transform* source = transform->get_parent())
    {
        auto* sprite = source->GetComponent<VorlaEngine::SpriteRenderer>();
        material = Object::op_Implicit(sprite) && count > 0 ? sprite->get_material() : nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(SceneNames::kWorldParticleName));
        VorlaEngine::Transform* parent = transform->get_parent();
        // Without a parent the build cannot go on: this raises the managed null reference error in
        // place of a native read through a null pointer.
        if (parent == nullptr)
        {
            Managed::RaiseNullReference();
        }
        ParentTransform = parent;
        Vector3 start = transform->get_position();
        // A parent's collider, if it has one, gives the middle of its shape, which need not be
        // where the creator stands; otherwise the creator's own position is used.
        if (auto* parentCollider = parent->GetComponent<VorlaEngine::Collider2D>(); Object::op_Implicit(parentCollider))
        {
            start = parentCollider->get_bounds().m_Center;
        }
        VorlaEngine::Transform* particleTransform = object->get_transform();
        // World particles are not made children of the creator, so they neither follow its moves
        // nor go when it is destroyed. The others ride under its transform.
        if (WorldSimulate)
        {
            LevelLoader::Grab(object);
        }
        else
        {
            particleTransform->set_parent(transform);
        }
        // Set after the parenting and in world space, so the creator's own pose is not added on
        // top.
        particleTransform->set_rotation(Quaternion::Euler(0.0f, 0.0f, VorlaEngine::Random::Range(0.0f, 360.0f)));
        // The random turn serves twice: as the sprite's angle and, through the up axis, as the
        // direction of the offset. A spread of (0, 8) puts the particle up to 8 units out that
        // way.
        particleTransform->set_position(start + particleTransform->get_up() * RandomBetween(InitialSpreadRange));
        const float scale = RandomBetween(ScaleRange);
        particleTransform->set_localScale(Vector3(scale, scale, scale));
        object->set_layer(kParticleLayer);

        auto* renderer = object->AddComponent<VorlaEngine::SpriteRenderer>();
        // A renderer made here would draw with the engine's default material, which is no sprite
        // shader: the particles draw as the object they burst from.
        if (material != nullptr)
        {
            renderer->set_material(material);
        }
        renderer->set_color(Color);
        if (Sprites != nullptr && Sprites->Length() > 0)
        {
            // The upper bound of the integer Range is exclusive, so Length itself is never an
            // index: three sprites give 0, 1 or 2.
            renderer->set_sprite((*Sprites)[VorlaEngine::Random::Range(0, Sprites->Length())]);
        }
        renderer->set_sortingLayerName(Managed::NewString(SceneNames::kParticleSortingLayer));
        auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_size(Vector2(ColliderScale, ColliderScale));
        box->set_isTrigger(true);
        auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
        // Kinematic and without gravity, so the engine reports the trigger contacts but leaves the
        // movement to ParticleWorld, which applies its own gravity.
        body->set_isKinematic(true);
        body->set_gravityScale(0.0f);

        auto* particle = object->AddComponent<ParticleWorld>();
        particle->RotationPerSecond = RandomBetween(SpinRange);
        // OnTriggerEnter2D reads this collider without a null test, so it has to be set before the
        // particle is enabled.
        particle->Collider = box;
        particle->GravityScale = GravityScale;
        particle->MaxBounces = MaxBounces;
        particle->MinBounces = MinBounces;
        // Drawn per particle, as are the spin, scale and speed, so the pieces of one burst do not
        // move alike.
        particle->Bounce = RandomBetween(BounceRange);
        particle->MinVelocityForBounce = MinVelocityForBounce;
        particle->BounceBelow = BounceBelow;
        particle->CreateDecals = CreateDecals;
        particle->DecalType = DecalType;
        particle->DecalScales = DecalScaleRange;
        particle->Renderer = renderer;

        if (Object::op_Implicit(EmitterTemplate))
        {
            VorlaEngine::ParticleSystem* emitter = EmitterTemplate;
            // The first particle takes the template itself and the others get copies, so five
            // particles need four copies and no spare emitter stays behind.
            if (i > 0)
            {
                auto* copy = reinterpret_cast<GameObject*>(Object::Instantiate(
                    EmitterTemplate->get_gameObject(), EmitterTemplate->get_transform()->get_position(),
                    EmitterTemplate->get_transform()->get_rotation()));
                emitter = copy->GetComponent<VorlaEngine::ParticleSystem>();
            }
            emitter->set_startSize(emitter->get_startSize() * transform->get_localScale().x);
            emitter->get_transform()->set_parent(particleTransform);
            particle->EmitterAssigned = emitter->get_transform();
        }
        if (!RandomDirFromArc)
        {
            // Each particle gets the current direction at its own random speed; turning the
            // direction afterwards leaves the first particle on the edge of the arc.
            particle->Velocity = direction * RandomBetween(SpeedRange);
            direction = step * direction;
        }
        if (Sounds != nullptr && Sounds->Length() > 0)
        {
            auto* source = object->AddComponent<VorlaEngine::AudioSource>();
            source->set_clip((*Sounds)[VorlaEngine::Random::Range(0, Sounds->Length())]);
            source->set_volume(SoundVolume * globalVolume);
            source->set_pitch(RandomBetween(SoundPitchRange));
            // The clip is meant for bounces: ParticleWorld plays it from its trigger handler, and
            // it must not sound when the burst is built.
            source->set_playOnAwake(false);
            source->set_loop(false);
            particle->AudioSource = source;
        }
        (*Children)[i] = particle;
        // Parked: no movement, no drawing and no contacts until Fire enables the same three
        // components.
        particle->set_enabled(false);
        renderer->set_enabled(false);
        box->set_enabled(false);
    }
}

// Does nothing before Start has built the particles, and skips those already destroyed. It resets
// neither velocity nor bounce count, so a second call does not start the burst afresh.
void ParticleWorldCreator::Fire()
{
    for (int32_t i = 0; Children != nullptr && i < Children->Length(); ++i)
    {
        ParticleWorld* particle = (*Children)[i];
        if (!Object::op_Implicit(particle))
        {
            continue;
        }
        if (WorldSimulate)
        {
            // World particles have stayed where Start put them while the creator may have moved,
            // so they are brought to its present position and all leave from that point. Child
            // particles keep their offsets.
            particle->get_transform()->set_position(transform->get_position());
        }
        if (Object::op_Implicit(EmitterTemplate) && Object::op_Implicit(particle->EmitterAssigned))
        {
            if (auto* emitter = particle->EmitterAssigned->GetComponent<VorlaEngine::ParticleSystem>())
            {
                emitter->Play();
            }
        }
        particle->set_enabled(true);
        particle->Renderer->set_enabled(true);
        if (Object::op_Implicit(particle->Collider))
        {
            particle->Collider->set_enabled(true);
        }
    }
}

// Has to come after Start: once detached the creator has no parent, and Start would raise an error
// at its first particle.
void ParticleWorldCreator::Unparent()
{
    transform->set_parent(nullptr);
    LevelLoader::Grab(get_gameObject());
}

// Reaches the particles already built and leaves the creator's own BounceBelow as it is, so a call
// before Start changes nothing.
void ParticleWorldCreator::UpdateBounceThreshold(float y)
{
    for (int32_t i = 0; Children != nullptr && i < Children->Length(); ++i)
    {
        if (Object::op_Implicit((*Children)[i]))
        {
            (*Children)[i]->BounceBelow = y;
        }
    }
}

// The field test records whether a particle is left, and one live entry is enough to end the
// search. Parked particles count as live, so a creator that has not fired yet waits. A null
// Children ends like an empty one, with the creator destroyed, so Start must run before the first
// Update.
void ParticleWorldCreator::Update()
{
    test = false;
    for (int32_t i = 0; Children != nullptr && i < Children->Length(); ++i)
    {
        if (Object::op_Implicit((*Children)[i]))
        {
            test = true;
            return;
        }
    }
    Object::Destroy(get_gameObject());
}

// Detaching waits for LateUpdate, which the engine runs after Start and Update, so the particles
// have been built while the parent was still there. The flag limits it to one time: a parent set
// afterwards stays.
void ParticleWorldCreator::LateUpdate()
{
    if (AutoUnparent && !bUnparented)
    {
        Unparent();
        bUnparented = true;
    }
}

namespace
{
using C = ParticleWorldCreator;

Managed::Class* const s_ParticleWorldCreator =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ParticleWorldCreator")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&C::AutoUnparent>("AutoUnparent")
        .Field<&C::bUnparented>("bUnparented", Managed::kFieldPrivate)
        .Field<&C::Sprites>("Sprites")
        .Field<&C::NumberOfParticles>("NumberOfParticles")
        .Field<&C::Color>("Color")
        .Field<&C::ScaleRange>("ScaleRange")
        .Field<&C::ColliderScale>("ColliderScale")
        .Field<&C::InitialSpreadRange>("InitialSpreadRange")
        .Field<&C::SpinRange>("SpinRange")
        .Field<&C::EmissionArc>("EmissionArc")
        .Field<&C::SpeedRange>("SpeedRange")
        .Field<&C::RandomDirFromArc>("RandomDirFromArc")
        .Field<&C::GravityScale>("GravityScale")
        .Field<&C::BounceRange>("BounceRange")
        .Field<&C::CreateDecals>("CreateDecals")
        .Field<&C::DecalType>("DecalType")
        .Field<&C::DecalScaleRange>("DecalScaleRange")
        .Field<&C::MaxBounces>("MaxBounces")
        .Field<&C::MinBounces>("MinBounces")
        .Field<&C::MinVelocityForBounce>("MinVelocityForBounce")
        .Field<&C::BounceBelow>("BounceBelow")
        .Field<&C::Sounds>("Sounds")
        .Field<&C::SoundVolume>("SoundVolume")
        .Field<&C::SoundPitchRange>("SoundPitchRange")
        .Field<&C::EmitterTemplate>("EmitterTemplate")
        .Field<&C::WorldSimulate>("WorldSimulate")
        .Field<&C::ParentTransform>("ParentTransform")
        .Field<&C::transform>("transform")
        .Field<&C::Children>("Children", Managed::kFieldPrivate)
        .Field<&C::test>("test", Managed::kFieldPrivate)
        .Constructor<&C::Construct>()
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::Init>("Init")
        .Method<&C::Fire>("Fire")
        .Method<&C::Unparent>("Unparent")
        .Method<&C::UpdateBounceThreshold>("UpdateBounceThreshold")
        .Method<&C::Update>("Update", Managed::kMethodPrivate)
        .Method<&C::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
