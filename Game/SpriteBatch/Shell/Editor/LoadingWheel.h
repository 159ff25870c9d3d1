#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// The spinning sprite the level editor shows while a level file is shared or deleted through the
// desktop game service; it removes itself once the service is done with the file. A wheel whose
// operation never ends gives up after TimeLimit seconds and reports the operation as failed.
class LoadingWheel : public VorlaEngine::MonoBehaviour
{
public:
    // The wheel art's size in pixels: a wheel made for n pixels is scaled n / kArtPixels.
    static constexpr float kArtPixels = 128.0f;
    // Seconds a wheel waits for its operation before it reports a failure; 60 unless changed.
    static float TimeLimit;

    // Told when a tracked operation gave up: the level path and whether it was a delete.
    using FailureHandler = void (*)(Managed::String* levelNameWithCloudPath, bool isDeleting);

    // Degrees per second.
    float SpinSpeed;
    VorlaEngine::SpriteRenderer* spriteRenderer;
    VorlaEngine::Transform* trans;
    FailureHandler onFailure;

    static void Construct(LoadingWheel* self);

    // A copy of the desktop service's wheel prefab, shown.
    static LoadingWheel* Create();
    static LoadingWheel* Create(VorlaEngine::Vector3 position, float pixels, VorlaEngine::Color color);
    void SetColor(VorlaEngine::Color color);
    void SetPositionAndSize(VorlaEngine::Vector3 position, float pixels);

    void Awake();
    void Update();

    // Spins until the operation's token leaves the service's list, then destroys the wheel.
    Managed::Coroutine TrackSteamFileWriting(Managed::String* levelNameWithCloudPath, bool isDeleting);
    // Starts TrackSteamFileWriting on this wheel; `failed` (may be null) is told if it gives up.
    void Track(Managed::String* levelNameWithCloudPath, bool isDeleting, FailureHandler failed);

    static void ResetStatics();
};
} // namespace Game
