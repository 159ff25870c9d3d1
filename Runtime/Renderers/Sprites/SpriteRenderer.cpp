/*
 * Draws sprites, singly or merged into dynamic batches, and keeps per-renderer state in step with
 * the referenced sprite. The sprite is held as an instance ID and resolved again at each use, so
 * code that needs it handles a null result. Changing the reference or loading the renderer
 * refreshes the bounds and a property block that carries the sprite's texture; the draw paths
 * apply that block and put the tint into the vertices. File-level globals hold the default
 * material, filled by a graphics callback, and the animation binding, which feeds object-reference
 * curves into SetSprite. CleanupClass releases both.
 */
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstring>
#include <memory>

namespace
{
constexpr int32_t kSpriteDefaultMaterialClassID = 21;
constexpr const char kSpriteDefaultMaterialName[] = "Sprites-Default.mat";

// Empty until LoadDefaultMaterial runs from the graphicsInitialized callback, so a renderer reset
// before then is given an empty material reference.
PPtr<Material> g_SpriteDefaultMaterial;
// Owns the binding; the animation module is handed only the raw pointer, which stays valid until
// CleanupClass resets this.
std::unique_ptr<SpriteRendererAnimationBinding> g_SpriteBinding;
// Interned again after the shader globals are rebuilt.
const CachedPropertyName g_SpriteMainTex("_MainTex");
const CachedPropertyName g_SpriteMainTexTexelSize("_MainTex_TexelSize");

// The lambda runs during static initialisation, so the class is registered without an explicit
// call; the bool exists only to give the initialiser something to set.
const bool g_SpriteRendererRegistered = []
{
    RegisterClassImplementation(SpriteRenderer::kClassID,
                                ClassImplementation{&ProduceObject<SpriteRenderer>, int32_t(sizeof(SpriteRenderer)),
                                                    &SpriteRenderer::InitializeClass, nullptr,
                                                    &SpriteRenderer::CleanupClass});
    return true;
}();

// The tint as stored: a "ColorRGBA" of four floats.
struct SpriteRendererColorRecord
{
    ColorRGBAf color;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The order of these four calls is the order of the floats in binary data, so reordering
        // them would swap channels in data already written.
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};

// The sprite renderer of a batch entry, or null when the entry holds another kind.
SpriteRenderer* SpriteRendererOfEntry(const BatchRenderObject& entry)
{
    BaseRenderer* renderer = entry.renderer;
    // The kind check is what makes the static_cast valid; entries of other kinds come back as null
    // and callers pass over them.
    return renderer != nullptr && renderer->GetRendererKind() == kRendererSprite
               ? static_cast<SpriteRenderer*>(entry.renderer)
               : nullptr;
}

// The sprite's vertex and index counts; 0 and 0 without geometry.
void SpriteGeometryCounts(const Sprite& sprite, int32_t& indexCount, int32_t& vertexCount)
{
    // Counts are all or nothing: a sprite with 4 vertices but no indices reports 0 and 0.
    // RenderBatch relies on this when it tests just the index total at its end.
    const SpriteRenderData& data = sprite.GetRenderData();
    const bool hasGeometry = !data.vertices.empty() && !data.indices.empty();
    indexCount = hasGeometry ? int32_t(data.indices.size()) : 0;
    vertexCount = hasGeometry ? int32_t(data.vertices.size()) : 0;
}

VertexDeclaration* SpriteVertexDeclaration(uint32_t channelMask)
{
    VertexFormatManager* formats = GetVertexFormatManager();
    // Yields null when there is no format manager or no format for the mask; the result goes to
    // the device unchecked.
    VertexFormat* format = formats != nullptr ? formats->GetVertexFormatForChannelMask(channelMask) : nullptr;
    return format != nullptr ? format->GetVertexDeclaration(channelMask, nullptr) : nullptr;
}

// Draws entries [0, count) as one dynamic batch of `vertexTotal` vertices and `indexTotal` indices
// with the first entry's property block; entries whose sprite is gone or empty are passed over.
void DrawSpriteBatch(const BatchRenderObject* entries, int32_t count, int32_t indexTotal, int32_t vertexTotal,
                     const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Returns before BeginDynamicBatching, so an empty batch opens nothing and inserts no fence.
    if (indexTotal == 0 || vertexTotal == 0 || device == nullptr)
    {
        return;
    }
    if (const Renderer* first = entries[0].renderer)
    {
        ApplyRendererPropertyBlock(*first);
    }
    // Taken before any sprite is drawn so that each sprite can be tagged with it; the matching
    // InsertCPUFence has to stay after EndDynamicBatching, once all the batch's draws have been
    // issued.
    const uint32_t fence = device->GetNextCPUFence();
    // Mask, stride and declaration must describe the same vertex layout, so all three derive from
    // this one mask.
    const uint32_t mask = GetSpriteVertexChannels(channels.sourceMask);
    const uint32_t stride = GetSpriteVertexStride(mask);
    device->BeginDynamicBatching(channels, mask, stride, SpriteVertexDeclaration(mask), vertexTotal, indexTotal,
                                 kPrimitiveTriangles);
    const ColorSpace space = GetActiveColorSpace();
    for (int32_t i = 0; i < count; ++i)
    {
        // The skip conditions here mirror those in RenderBatch, which added nothing to the totals
        // for such entries. Counting an entry there but skipping it here, or the reverse, would
        // make the announced totals differ from what is submitted.
        SpriteRenderer* renderer = SpriteRendererOfEntry(entries[i]);
        Sprite* sprite = renderer != nullptr ? renderer->GetSprite() : nullptr;
        if (sprite == nullptr)
        {
            continue;
        }
        const SpriteRenderData& data = sprite->GetRenderData();
        if (data.vertices.empty() || data.indices.empty())
        {
            continue;
        }
        // The batch may still read the sprite's arrays after this returns; its deletion waits.
        sprite->SetBatchFence(fence);
        // Each entry brings its own matrix and tint, so sprites with different transforms and
        // colours can share one batch.
        device->DynamicBatchSprite(entries[i].worldMatrix, data.vertices.data(), int32_t(data.vertices.size()),
                                   data.indices.data(), int32_t(data.indices.size()),
                                   SpriteVertexColor(renderer->GetColor(), space));
    }
    device->EndDynamicBatching(0);
    device->InsertCPUFence();
}
} // namespace

