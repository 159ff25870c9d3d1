/*
 * Exercises mesh renderers and mesh filters on a test device: which mesh gets drawn, how changes
 * to that mesh reach the renderer, and whether serialized records keep their values. Meshes are
 * linked by instance ID, and drawing is judged by comparing the device's drawn buffers or call log
 * around Render. The record tests give a filled object to ExpectEveryReadKeeps with a lambda that
 * checks the copy. They then work with a type tree, either checking its dumped layout or using it
 * to read bytes written under an older field name.
 */
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Binds the vertex channel alone, which is enough for the draws counted here.
ShaderChannelBindings MeshRendererTestBindings()
{
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    return bindings;
}

// The mesh filter's record as older files stored it, under the field's old name.
struct OldMeshFilterRecord
{
    PPtr<Vorla::GameObject> gameObject;
    PPtr<Mesh> mesh;

    // The same function feeds GenerateTypeTree and the binary writer, so the tree always describes
    // the bytes it is read with. Field order here is the byte order.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", 0x10041);
        // This name is what makes the record an old one: the tree carries it, and the read must
        // map it to the mesh reference of today's filter.
        transfer.Transfer(mesh, "m_LodMesh", 0x800);
    }
};

} // namespace

// Members are destroyed in reverse order, so the objects go before the scene, and both go before
// the device held by the base.
class MeshRendererTest : public MeshDeviceTest
{
public:
    RendererTestScene scene;
    RendererTestObjects objects;
};

TEST_F(MeshRendererTest, RendererAddedBesideAFilterDrawsTheFiltersMesh)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(6);
    Vorla::GameObject& gameObject = objects.Make(true);
    auto& filter = static_cast<MeshFilter&>(objects.Add(gameObject, MeshFilter::kClassID));
    // The mesh is set before the renderer exists, so the renderer can only learn of it while being
    // added to the object.
    filter.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    auto& renderer = static_cast<MeshRenderer&>(objects.Add(gameObject, MeshRenderer::kClassID));
    EXPECT_EQ(renderer.GetCachedMesh(), mesh.get());
    EXPECT_EQ(renderer.GetMeshID(), mesh->GetRuntimeHandle());
    // The filter and the renderer both refer to the mesh, yet it has just one registered user.
    EXPECT_EQ(mesh->GetUsers().size(), 1u);

    const size_t before = device->GetDrawnBuffers().size();
    renderer.Render(0, MeshRendererTestBindings());
    EXPECT_EQ(device->GetDrawnBuffers().size(), before + 1);

    // A property block reaches the device before the draw.
    renderer.GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Glow"), 2.0f);
    // Discards the calls logged so far, so the front of the next log belongs to the second Render.
    device->TakeCallLog();
    renderer.Render(0, MeshRendererTestBindings());
    const std::vector<std::string> log = device->TakeCallLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "ApplyShaderProperties");
    renderer.ClearPropertyBlock();
    // Clearing leaves no block at all, not an empty one.
    EXPECT_EQ(renderer.GetPropertyBlock(), nullptr);
}

