#pragma once

// The sprite scene of the sprite renderer benchmarks: 2,048 sprite renderers of one 16 x 16 quad
// each under one orthographic camera, forward path, on an OpenGL ES 3 device over a 1280 x 720
// headless surface, with the built-in sprite shader. Each renderer has its own material
// instance; one shared material stands for the dynamically batched form.

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Camera;
class GfxDevice;
class HeadlessGLContext;
class Material;
class Shader;
class Sprite;
class SpriteRenderer;
class Texture2D;
class VertexDeclaration;

constexpr int kSpriteCount = 2048;
constexpr int kSpriteWidth = 1280;
constexpr int kSpriteHeight = 720;
constexpr int kSpriteSize = 16;

// The engine set-up every scene needs, once per process; the console stays quiet.
void InitSpriteBenchEngine();

struct SpriteScene
{
    // `makeDevice` runs with the scene's surface current on this thread; the scene's objects are
    // made with the device it gives. Not ready without a surface, a device or the sprite shader.
    explicit SpriteScene(const std::function<GfxDevice*()>& makeDevice);
    ~SpriteScene();
    SpriteScene(const SpriteScene&) = delete;
    SpriteScene& operator=(const SpriteScene&) = delete;

    // Makes this scene's device the engine's and its renderers and camera the ones drawn; the
    // other scene of the process must have been deactivated first.
    void Activate();
    // Switches the renderers and camera off and brings the surface to this thread, so another
    // scene's device can draw.
    void Deactivate();
    void UseOwnMaterials(bool own);
    // What a game does between frames: every renderer switched off and on, so that each frame's
    // flush puts all of them back into the scene.
    void ToggleRenderers();
    // The frame's main-thread work: the flush, the camera's culling and its render loop.
    void RenderFrame();
    // The same quads written straight into one dynamic-buffer chunk each, drawn after the pass of
    // each one's material, under the camera's matrices and clear.
    void DrawQuadsStraight();
    VertexDeclaration* QuadDeclaration();

    // One surface for every scene of the process, so GL objects made once (built-in textures,
    // programs) stay valid whichever device draws.
    HeadlessGLContext* context = nullptr;
    std::unique_ptr<GfxDevice> device;
    // The device the GL calls run on: the device itself, or the one a client wraps.
    GfxDevice* realDevice = nullptr;
    Shader* shader = nullptr;
    Material* shared = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Camera* camera = nullptr;
    std::vector<SpriteRenderer*> renderers;
    std::vector<Material*> materials;
    std::vector<Vector3f> positions;
    std::vector<uint32_t> colors;
    VertexDeclaration* declaration = nullptr;
    ShaderKeywordState keywords;
    bool ready = false;
    bool active = true;
};
