#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Renderers/Intermediate/IntermediateUserList.h"
#include "Runtime/Renderers/Sprites/SpriteOutline.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Texture2D;

enum SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

struct SpriteRenderData
{
    // settingsRaw bits: packed into an atlas, rectangle (1) or tight (0) packing, the mesh type.
    static constexpr uint32_t kPackedBit = 1u << 0;
    static constexpr uint32_t kRectanglePackingBit = 1u << 1;
    static constexpr uint32_t kMeshTypeBit = 1u << 6;

    explicit SpriteRenderData(MemLabelIdentifier label)
        : vertices(label)
        , indices(label)
    {
    }

    PPtr<Texture2D> texture;
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // Per axis: texel = position x scale + offset, as (x scale, x offset, y scale, y offset).
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    // Run-time only: the vertices' uv must be rebuilt before use.
    bool m_UVsDirty = true;

    // Tightly packed into an atlas: textureRect says nothing about where the sprite lies.
    bool IsTightlyPacked() const
    {
        return (settingsRaw & kPackedBit) != 0 && (settingsRaw & kRectanglePackingBit) == 0;
    }
};

// A rectangle of a texture drawn as a small flat mesh in world units.
class Sprite final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 213;
    static constexpr float kMinTightMeshSize = 32.0f;

    explicit Sprite(MemLabelIdentifier label, int32_t creationMode = 0);
    ~Sprite() override;

    // Installs the sprite as the class table's implementation of class 213.
    static void RegisterClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // A read record is checked whole before the sprite takes it: indices below the vertex count, a
    // positive finite pixels-per-unit value; a refused one leaves the sprite as it was.
    VORLA_DECLARE_OBJECT_TRANSFERS

    // Rebuilds the vertices' texture coordinates when they are dirty and the texture resolves.
    void AfterLoad(int32_t mode) override;
    // Waits for a batched draw still reading the geometry, then tells the one-frame renderers.
    void CleanupBeforeDelete() override;

    // False (reported, the sprite unchanged) for a pixels-per-unit value that is not a positive finite
    // number.
    bool Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, float pixelsPerUnit);

    const SpriteRenderData& GetRenderData() const { return m_RD; }

    SpriteRenderData& GetRenderDataForEdit() { return m_RD; }

    AABB GetBounds(float dx = 0.0f, float dy = 0.0f) const;

    // A negative extrude means the sprite's own.
    void GenerateOutline(uint8_t alphaTolerance, bool holeDetection, float extrude, SpriteOutlineList& outlines,
                         float detail) const;

    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    Vector2f GetMinSize() const;

    // textureRect, or null with the error the script side raises when the sprite is tightly packed.
    const Rectf* GetTextureRect(const char*& error) const;

    const Rectf& GetRect() const { return m_Rect; }

    const Vector2f& GetOffset() const { return m_Offset; }

    const Vector4f& GetBorder() const { return m_Border; }

    float GetPixelsToUnits() const { return m_PixelsToUnits; }

    uint32_t GetExtrude() const { return m_Extrude; }

    Texture2D* GetTexture() const;

    // Recorded by the batched sprite draw; CleanupBeforeDelete waits on it.
    void SetBatchFence(uint32_t fence)
    {
        m_BatchFence = fence;
        m_HasBatchFence = true;
    }

    IntermediateUserList& GetIntermediateUsers() { return m_IntermediateUsers; }

    void MarkUVsDirty() { m_RD.m_UVsDirty = true; }

private:
    void BuildRectangleMesh();
    void RebuildUVs();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_BatchFence = 0;
    bool m_HasBatchFence = false;
    IntermediateUserList m_IntermediateUsers;
};

// A sprite made from code, as the script side's creation asks: a new run-time object, reset and
// after-loaded (mode 4), initialised, then after-loaded again to compute its texture coordinates.
// None for a missing texture, and (deleted again, the initialisation having reported) when the
// sprite cannot be initialised.
Sprite* CreateSpriteFromCode(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                             uint32_t extrude, SpriteMeshType meshType, const Vector4f& border);

VORLA_PPTR_TYPE_STRING(Sprite, "Sprite")

// Sets the dirty flag on every live sprite; their next AfterLoad rebuilds the coordinates.
void MarkAllSpritesUVsDirty();

// The channels a sprite is drawn with: position, colour and uv0 always, normal and tangent when read.
inline uint32_t GetSpriteVertexChannels(uint32_t shaderChannels)
{
    return (shaderChannels & 0x82u) | 0xDu;
}
