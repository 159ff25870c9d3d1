/*
 * Moves a pooled blood droplet along a falling path and may turn it into a decal on contact with
 * solid ground. StartUp reads the launch direction and speed from the transform, Update integrates
 * the motion, and OnTriggerEnter2D decides by chance whether the droplet sticks. The routes out,
 * by sticking, by age or by falling below zero, end in Kill, which queues the droplet for reuse. A
 * reused droplet needs StartUp again, since that is where its velocity and timer are renewed.
 */
#include "Game/Scene/Play/BloodSpackle.h"

#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Vector3;

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
} // namespace

void BloodSpackle::Construct(BloodSpackle* self)
{
    self->Lifespan = 5.0f;
    self->CollideChance = 0.33f;
}

// The caller must have placed and turned the droplet first, with the launch speed in the
// position's z.
void BloodSpackle::StartUp()
{
    transform = get_transform();
    const Vector3 position = transform->get_position();
    // Direction and speed must be read before the next two lines overwrite the rotation and z. A
    // forward of (0.6, 0.8, 0) with z 200 gives a velocity of (120, 160, 0), after which z becomes
    // 1.
    Velocity = transform->get_forward() * position.z;
    transform->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f));
    transform->set_position(Vector3(position.x, position.y, 1.0f));
    timer = 0.0f;
}

void BloodSpackle::Update()
{
    // Covers an Update that runs before StartUp has stored the transform.
    if (transform == nullptr)
    {
        transform = get_transform();
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    // Speed changes before position, so the move uses this frame's new velocity. With a gravity of
    // -100 and a dt of 0.1, an upward speed of 50 drops to 40 and the droplet rises 4 units.
    Velocity.y += VorlaEngine::Physics2D::get_gravity().y * dt;
    const Vector3 position = transform->get_position() + Velocity * dt;
    transform->set_position(position);
    timer += dt;
    if (timer >= Lifespan || position.y < 0.0f)
    {
        Kill();
    }
}

void BloodSpackle::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (collider == nullptr || collider->get_gameObject()->get_layer() != kSolidLayer)
    {
        return;
    }
    // About a third of solid contacts get past this at the default chance of 0.33. The rest return
    // with the droplet untouched, so it flies on through the ground and may roll again at another
    // collider.
    if (VorlaEngine::Random::get_value() > CollideChance)
    {
        return;
    }
    const Vector3 forward = get_transform()->get_forward();
    DecalManager2::AddDecal(DecalType::Blood, get_transform()->get_position(),
                            std::atan2(forward.y, forward.x) * kDegreesPerRadian,
                            VorlaEngine::Random::Range(0.5f, 1.0f), 0.0f);
    Kill();
}

void BloodSpackle::Kill()
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (VorlaEngine::Object::op_Implicit(prefabs))
    {
        // The pool is keyed by prefab, so the droplet goes back under FXBloodSpackler.
        LevelPrefabs::PoolEnqueue(prefabs->FXBloodSpackler, this);
    }
}

namespace
{
using B = BloodSpackle;

Managed::Class* const s_BloodSpackle = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BloodSpackle")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&B::Lifespan>("Lifespan")
                                           .Field<&B::timer>("timer", Managed::kFieldPrivate)
                                           .Field<&B::CollideChance>("CollideChance")
                                           .Field<&B::Velocity>("Velocity", Managed::kFieldPrivate)
                                           .Field<&B::transform>("transform", Managed::kFieldPrivate)
                                           .Constructor<&B::Construct>()
                                           .Method<&B::StartUp>("StartUp")
                                           .Method<&B::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&B::Kill>("Kill")
                                           .Method<&B::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
