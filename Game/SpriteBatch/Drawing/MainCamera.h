#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
class GameObject;
class RenderTexture;
class Transform;
} // namespace VorlaEngine

namespace Game
{
class RenderTarget;

// The behaviour on the scene's main camera: a pixel-exact orthographic view (one world unit per
// screen pixel, origin at the bottom-left), the sprite and quad pools, the off-screen cameras, the
// shake, and the design-screen rectangles.
class MainCamera : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kHolderPrefix = "Sprite Holder ";
    static constexpr const char* kMaskCameraName = "Mask Camera";
    static constexpr const char* kMaskTextureName = "Mask Texture";
    static constexpr int32_t kRelayoutKey = 109;

    static MainCamera* Instance;

    int32_t TotalSprites;
    VorlaEngine::Camera* Camera;
    VorlaEngine::Transform* m_Transform;
    int32_t TexQuads;
    VorlaEngine::GameObject* TexQuadPrefab;
    VorlaEngine::Camera* MaskCamera;
    VorlaEngine::RenderTexture* MaskRT;
    RenderTarget* rtElevatorMask;
    RenderTarget* rtHeatBlob;
    RenderTarget* rtSelectBlur;
    RenderTarget* rtTextBlur;
    RenderTarget* rtBubbles;
    RenderTarget* rtBlood;
    RenderTarget* rtNextUp;
    VorlaEngine::RenderTexture* PeakAtBlood1;
    VorlaEngine::RenderTexture* PeakAtBlood2;
    VorlaEngine::RenderTexture* InvertLSOMask;
    VorlaEngine::Vector3 vecInitPos;
    VorlaEngine::Vector3 vecDefaultPos;
    VorlaEngine::Vector3 vecShake;

    static void Construct(MainCamera* self);

    void Awake();
    void Start();
    void Update();

    // Recentres the camera for a screen size and recomputes the shell's design rectangles; a zero
    // size keeps everything as it was.
    static void RefreshCameraPosition(int32_t width, int32_t height);
};
} // namespace Game
