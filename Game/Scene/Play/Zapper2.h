#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace VorlaEngine
{
class BoxCollider2D;
class Collider2D;
class LineRenderer;
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
class Critter2;

// A live-wire emitter: its beam runs along its up axis to the first thing on CollideWith. Every
// frame the beam is cast again; a critter at its end is zapped and an explosive object there set
// off, and the beam is cast on past them. Its activator toggles it; one hum serves every zapper.
class Zapper2 : public LevelObject2
{
public:
    static constexpr float kReach = 2000.0f;
    // The casts one frame's chain may make.
    static constexpr int32_t kMaxCasts = 64;
    static constexpr float kBeamWidth = 64.0f;
    // One texture repeat per 512 units of beam.
    static constexpr float kTextureRepeat = 1.0f / 512.0f;
    static constexpr float kFrameStep = 0.125f;

    float Framerate;
    int32_t Frames;
    float timer;
    float Length;
    VorlaEngine::LayerMask CollideWith;
    VorlaEngine::Transform* transform;
    // The beam box, on the first child.
    VorlaEngine::BoxCollider2D* Collider;
    VorlaEngine::LineRenderer* LineRenderer;
    VorlaEngine::Vector3 vecEndPoint;
    // The beam box before the last cast: size x, size y, offset x, offset y.
    VorlaEngine::Vector4 vecDefaultColliderInfo;
    // Every particle system below; the first two mark the beam's end.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* ExtentEmitters;
    bool bSubscribed;
    VorlaEngine::Vector2 vecTexScale;
    VorlaEngine::Vector2 vecTexOffset;
    // From the first Update on the beam zaps and sets off what it meets.
    bool bIsLive;
    int32_t checks;
    Critter2* testCrit;
    LevelObject2* testObj;

    static int32_t Active;
    static VorlaEngine::AudioSource* sfx;

    static void Construct(Zapper2* self);

    void Start();
    void Update();
    void SetEnabled();
    void Switch(LevelObject2* sender, Managed::Object* args);
    // The beam box as it was before the last cast.
    void ResetCollider();
    // Casts the beam and, once live, zaps or sets off what it ends on and casts on past it. A chain
    // skips what it already handled and makes at most kMaxCasts casts.
    void AdjustExtents();
    void AdjustLineRenderer();
};

// A trigger that zaps any living critter entering it.
class ZapperTrigger : public VorlaEngine::MonoBehaviour
{
public:
    Critter2* testCrit;

    void OnTriggerEnter2D(VorlaEngine::Collider2D* other);
};
} // namespace Game::Scene
