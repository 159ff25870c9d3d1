#pragma once

#include <cstdint>

namespace VorlaEngine
{
class Camera;
class RenderTexture;
} // namespace VorlaEngine

namespace Game::Scene
{
// Makes a render texture of `width` x `height` pixels.
using RenderTextureMaker = VorlaEngine::RenderTexture* (*)(int32_t width, int32_t height);

// Keeps a camera's texture at a size that may change (a window resized during play): `texture` itself
// while it is alive and `width` x `height`, otherwise what `make` returns for that size. A texture it
// replaces is released and destroyed; `camera`, when it drew into that one, draws into the new one.
VorlaEngine::RenderTexture* FitRenderTexture(VorlaEngine::RenderTexture* texture, int32_t width, int32_t height,
                                             RenderTextureMaker make, VorlaEngine::Camera* camera);
} // namespace Game::Scene
