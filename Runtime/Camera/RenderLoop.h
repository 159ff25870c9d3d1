#pragma once

// The per-camera render-loop record: made with the camera and reused every frame. A render fills
// it on entry (cull results, view, node lists) and clears the references on exit; the node lists
// keep only their storage. The drawing itself (`DoRenderLoop`) and the image-effect stages live in the
// render-loop library.

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Camera;
class Object;
class RenderTexture;
class ShadowMapCache;
struct CullResults;
struct ShadowCullData;

// One image filter of a camera: a behaviour on its game object whose callback draws the camera's
// image from a source texture into a destination.
struct CameraImageEffect
{
    using Callback = void (*)(Object* target, Object* source, Object* destination);

    Object* target = nullptr;
    Callback callback = nullptr;
    bool transformsToLDR = false;
    bool opaque = false;
};

// The camera's image filters, each list in the order of the filters' component positions on the
// game object: those run after the opaque geometry and those run at the end of the camera.
struct ImageEffectChain
{
    std::vector<CameraImageEffect> opaqueEffects;
    std::vector<CameraImageEffect> finalEffects;
    // Temporaries of one render, taken when the render is prepared and given back after the final
    // stage: the first (with depth) is what the camera draws into, the second (without) is the
    // opaque stage's output when more filtering follows. The current result is the texture that
    // holds the camera's image after the last stage (none: the back buffer).
    RenderTexture* firstTarget = nullptr;
    RenderTexture* secondTarget = nullptr;
    RenderTexture* currentResult = nullptr;

    bool HasEffects() const { return !opaqueEffects.empty() || !finalEffects.empty(); }
};

// The built-in target slots; slot i holds the target published under id i. Id 1 is never stored:
// it answers the active render texture.
constexpr int32_t kRenderLoopBuiltinTargetCount = 14;
constexpr int32_t kBuiltinTargetActive = 1;

struct RenderLoop
{
    // The owner may be none for a loop that only builds nodes.
    explicit RenderLoop(Camera* owner)
        : camera(owner)
    {
    }

    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Copies the camera's view and position, takes the render rect and the distance kind, stores
    // the flags and empties the node lists, the image-effect scratch and the slots.
    void PrepareForCamera(bool skipQueueCallbacks, bool replacement);

    ImageEffectChain& GetImageEffectChain() { return imageEffects; }

    const ImageEffectChain& GetImageEffectChain() const { return imageEffects; }

    // Ids outside the slots are ignored; id 1 is never stored.
    void SetBuiltinTarget(int32_t id, RenderTexture* texture);
    RenderTexture* GetBuiltinTarget(int32_t id) const;
    // Returns every stored slot's texture to the temporary pool and clears the slots; then the
    // shader system's per-frame textures go too.
    void ReleaseBuiltinTargets();

    Camera* camera;
    CullResults* cullResults = nullptr;
    ShadowCullData* shadowCullData = nullptr;
    ShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f viewMatrix;
    Rectf renderRect;
    Vector3f cameraPosition;
    // 1: distances are view-space depths; 0: minus the squared distance to the camera position.
    uint8_t sortByViewDepth = 0;
    uint8_t skipQueueCallbacks = 0;
    uint8_t replacementInUse = 0;
    // First queue and end queue of the node list being drawn.
    int32_t queueRange[2] = {0, kQueueOpaqueLast + 1};
    dynamic_array<RenderNode> opaqueNodes;
    dynamic_array<RenderNode> transparentNodes;
    ImageEffectChain imageEffects;
    // Whether the current image-effect stage's input was copied from the screen.
    bool imageEffectsGrabbed = false;
    RenderTexture* builtinTargets[kRenderLoopBuiltinTargetCount] = {};
};

// Frees the image-effect lists first, then the transparent and the opaque node list.
struct RenderLoopDeleter
{
    void operator()(RenderLoop* loop) const;
};

using RenderLoopPtr = std::unique_ptr<RenderLoop, RenderLoopDeleter>;

RenderLoopPtr CreateRenderLoop(Camera& camera);
