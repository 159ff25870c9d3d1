/*
 * Exercises how sprites are drawn, stored, animated and given material properties, by running real
 * renderers against a test device that keeps a record of the chunks drawn. The fixture builds
 * sprites with chosen vertex and index counts, hangs renderers on them and cleans up afterwards. A
 * drawing test notes how many chunks the device already holds, renders, and then looks at what was
 * added, because the list keeps growing during a test. The storage tests write a renderer out and
 * read it back, while the later ones check the animation binding, the default material and the
 * property names.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class SpriteRendererTest : public MeshDeviceTest
{
public:
    // Sprites are looked up by ID because a test may have deleted some already; those come back
    // null and are skipped. The body runs before the members are destroyed, so the objects holder
    // still exists while the sprites go.
    ~SpriteRendererTest() override
    {
        for (InstanceID id : m_Sprites)
        {
            if (Object* sprite = DereferenceInstanceID(id))
            {
                DeleteObjectNow(sprite);
            }
        }
    }

    // A sprite whose render data holds `vertexCount` vertices (x = index) and `indexCount` indices.
    Sprite& MakeSprite(int32_t vertexCount, int32_t indexCount)
    {
        auto* sprite = static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemDefault));
        // The ID is kept rather than the pointer, since a pointer would dangle once a test deletes
        // the sprite itself.
        m_Sprites.push_back(sprite->GetInstanceID());
        SpriteRenderData& data = sprite->GetRenderDataForEdit();
        data.vertices.clear();
        data.indices.clear();
        for (int32_t i = 0; i < vertexCount; ++i)
        {
            data.vertices.push_back(SpriteVertex{Vector3f(float(i), 1.0f, 0.0f), Vector2f(0.25f, 0.75f)});
        }
        for (int32_t i = 0; i < indexCount; ++i)
        {
            // Indices wrap round the vertices so that each one stays in range: 4 vertices and 6
            // indices give 0, 1, 2, 3, 0, 1. Without vertices the index is 0, which avoids a
            // modulo by zero.
            data.indices.push_back(uint16_t(vertexCount > 0 ? i % vertexCount : 0));
        }
        return *sprite;
    }

    // Each call adds a renderer to a newly made object. A null sprite is passed on as instance ID
    // 0, which is how the tests get a renderer that has nothing to draw.
    SpriteRenderer& MakeRenderer(Sprite* sprite)
    {
        auto& renderer = static_cast<SpriteRenderer&>(objects.Add(objects.Make(true), SpriteRenderer::kClassID));
        renderer.SetSprite(sprite != nullptr ? sprite->GetInstanceID() : 0);
        return renderer;
    }

    // Runs RenderBatch over the renderers and answers the index counts of the batches drawn.
    std::vector<uint32_t> BatchIndexCounts(const std::vector<SpriteRenderer*>& renderers)
    {
        std::vector<BatchRenderObject> entries(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            entries[i].worldMatrix.SetIdentity();
            entries[i].renderer = renderers[i];
        }
        // Chunks drawn earlier in the same test are still in the list, so only those from this
        // position on belong to this call.
        const size_t before = device->GetDrawnChunks().size();
        // The first renderer draws the whole run, itself included, so the list passed in must not
        // be empty.
        renderers[0]->RenderBatch(entries.data(), int32_t(entries.size()), true, ShaderChannelBindings());
        std::vector<uint32_t> counts;
        for (size_t i = before; i < device->GetDrawnChunks().size(); ++i)
        {
            counts.push_back(device->GetDrawnChunks()[i].indexCount);
        }
        return counts;
    }

    // Declared ahead of the objects, so it is destroyed after them.
    RendererTestScene scene;
    RendererTestObjects objects;

private:
    // IDs of the sprites handed out by MakeSprite, including ones a test has since deleted.
    std::vector<InstanceID> m_Sprites;
};

TEST_F(SpriteRendererTest, RunsSplitIntoBatchesOfAtMost2048IndicesAndBelow65536Vertices)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> sprites; // (vertices, indices)
        // Expected index count of each batch, in drawing order.
        std::vector<uint32_t> batches;
    };

    // In the first case 1200 + 600 = 1800 indices fit, but another 300 would make 2100, over 2048,
    // so they open a second batch. In the second case 3000 indices exceed the limit by themselves
    // and are still drawn, as a batch of one. In the third, 40000 + 30000 = 70000 vertices could
    // not be addressed by 16-bit indices.
    const Case cases[] = {
        {"fits then overflows", {{800, 1200}, {400, 600}, {200, 300}}, {1800, 300}},
        {"a large sprite alone first", {{2000, 3000}, {800, 1200}, {400, 600}}, {3000, 1800}},
        // Vertex totals past 16-bit indices close the batch even with few indices.
        {"vertex limit", {{40000, 6}, {30000, 6}}, {6, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        for (const auto& [vertices, indices] : c.sprites)
        {
            // Sprites and renderers of earlier cases stay alive until the fixture is torn down;
            // they do not matter here, as only the renderers in this list are batched.
            renderers.push_back(&MakeRenderer(&MakeSprite(vertices, indices)));
        }
        EXPECT_EQ(BatchIndexCounts(renderers), c.batches);
    }
}

TEST_F(SpriteRendererTest, DestroyedSpriteNeitherSplitsNorDrawsAndBatchedSpritesWaitOnTheFence)
{
    Sprite& first = MakeSprite(4, 1200);
    Sprite& gone = MakeSprite(4, 600);
    Sprite& last = MakeSprite(4, 600);
    std::vector<SpriteRenderer*> renderers = {&MakeRenderer(&first), &MakeRenderer(&gone), &MakeRenderer(&last)};
    // The renderer still refers to the deleted sprite by ID. Were its 600 indices counted, the run
    // would total 2400, pass 2048 and split; a single batch of 1800 shows that they are ignored.
    DeleteObjectNow(&gone);
    EXPECT_EQ(BatchIndexCounts(renderers), std::vector<uint32_t>({1800}));

    // The batch's vertices are the first and last sprites' only.
    ASSERT_FALSE(device->GetDrawnChunks().empty());
    EXPECT_EQ(device->GetDrawnChunks().back().vertexCount, 8u);
    // Clears the calls made while drawing, so the one wait counted below comes from the deletion.
    device->ClearCallLog();
    // Drawing the batch left a fence on this sprite, and deleting it has to wait until that fence
    // has passed.
    DeleteObjectNow(&first);
    EXPECT_EQ(device->CountCalls("WaitOnCPUFence"), 1);
}

TEST_F(SpriteRendererTest, VertexColorBytesInGammaAndLinearSpace)
{
    const ColorRGBAf half(0.5f, 0.5f, 0.5f, 0.5f);
    // 0.5 x 255 = 127.5, which rounds to 128.
    EXPECT_EQ(ColorRGBA32::FromWord(SpriteVertexColor(half, kGammaColorSpace)), ColorRGBA32(128, 128, 128, 128));
    // The sRGB value 0.5 is about 0.214 in linear space, and 0.214 x 255 rounds to 55. Alpha is
    // not a colour channel and is not converted, so it stays 128.
    EXPECT_EQ(ColorRGBA32::FromWord(SpriteVertexColor(half, kLinearColorSpace)), ColorRGBA32(55, 55, 55, 128));
    // Out of range channels are clamped, the stored colour is not.
    EXPECT_EQ(ColorRGBA32::FromWord(SpriteVertexColor(ColorRGBAf(2.0f, -1.0f, 1.0f, 1.0f), kGammaColorSpace)),
              ColorRGBA32(255, 0, 255, 255));
}

TEST_F(SpriteRendererTest, SingleDrawStridesFollowTheChannelsWithTheTangentAlwaysWritten)
{
    SpriteRenderer& renderer = MakeRenderer(&MakeSprite(4, 6));
    renderer.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    struct Case
    {
        bool normal;
        bool tangent;
        uint32_t stride;
        // Zero can stand for none because the position occupies offset 0.
        uint32_t tangentOffset; // 0: none
    };

    // The smallest vertex is 12 bytes of position, 4 of colour and 8 for the texture coordinate,
    // 24 in all. A normal adds 12 bytes in front of the colour and a tangent adds 16 at the end,
    // so both together give 24 + 12 + 16 = 52, with the tangent at 36.
    const Case cases[] = {{false, false, 24, 0}, {true, false, 36, 0}, {true, true, 52, 36}, {false, true, 40, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stride);
        ShaderChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 0);
        if (c.normal)
        {
            bindings.Bind(kShaderChannelNormal, 1);
        }
        if (c.tangent)
        {
            bindings.Bind(kShaderChannelTangent, 2);
        }
        const size_t before = device->GetDrawnChunks().size();
        renderer.Render(0, bindings);
        // Stops the test if nothing was drawn, since the chunk read next would then be an older
        // one or none at all.
        ASSERT_EQ(device->GetDrawnChunks().size(), before + 1);
        const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
        EXPECT_EQ(chunk.stride, c.stride);
        EXPECT_EQ(chunk.vertexCount, 4u);
        EXPECT_EQ(chunk.indexCount, 6u);
        // The size is asserted before the copies below, which read at offsets worked out from the
        // stride.
        ASSERT_EQ(chunk.vertices.size(), size_t(c.stride) * 4);
        // Vertex 1: position (1, 1, 0), then the colour after the optional normal.
        float position[3];
        std::memcpy(position, chunk.vertices.data() + c.stride, sizeof(position));
        EXPECT_EQ(position[0], 1.0f);
        uint32_t color = 0;
        // The colour sits at 12 right after the position, or at 24 when a 12-byte normal comes
        // between them.
        std::memcpy(&color, chunk.vertices.data() + c.stride + (c.normal ? 24 : 12), 4);
        EXPECT_EQ(ColorRGBA32::FromWord(color), ColorRGBA32(255, 0, 0, 255));
        if (c.tangentOffset != 0)
        {
            float tangent[4];
            // Reads the tangent of vertex 3, the last one, so a tangent written for the first
            // vertex alone would not pass.
            std::memcpy(tangent, chunk.vertices.data() + 3 * c.stride + c.tangentOffset, sizeof(tangent));
            EXPECT_EQ(tangent[0], 1.0f);
            EXPECT_EQ(tangent[3], -1.0f);
        }
    }
}

TEST_F(SpriteRendererTest, NothingIsDrawnWithoutASpriteGeometryOrAChunk)
{
    SpriteRenderer& none = MakeRenderer(nullptr);
    // Has vertices but no indices, so there is no triangle to draw.
    SpriteRenderer& empty = MakeRenderer(&MakeSprite(4, 0));
    SpriteRenderer& refused = MakeRenderer(&MakeSprite(4, 6));
    const size_t before = device->GetDrawnChunks().size();
    none.Render(0, ShaderChannelBindings());
    empty.Render(0, ShaderChannelBindings());
    // The third renderer has a complete sprite; only the device's refusal to give a chunk keeps it
    // from drawing. The switch is turned back off straight after the call.
    device->SetDynamicChunksFail(true);
    refused.Render(0, ShaderChannelBindings());
    device->SetDynamicChunksFail(false);
    EXPECT_EQ(device->GetDrawnChunks().size(), before);
}

TEST_F(SpriteRendererTest, DefaultsMirroringBoundsAndThePropertyBlock)
{
    Sprite& sprite = MakeSprite(4, 6);
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    EXPECT_EQ(renderer.GetCastShadows(), 0);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(renderer.GetMaterialCount() >= 0, true);

    // A mirrored sprite keeps its winding: the transform type's low bits are always 2.
    RendererTestObjects::TransformOf(renderer).SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    renderer.GetWorldAABB();
    EXPECT_EQ(renderer.GetTransformType() & 7u, 2u);
    // Mirroring is in the transform, so the local bounds still match those of the sprite.
    EXPECT_EQ(renderer.GetLocalAABB().m_Extent.z, sprite.GetBounds().m_Extent.z);

    ASSERT_NE(renderer.GetPropertyBlock(), nullptr);
    // The hash stands for the content of the block, so comparing it later shows whether setting
    // the same sprite, or none, altered that content.
    const uint32_t hash = renderer.GetPropertyBlock()->GetHash();
    EXPECT_NE(renderer.GetPropertyBlock()->FindVector(FastPropertyName("_MainTex_TexelSize")), nullptr);
    renderer.SetSprite(sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetPropertyBlock()->GetHash(), hash);
    // Null keeps the old block but draws nothing.
    renderer.SetSprite(0);
    EXPECT_EQ(renderer.GetPropertyBlock()->GetHash(), hash);
    const size_t before = device->GetDrawnChunks().size();
    renderer.Render(0, ShaderChannelBindings());
    EXPECT_EQ(device->GetDrawnChunks().size(), before);
    // Without a sprite the world bounds shrink to zero size.
    EXPECT_EQ(renderer.GetWorldAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(SpriteRendererTest, RecordKeepsEveryFieldThroughEveryRead)
{
    Sprite& sprite = MakeSprite(4, 6);
    SpriteRenderer& source = MakeRenderer(&sprite);
    // Two channels lie outside 0 to 1 on purpose: they come back unchanged only if storing and
    // reading do not clamp the colour.
    source.SetColor(ColorRGBAf(0.25f, 2.0f, -1.0f, 0.5f));
    ExpectEveryReadKeeps(source, "SpriteRenderer", objects,
                         [&](SpriteRenderer& read)
                         {
                             EXPECT_EQ(read.GetSpriteReference().GetInstanceID(), sprite.GetInstanceID());
                             EXPECT_EQ(read.GetColor(), ColorRGBAf(0.25f, 2.0f, -1.0f, 0.5f));
                         });
    TypeTree tree;
    GenerateTypeTree(source, "SpriteRenderer", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    const size_t spriteField = dump.find("m_Sprite PPtr<Sprite>");
    EXPECT_NE(spriteField, std::string::npos) << dump;
    // The search begins at the sprite field, so it also proves that the colour is stored after it.
    EXPECT_NE(dump.find("m_Color ColorRGBA", spriteField), std::string::npos) << dump;
}

// The tree a file stores comes from the object's own type-tree transfer: rooted under the class,
// it describes the stored bytes, so a checked read against it gives every field back.
TEST_F(SpriteRendererTest, StoredFileTreeIsRootedUnderTheClassAndReadsBackChecked)
{
    Sprite& sprite = MakeSprite(4, 6);
    SpriteRenderer& source = MakeRenderer(&sprite);
    source.SetColor(ColorRGBAf(0.25f, 2.0f, -1.0f, 0.5f));
    // A count of two gives the read below something to restore besides the colour.
    source.SetMaterialCount(2);
    SerializedFileWriter writer;
    // The numbers 1 and 2 identify the objects inside the file and are used again below to ask for
    // the tree and the bytes.
    writer.AddObject(1, source);
    writer.AddObject(2, sprite);
    std::vector<uint8_t> bytes;
    // The game object and the materials are not in the file: they are written as none.
    CaptureReports([&] { ASSERT_TRUE(writer.WriteToMemory(bytes)); });
    SerializedFilePtr file(new SerializedFile());
    ASSERT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "sprite renderer"), nullptr, 0));
    const TypeTree* tree = file->GetTypeTreeOfObject(1);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->Root().FieldName(), "Base");
    EXPECT_STREQ(tree->Root().TypeName(), "SpriteRenderer");
    std::vector<std::string> fields;
    // Walks only the direct children of the root, not the fields nested inside them.
    for (TypeNodeCursor child = tree->Root().FirstChild(); child; child = child.NextSibling())
    {
        fields.push_back(child.FieldName());
    }
    // Asserted because the comparison below steps two places back from the end.
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields.front(), "m_GameObject");
    EXPECT_EQ(std::vector<std::string>(fields.end() - 2, fields.end()),
              (std::vector<std::string>{"m_Sprite", "m_Color"}));

    std::vector<uint8_t> stored;
    ASSERT_TRUE(file->ReadObjectBytes(1, stored));
    // Starts without the source's colour or material count, so the values checked below must come
    // from the stored bytes.
    SpriteRenderer& checked = MakeRenderer(nullptr);
    TransferTest::SafeRead(*tree, stored, kReadWriteFromSerializedFile | kSerializedFileTransfer,
                           [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    EXPECT_EQ(checked.GetColor(), ColorRGBAf(0.25f, 2.0f, -1.0f, 0.5f));
    EXPECT_EQ(checked.GetMaterialCount(), 2);
}

TEST_F(SpriteRendererTest, AnimationBindingSwapsTheSpriteOnObjectReferenceCurvesOnly)
{
    SpriteRendererAnimationBinding* binding = GetSpriteRendererAnimationBinding();
    ASSERT_NE(binding, nullptr);
    bool registered = false;
    for (const auto& registration : GetRendererTestAnimation().registrations)
    {
        // Class, binding kind and binding pointer must all match in one registration; matches
        // spread over several entries would not count.
        registered = registered || (registration.classID == SpriteRenderer::kClassID &&
                                    registration.bindingKind == 23 && registration.binding == binding);
    }
    EXPECT_TRUE(registered);

    struct Case
    {
        const char* attribute;
        bool objectReference;
        bool accepted;
    };

    // Both conditions have to hold: the colour is refused even as an object reference, and the
    // sprite is refused when the curve is not one.
    for (const Case& c : {Case{"m_Sprite", true, true}, Case{"m_Color", true, false}, Case{"m_Sprite", false, false}})
    {
        GenericBinding generic;
        EXPECT_EQ(binding->GenerateBinding(c.attribute, c.objectReference, generic), c.accepted)
            << c.attribute << " " << c.objectReference;
    }

    Sprite& sprite = MakeSprite(4, 6);
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    GenericBinding generic;
    // Asserted because BindValue below works from the binding filled in here.
    ASSERT_TRUE(binding->GenerateBinding("m_Sprite", true, generic));
    generic.isPPtrCurve = 1;
    BoundProperty bound;
    bound.target = &renderer;
    EXPECT_EQ(binding->BindValue(renderer, generic, bound), 213);
    // Writes through the bound property instead of calling SetSprite, then reads the ID back the
    // same way.
    binding->SetPPtrValue(bound, sprite.GetInstanceID());
    EXPECT_EQ(binding->GetPPtrValue(bound), sprite.GetInstanceID());
    EXPECT_NE(renderer.GetPropertyBlock(), nullptr);
}

TEST_F(SpriteRendererTest, DefaultMaterialLoaderWaitsForGraphics)
{
    bool listed = false;
    for (auto slot : GetGlobalCallbacks().graphicsInitialized.slots)
    {
        // Compares function addresses, so the loader counts as listed only if this very function
        // is in a slot.
        listed = listed || slot == &SpriteRenderer::LoadDefaultMaterial;
    }
    EXPECT_TRUE(listed);
    // Before graphics are initialised a new sprite renderer's slot holds none.
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    // Compares with the current default instead of a fixed ID, so the slot must agree with
    // whatever the loader has set so far.
    EXPECT_EQ(renderer.GetMaterialReference(0).GetInstanceID(), SpriteRenderer::GetDefaultMaterial().GetInstanceID());
}

TEST_F(SpriteRendererTest, ThePropertyBlockKeepsItsNamesAfterTheyAreHandedOutAnew)
{
    Sprite& sprite = MakeSprite(4, 6);
    // This renderer is made only so that the property names have been used once before an ID is
    // given to another name.
    MakeRenderer(&sprite);
    HandKeptPropertyIdToAnotherName(std::max(FastPropertyName("_MainTex"), FastPropertyName("_MainTex_TexelSize")));
    // Made after the IDs changed hands, so its block must be built with the IDs the names have
    // now.
    SpriteRenderer& renderer = MakeRenderer(&sprite);
    const MaterialPropertyBlock* block = renderer.GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->FindVector(FastPropertyName("_MainTex_TexelSize")), nullptr);
    const int32_t mainTex = FastPropertyName("_MainTex").index;
    // Searches the raw property list by name ID, because the texture is not a vector that
    // FindVector could return.
    EXPECT_TRUE(std::any_of(block->GetPropertiesBegin(), block->GetPropertiesBegin() + block->GetPropertyCount(),
                            [&](const auto& property) { return property.nameID == mainTex; }));
}