TEST_F(MeshRendererTest, MeshMessagesReachTheRenderer)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(6);
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // Kept as a copy, so it still holds the old box after the bounds change.
    const AABB first = renderer.GetWorldAABB();
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(50, 50, 50)));
    // Tested before the world box is read again: the mesh change alone must mark it dirty.
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_NE(renderer.GetWorldAABB().m_Extent, first.m_Extent);
    EXPECT_EQ(renderer.GetWorldAABB().m_Extent, Vector3f(50, 50, 50));

    // Destroys the mesh while the renderer still refers to it. The renderer must drop its cached
    // pointer, draw nothing and report a box of zero extent.
    mesh.reset();
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    const size_t before = device->GetDrawnBuffers().size();
    renderer.Render(0, MeshRendererTestBindings());
    EXPECT_EQ(device->GetDrawnBuffers().size(), before);
    EXPECT_EQ(renderer.GetWorldAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(MeshRendererTest, RecordsKeepEveryFieldThroughEveryRead)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    MeshObjectPtr<Mesh> streams = MakeTriangleMesh(3);
    MeshRenderer& source = objects.MakeMeshRenderer(false);
    source.SetEnabled(false);
    source.SetCastShadows(3);
    source.SetReceiveShadows(false);
    // Index 0 is the baked lightmap and 1 the dynamic one. 300 does not fit in a byte, so a field
    // narrower than 16 bits would fail the check.
    source.SetLightmapIndex(7, 0);
    source.SetLightmapIndex(300, 1);
    source.SetLightmapST(Vector4f(2, 3, 0.5f, 0.25f), 0);
    source.SetLightmapST(Vector4f(4, 5, 0.75f, 0.125f), 1);
    source.SetMaterialCount(2);
    // 41, 43 and 45 belong to no object made here; the references only have to keep their IDs.
    source.SetMaterial(0, PPtr<Material>(41));
    source.SetMaterial(1, PPtr<Material>(43));
    source.SetSubsetIndex(1, 6);
    source.SetStaticBatchRoot(PPtr<Transform>(45));
    source.SetLightProbeUsage(0);
    source.SetReflectionProbeUsage(3);
    source.SetSortingLayerID(77);
    source.SetSortingOrder(-12);
    source.SetAdditionalVertexStreams(PPtr<Mesh>(streams->GetInstanceID()));

    ExpectEveryReadKeeps(source, "MeshRenderer", objects,
                         [&](MeshRenderer& read)
                         {
                             EXPECT_FALSE(read.GetEnabled());
                             EXPECT_EQ(read.GetCastShadows(), 3);
                             EXPECT_FALSE(read.GetReceiveShadows());
                             EXPECT_EQ(read.GetLightmapIndex(0), 7);
                             EXPECT_EQ(read.GetLightmapIndex(1), 300);
                             EXPECT_EQ(read.GetLightmapST(1), Vector4f(4, 5, 0.75f, 0.125f));
                             // An ASSERT inside the lambda leaves just the lambda, which is enough
                             // to keep the next line from reading past a short array.
                             ASSERT_EQ(read.GetMaterialCount(), 2);
                             EXPECT_EQ(read.GetMaterial(1), 43);
                             ASSERT_EQ(read.GetSubsetIndices().size(), 2u);
                             EXPECT_EQ(read.GetSubsetIndex(1), 6);
                             EXPECT_EQ(read.GetStaticBatchRoot().GetInstanceID(), 45);
                             EXPECT_EQ(read.GetLightProbeUsage(), 0);
                             EXPECT_EQ(read.GetReflectionProbeUsage(), 3);
                             EXPECT_EQ(read.GetSortingLayerID(), 77);
                             EXPECT_EQ(read.GetSortingOrder(), -12);
                             EXPECT_EQ(read.GetAdditionalVertexStreamsRef().GetInstanceID(), streams->GetInstanceID());
                         });

    TypeTree tree;
    GenerateTypeTree(source, "MeshRenderer", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    const char* expected[] = {
        "Base MeshRenderer",
        " m_Enabled bool 1 0x4001",
        " m_CastShadows UInt8 1 0x0",
        " m_ReceiveShadows bool 1 0x4000",
        " m_LightmapIndex UInt16 2 0x800001",
        " m_LightmapIndexDynamic UInt16 2 0x800001",
        " m_LightmapTilingOffset Vector4f 16 0xa00001",
        "  x float 4 0xa00001",
        " m_Materials vector -1 0x0",
        "   data PPtr<Material> 12 0x0",
        " m_SubsetIndices vector -1 0x1",
        "   data unsigned int 4 0x1",
        " m_StaticBatchRoot PPtr<Transform> 12 0x1",
        " m_UseLightProbes bool 1 0x4000",
        " m_ReflectionProbeUsage int 4 0x0",
        " m_ProbeAnchor PPtr<Transform> 12 0x4000",
        " m_SortingLayerID int 4 0x1",
        " m_SortingOrder SInt16 2 0x4001",
        " m_AdditionalVertexStreams PPtr<Mesh> 12 0x1",
    };
    // Each search starts at the last hit, which enforces field order but lets other lines stand
    // between, such as the y, z and w of the tiling offset. A missing line leaves the position
    // alone, so the lines after it are still checked.
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = dump.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << dump;
        at = found == std::string::npos ? at : found;
    }
}

TEST_F(MeshRendererTest, FilterRecordReadsTheOldFieldName)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    Vorla::GameObject& gameObject = objects.Make(false);
    auto& filter = static_cast<MeshFilter&>(objects.Add(gameObject, MeshFilter::kClassID));
    filter.SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    ExpectEveryReadKeeps(filter, "MeshFilter", objects,
                         [&](MeshFilter& read)
                         { EXPECT_EQ(read.GetSharedMeshRef().GetInstanceID(), mesh->GetInstanceID()); });

    OldMeshFilterRecord old;
    old.mesh = PPtr<Mesh>(mesh->GetInstanceID());
    TypeTree tree;
    GenerateTypeTree(old, "MeshFilter", tree, 0);
    // Written with the same flags, 0, as the tree above, so that layout and bytes agree.
    const std::vector<uint8_t> oldBytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    Vorla::GameObject& holder = objects.Make(false);
    auto& read = static_cast<MeshFilter&>(objects.Add(holder, MeshFilter::kClassID));
    // The read follows the old tree and not the filter's own layout, which is how the renamed
    // field can be found.
    TransferTest::SafeRead(tree, oldBytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "MeshFilter"); });
    EXPECT_EQ(read.GetSharedMeshRef().GetInstanceID(), mesh->GetInstanceID());
}
