/*
 * Wraps the engine's blits, clears, temporary targets and compute-buffer calls so that one watcher
 * can follow them. Most functions describe their step through Tell and then make the engine call;
 * taking a temporary is told afterwards, when there is a texture to describe. The watcher is the
 * single piece of shared state, and with none installed the wrappers go almost straight to the
 * engine. TellQuadGrid and NoteQuad draw nothing and just report what an effect draws itself.
 */
#include "Game/Scene/Effects/EffectDraws.h"

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <utility>

namespace Game::Scene
{
namespace
{
// A function-local static is built on first use, so the watcher can be set or read even during
// another file's static initialisation. It starts empty, which tests as false.
EffectDrawWatcher& Watcher()
{
    static EffectDrawWatcher watcher;
    return watcher;
}

bool Exists(VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

// Fills one record and hands it to the watcher before returning. The record is a local, so a
// watcher that wants to keep it must copy it, and its pointers carry no ownership. Steps without a
// material pass use the pass field for -1 or for an index or offset.
void Tell(EffectDraw::Kind kind, VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination,
          VorlaEngine::Material* material, int32_t pass, std::initializer_list<VorlaEngine::Vector2> offsets = {},
          VorlaEngine::ComputeBuffer* buffer = nullptr, VorlaEngine::ComputeBuffer* args = nullptr,
          int32_t topology = -1)
{
    // Leaves before any sizes are read or vectors filled, so ordinary play pays for one test.
    if (!Watcher())
    {
        return;
    }
    EffectDraw draw;
    draw.kind = kind;
    draw.source = source;
    draw.destination = destination;
    draw.material = material;
    draw.pass = pass;
    // A null source or destination keeps the record's -1 sizes, which is how a draw to the screen
    // shows up.
    if (Exists(source))
    {
        draw.sourceWidth = source->get_width();
        draw.sourceHeight = source->get_height();
    }
    if (Exists(destination))
    {
        draw.destinationWidth = destination->get_width();
        draw.destinationHeight = destination->get_height();
    }
    // Copied because the array behind an initializer_list lasts no longer than the caller's
    // expression.
    draw.offsets.assign(offsets.begin(), offsets.end());
    draw.buffer = buffer;
    draw.argsBuffer = args;
    draw.topology = topology;
    Watcher()(draw);
}

void Tell(EffectDraw::Kind kind, VorlaEngine::RenderTexture* destination)
{
    Tell(kind, nullptr, destination, nullptr, -1);
}
} // namespace

// Replaces whatever watcher was there; there is one slot, not a list.
void SetEffectDrawWatcher(EffectDrawWatcher watcher)
{
    Watcher() = std::move(watcher);
}

namespace EffectDraws
{
void Copy(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination)
{
    Tell(EffectDraw::kCopy, source, destination, nullptr, -1);
    VorlaEngine::Graphics::Blit(source, destination);
}

void Blit(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
          int32_t pass)
{
    Tell(EffectDraw::kMaterial, source, destination, material, pass);
    VorlaEngine::Graphics::Blit(source, destination, material, pass);
}

// The engine call takes a managed array, so a new one is made per call and filled in the order
// given. Four offsets make an array of length 4, and the record shows the same four with pass -1.
void MultiTap(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
              std::initializer_list<VorlaEngine::Vector2> offsets)
{
    Tell(EffectDraw::kMultiTap, source, destination, material, -1, offsets);
    auto* taps = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), int32_t(offsets.size())));
    int32_t i = 0;
    for (const VorlaEngine::Vector2& offset : offsets)
    {
        (*taps)[i++] = offset;
    }
    VorlaEngine::Graphics::BlitMultiTap(source, destination, material, taps);
}

// The caller owns the result and must hand it to ReleaseTemporary. The report follows the take
// because it needs the texture's size.
VorlaEngine::RenderTexture* TakeTemporary(int32_t width, int32_t height, int32_t depthBits)
{
    VorlaEngine::RenderTexture* texture = VorlaEngine::RenderTexture::GetTemporary(width, height, depthBits);
    Tell(EffectDraw::kTakeTemporary, nullptr, texture, nullptr, -1);
    return texture;
}

VorlaEngine::RenderTexture* TakeBilinearTemporary(int32_t width, int32_t height,
                                                  VorlaEngine::RenderTextureFormat format)
{
    VorlaEngine::RenderTexture* texture = VorlaEngine::RenderTexture::GetTemporary(width, height, 0, format);
    // Set at each take, so the caller doesn't depend on the filter mode the texture arrives with.
    texture->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    Tell(EffectDraw::kTakeTemporary, nullptr, texture, nullptr, -1);
    return texture;
}

void ReleaseTemporary(VorlaEngine::RenderTexture* texture)
{
    // Reported before the release, while the texture is still the caller's and its size can be
    // read.
    Tell(EffectDraw::kReleaseTemporary, nullptr, texture, nullptr, -1);
    VorlaEngine::RenderTexture::ReleaseTemporary(texture);
}

