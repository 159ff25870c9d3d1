#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class GameObject;
class ParticleSystem;
class SpriteRenderer;
class Texture2D;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class ParticlesArc;
class PhysObject2;

// The aiming controller of the play scene. Touch input writes the held object and whether a flick
// is aimed; every frame the target turns the finger's distance from the object into a flick power
// (0 to 1) and a unit direction, shown as an arrow coloured from the Spectrum strip. It also detects
// a double tap: letting go of an object and touching it again within MaxDoubleTapTime.
//
// One per scene: the newest replaces the one before (each load makes its level's target).
class Target2 : public VorlaEngine::MonoBehaviour
{
public:
    static Target2* Instance;

    bool Reverse;
    PhysObject2* DragObject;
    bool IsDragging;
    bool IsFlicking;
    float MaxDoubleTapTime;
    float PopUpTime;
    float MinArrowScale;
    float MaxArrowScale;
    VorlaEngine::Transform* transform;
    Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* Renderers;
    VorlaEngine::Vector3 Scale3;
    VorlaEngine::GameObject* TargetArrowPrefab;
    VorlaEngine::Transform* ArrowTransform;
    VorlaEngine::SpriteRenderer* ArrowRenderer;
    // Half the width, in texels, of the target's own sprite.
    float Radius;
    VorlaEngine::Texture2D* Spectrum;
    float FlickPower;
    VorlaEngine::Vector3 FlickVector;
    VorlaEngine::GameObject* SquareTemplate;
    VorlaEngine::GameObject* CircleTemplate;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::ParticleSystem* Emitter;
    ParticlesArc* EmitterArc;
    PhysObject2* DragObjectPrev;
    float fDoubleTapTimer;
    bool DoubleTapAiming;
    VorlaEngine::AudioSource* DoubleTapNoise;
    bool bResetDoubleTap;
    VorlaEngine::ParticleSystem* DoubleTapFX;
    // Sideways drags the double-tap handling was told about.
    int32_t DragsForDoubleTap;

    static void Construct(Target2* self);
    void Awake();
    void Start();
    void Update();
    // A drag of more than one unit: the next touch is not a double tap.
    void HandleDragForDoubleTap();
    void PopDown();

private:
    void UpdateHeld();
    void UpdateArrow();
    Managed::Coroutine popDown();
};
} // namespace Game::Scene
