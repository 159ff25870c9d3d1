#pragma once

// The real-time GI state of one selected renderer drawn over a camera's image, for inspection: a GI
// texture of its system as a quad in the lower left of the camera's rectangle, the renderer's UV1
// charts as a wireframe on that quad and its bounds as a wire box in the scene. One settings record
// per process chooses the renderer, the texture type and an automatic cycle through the renderers
// of the scene's GI mapping. Made and installed on the camera by the engine's start-up callbacks,
// removed by their clean-up. Main thread only.

#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <cstdint>

class Camera;
class Material;
class Object;
class Texture;
class Texture2D;
struct AABB;
struct EnlightenSceneMapping;

struct GIDebugVisualisationSettings
{
    // The renderer or terrain shown; 0 for none.
    int32_t selectedObject = 0;
    // The kind of GI texture asked of the runtime manager (0 to 7).
    int32_t textureType = 3;
    Hash128 systemKey;
    Hash128 shownChangeKey;
    // Owned: made for the system and type, deleted when the change key moves on.
    Texture2D* shownTexture = nullptr;
    // The filter mode the texture draws with; its own is put back afterwards.
    int32_t filterMode = 0;
    bool autoCycle = false;
    bool paused = false;
    int32_t cycleIndex = 0;
    // Seconds of time since start-up between automatic steps.
    float cycleInterval = 2.0f;
    double nextStepTime = 0.0;
};

// The highest texture type the runtime manager makes.
constexpr int32_t kGIDebugMaxTextureType = 7;

extern const ColorRGBAf kGIDebugWireColor;
extern const ColorRGBAf kGIDebugFrameWhite;
extern const ColorRGBAf kGIDebugFrameOrange;

namespace GIDebugVisualisation
{
bool Exists();
// The process's record; Exists must hold.
GIDebugVisualisationSettings& Get();

// Draws the record's selection over the camera's image: nothing outside play mode, without the GI
// runtime, or without a selected object that still exists.
void Draw(GIDebugVisualisationSettings& settings, Camera& camera);

// Moves the selection n renderers on along the GI mapping's renderer list (wrapping either way);
// an empty list leaves the record as it was.
void StepSelection(GIDebugVisualisationSettings& settings, const EnlightenSceneMapping& mapping, int32_t n);

// The frame and the quad inside it, in pixels with a lower-left origin, for a texture of w x h in
// a camera rectangle; `drawn` is false when either side of the quad would be below one pixel.
struct QuadLayout
{
    PixelRect frame;
    PixelRect quad;
    bool drawn = false;
};

QuadLayout LayOutQuad(int32_t textureWidth, int32_t textureHeight, const Rectf& cameraRect, float scale);

// The box enlarged by 1 % of its extent on every side, as 12 immediate-mode lines in the wire
// colour under an identity world matrix; the device's world matrix is put back after.
void DrawWireBox(const AABB& bounds);

// The texture as a quad (with its frame, and the object's UV1 charts when scale > 0) in the
// camera rectangle's lower left; scale 0 draws the texture at its own size in an orange frame.
void DrawQuad(Texture& texture, Object* object, int32_t textureType, float scale, const Rectf& cameraRect);

// The material made for the named debug shader ("Hidden/GIDebug/TextureUV",
// "Hidden/GIDebug/UV1sAsPositions" or "Unlit/Color"); null before its first use or while the shader
// is missing.
Material* FindMaterial(const char* shaderName);

// What Draw reaches of the engine, for tests: the clock, the play-mode query and the GI runtime's
// debug textures. Each default is the engine's own.
struct Services
{
    double (*timeSinceStartup)() = nullptr;
    bool (*isPlaying)() = nullptr;
    bool (*hasRuntime)() = nullptr;
    Hash128 (*changeHash)(const Hash128& systemKey, int32_t textureType) = nullptr;
    Texture2D* (*createTexture)(const Hash128& systemKey, int32_t textureType) = nullptr;
};

// The engine's own services.
Services DefaultServices();
void SetServices(const Services& services);
const Services& GetServices();

// Makes the record and installs Draw after the camera's render loop; Cleanup takes both away and
// deletes the shown texture. Both do nothing when already done.
void Initialize();
void Cleanup();
} // namespace GIDebugVisualisation
