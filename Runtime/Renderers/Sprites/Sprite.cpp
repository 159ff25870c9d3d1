/*
 * Turns a rectangle of a texture into a mesh around a pivot, and derives texture coordinates,
 * bounds and border values from it. CreateSpriteFromCode creates the object and runs Initialize,
 * which stores the rect, pivot offset and scale, then fills m_RD with vertices, indices and a
 * uvTransform. Texture coordinates come later: Initialize only raises m_UVsDirty, and RebuildUVs,
 * reached through AfterLoad, computes them. The getters read the stored rects without touching the
 * mesh.
 */
#include "Runtime/Renderers/Sprites/Sprite.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Every live sprite, for MarkAllSpritesUVsDirty. Main thread only.
std::vector<Sprite*>& LiveSprites()
{
    // A function-local static is built on first use, so the list exists even if a sprite is
    // constructed during static initialization.
    static std::vector<Sprite*> sprites;
    return sprites;
}

// The constant exists for its side effect: initializing it registers the class.
const bool g_SpriteClassProvided = []
{
    Sprite::RegisterClass();
    return true;
}();
} // namespace

void Sprite::RegisterClass()
{
    RegisterClassImplementation(
        kClassID, ClassImplementation{&ProduceObject<Sprite>, int32_t(sizeof(Sprite)), nullptr, nullptr, nullptr});
}

Sprite::Sprite(MemLabelIdentifier label, int32_t)
    : NamedObject(label)
    , m_RD(label)
{
    LiveSprites().push_back(this);
}

// Leaves the list here so that MarkAllSpritesUVsDirty never follows a dangling pointer.
Sprite::~Sprite()
{
    std::vector<Sprite*>& sprites = LiveSprites();
    sprites.erase(std::remove(sprites.begin(), sprites.end(), this), sprites.end());
}

Sprite* CreateSpriteFromCode(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                             uint32_t extrude, SpriteMeshType meshType, const Vector4f& border)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    auto* sprite = static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemDefault));
    if (sprite == nullptr)
    {
        return nullptr;
    }
    sprite->Reset();
    sprite->AfterLoad(4);
    if (!sprite->Initialize(texture, rect, pivot, extrude, meshType, border, pixelsPerUnit))
    {
        DeleteObjectNow(sprite);
        return nullptr;
    }
    // Initialize leaves the UVs dirty, so this second call is the one that computes them for the
    // new mesh.
    sprite->AfterLoad(4);
    return sprite;
}

void MarkAllSpritesUVsDirty()
{
    for (Sprite* sprite : LiveSprites())
    {
        sprite->MarkUVsDirty();
    }
}

// Looks the texture up by instance ID on each call. The result is null if the object found is not
// a Texture2D.
Texture2D* Sprite::GetTexture() const
{
    return dynamic_cast<Texture2D*>(DereferenceInstanceID(m_RD.texture.GetInstanceID()));
}

void Sprite::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    RebuildUVs();
}

void Sprite::RebuildUVs()
{
    if (!m_RD.m_UVsDirty)
    {
        return;
    }
    const Texture2D* texture = GetTexture();
    if (texture == nullptr)
    {
        // The dirty flag stays set here, so a later call tries again once the texture can be
        // found.
        return;
    }
    const float width = float(texture->GetDataWidth());
    const float height = float(texture->GetDataHeight());
    const Vector4f& t = m_RD.uvTransform;
    for (SpriteVertex& v : m_RD.vertices)
    {
        v.uv = Vector2f((v.pos.x * t.x + t.y) / width, (v.pos.y * t.z + t.w) / height);
    }
    m_RD.m_UVsDirty = false;
}

void Sprite::CleanupBeforeDelete()
{
    // The fence wait comes before any teardown, and clearing the flag keeps a repeated call from
    // waiting twice. Users are notified before the list is cleared, while it still holds them.
    if (m_HasBatchFence)
    {
        GetGfxDevice().WaitOnCPUFence(m_BatchFence);
        m_HasBatchFence = false;
    }
    m_IntermediateUsers.Notify(IntermediateUserList::kSourceDestroyed);
    m_IntermediateUsers.Clear();
    NamedObject::CleanupBeforeDelete();
}

