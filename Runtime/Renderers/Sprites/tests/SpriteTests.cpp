/*
 * Checks how a sprite builds its mesh, works out texture coordinates and survives being stored and
 * read. Initialize turns a pixel rectangle, pivot and scale into vertices and indices and leaves
 * the coordinates marked dirty; AfterLoad then computes them from the positions, the uvTransform
 * and the texture size. The record tests write a sprite through one transfer and read it through
 * others, calling AfterLoad before they compare. Sprites and textures are created by hand, and
 * each test deletes its own.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The caller owns the result and must pass it to DeleteObjectNow.
Sprite* MakeSprite()
{
    return static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemDefault));
}

// An RGBA32 texture whose texels are all of the given alpha.
Texture2D* MakeSpriteTexture(int32_t width, int32_t height, uint8_t alpha)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer.
    EXPECT_TRUE(texture->InitTexture(width, height, 4, 0, 1, 0));
    const SharedTextureData* store = texture->GetPixelStore();
    for (uint32_t i = 0; i < store->GetDataSize(); ++i)
    {
        // Texels are four bytes with alpha last, so bytes 3, 7, 11 and so on take the alpha and
        // the rest are white.
        store->GetData()[i] = (i % 4 == 3) ? alpha : 255;
    }
    return texture;
}
} // namespace

TEST(Sprite, RectangleMeshPivotBoundsAndUVs)
{
    Texture2D* texture = MakeSpriteTexture(128, 64, 255);
    Sprite* sprite = MakeSprite();
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 100, 50), Vector2f(0, 0), 0, FullRect, Vector4f(), 100.0f));
    // The offset runs from the centre of the rectangle to the pivot: (0 - 0.5) x 100 = -50 across
    // and (0 - 0.5) x 50 = -25 up.
    EXPECT_EQ(sprite->GetOffset().x, -50.0f);
    EXPECT_EQ(sprite->GetOffset().y, -25.0f);
    const SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_EQ(rd.vertices.size(), 4u);
    // With the pivot in the bottom left corner, 100 x 50 pixels at 100 pixels per unit span 1 x
    // 0.5 units. The order is top left, top right, bottom left, bottom right.
    const Vector2f expected[4] = {{0, 0.5f}, {1, 0.5f}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(rd.vertices[i].pos.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(rd.vertices[i].pos.y, expected[i].y) << i;
    }
    // Two triangles that share the diagonal between vertices 1 and 2.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(rd.indices.size(), 6u);
    EXPECT_EQ(std::memcmp(rd.indices.data(), indices, sizeof(indices)), 0);
    const AABB bounds = sprite->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.25f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.25f);
    // The mesh is flat, yet its bounds keep a small depth.
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);

    ASSERT_TRUE(sprite->Initialize(texture, Rectf(10, 20, 30, 40), Vector2f(0.5f, 0.5f), 0, FullRect,
                                   Vector4f(4, 5, 6, 7), 100.0f));
    // The x and z parts are the scale in pixels per unit; y and w are the pivot in texture pixels:
    // 10 + 0.5 x 30 = 25 and 20 + 0.5 x 40 = 40. The reference rd taken earlier shows the new
    // values because it refers to the sprite's own data.
    EXPECT_EQ(rd.uvTransform.x, 100.0f);
    EXPECT_EQ(rd.uvTransform.y, 25.0f);
    EXPECT_EQ(rd.uvTransform.z, 100.0f);
    EXPECT_EQ(rd.uvTransform.w, 40.0f);
    EXPECT_TRUE(rd.m_UVsDirty);
    // Computes the coordinates that Initialize left dirty.
    sprite->AfterLoad(4);
    EXPECT_FALSE(rd.m_UVsDirty);
    // Vertex 2, the bottom left, is at (-0.15, -0.2). Then -0.15 x 100 + 25 = 10 pixels of 128,
    // and -0.2 x 100 + 40 = 20 pixels of 64.
    EXPECT_FLOAT_EQ(rd.vertices[2].uv.x, 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(rd.vertices[2].uv.y, 20.0f / 64.0f);
    // The smallest size is what the borders need: 4 + 6 = 10 across and 5 + 7 = 12 up.
    EXPECT_EQ(sprite->GetMinSize().x, 10.0f);
    EXPECT_EQ(sprite->GetMinSize().y, 12.0f);
    // The mesh covers the whole rectangle, so no side has padding.
    const Vector4f padding = sprite->GetPadding();
    EXPECT_EQ(padding.x + padding.y + padding.z + padding.w, 0.0f);
    const Vector4f outer = sprite->GetOuterUV();
    EXPECT_FLOAT_EQ(outer.x, 10.0f / 128.0f);
    // The top edge is at 20 + 40 = 60 pixels.
    EXPECT_FLOAT_EQ(outer.w, 60.0f / 64.0f);
    // The inner rectangle is the outer one less the borders: left 10 + 4 = 14, right 10 + 30 - 6 =
    // 34.
    const Vector4f inner = sprite->GetInnerUV();
    EXPECT_FLOAT_EQ(inner.x, 14.0f / 128.0f);
    EXPECT_FLOAT_EQ(inner.z, 34.0f / 128.0f);

    // Takes no sprite as an argument, yet has to reach this one, whose flag AfterLoad has just
    // cleared.
    MarkAllSpritesUVsDirty();
    EXPECT_TRUE(rd.m_UVsDirty);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

TEST(Sprite, WithoutATextureTheUVsStayDirtyAndTheOuterUVIsWhole)
{
    Sprite* sprite = MakeSprite();
    ASSERT_TRUE(sprite->Initialize(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, FullRect, Vector4f(), 100.0f));
    // There is no texture size to divide by, so the coordinates cannot be computed and the flag
    // has to stay set.
    sprite->AfterLoad(0);
    EXPECT_TRUE(sprite->GetRenderData().m_UVsDirty);
    const Vector4f outer = sprite->GetOuterUV();
    // With no texture to measure against, the outer rectangle is the full range from 0 to 1. The
    // border is zero, so the inner one is too.
    EXPECT_EQ(outer.x, 0.0f);
    EXPECT_EQ(outer.z, 1.0f);
    EXPECT_EQ(sprite->GetInnerUV().w, 1.0f);
    DeleteObjectNow(sprite);
}

TEST(Sprite, TightRequestsOnSmallRectanglesFallBackToTheRectangle)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* sprite = MakeSprite();
    // One side of 31.9 is enough for the fallback, even though the other side is 64.
    ASSERT_TRUE(
        sprite->Initialize(texture, Rectf(0, 0, 31.9f, 64), Vector2f(0.5f, 0.5f), 0, Tight, Vector4f(), 100.0f));
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_EQ(rd.vertices.size(), 4u);
    EXPECT_EQ(rd.textureRect.width, 31.9f);
    EXPECT_EQ(rd.textureRectOffset.x, 0.0f);
    EXPECT_EQ(rd.textureRectOffset.y, 0.0f);
    // The flag records that a tight mesh was asked for, not that one was built, so it is set
    // although the mesh is a plain rectangle.
    EXPECT_NE(rd.settingsRaw & SpriteRenderData::kMeshTypeBit, 0u);
    // Starts as a non-null string so that the check below proves success resets it to null.
    const char* error = "unset";
    // Compares addresses: the answer points into the sprite's render data and is not a copy, so it
    // must not be used after the sprite is deleted.
    EXPECT_EQ(sprite->GetTextureRect(error), &rd.textureRect);
    EXPECT_EQ(error, nullptr);
    // Tightly packed into an atlas: bit 0 set, bit 1 clear.
    sprite->GetRenderDataForEdit().settingsRaw |= SpriteRenderData::kPackedBit;
    // Once tightly packed, the sprite has no rectangle of its own in the atlas, so the call gives
    // null and explains why through the error argument.
    EXPECT_EQ(sprite->GetTextureRect(error), nullptr);
    EXPECT_STREQ(error, "Sprite is not rectangle-packed. TextureRect is invalid.");
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

TEST(Sprite, TightMeshOfAReadableTextureCoversItsOpaqueTexels)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* sprite = MakeSprite();
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Tight, Vector4f(), 32.0f));
    const SpriteRenderData& rd = sprite->GetRenderData();
    // Every texel is opaque, so the outline is the full square and two triangles cover it.
    EXPECT_EQ(rd.indices.size(), 6u);
    EXPECT_EQ(rd.vertices.size(), 4u);
    for (uint16_t index : rd.indices)
    {
        EXPECT_LT(index, rd.vertices.size());
    }
    EXPECT_EQ(rd.textureRect.width, 64.0f);
    // The scale is 32 pixels per unit, and the pivot lies at 0.5 x 64 = 32 pixels; the two values
    // are equal only by the choice of numbers.
    EXPECT_EQ(rd.uvTransform.x, 32.0f);
    EXPECT_EQ(rd.uvTransform.y, 32.0f);
    EXPECT_NE(rd.settingsRaw & SpriteRenderData::kMeshTypeBit, 0u);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

// A texture of another format gives the tight mesh of the RGBA32 texture with the same alpha: an
// opaque 32 x 32 square inside a transparent border for Alpha8 and ARGB32, all opaque for ETC2 RGBA8
// blocks whose alpha is 255 everywhere.
TEST(Sprite, TightMeshesReadTexturesOfOtherFormats)
{
    auto squareAlpha = [](int32_t x, int32_t y)
    {
        // The square covers 16 to 47 on both axes, which leaves a transparent border of 16 texels
        // on each side.
        return x >= 16 && x < 48 && y >= 16 && y < 48 ? 255 : 0;
    };
    auto opaque = [](int32_t, int32_t)
    {
        return 255;
    };

    struct Case
    {
        const char* what;
        TextureFormat format;
        // A plain function pointer is enough because the lambdas capture nothing; the unary plus
        // in the table converts them.
        int (*alpha)(int32_t, int32_t);
    };

    const Case cases[] = {
        {"Alpha8", TextureFormat::Alpha8, +squareAlpha},
        {"ARGB32", TextureFormat::ARGB32, +squareAlpha},
        {"ETC2_RGBA8", TextureFormat::ETC2_RGBA8, +opaque},
    };
    // Flattens the mesh into a single list, positions first, then indices, then the rectangle's
    // width, so that two meshes can be compared with one equality. The sprite is deleted here,
    // while the texture stays with the caller.
    auto tightMesh = [](Texture2D* texture)
    {
        Sprite* sprite = MakeSprite();
        EXPECT_TRUE(
            sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Tight, Vector4f(), 100.0f));
        std::vector<float> mesh;
        for (const SpriteVertex& v : sprite->GetRenderData().vertices)
        {
            mesh.insert(mesh.end(), {v.pos.x, v.pos.y});
        }
        for (uint16_t index : sprite->GetRenderData().indices)
        {
            // A float holds any 16-bit index exactly, so the conversion loses nothing.
            mesh.push_back(float(index));
        }
        mesh.push_back(sprite->GetRenderData().textureRect.width);
        DeleteObjectNow(sprite);
        return mesh;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        ASSERT_TRUE(texture->InitTexture(64, 64, int32_t(c.format), 0, 1, 0));
        uint8_t* data = texture->GetPixelStore()->GetData();
        // The reference holds the same alpha in RGBA32, and its mesh is the expected result.
        auto* reference = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        ASSERT_TRUE(reference->InitTexture(64, 64, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        uint8_t* expected = reference->GetPixelStore()->GetData();
        for (int32_t y = 0; y < 64; ++y)
        {
            for (int32_t x = 0; x < 64; ++x)
            {
                const size_t texel = size_t(y) * 64 + size_t(x);
                const uint8_t a = uint8_t(c.alpha(x, y));
                // The colour is white here but black in the ETC2 blocks, so equal meshes also show
                // that colour has no influence.
                std::memset(expected + texel * 4, 255, 3);
                expected[texel * 4 + 3] = a;
                if (c.format == TextureFormat::Alpha8)
                {
                    // Alpha8 has one byte per texel, so the texel number is the byte offset.
                    data[texel] = a;
                }
                else if (c.format == TextureFormat::ARGB32)
                {
                    // ARGB32 puts alpha in the first of its four bytes.
                    data[texel * 4] = a;
                    std::memset(data + texel * 4 + 1, 255, 3);
                }
            }
        }
        if (c.format == TextureFormat::ETC2_RGBA8)
        {
            // An alpha block of base 255 with multiplier 0, then a black colour block.
            const uint8_t block[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            // ETC2 stores 4 x 4 texels in 16 bytes, so this format is filled block by block and
            // not in the texel loop: 64 x 64 texels make 256 blocks.
            for (uint32_t offset = 0; offset < texture->GetPixelStore()->GetDataSize(); offset += 16)
            {
                std::memcpy(data + offset, block, 16);
            }
        }
        const std::vector<float> mesh = tightMesh(texture);
        // The least a real mesh can give is 4 vertices of two numbers, 6 indices and the width, 15
        // in all. Without this check two empty meshes would compare equal.
        EXPECT_GE(mesh.size(), 4u * 2u + 6u + 1u);
        EXPECT_EQ(mesh, tightMesh(reference));
        DeleteObjectNow(texture);
        DeleteObjectNow(reference);
    }
}

TEST(Sprite, BadPixelsPerUnitAndUnreadablePixelsAreReported)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* sprite = MakeSprite();
    sprite->SetName("hero");
    // Gives the sprite a good state first, so that the refused call below has something it could
    // damage.
    ASSERT_TRUE(
        sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, FullRect, Vector4f(), 100.0f));
    {
        ScopedReportCapture reports;
        // A scale of 0 pixels per unit is refused, and the report carries the sprite's name so
        // that it can be found.
        EXPECT_FALSE(sprite->Initialize(texture, Rectf(1, 1, 2, 2), Vector2f(0, 0), 0, FullRect, Vector4f(), 0.0f));
        EXPECT_TRUE(reports.HasReport("hero"));
    }
    // The width is still 64 and not 2, so the refused call changed nothing.
    EXPECT_EQ(sprite->GetRect().width, 64.0f);
    texture->SetIsReadable(false);
    // Begins with one outline already in the list; the failed generation must leave the count at
    // one.
    SpriteOutlineList outlines(1);
    {
        ScopedReportCapture reports;
        sprite->GenerateOutline(0, true, -1.0f, outlines, 0.5f);
        EXPECT_TRUE(reports.HasReport("Sprite outline generation failed - could not read texture pixel data. Did you "
                                      "forget to make the texture readable?"));
    }
    EXPECT_EQ(outlines.size(), 1u);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

TEST(Sprite, DeletingWaitsOnTheBatchFenceOnlyWhenOneIsSet)
{
    // Installed before the sprites are made, so the waits caused by deleting them land in this
    // device's log.
    ScopedCurrentTestDevice device;
    Sprite* batched = MakeSprite();
    // A fence value other than zero tells the sprite that a batch using it may still be in flight.
    batched->SetBatchFence(7);
    device->ClearCallLog();
    DeleteObjectNow(batched);
    EXPECT_EQ(device->CountCalls("WaitOnCPUFence"), 1);

    Sprite* plain = MakeSprite();
    // Drops the wait recorded for the first sprite, so the count of zero belongs to the second.
    device->ClearCallLog();
    DeleteObjectNow(plain);
    EXPECT_EQ(device->CountCalls("WaitOnCPUFence"), 0);
}

TEST(Sprite, VertexChannelsKeepNormalAndTangentOnly)
{
    // Bits 0, 2 and 3 are set even when nothing is asked for.
    EXPECT_EQ(GetSpriteVertexChannels(0), 0xDu);
    // Asking for everything adds just bits 1 and 7 to 0xD, which gives 0x8F; the other requested
    // bits are dropped.
    EXPECT_EQ(GetSpriteVertexChannels(0xFFFFFFFFu), 0x8Fu);
}

namespace
{
using SpriteBytes = std::vector<uint8_t>;

// A tight-meshed sprite with every field set away from its default.
Sprite* MakeRecordSprite(Texture2D* texture)
{
    Sprite* sprite = MakeSprite();
    sprite->SetName("coin");
    EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.25f, 0.75f), 2, Tight, Vector4f(1, 2, 3, 4),
                                   50.0f));
    // Added after Initialize so that the stored settings hold the packing flag as well as the
    // tight mesh flag.
    sprite->GetRenderDataForEdit().settingsRaw |= SpriteRenderData::kPackedBit;
    return sprite;
}

// Compares two sprites field by field, with the texture compared by instance ID. Both must have
// been through AfterLoad with the same texture, because the coordinates are compared too and they
// are not part of the current record.
void ExpectSameSprite(const Sprite& read, const Sprite& source)
{
    EXPECT_STREQ(read.GetName(), source.GetName());
    EXPECT_EQ(read.GetRect(), source.GetRect());
    EXPECT_EQ(read.GetOffset().x, source.GetOffset().x);
    EXPECT_EQ(read.GetOffset().y, source.GetOffset().y);
    EXPECT_EQ(read.GetBorder(), source.GetBorder());
    EXPECT_EQ(read.GetPixelsToUnits(), source.GetPixelsToUnits());
    EXPECT_EQ(read.GetExtrude(), source.GetExtrude());
    const SpriteRenderData& a = read.GetRenderData();
    const SpriteRenderData& b = source.GetRenderData();
    EXPECT_EQ(a.texture.GetInstanceID(), b.texture.GetInstanceID());
    // Asserted so that the loop does not run past the shorter list; a failure leaves this helper
    // only, not the calling test.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i)
    {
        EXPECT_EQ(a.vertices[i].pos.x, b.vertices[i].pos.x);
        EXPECT_EQ(a.vertices[i].pos.y, b.vertices[i].pos.y);
        EXPECT_EQ(a.vertices[i].uv.x, b.vertices[i].uv.x) << "rebuilt after load";
    }
    EXPECT_EQ(std::vector<uint16_t>(a.indices.begin(), a.indices.end()),
              std::vector<uint16_t>(b.indices.begin(), b.indices.end()));
    EXPECT_EQ(a.textureRect, b.textureRect);
    EXPECT_EQ(a.textureRectOffset.x, b.textureRectOffset.x);
    EXPECT_EQ(a.settingsRaw, b.settingsRaw);
    EXPECT_EQ(a.uvTransform, b.uvTransform);
}

// The stored form of a sprite whose vertices are of the older version, which also kept the
// texture coordinate.
struct OlderSpriteVertex
{
    // Carries the type name of the current vertex, so the reader takes the stored tree for an
    // earlier version of the same type.
    static const char* GetTypeString() { return "SpriteVertex"; }

    Vector3f pos;
    Vector2f uv;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version number is what tells this layout apart from the current one.
        transfer.DeclareVersion(1);
        transfer.Transfer(pos, "pos", kMathRecordMetaFlag);
        transfer.Transfer(uv, "uv", kMathRecordMetaFlag);
    }
};

// Holds only some of a sprite's fields. A checked read finds fields by name, so those left out
// here simply have no stored value.
struct OlderSpriteRecord
{
    static const char* GetTypeString() { return "Sprite"; }

    struct RenderData
    {
        static const char* GetTypeString() { return "SpriteRenderData"; }

        PPtr<Texture2D> texture;
        std::vector<OlderSpriteVertex> vertices;
        std::vector<uint16_t> indices;
        Vector2f textureRectOffset;
        uint32_t settingsRaw = 0;
        // A scale of 100 pixels per unit with the pivot at the texture's origin, which makes the
        // rebuilt coordinates easy to work out.
        Vector4f uvTransform{100, 0, 100, 0};

        template <class TransferT>
        void Transfer(TransferT& transfer)
        {
            transfer.Transfer(texture, "texture");
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            // Indices are two bytes each, so an odd number of them would leave the next field off
            // a four-byte boundary: three take 6 bytes and need 2 more.
            transfer.Align();
            transfer.Transfer(textureRectOffset, "textureRectOffset", kMathRecordMetaFlag);
            transfer.Transfer(settingsRaw, "settingsRaw");
            transfer.Transfer(uvTransform, "uvTransform", kMathRecordMetaFlag);
        }
    };

    EngineString name;
    float pixelsToUnits = 100.0f;
    RenderData rd;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(name, "m_Name", 1);
        transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(rd, "m_RD");
    }
};
} // namespace

TEST(SpriteRecord, ReadsBackThroughEveryReadKind)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* source = MakeRecordSprite(texture);
    // Computes the source's coordinates, which the comparison at the end of each read expects.
    source->AfterLoad(0);
    const SpriteBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "Sprite", tree, 0);
    // The tree must account for every stored byte, because both the byte swap and the checked
    // reads below find their way by it.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    const std::string dump = TransferTest::DumpTree(tree);
    // Each entry gives a field's name, type, size in bytes and flags, so a change in any of them
    // shows up as a missing line.
    for (const char* node :
         {" m_Offset Vector2f 8 0x200000", " m_Border Vector4f 16 0x200000", " textureRectOffset Vector2f 8 0x200000",
          " uvTransform Vector4f 16 0x200000", " pos Vector3f 12 0x200000"})
    {
        EXPECT_NE(dump.find(node), std::string::npos) << node << "\n" << dump;
    }
    SpriteBytes bigEndian = bytes;
    // The swap needs the tree to know how wide each value is; the bytes alone do not tell.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, bigEndian));

    // Kinds 0 and 1 run the sprite's own Transfer straight over the bytes, and kinds 2 and 3 go by
    // the stored tree. Each pair covers native and swapped byte order.
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        Sprite* read = MakeSprite();
        switch (kind)
        {
            case 0:
                TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer(t); });
                break;
            case 1:
                TransferTest::Read<SwappedReadTransfer>(bigEndian, kSwapEndianess, [&](auto& t) { read->Transfer(t); });
                break;
            case 2:
                TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*read, "Sprite"); });
                break;
            default:
                TransferTest::SafeRead(tree, bigEndian, kSwapEndianess,
                                       [&](SafeReadTransfer& t) { t.TransferRoot(*read, "Sprite"); });
                break;
        }
        // Rebuilds the coordinates, which were not in the record, before comparing.
        read->AfterLoad(0);
        ExpectSameSprite(*read, *source);
        DeleteObjectNow(read);
    }
    DeleteObjectNow(source);
    DeleteObjectNow(texture);
}

TEST(SpriteRecord, OlderVerticesKeepTheirStoredCoordinatesUntilTheRebuild)
{
    OlderSpriteRecord older;
    older.name = "legacy";
    older.rd.vertices = {{Vector3f(0, 0, 0), Vector2f(0.25f, 0.5f)},
                         {Vector3f(1, 0, 0), Vector2f(0.75f, 0.5f)},
                         {Vector3f(0, 1, 0), Vector2f(0.25f, 1.0f)}};
    older.rd.indices = {0, 1, 2};
    const SpriteBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { older.Transfer(t); });
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, &older, sizeof(older));
        // The root has to be opened by hand and typed as a sprite, because the older record writes
        // only its fields and the reader below looks for a root of that type.
        t.BeginField(CommonName::Base(), "Sprite", &older, 0);
        older.Transfer(t);
        t.EndField();
    }
    Sprite* read = MakeSprite();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*read, "Sprite"); });
    ASSERT_EQ(read->GetRenderData().vertices.size(), 3u);
    EXPECT_STREQ(read->GetName(), "legacy");
    // No rebuild has happened yet, so the stored coordinate is still visible.
    EXPECT_EQ(read->GetRenderData().vertices[1].uv.x, 0.75f);
    EXPECT_EQ(read->GetRenderData().vertices[2].uv.y, 1.0f);
    EXPECT_EQ(read->GetRenderData().indices.size(), 3u);

    // With a 200 x 100 texture the rebuild overwrites them: (1 x 100 + 0) / 200.
    Texture2D* texture = MakeSpriteTexture(200, 100, 255);
    // The stored record refers to no texture, and without one AfterLoad would leave the old
    // coordinates alone.
    read->GetRenderDataForEdit().texture = PPtr<Texture2D>(texture->GetInstanceID());
    read->AfterLoad(0);
    // The stored value was 0.75, so 0.5 can come only from the rebuild.
    EXPECT_EQ(read->GetRenderData().vertices[1].uv.x, 0.5f);
    DeleteObjectNow(read);
    DeleteObjectNow(texture);
}

TEST(SpriteRecord, RefusedRecordsLeaveTheSpriteAsItWas)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* source = MakeRecordSprite(texture);
    {
        SCOPED_TRACE("an index equal to the vertex count");
        Sprite* bad = MakeRecordSprite(texture);
        // Valid indices end one below the vertex count, so this is the smallest value that must be
        // refused.
        bad->GetRenderDataForEdit().indices[1] = uint16_t(bad->GetRenderData().vertices.size());
        const SpriteBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { bad->Transfer(t); });
        Sprite* target = MakeRecordSprite(texture);
        // The target gets its coordinates before the read and no rebuild afterwards, so the
        // comparison shows what the refused read left behind.
        target->AfterLoad(0);
        ScopedReportCapture reports;
        TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { target->Transfer(t); });
        EXPECT_TRUE(reports.HasReport("an index is not below the vertex count"));
        // The report also carries the instance ID, which tells which object refused its data.
        EXPECT_TRUE(reports.HasReport(std::to_string(target->GetInstanceID()).c_str()));
        source->AfterLoad(0);
        ExpectSameSprite(*target, *source);
        DeleteObjectNow(bad);
        DeleteObjectNow(target);
    }
    {
        SCOPED_TRACE("pixels per unit 0 and NaN");
        SpriteBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
        // m_PixelsToUnits follows the name, the rectangle, the offset and the border.
        const size_t nameBytes = (4 + std::strlen(source->GetName()) + 3) & ~size_t(3);
        // The name "coin" takes 4 bytes for its length and 4 for its letters, already a multiple
        // of four, so the field lies at 8 + 16 + 8 + 16 = 48.
        const size_t field = nameBytes + 16 + 8 + 16;
        float stored = 0.0f;
        std::memcpy(&stored, bytes.data() + field, 4);
        // Confirms that the computed offset really lands on the scale before the bytes there are
        // overwritten.
        ASSERT_EQ(stored, 50.0f);
        // NaN needs its own case: it compares false with everything, so a check for values at or
        // below zero would let it through.
        for (float bad : {0.0f, std::nanf("")})
        {
            std::memcpy(bytes.data() + field, &bad, 4);
            Sprite* target = MakeRecordSprite(texture);
            ScopedReportCapture reports;
            TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { target->Transfer(t); });
            EXPECT_TRUE(reports.HasReport("its pixels per unit is not a positive number"));
            // The target was made with a scale of 50, and it keeps that when the record is
            // refused.
            EXPECT_EQ(target->GetPixelsToUnits(), 50.0f);
            DeleteObjectNow(target);
        }
    }
    DeleteObjectNow(source);
    DeleteObjectNow(texture);
}

// Counts the references the remap hands out and moves each by 1000.
class SpriteRemapCounter : public GenerateIDFunctor
{
public:
    int32_t MapInstanceID(int32_t instanceID, int32_t) override
    {
        ++visits;
        // The shift makes a replaced reference easy to tell from one that was left alone.
        return instanceID + 1000;
    }

    int visits = 0;
};

TEST(SpriteRecord, TheRemapVisitsOnlyTheTexture)
{
    Texture2D* texture = MakeSpriteTexture(64, 64, 255);
    Sprite* sprite = MakeRecordSprite(texture);
    SpriteRemapCounter counter;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&counter);
    sprite->Transfer(remap);
    // A single visit shows that the texture is the only object reference in the record.
    EXPECT_EQ(counter.visits, 1);
    // The transfer wrote the mapped ID back into the sprite. No object need exist under that ID,
    // as it is only compared here.
    EXPECT_EQ(sprite->GetRenderData().texture.GetInstanceID(), texture->GetInstanceID() + 1000);
    EXPECT_EQ(sprite->GetPixelsToUnits(), 50.0f);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}

TEST(Sprite, CreatedFromCodeHasItsCoordinatesOrIsNone)
{
    // Without a texture no sprite is made, and the caller gets null.
    EXPECT_EQ(CreateSpriteFromCode(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 100.0f, 0, FullRect, Vector4f()),
              nullptr);
    Texture2D* texture = MakeSpriteTexture(128, 64, 255);
    Sprite* sprite = CreateSpriteFromCode(texture, Rectf(10, 20, 30, 40), Vector2f(0.5f, 0.5f), 100.0f, 0, FullRect,
                                          Vector4f(1, 2, 3, 4));
    ASSERT_NE(sprite, nullptr);
    EXPECT_LT(sprite->GetInstanceID(), 0) << "a run-time object";
    // The coordinates are ready on return, so a caller from code does not have to run AfterLoad.
    EXPECT_FALSE(sprite->GetRenderData().m_UVsDirty);
    // The same rectangle, pivot and scale as in the rectangle test, so vertex 2 again lies at 10
    // and 20 pixels.
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[2].uv.x, 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[2].uv.y, 20.0f / 64.0f);
    EXPECT_EQ(sprite->GetBorder(), Vector4f(1, 2, 3, 4));
    const char* error = nullptr;
    // The full rectangle mesh has a valid texture rectangle until the packing flag is set by hand
    // on the next line.
    ASSERT_NE(sprite->GetTextureRect(error), nullptr);
    sprite->GetRenderDataForEdit().settingsRaw |= SpriteRenderData::kPackedBit;
    EXPECT_EQ(sprite->GetTextureRect(error), nullptr);
    EXPECT_STREQ(error, "Sprite is not rectangle-packed. TextureRect is invalid.");
    DeleteObjectNow(sprite);

    ScopedReportCapture reports;
    // A negative scale gives null and a report, and there is no half-made sprite for the caller to
    // delete.
    EXPECT_EQ(CreateSpriteFromCode(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), -1.0f, 0, FullRect, Vector4f()),
              nullptr);
    EXPECT_TRUE(reports.HasReport("pixels per unit must be a positive number"));
    DeleteObjectNow(texture);
}