VorlaEngine::RenderTexture* TakeTemporary(int32_t width, int32_t height, int32_t depthBits,
                                          VorlaEngine::RenderTextureFormat format)
{
    VorlaEngine::RenderTexture* texture = VorlaEngine::RenderTexture::GetTemporary(width, height, depthBits, format);
    Tell(EffectDraw::kTakeTemporary, texture);
    return texture;
}

// The texture stays the active render target afterwards; the earlier target is not restored. The
// black is opaque, with alpha 1.
void ClearToBlack(VorlaEngine::RenderTexture* texture)
{
    Tell(EffectDraw::kClear, texture);
    VorlaEngine::RenderTexture::set_active(texture);
    VorlaEngine::GL::Clear(false, true, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

void Discard(VorlaEngine::RenderTexture* texture)
{
    Tell(EffectDraw::kDiscard, texture);
    // The step is reported even for a null texture, but the member call needs a real one.
    if (Exists(texture))
    {
        texture->DiscardContents();
    }
}

// Builds its record by hand because the corners come as a vector, while Tell takes an
// initializer_list.
void TellQuadGrid(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination,
                  VorlaEngine::Material* material, int32_t pass, const std::vector<VorlaEngine::Vector2>& corners)
{
    if (!Watcher())
    {
        return;
    }
    EffectDraw draw;
    draw.kind = EffectDraw::kQuadGrid;
    draw.source = source;
    draw.destination = destination;
    draw.material = material;
    draw.pass = pass;
    if (Exists(source))
    {
        draw.sourceWidth = source->get_width();
        draw.sourceHeight = source->get_height();
    }
    if (Exists(destination))
    {
        draw.destinationWidth = destination->get_width();
        draw.destinationHeight = destination->get_height();
    }
    draw.offsets = corners;
    Watcher()(draw);
}

// The texture must not be null, as its size and format are read at once. A watcher sees four
// steps: take, material draw, copy back, release.
void BlitInPlace(VorlaEngine::RenderTexture* texture, VorlaEngine::Material* material, int32_t pass)
{
    VorlaEngine::RenderTexture* copy =
        TakeBilinearTemporary(texture->get_width(), texture->get_height(), texture->get_format());
    Blit(texture, copy, material, pass);
    Copy(copy, texture);
    ReleaseTemporary(copy);
}

// The draw goes to whatever target is active, so the record has no destination and its sizes stay
// -1. The material is passed for the record alone; the engine call doesn't receive it.
void DrawMesh(VorlaEngine::Mesh* mesh, VorlaEngine::Material* material, int32_t pass)
{
    Tell(EffectDraw::kMesh, nullptr, nullptr, material, pass);
    VorlaEngine::Graphics::DrawMeshNow(mesh, VorlaEngine::Matrix4x4::identity());
}

// The index travels in the record's pass field: binding index 1 is told as pass 1, and clearing
// all of them as pass -1.
void SetRandomWriteTarget(int32_t index, VorlaEngine::ComputeBuffer* buffer)
{
    Tell(EffectDraw::kRandomWrite, nullptr, nullptr, nullptr, index, {}, buffer);
    VorlaEngine::Graphics::SetRandomWriteTarget(index, buffer);
}

void ClearRandomWriteTargets()
{
    Tell(EffectDraw::kRandomWrite, nullptr, nullptr, nullptr, -1);
    VorlaEngine::Graphics::ClearRandomWriteTargets();
}

// Here the record's pass field holds the offset into args, its buffer the source and its
// argsBuffer the destination.
void CopyCount(VorlaEngine::ComputeBuffer* source, VorlaEngine::ComputeBuffer* args, int32_t offset)
{
    Tell(EffectDraw::kCopyCount, nullptr, nullptr, nullptr, offset, {}, source, args);
    VorlaEngine::ComputeBuffer::CopyCount(source, args, offset);
}

// The arguments are read from the start of args, offset 0. As with DrawMesh, the material and pass
// only describe the draw to the watcher.
void DrawIndirect(int32_t topology, VorlaEngine::ComputeBuffer* args, VorlaEngine::Material* material, int32_t pass)
{
    Tell(EffectDraw::kIndirect, nullptr, nullptr, material, pass, {}, nullptr, args, topology);
    VorlaEngine::Graphics::DrawProceduralIndirect(VorlaEngine::MeshTopology(topology), args, 0);
}

// Like ClearToBlack, it leaves its target active, so a following immediate draw lands there.
void ClearWithSkybox(VorlaEngine::RenderTexture* target, VorlaEngine::Camera* camera)
{
    Tell(EffectDraw::kSkyboxClear, nullptr, target, nullptr, -1);
    VorlaEngine::RenderTexture::set_active(target);
    VorlaEngine::GL::ClearWithSkybox(false, camera);
}

void NoteQuad(VorlaEngine::Texture* source, VorlaEngine::RenderTexture* destination, VorlaEngine::Material* material,
              int32_t pass)
{
    Tell(EffectDraw::kQuad, source, destination, material, pass);
}
} // namespace EffectDraws
} // namespace Game::Scene
