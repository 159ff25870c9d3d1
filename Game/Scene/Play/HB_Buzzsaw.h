#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class Buzzsaw2;
class Fan2;

// The buzzsaw arm: it spins faster with every hit and holds the robot at its patrol height, unless
// a fan lifts it. A stunned robot knocked far above its height drops back in from the top.
class HB_Buzzsaw : public HB_DefaultAttack
{
public:
    // The layer the robot enters on, touching nothing of the level's.
    static constexpr int32_t kEntryLayer = 2;
    // Above this stun the robot is re-entering.
    static constexpr float kReentryMark = 500.0f;
    static constexpr float kReentryStun = 600.0f;
    // Knocked further than this above its height, the robot re-enters.
    static constexpr float kReentryHeight = 128.0f;
    static constexpr float kAltitudeSpeed = 128.0f;
    // A correction that has not arrived by then ends with the robot set at its height.
    static constexpr float kAltitudeTimeout = 3.0f;

    float RotateDegreesPerSecond;
    float ExtraRotationPerHit;
    VorlaEngine::GameObject* Rotator;
    VorlaEngine::Transform* transRotator;
    int32_t iOldLayer;
    Managed::ArrayOf<Fan2*>* Fans;
    Buzzsaw2* Buzzsaw;
    VorlaEngine::Vector3 axis;
    bool bControllingAltitude;

    static void Construct(HB_Buzzsaw* self);

    void Start();
    void Update();
    void OnDisable();

    // The arm's speed now, in degrees per second.
    float RotationSpeed() const;

    // Private on the script side.
    bool IsBeingLofted();
    Managed::Coroutine ControlAltitude();
};
} // namespace Game::Scene