uint32_t SpriteVertexColor(const ColorRGBAf& color, ColorSpace space)
{
    // Packs the tint into one 32-bit word per vertex. In linear space only r, g and b are
    // converted; alpha is coverage, not light, and passes through. A tint of 0.5 in all four
    // components becomes about 0.21 in r, g and b under the sRGB curve, while alpha stays 0.5.
    ColorRGBAf converted = color;
    if (space == kLinearColorSpace)
    {
        converted.r = GammaToLinearSpace(color.r);
        converted.g = GammaToLinearSpace(color.g);
        converted.b = GammaToLinearSpace(color.b);
    }
    return ColorRGBA32::FromColorRGBAf(converted).GetWord();
}

SpriteRenderer::SpriteRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererSprite)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
}

void SpriteRenderer::InitializeClass()
{
    g_SpriteMainTex.Get();
    g_SpriteMainTexTexelSize.Get();
    // The material is loaded from a callback because this runs at class setup; CleanupClass must
    // unregister the same function.
    GetGlobalCallbacks().graphicsInitialized.Register(&SpriteRenderer::LoadDefaultMaterial);
}

void InitializeSpriteRendererAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Repeat calls do nothing once the binding exists. Without an animation module nothing is
    // created either, so a later call can still register it.
    if (animation == nullptr || g_SpriteBinding != nullptr)
    {
        return;
    }
    g_SpriteBinding = std::make_unique<SpriteRendererAnimationBinding>();
    animation->RegisterAnimationBinding(SpriteRenderer::kClassID, SpriteRendererAnimationBinding::kBindingKind,
                                        g_SpriteBinding.get());
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().graphicsInitialized.Unregister(&SpriteRenderer::LoadDefaultMaterial);
    g_SpriteBinding.reset();
    g_SpriteDefaultMaterial = PPtr<Material>();
}

PPtr<Material> SpriteRenderer::GetDefaultMaterial()
{
    return g_SpriteDefaultMaterial;
}

void SpriteRenderer::LoadDefaultMaterial()
{
    Object* material =
        GetBuiltinResourceManager().GetResource(kSpriteDefaultMaterialClassID, kSpriteDefaultMaterialName);
    // A missing resource is stored as instance ID 0 rather than dereferenced.
    g_SpriteDefaultMaterial = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
}

void SpriteRenderer::AfterLoad(int32_t mode)
{
    // Loading writes m_Sprite directly through Transfer and bypasses SetSprite, so the bounds and
    // property block that SetSprite would refresh are brought up to date here.
    Renderer::AfterLoad(mode);
    BoundsChanged();
    RefreshPropertyBlock();
}

