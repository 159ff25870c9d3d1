#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Camera;
class RenderTexture;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Captures its camera's image once at a requested width and writes it as a PNG. TakeScreenshot arms
// it (enables the component); the camera's next image pass captures and disables it again. The file
// must lie inside the persistent-data folder; it is written beside its place and renamed over it, so
// a failed write leaves the previous picture as it was.
class Screenshotter : public VorlaEngine::MonoBehaviour
{
public:
    // Wider pictures are refused: the capture target and its pixels are made in memory at once.
    static constexpr int32_t kMaxPixelsWide = 8192;

    VorlaEngine::Camera* Camera;
    Managed::String* Path;
    int32_t PixelsWide;
    int32_t PixelsHigh;
    VorlaEngine::RenderTexture* rt;
    // The last captured picture, kept after the capture; replaced (and destroyed) by the next.
    VorlaEngine::Texture2D* ScreenshotTex;

    static void Construct(Screenshotter* self);

    void Start() {}

    void Update() {}

    void TakeScreenshot(Managed::String* path, int32_t pixelsWide);
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Writes `bytes` to `confined` through its temporary file; false (the temporary removed, any file at
// `confined` as it was) when any step fails.
bool WriteScreenshotFile(const std::string& confined, const uint8_t* bytes, size_t size);
} // namespace Game::Scene
