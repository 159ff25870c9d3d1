#pragma once

#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace VorlaEngine
{
class Camera;
class ComputeBuffer;
class Material;
class Mesh;
class RenderTexture;
class Texture;
} // namespace VorlaEngine

// The draws and temporary targets of the scene generation's image effects, through the engine's blits
// and temporary pool. A watcher installed by a test sees each step as it happens, in order, so the
// passes, sizes and taps an effect uses can be checked on any device.
namespace Game::Scene
{
struct EffectDraw
{
    enum Kind
    {
        kCopy,     // a plain copy, no material
        kMaterial, // through a material, one pass or all (-1)
        kMultiTap, // every pass of a material with one tap per offset
        kTakeTemporary,
        kReleaseTemporary,
        kClear,    // the destination made the target and cleared to black
        kDiscard,  // the destination's contents dropped
        kQuadGrid, // immediate quads into the destination; offsets hold each quad's corner
        kMesh,        // DrawMeshNow after the material's pass was set
        kRandomWrite, // a buffer bound as random-write target `pass`; pass -1 clears them all
        kCopyCount,   // the append count of `buffer` copied into `argsBuffer`
        kIndirect,    // a procedural draw of `topology` with arguments from `argsBuffer`
        kSkyboxClear, // the destination cleared with the camera's skybox
        kQuad,        // a quad of the effect's own drawn with GL through `material`'s pass
    };

    Kind kind = kCopy;
    VorlaEngine::Texture* source = nullptr;
    VorlaEngine::RenderTexture* destination = nullptr;
    VorlaEngine::Material* material = nullptr;
    int32_t pass = -1;
    // The sizes of source and destination; -1 for none (no source, or the screen).
    int32_t sourceWidth = -1;
    int32_t sourceHeight = -1;
    int32_t destinationWidth = -1;
    int32_t destinationHeight = -1;
    std::vector<VorlaEngine::Vector2> offsets;
    VorlaEngine::ComputeBuffer* buffer = nullptr;
    VorlaEngine::ComputeBuffer* argsBuffer = nullptr;
    int32_t topology = -1;
};

using EffectDrawWatcher = std::function<void(const EffectDraw&)>;

// None removes the watcher.
void SetEffectDrawWatcher(EffectDrawWatcher watcher);

namespace EffectDraws
{
void Copy(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination);
// Pass -1 draws every pass in order.
void Blit(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
          int32_t pass = -1);
void MultiTap(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
              std::initializer_list<VorlaEngine::Vector2> offsets);
VorlaEngine::RenderTexture* TakeTemporary(int32_t width, int32_t height, int32_t depthBits = 0);
VorlaEngine::RenderTexture* TakeTemporary(int32_t width, int32_t height, int32_t depthBits,
                                          VorlaEngine::RenderTextureFormat format);
// Of the given format, bilinear.
VorlaEngine::RenderTexture* TakeBilinearTemporary(int32_t width, int32_t height,
                                                  VorlaEngine::RenderTextureFormat format);
void ReleaseTemporary(VorlaEngine::RenderTexture* texture);
// Makes `texture` the active target and clears its colour to black, depth untouched.
void ClearToBlack(VorlaEngine::RenderTexture* texture);
void Discard(VorlaEngine::RenderTexture* texture);
// Tells the watcher of quads already drawn into `destination` with `material`'s pass `pass`.
void TellQuadGrid(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination,
                  VorlaEngine::Material* material, int32_t pass, const std::vector<VorlaEngine::Vector2>& corners);

// OpenGL ES leaves a draw that samples its own target undefined: the pass is drawn into a temporary of
// the same size and format, which is then copied back.
void BlitInPlace(VorlaEngine::RenderTexture* texture, VorlaEngine::Material* material, int32_t pass);
// With the identity matrix; `material`'s pass `pass` must be set already.
void DrawMesh(VorlaEngine::Mesh* mesh, VorlaEngine::Material* material, int32_t pass);
void SetRandomWriteTarget(int32_t index, VorlaEngine::ComputeBuffer* buffer);
void ClearRandomWriteTargets();
void CopyCount(VorlaEngine::ComputeBuffer* source, VorlaEngine::ComputeBuffer* args, int32_t offset);
// With `material`'s pass `pass` set already.
void DrawIndirect(int32_t topology, VorlaEngine::ComputeBuffer* args, VorlaEngine::Material* material, int32_t pass);
// Makes `target` active and clears its colour with the camera's skybox.
void ClearWithSkybox(VorlaEngine::RenderTexture* target, VorlaEngine::Camera* camera);
// Tells the watcher of a quad the effect draws itself over `destination`.
void NoteQuad(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
              int32_t pass);
} // namespace EffectDraws
} // namespace Game::Scene