void SpriteRenderer::ResetWithContext()
{
    Renderer::ResetWithContext();
    // The slot must exist before SetMaterial can fill index 0.
    SetMaterialCount(1);
    SetMaterial(0, g_SpriteDefaultMaterial);
}

Sprite* SpriteRenderer::GetSprite() const
{
    // Resolved on each call rather than cached, so a destroyed sprite or an ID that names another
    // type gives null instead of a stale pointer.
    return dynamic_cast<Sprite*>(DereferenceInstanceID(m_Sprite.GetInstanceID()));
}

void SpriteRenderer::SetSprite(InstanceID sprite)
{
    // Compares IDs without resolving the sprite, so an animation curve that sets the same sprite
    // every frame costs just this test.
    if (m_Sprite.GetInstanceID() == sprite)
    {
        return;
    }
    m_Sprite = PPtr<Sprite>(sprite);
    BoundsChanged();
    RefreshPropertyBlock();
}

// Copies the sprite's texture ID and texel size into the renderer's property block. With no sprite
// the block keeps its earlier contents, and Render returns before applying it. A sprite without a
// texture gets texture ID 0 and a zero size vector, which overwrites values left by the previous
// sprite.
void SpriteRenderer::RefreshPropertyBlock()
{
    Sprite* sprite = GetSprite();
    if (sprite == nullptr)
    {
        return;
    }
    MaterialPropertyBlock& block = GetOrCreatePropertyBlock();
    Texture2D* texture = sprite->GetTexture();
    block.ReplacePropertyTexture(g_SpriteMainTex.Get(), Prismark::kTexDim2D,
                                 texture != nullptr ? texture->GetTextureID() : 0);
    const Vector4f texelSize = texture != nullptr
                                   ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                              float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                                   : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    block.ReplacePropertyVector(g_SpriteMainTexTexelSize.Get(), texelSize);
    // The hash covers the block's contents, so it is computed after both replacements; a property
    // changed below this call would leave it out of date.
    block.ComputeHash();
}

void SpriteRenderer::UpdateTransformInfo()
{
    // Read before the base call, which may clear the flag. The low three bits of the type are then
    // replaced by 2 and the higher bits kept: 5 becomes 2, and 12 becomes 10.
    const bool transformChanged = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    if (transformChanged)
    {
        // Non-uniform scale, never mirrored: a flipped sprite keeps its winding.
        m_TransformType = (m_TransformType & ~TransformType(7)) | TransformType(2);
    }
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = GetSprite();
    // Without a sprite the box collapses to a point at the local origin, so bounds from an earlier
    // sprite do not linger.
    m_LocalAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Draws one sprite through the shared dynamic buffer: reserve a chunk, write vertices and indices,
// release the chunk with the counts written, apply the property block, then draw. A missing
// sprite, empty geometry or a failed reservation draws nothing.
void SpriteRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    const Sprite* sprite = GetSprite();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (sprite == nullptr || device == nullptr)
    {
        return;
    }
    const SpriteRenderData& data = sprite->GetRenderData();
    if (data.vertices.empty() || data.indices.empty())
    {
        return;
    }
    const uint32_t mask = GetSpriteVertexChannels(channels.sourceMask);
    const uint32_t stride = GetSpriteVertexStride(mask);
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices) ||
        vertices == nullptr || indices == nullptr)
    {
        return;
    }
    // Vertices are written untransformed here, unlike in DrawSpriteBatch, where each entry's world
    // matrix is passed along with its vertices.
    Matrix4x4f identity;
    identity.SetIdentity();
    WriteSpriteVertices(vertices, identity, data.vertices.data(), int32_t(vertexCount), mask, stride,
                        SpriteVertexColor(m_Color, GetActiveColorSpace()));
    std::memcpy(indices, data.indices.data(), size_t(indexCount) * sizeof(uint16_t));
    vbo.ReleaseChunk(vertexCount, indexCount);
    ApplyRendererPropertyBlock(*this);
    vbo.DrawChunk(channels, SpriteVertexDeclaration(mask));
}

