#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace Game::Scene
{
// The bomb launcher: volleys of time bombs from a pool of its own, aimed at the critter and fanned
// AttackAngle apart, more of them after each hit; a stun holds the next volley off.
class HB_Timebomb : public HB_DefaultAttack
{
public:
    static constexpr int32_t kPoolSize = 16;
    static constexpr float kTickVolume = 0.35f;

    float AttackThreshold;
    float AttackDelay;
    // Degrees between the bombs of a volley.
    float AttackAngle;
    // The bombs fly at twice this.
    float BombLaunchSpeed;
    // Bombs per volley after 0, 1 and 2 hits.
    Managed::ArrayOf<int32_t>* iBombAmounts;
    float timer;

    static void Construct(HB_Timebomb* self);

    void Start();
    void Update();

    // A bomb's distance from the robot's middle at launch along `direction` (unit length).
    float Clearance(VorlaEngine::Vector3 direction) const;

private:
    static constexpr float kLaunchGap = 1.0f;

    void Launch();
};
} // namespace Game::Scene
