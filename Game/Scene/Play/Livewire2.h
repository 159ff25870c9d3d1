#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class Collider2D;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// A live wire hanging from its top end: it swings a quarter radian either side of the vertical, one
// swing every 2 pi seconds, and while on it sparks as it passes the vertical and kills a critter that
// touches it. Its activator toggles it.
class Livewire2 : public LevelObject2
{
public:
    static constexpr float kSwing = 0.25f;
    // Within this many degrees of the vertical a live wire sparks.
    static constexpr float kSparkAngle = 0.25f;

    // Swing phase in radians of the sine's argument.
    float period;
    // Where the wire hangs from, in world units; taken on the first frame.
    VorlaEngine::Vector3 vecPivot;
    // From the pivot down to the wire's middle.
    float fHalfLength;
    bool bPlaced;
    bool bSubscribed;
    VorlaEngine::ParticleSystem* Sparks;

    void Start();
    void Update();
    void Switch(LevelObject2* sender, Managed::Object* args);
    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
    void OnTriggerStay2D(VorlaEngine::Collider2D* other);

    // The wire's angle from the vertical, in degrees, at that phase.
    static float SwingDegrees(float phase);
};
} // namespace Game::Scene