// Splits the entries into runs that fit the index and vertex limits and draws each run with
// DrawSpriteBatch. The open run is always [first, i), and the totals cover exactly its drawable
// entries. If the vertex limit were 100, sprites of 60, 30 and 20 vertices would give a run of the
// first two (90), since 110 is too many, and then a run holding the third.
void SpriteRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool,
                                 const ShaderChannelBindings& channels)
{
    int32_t first = 0;
    int32_t indexTotal = 0;
    int32_t vertexTotal = 0;
    int32_t i = 0;
    while (i < count)
    {
        SpriteRenderer* renderer = SpriteRendererOfEntry(objects[i]);
        const Sprite* sprite = renderer != nullptr ? renderer->GetSprite() : nullptr;
        if (sprite == nullptr)
        {
            // Stays inside the open batch and is passed over when it is drawn.
            ++i;
            continue;
        }
        int32_t indexCount = 0;
        int32_t vertexCount = 0;
        SpriteGeometryCounts(*sprite, indexCount, vertexCount);
        // Both limits are inclusive and tested before adding, so the totals never exceed them.
        if (indexTotal + indexCount <= kMaxBatchIndices && vertexTotal + vertexCount <= kMaxBatchVertices)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++i;
            continue;
        }
        if (indexTotal != 0 || vertexTotal != 0)
        {
            // Draws the run without the current entry and does not advance i: the loop meets the
            // same entry again with zero totals, where it either starts the new run or proves too
            // large by itself.
            DrawSpriteBatch(objects + first, i - first, indexTotal, vertexTotal, channels);
            first = i;
            indexTotal = 0;
            vertexTotal = 0;
            continue;
        }
        // Reached only with zero totals, so this entry alone exceeds a limit. It is drawn on its
        // own, and any entries between first and i have nothing to draw and are dropped.
        DrawSpriteBatch(objects + i, 1, indexCount, vertexCount, channels);
        ++i;
        first = i;
    }
    // Draws the run still open when the entries run out.
    if (indexTotal != 0)
    {
        DrawSpriteBatch(objects + first, count - first, indexTotal, vertexTotal, channels);
    }
}

template <class TransferT>
void SpriteRenderer::Transfer(TransferT& transfer)
{
    // Base fields, then the sprite, then the tint: this order is the binary layout and must match
    // between writing and reading.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    // Transferred in place, so the animation binding's field offsets land inside the renderer.
    static_assert(sizeof(SpriteRendererColorRecord) == sizeof(ColorRGBAf));
    transfer.Transfer(*reinterpret_cast<SpriteRendererColorRecord*>(&m_Color), "m_Color");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SpriteRenderer)

// For the checked read's root step and the type-tree generation, which call the record directly.
template void SpriteRenderer::Transfer(BinaryWriteTransfer&);
template void SpriteRenderer::Transfer(BinaryReadTransfer&);
template void SpriteRenderer::Transfer(SwappedReadTransfer&);
template void SpriteRenderer::Transfer(SafeReadTransfer&);
template void SpriteRenderer::Transfer(TypeTreeTransfer&);
template void SpriteRenderer::Transfer(RemapTransfer&);

namespace
{
SpriteRenderer* BoundSpriteRenderer(const BoundProperty& bound)
{
    Object* target = bound.target;
    // A null target or one of another class gives null, which turns a write into a no-op and a
    // read into ID 0.
    return target != nullptr && target->IsDerivedFrom(SpriteRenderer::kClassID) ? dynamic_cast<SpriteRenderer*>(target)
                                                                                : nullptr;
}
} // namespace

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundProperty& bound, InstanceID value) const
{
    if (SpriteRenderer* renderer = BoundSpriteRenderer(bound))
    {
        // Goes through SetSprite rather than writing the field, so an animated sprite change also
        // refreshes bounds and property block.
        renderer->SetSprite(value);
    }
}

InstanceID SpriteRendererAnimationBinding::GetPPtrValue(const BoundProperty& bound) const
{
    const SpriteRenderer* renderer = BoundSpriteRenderer(bound);
    // Returns the stored ID without resolving it, so a reference to an unloaded sprite is still
    // reported.
    return renderer != nullptr ? renderer->GetSpriteReference().GetInstanceID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReferenceCurve,
                                                     GenericBinding& binding) const
{
    // Accepts only "m_Sprite", and only as an object-reference curve; a float curve of that name
    // is refused. With a single bindable property, attribute 0 is enough to identify it.
    if (attribute == nullptr || std::strcmp(attribute, "m_Sprite") != 0 || !isObjectReferenceCurve)
    {
        return false;
    }
    binding.attribute = 0;
    return true;
}

int32_t SpriteRendererAnimationBinding::BindValue(Object&, const GenericBinding&, BoundProperty& bound) const
{
    bound.SetHandlerWord(0);
    // Tells the caller the class of object the curve's values refer to.
    return kSpriteClassID;
}

SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding()
{
    // Null before InitializeSpriteRendererAnimationBinding has succeeded and again after
    // CleanupClass.
    return g_SpriteBinding.get();
}
