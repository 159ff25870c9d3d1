#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Transform;
}

namespace Game::Scene
{
// Shakes the main camera after explosions: each Shake raises the strength (scaled to the design
// width, never lowered) and restarts the timer; while it runs the camera sits at a random offset
// around the rest position taken at start, its size falling linearly to zero with the time left.
class CamShake2 : public VorlaEngine::MonoBehaviour
{
public:
    float Jitter;
    float MaxJitter;
    float CurrentJitter;
    VorlaEngine::Vector3 CurrentOffset;
    float Duration;
    float timer;
    static CamShake2* Instance;

    static void Construct(CamShake2* self);
    void Start();
    void Update();

    // On Instance.
    static void Shake();
    // CurrentOffset of Instance in fractions of the screen's pixel size.
    static VorlaEngine::Vector3 get_CurrentPixelOffset();

    VorlaEngine::Vector3 vecRef;
    VorlaEngine::Transform* transform;
};
} // namespace Game::Scene