bool Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                        SpriteMeshType meshType, const Vector4f& border, float pixelsPerUnit)
{
    // Checked before any member is written, so a failure changes nothing. NaN needs the isfinite
    // test because it would pass the comparison with zero.
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0.0f)
    {
        ErrorStringObject((std::string("Sprite \"") + GetName() +
                           "\": pixels per unit must be a positive number; the sprite is left unchanged.")
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    m_Rect = rect;
    // Kept in this form (not rect.width * (pivot - 0.5)) so the single-precision result matches.
    m_Offset = Vector2f(rect.x + rect.width * pivot.x - (rect.x + rect.width * 0.5f),
                        rect.y + rect.height * pivot.y - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);

    // A tight mesh needs a readable texture and both sides at least kMinTightMeshSize; otherwise
    // the sprite falls back to a plain rectangle without an error.
    const bool tight = rect.width >= kMinTightMeshSize && rect.height >= kMinTightMeshSize && meshType == Tight &&
                       texture != nullptr && texture->IsReadable();
    if (tight)
    {
        SpriteOutlineSettings settings;
        settings.rect = m_Rect;
        settings.pivotOffset = m_Offset;
        settings.alphaTolerance = 0;
        settings.holeDetection = true;
        settings.extrude = m_Extrude;
        settings.pixelsPerUnit = m_PixelsToUnits;
        settings.detail = -1.0f;
        Rectf bounds(0.0f, 0.0f, 0.0f, 0.0f);
        GenerateSpriteOutline(texture, settings, {nullptr, &m_RD.vertices, &m_RD.indices, &bounds, &m_RD.uvTransform});
        // The outline bounds are relative to the rect's corner, so the corner is added back: with
        // rect.x 16 and bounds.x 3, textureRect.x is 19 and textureRectOffset.x becomes 3.
        m_RD.textureRect = Rectf(bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height);
        m_RD.settingsRaw |= SpriteRenderData::kMeshTypeBit;
    }
    else
    {
        BuildRectangleMesh();
        m_RD.textureRect = m_Rect;
        // Here the bit follows the low bit of the requested type, not the mesh that was built.
        // Other settings bits are kept.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~SpriteRenderData::kMeshTypeBit) |
                           ((uint32_t(meshType) & 1u) ? SpriteRenderData::kMeshTypeBit : 0u);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.m_UVsDirty = true;
    return true;
}

void Sprite::BuildRectangleMesh()
{
    const float w = m_Rect.width;
    const float h = m_Rect.height;
    const float ox = m_Offset.x;
    const float oy = m_Offset.y;
    const float p = m_PixelsToUnits;
    // Maps a local position back to a texture pixel, undoing the offset and scale below. For
    // rect.x 16, width 32, pivot 0 and 100 pixels per unit, ox is -16, so left is 0 and right
    // 0.32; RebuildUVs gets pixels 16 and 48, or 0.25 and 0.75 on a texture 64 wide.
    m_RD.uvTransform = Vector4f(p, w * 0.5f + m_Rect.x + ox, p, h * 0.5f + m_Rect.y + oy);
    m_RD.vertices.clear();
    const float left = (-w * 0.5f - ox) / p;
    const float right = (w * 0.5f - ox) / p;
    const float top = (h * 0.5f - oy) / p;
    const float bottom = (-h * 0.5f - oy) / p;
    for (const Vector2f& corner :
         {Vector2f(left, top), Vector2f(right, top), Vector2f(left, bottom), Vector2f(right, bottom)})
    {
        SpriteVertex v;
        v.pos = Vector3f(corner.x, corner.y, 0.0f);
        v.uv = Vector2f(0.0f, 0.0f);
        m_RD.vertices.push_back(v);
    }
    m_RD.indices.clear();
    // Two triangles share the edge between corners 1 and 2, both wound the same way. The indices
    // depend on the corner order above.
    for (uint16_t index : {0, 1, 2, 2, 1, 3})
    {
        m_RD.indices.push_back(index);
    }
}

// Uses the full rect, so a tight mesh gets the same bounds as a rectangle. The absolute values
// keep the extents non-negative, and z gets a half-size of 0.1 although the rectangle mesh is
// flat.
AABB Sprite::GetBounds(float dx, float dy) const
{
    const float p = m_PixelsToUnits;
    const float left = -m_Rect.width * 0.5f / p - m_Offset.x / p + dx;
    const float right = m_Rect.width * 0.5f / p - m_Offset.x / p + dx;
    const float bottom = -m_Rect.height * 0.5f / p - m_Offset.y / p + dy;
    const float top = m_Rect.height * 0.5f / p - m_Offset.y / p + dy;
    return AABB(Vector3f((left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f),
                Vector3f(std::fabs(right - left) * 0.5f, std::fabs(top - bottom) * 0.5f, 0.1f));
}

void Sprite::GenerateOutline(uint8_t alphaTolerance, bool holeDetection, float extrude, SpriteOutlineList& outlines,
                             float detail) const
{
    SpriteOutlineSettings settings;
    settings.rect = m_Rect;
    settings.pivotOffset = m_Offset;
    settings.alphaTolerance = alphaTolerance;
    settings.holeDetection = holeDetection;
    // A negative value selects the sprite's own extrude. Others are capped at 32 before the cast,
    // which drops the fraction: 2.7 gives 2 and 50 gives 32.
    settings.extrude = extrude < 0.0f ? m_Extrude : uint32_t(std::min(extrude, 32.0f));
    settings.pixelsPerUnit = m_PixelsToUnits;
    settings.detail = detail;
    GenerateSpriteOutline(GetTexture(), settings, {&outlines, nullptr, nullptr, nullptr, nullptr});
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = GetTexture();
    if (texture == nullptr)
    {
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const float w = float(texture->GetDataWidth());
    const float h = float(texture->GetDataHeight());
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x / w, tr.y / h, (tr.x + tr.width) / w, (tr.y + tr.height) / h);
}

// Margins trimmed from m_Rect, in pixels, as left, bottom, right, top. With width 32, offset 3 and
// a textureRect 20 wide, left is 3 and right 9; a rectangle mesh has none.
Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    return Vector4f(to.x, to.y, m_Rect.width - (to.x + tr.width), m_Rect.height - (to.y + tr.height));
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = GetTexture();
    if (texture == nullptr)
    {
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const float invW = 1.0f / float(texture->GetDataWidth());
    const float invH = 1.0f / float(texture->GetDataHeight());
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& to = m_RD.textureRectOffset;
    const Vector4f& b = m_Border;
    const Vector4f padding = GetPadding();
    // Borders are measured from m_Rect but textureRect is already trimmed, so the padding is taken
    // off each border. In the case of rect.x 16 with a border of 8 on both sides, the edges are 19
    // + 8 - 3 = 24 and 39 - (8 - 9) = 40.
    return Vector4f((tr.x + b.x - to.x) * invW, (tr.y + b.y - to.y) * invH,
                    (tr.x + tr.width - (b.z - padding.z)) * invW, (tr.y + tr.height - (b.w - padding.w)) * invH);
}

Vector2f Sprite::GetMinSize() const
{
    return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w);
}

// The pointer refers to a member, so it is valid only while the sprite lives, and a later
// Initialize changes what it shows. The error is written on both paths, null on success.
const Rectf* Sprite::GetTextureRect(const char*& error) const
{
    if (m_RD.IsTightlyPacked())
    {
        error = "Sprite is not rectangle-packed. TextureRect is invalid.";
        return nullptr;
    }
    error = nullptr;
    return &m_RD.textureRect;
}
