#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Camera;
class Material;
class RenderTexture;
} // namespace VorlaEngine

namespace Game::Scene
{
// Immediate-mode drawing the post-effect family shares: a textured quad in screen space, a quad at a
// distance in front of a camera, and a one-pixel frame. As a behaviour it does nothing but log.
class PostEffectsHelper : public VorlaEngine::MonoBehaviour
{
public:
    void Start() {}

    // Logs one line and leaves the destination as it is.
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

    void Main() {}

    static void DrawLowLevelPlaneAlignedWithCamera(float dist, VorlaEngine::RenderTexture* source,
                                                   VorlaEngine::RenderTexture* dest, VorlaEngine::Material* material,
                                                   VorlaEngine::Camera* cameraForProjectionMatrix);
    static void DrawBorder(VorlaEngine::RenderTexture* dest, VorlaEngine::Material* material);
    static void DrawLowLevelQuad(float x1, float x2, float y1, float y2, VorlaEngine::RenderTexture* source,
                                 VorlaEngine::RenderTexture* dest, VorlaEngine::Material* material);
};
} // namespace Game::Scene
