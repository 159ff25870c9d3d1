/*
 * Fires fans of time bombs from the robot at the critter on a repeating timer. Start makes the
 * bomb pool and the shared ticking sound that the bombs use, so it has to run before the first
 * volley. Update advances the timer and calls Launch, which reads the robot's hit count to choose
 * the volley's size and asks Clearance how far out to place each bomb. Pool, prefab and sound are
 * reached through singletons, and where one is absent the step that needs it is skipped.
 */
#include "Game/Scene/Play/HB_Timebomb.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bomb2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

void HB_Timebomb::Construct(HB_Timebomb* self)
{
    HB_DefaultAttack::Construct(self);
    // The timer starts at AttackDelay, not at zero, so with these values the first volley comes
    // after 10 - 5 = 5 seconds and later ones 10 seconds apart.
    self->AttackThreshold = 10.0f;
    self->AttackDelay = 5.0f;
    self->AttackAngle = 15.0f;
    self->BombLaunchSpeed = 128.0f;
    auto* amounts = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 3));
    (*amounts)[0] = 1;
    (*amounts)[1] = 2;
    (*amounts)[2] = 4;
    self->iBombAmounts = amounts;
}

void HB_Timebomb::Start()
{
    timer = AttackDelay;
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (Object::op_Implicit(prefabs) && Object::op_Implicit(prefabs->Bomb))
    {
        LevelPrefabs::PoolCreate<Bomb2>(prefabs->Bomb, kPoolSize, nullptr, nullptr);
    }
    // A new tick for a new level, whose bombs have not been lit yet.
    Bomb2::Active = 0;
    if (Object::op_Implicit(SoundManager::Instance))
    {
        Bomb2::sfx =
            SoundManager::Instance->CreateLooped(Managed::InternString(SceneNames::kBombTickSound), kTickVolume, 1.0f);
        if (Object::op_Implicit(Bomb2::sfx))
        {
            LevelLoader::Grab(Bomb2::sfx->get_gameObject());
        }
    }
}

void HB_Timebomb::Update()
{
    // While the stun lasts, the timer is put back to AttackDelay each frame, whatever it had
    // reached, so a full 5 seconds or so pass between the end of the stun and the next volley.
    if (Object::op_Implicit(Parent) && Parent->stunnedTimer > 0.0f)
    {
        timer = AttackDelay;
    }
    timer += VorlaEngine::Time::get_deltaTime();
    if (timer >= AttackThreshold)
    {
        // Reset before the launch, so a volley that Launch gives up on still costs a whole
        // interval instead of being retried on the next frame.
        timer = 0.0f;
        Launch();
    }
}

// Launch checks LevelPrefabs::Instance before calling this, as the prefab is read here without a
// check of the instance.
float HB_Timebomb::Clearance(Vector3 direction) const
{
    // The bombs collide with the robot: one placed inside its box would be pushed out sideways, away
    // from the critter, so each starts just clear of the box (grown by the bomb's radius) along its
    // own direction.
    if (!Object::op_Implicit(Parent) || !Object::op_Implicit(Parent->Collider))
    {
        return 0.0f;
    }
    float radius = 0.0f;
    if (auto* circle = LevelPrefabs::Instance->Bomb->GetComponent<VorlaEngine::CircleCollider2D>())
    {
        radius = circle->get_radius();
    }
    const Vector3 half = Parent->Collider->get_bounds().extents();
    float out = std::numeric_limits<float>::max();
    // A nearly zero component would divide by almost nothing, and such a ray never leaves through
    // that side anyway.
    if (std::fabs(direction.x) > 1e-4f)
    {
        out = std::min(out, (half.x + radius) / std::fabs(direction.x));
    }
    if (std::fabs(direction.y) > 1e-4f)
    {
        // The smaller distance is where the ray leaves the grown box. With half sizes of 64, a
        // radius of 16 and direction (0.6, 0.8), the sides give 133.3 and 100, so the result is
        // 100 plus the gap of 1.
        out = std::min(out, (half.y + radius) / std::fabs(direction.y));
    }
    return out == std::numeric_limits<float>::max() ? 0.0f : out + kLaunchGap;
}

void HB_Timebomb::Launch()
{
    if (!Object::op_Implicit(Parent) || !Object::op_Implicit(Critter) || !Object::op_Implicit(LevelPrefabs::Instance) ||
        iBombAmounts == nullptr || iBombAmounts->Length() == 0)
    {
        return;
    }
    const Vector3 from = get_transform()->get_position();
    const Vector3 towards = (Critter->get_transform()->get_position() - from).normalized();
    // Hits beyond the table's end use its last entry, so a third hit still gives 4 bombs.
    const int32_t hits = std::clamp(Parent->HitsTaken, 0, iBombAmounts->Length() - 1);
    const int32_t count = (*iBombAmounts)[hits];
    // Centres the fan on the critter: 4 bombs at 15 degrees start at -22.5 and go on to -7.5, 7.5
    // and 22.5, while a single bomb flies straight at it.
    const float first = -AttackAngle * float(count - 1) * 0.5f;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 direction = VorlaEngine::Quaternion::Euler(0.0f, 0.0f, first + AttackAngle * float(i)) * towards;
        auto* bomb = LevelPrefabs::PoolDequeue<Bomb2>(
            LevelPrefabs::Instance->Bomb, from + direction * Clearance(direction), VorlaEngine::Quaternion::identity());
        // With no bomb to be had from the pool, the rest of the volley is dropped; those already
        // launched fly on.
        if (!Object::op_Implicit(bomb))
        {
            return;
        }
        bomb->StartUp();
        if (Object::op_Implicit(bomb->Rigidbody))
        {
            bomb->Rigidbody->set_velocity(Vector2(direction.x, direction.y) * (BombLaunchSpeed * 2.0f));
        }
    }
}

namespace
{
using T = HB_Timebomb;

Managed::Class* const s_HB_Timebomb = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "HB_Timebomb")
                                          .Parent<HB_DefaultAttack>()
                                          .Constructor<&T::Construct>()
                                          .Field<&T::AttackThreshold>("AttackThreshold")
                                          .Field<&T::AttackDelay>("AttackDelay")
                                          .Field<&T::AttackAngle>("AttackAngle")
                                          .Field<&T::BombLaunchSpeed>("BombLaunchSpeed")
                                          .Field<&T::iBombAmounts>("iBombAmounts")
                                          .Field<&T::timer>("timer", Managed::kFieldPrivate)
                                          .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene
