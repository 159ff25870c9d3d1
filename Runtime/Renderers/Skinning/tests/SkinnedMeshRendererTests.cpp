/*
 * Drives the skinned mesh renderer through its life: mesh and bones set, bounds and world matrix
 * updated, visibility changed, a skinning job prepared, run and uploaded. Meshes come from one
 * builder with known positions and weights, so expected vertices are computed by hand beside the
 * code under test. Some tests call PrepareSkin and DeformSkinnedMesh themselves and read the
 * processor output; others call UpdateAllSkinnedMeshes and read the test device's vertex buffer.
 * The fixture supplies the job queue, scene and objects, while the animation and physics doubles
 * are reached through global accessors and must be reset after use.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A job queue for the test when the executable has none.
class SkinTestJobQueue
{
public:
    // Ownership is settled before anything is created: once CreateJobQueue has run, GetJobQueue
    // could no longer tell whose queue it is.
    SkinTestJobQueue()
        : m_Own(GetJobQueue() == nullptr)
    {
        if (m_Own)
        {
            CreateJobQueue(3);
        }
    }

    ~SkinTestJobQueue()
    {
        // A queue that was there beforehand belongs to the executable and is left running for
        // other tests.
        if (m_Own)
        {
            DestroyJobQueue();
        }
    }

    // A copy would carry m_Own along and destroy the same queue a second time.
    SkinTestJobQueue(const SkinTestJobQueue&) = delete;
    SkinTestJobQueue& operator=(const SkinTestJobQueue&) = delete;

private:
    bool m_Own;
};

// The defaults describe a fully skinned mesh: six vertices in two triangles, all three vertex
// channels and two bones. A test changes just the fields it is about.
struct SkinTestMeshOptions
{
    uint32_t vertices = 6;
    bool normals = true;
    bool tangents = true;
    uint32_t bones = 2;
    bool weights = true;
    uint32_t blendShapes = 0;
};

// Gives each vertex its own place, so a result read from the wrong vertex does not match: vertex 0
// is (0, 0, 1), vertex 1 is (1, 0.5, 0).
Vector3f SkinTestPosition(uint32_t i)
{
    return Vector3f(float(i), 0.5f * float(i), -float(i) + 1.0f);
}

// Vertex i at SkinTestPosition(i), normal (0, 1, 0), tangent (1, 0, 0, -1); bone weights 0.75 on
// bone i % bones and 0.25 on the next; identity bind poses; channel c of the blend shapes moves
// vertex 0 by (c + 1, 0, 0) at full weight 100.
MeshObjectPtr<Mesh> MakeSkinTestMesh(const SkinTestMeshOptions& options)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    uint32_t mask = 1u << kShaderChannelVertex;
    mask |= options.normals ? 1u << kShaderChannelNormal : 0;
    mask |= options.tangents ? 1u << kShaderChannelTangent : 0;
    // Count and channels come first, because the channel pointers used below refer to the storage
    // this call lays out.
    mesh->SetVertexCountAndChannels(options.vertices, mask);
    const auto write = [&](int channel, int dimension, const float* value, uint32_t i)
    {
        // The channels may share a stream, so a value is found by the stride the mesh reports and
        // not by its own size: vertex i lies i * stride bytes after the channel's first value.
        MeshChannelPointer p = mesh->GetChannelPointer(channel, kChannelFormatFloat, uint8_t(dimension));
        std::memcpy(p.pointer + size_t(i) * p.stride, value, size_t(dimension) * 4);
    };
    for (uint32_t i = 0; i < options.vertices; ++i)
    {
        const Vector3f p = SkinTestPosition(i);
        const float position[3] = {p.x, p.y, p.z};
        write(kShaderChannelVertex, 3, position, i);
        const float normal[3] = {0, 1, 0};
        const float tangent[4] = {1, 0, 0, -1};
        if (options.normals)
        {
            write(kShaderChannelNormal, 3, normal, i);
        }
        if (options.tangents)
        {
            write(kShaderChannelTangent, 4, tangent, i);
        }
    }
    std::vector<uint16_t> triangles;
    // Takes whole triples and leaves a remainder out: six vertices give triangles at 0 and 3,
    // eight would still give two.
    for (uint32_t i = 0; i + 2 < options.vertices; i += 3)
    {
        triangles.insert(triangles.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    }
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
    std::vector<Matrix4x4f> poses(options.bones);
    for (Matrix4x4f& pose : poses)
    {
        pose.SetIdentity();
    }
    mesh->SetBindPoses(poses.data(), options.bones);
    // The bone test also protects the i % options.bones below from dividing by zero.
    if (options.weights && options.bones > 0)
    {
        std::vector<BoneInfluence> weights(options.vertices);
        for (uint32_t i = 0; i < options.vertices; ++i)
        {
            weights[i].weight[0] = 0.75f;
            weights[i].weight[1] = 0.25f;
            // With two bones, even vertices lean on bone 0 and odd ones on bone 1. The expected
            // values in the tests rely on this alternation.
            weights[i].boneIndex[0] = int32_t(i % options.bones);
            weights[i].boneIndex[1] = int32_t((i + 1) % options.bones);
        }
        mesh->SetBoneWeights(weights.data(), options.vertices);
    }
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (uint32_t c = 0; c < options.blendShapes; ++c)
    {
        const std::string name = "shape" + std::to_string(c);
        MeshBlendShapeChannel channel;
        channel.name = SharedString(name.c_str());
        // Hashed from the same text as the name, so a look-up by hash and one by name reach the
        // same channel.
        channel.nameHash = ComputeCRC32(name.data(), name.size());
        // Each channel has a single frame, so frame c is also shape c and the two arrays grow in
        // step.
        channel.frameIndex = int32_t(c);
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(float(c + 1), 0, 0);
        vertex.index = 0;
        MeshBlendShape shape;
        // Taken before the vertex is appended, so it is the index that vertex will get.
        shape.firstVertex = uint32_t(shapes.vertices.size());
        shape.vertexCount = 1;
        shapes.vertices.push_back(vertex);
        shapes.shapes.push_back(shape);
        shapes.fullWeights.push_back(100.0f);
    }
    mesh->RecalculateBounds();
    return mesh;
}

// A physics module whose only cloth keeps the vertices it is handed and answers fixed bounds.
class SkinTestClothPhysics final : public IPhysics
{
public:
    void* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }

    void* CreateCollisionMeshFromBakedData(bool, const void*, size_t) override { return nullptr; }

    // The collision mesh functions do nothing here; the cloth functions below are the part these
    // tests exercise.
    void ReleaseTriangleMesh(void*) override {}

    void ReleaseConvexMesh(void*) override {}

    // Records what arrives and copies the vertex bytes, so a test can inspect them after the
    // caller has moved on. The cloth handle is stored for comparison and never dereferenced.
    void SetClothSkinnedVertices(void* cloth, const void* vertices, const void* normals, const void*, int32_t stride,
                                 int32_t vertexCount, bool firstTime) override
    {
        lastCloth = cloth;
        handedNormals = normals != nullptr;
        handedStride = stride;
        handedCount = vertexCount;
        firstTimes += firstTime ? 1 : 0;
        // The copy spans whole strides, normals and tangents included: six vertices of 40 bytes
        // make 240.
        handed.assign(static_cast<const uint8_t*>(vertices),
                      static_cast<const uint8_t*>(vertices) + size_t(stride) * size_t(vertexCount));
    }

    bool GetClothWorldBounds(void*, AABB& bounds) override
    {
        // A centre the test mesh would not produce, so finding it in the renderer proves that the
        // bounds came from the cloth.
        bounds = AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
        return true;
    }

    void* lastCloth = nullptr;
    bool handedNormals = false;
    int32_t handedStride = 0;
    int32_t handedCount = 0;
    // Counts just the calls flagged as first, so the ordinary cloth passes leave it unchanged.
    int firstTimes = 0;
    std::vector<uint8_t> handed;
};

// PrepareSkin leaves the job to its caller, and it goes back through the same function as a plain
// deformation record.
struct SkinJobDeleter
{
    void operator()(SkinningJob* job) const { DeleteSkinMeshInfo(job); }
};

using SkinJobPtr = std::unique_ptr<SkinningJob, SkinJobDeleter>;

// Copies the bytes instead of casting the pointer, so the source needs no float alignment.
std::vector<float> SkinTestFloats(const void* bytes, size_t count)
{
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes, count * 4);
    return out;
}
} // namespace

class SkinnedMeshRendererTest : public MeshDeviceTest
{
public:
    // The animation double is shared between tests; a skeleton left in it could bind renderers of
    // the next test. It is cleared before the base class takes down the device.
    void TearDown() override
    {
        GetRendererTestAnimation().ClearSkeleton();
        MeshDeviceTest::TearDown();
    }

    // Each call makes a new game object, so renderers in one test do not share a transform. The
    // cast relies on the class ID passed to Add.
    SkinnedMeshRenderer& MakeRenderer(bool active = true)
    {
        return static_cast<SkinnedMeshRenderer&>(objects.Add(objects.Make(active), SkinnedMeshRenderer::kClassID));
    }

    // Two bone game objects, the first moved by (5, 0, 0), the second scaled by 2.
    dynamic_array<PPtr<Transform>> MakeBones(Vorla::GameObject*& first, Vorla::GameObject*& second)
    {
        // The two objects are handed out as well, so that a test can move or destroy a bone after
        // the renderer has been given its references.
        first = &objects.Make(true);
        second = &objects.Make(true);
        RendererTestObjects::TransformOf(*first->GetTransform()).SetLocalPosition(Vector3f(5, 0, 0));
        RendererTestObjects::TransformOf(*second->GetTransform()).SetLocalScale(Vector3f(2, 2, 2));
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        // The list holds instance IDs and not addresses, so a destroyed bone turns into a
        // reference that does not resolve.
        bones.push_back(PPtr<Transform>(first->GetTransform()->GetInstanceID()));
        bones.push_back(PPtr<Transform>(second->GetTransform()->GetInstanceID()));
        return bones;
    }

    // Members are destroyed in reverse order: objects first, then the scene, then the queue. The
    // renderers are therefore gone before the queue they may have used.
    SkinTestJobQueue queue;
    RendererTestScene scene;
    RendererTestObjects objects;
};

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsReadMissingAsZeroGrowOnWriteAndRefuseOutOfRange)
{
    SkinTestMeshOptions options;
    options.blendShapes = 3;
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh(options);
    SkinnedMeshRenderer& renderer = MakeRenderer();
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    EXPECT_EQ(renderer.GetBlendShapeCount(), 3);
    // No weight has been written yet; a valid channel without a stored weight reads as 0.
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 0.0f);
    // One write grows the array to the mesh's channel count of 3, not just to index 1.
    renderer.SetBlendShapeWeight(1, 40.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u);
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 40.0f);

    struct Case
    {
        int32_t index;
        const char* report;
    };

    // The two indices just outside the range 0 to 2. The report quotes the channel count as the
    // size.
    const Case cases[] = {{-1, "Array index (-1) is out of bounds (size=3)"},
                          {3, "Array index (3) is out of bounds (size=3)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        const std::string reports = CaptureReports([&] { renderer.SetBlendShapeWeight(c.index, 1.0f); });
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        EXPECT_EQ(renderer.GetBlendShapeWeight(c.index), 0.0f);
    }
    // The refused writes must not have grown the array either.
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u);
}

TEST_F(SkinnedMeshRendererTest, ActiveBlendShapesEndAtTheLastWeightAboveTheThreshold)
{
    SkinTestMeshOptions options;
    options.blendShapes = 4;
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh(options);
    SkinnedMeshRenderer& renderer = MakeRenderer();
    Vorla::GameObject *first = nullptr, *second = nullptr;
    renderer.SetBones(MakeBones(first, second));
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));

    struct Case
    {
        std::vector<float> weights;
        int32_t active;
    };

    // The count runs up to the last weight that matters and so includes zeros before it: {0, 0,
    // 20} gives 3. In the first case 0.00005 is too small to count, which leaves 1.
    const Case cases[] = {{{0.5f, 0.00005f, 0, 0}, 1}, {{0, 0, 0}, 0}, {{0, 0, 20}, 3}, {{}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.active);
        // All four weights are written in each case because the renderer is reused; a weight left
        // from the case before could raise the count.
        for (int32_t i = 0; i < 4; ++i)
        {
            renderer.SetBlendShapeWeight(i, size_t(i) < c.weights.size() ? c.weights[size_t(i)] : 0.0f);
        }
        SkinJobPtr job(PrepareSkin(renderer, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr));
        ASSERT_NE(job, nullptr);
        // The job carries just the leading weights that are needed, while the bone count stays at
        // 2 whatever the weights are.
        EXPECT_EQ(job->blendShapeCount, c.active);
        EXPECT_EQ(job->boneCount, 2);
    }
}

TEST_F(SkinnedMeshRendererTest, TransformKindFollowsTheBonesPerVertexAndTheRootScale)
{
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinTestMeshOptions unweighted;
    unweighted.weights = false;
    unweighted.blendShapes = 1;
    MeshObjectPtr<Mesh> shapesOnly = MakeSkinTestMesh(unweighted);

    struct Case
    {
        const char* name;
        Mesh* mesh;
        int32_t quality;
        Vector3f scale;
        TransformType kind;
        bool fullMatrix;
    };

    // The kind is 0 without scale, 1 for a uniform and 2 for a non-uniform one. Skinning with two
    // or more bones per vertex gives 2 even when the root is unscaled, as blended bones may
    // stretch the mesh. The mesh without bone weights takes its kind from the root's scale alone.
    const Case cases[] = {
        {"one bone keeps the kind", mesh.get(), 1, Vector3f(1, 1, 1), 0, false},
        {"two bones add the non-uniform bit", mesh.get(), 2, Vector3f(1, 1, 1), 2, false},
        {"four bones add the non-uniform bit", mesh.get(), 4, Vector3f(1, 1, 1), 2, false},
        {"a skinned mesh under a scaled root drops the scale", mesh.get(), 1, Vector3f(2, 2, 2), 0, false},
        {"no bone weights under a uniform scale", shapesOnly.get(), 1, Vector3f(2, 2, 2), 1, true},
        {"no bone weights under a non-uniform scale", shapesOnly.get(), 1, Vector3f(2, 1, 1), 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, so no transform or bounds state carries over from the one
        // before.
        SkinnedMeshRenderer& renderer = MakeRenderer();
        Transform& root = RendererTestObjects::TransformOf(renderer);
        root.SetLocalScale(c.scale);
        root.SetLocalPosition(Vector3f(1, 2, 3));
        renderer.SetQuality(c.quality);
        renderer.SetMesh(PPtr<Mesh>(c.mesh->GetInstanceID()));
        renderer.UpdateTransformInfo();
        EXPECT_EQ(renderer.GetTransformType(), c.kind);
        // A skinned mesh under scale 2 has 1 here because the scale is left out of its world
        // matrix; the mesh without weights keeps the full 2. The position survives either way, as
        // the next check shows.
        EXPECT_EQ(renderer.GetWorldMatrix().Get(0, 0), c.fullMatrix ? c.scale.x : 1.0f);
        EXPECT_EQ(renderer.GetWorldMatrix().Get(1, 3), 2.0f);
    }
}

TEST_F(SkinnedMeshRendererTest, WithoutAMeshNothingDrawsAndTheStoredBoundsStayDirty)
{
    SkinnedMeshRenderer& renderer = MakeRenderer();
    // Starts from bounds that are not empty, so the zeros below must come from the update and not
    // from the initial state.
    renderer.SetStoredAABB(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetStoredAABB().m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetStoredAABB().m_Center, Vector3f(0, 0, 0));
    // Staying dirty lets the bounds be worked out once a mesh arrives; clearing the flag here
    // would freeze the empty box.
    EXPECT_TRUE(renderer.IsStoredAABBDirty());
    device->ClearCallLog();
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    renderer.Render(0, bindings);
    // Even with a valid channel binding, drawing without a mesh must issue nothing and create no
    // vertex buffer.
    EXPECT_EQ(device->GetFrameStats().m_Draw.drawCalls, 0);
    EXPECT_EQ(renderer.GetVertexBuffer(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, StoredBoundsComeFromTheBonesOnce)
{
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinnedMeshRenderer& renderer = MakeRenderer();
    Vorla::GameObject *first = nullptr, *second = nullptr;
    renderer.SetBones(MakeBones(first, second));
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.UpdateTransformInfo();
    // The first update fills the bounds and clears the flag, which is why the later update leaves
    // them as they are.
    EXPECT_FALSE(renderer.IsStoredAABBDirty());
    const AABB stored = renderer.GetStoredAABB();
    // Every skinned vertex lies inside: bone 0 moves by 5, bone 1 doubles.
    MinMaxAABB expected;
    // With two bones each vertex is weighted to both, so both images of each vertex belong in the
    // box. In x the first bone gives 5 to 10 and the second 0 to 10, so the box runs from 0 to 10;
    // its largest y is 2 * 2.5 = 5.
    for (uint32_t i = 0; i < 6; ++i)
    {
        const Vector3f p = SkinTestPosition(i);
        expected.Encapsulate(p + Vector3f(5, 0, 0));
        expected.Encapsulate(p * 2.0f);
    }
    EXPECT_NEAR(stored.GetMin().x, expected.m_Min.x, 1e-4f);
    EXPECT_NEAR(stored.GetMax().x, expected.m_Max.x, 1e-4f);
    EXPECT_NEAR(stored.GetMax().y, expected.m_Max.y, 1e-4f);
    // Moving a bone leaves the stored bounds alone unless they update off screen.
    RendererTestObjects::TransformOf(*first->GetTransform()).SetLocalPosition(Vector3f(50, 0, 0));
    renderer.UpdateTransformInfo();
    // Vertices on the moved bone now reach x = 55, yet the stored box still ends at 10.
    EXPECT_EQ(renderer.GetStoredAABB().GetMax().x, stored.GetMax().x);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.UpdateTransformInfo();
    // Updating off screen measures the bones anew: vertex 5 at x = 5 plus the move of 50 gives 55.
    EXPECT_GT(renderer.GetLocalAABB().GetMax().x, 50.0f);
}

TEST_F(SkinnedMeshRendererTest, VisibilityMovesTheRendererInAndOutOfTheDeformList)
{
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinnedMeshRenderer& renderer = MakeRenderer();
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // Setting a mesh is not enough to enter the list; becoming visible is what adds the renderer.
    EXPECT_FALSE(renderer.IsInSkinnedList());
    renderer.BecameVisible();
    EXPECT_TRUE(renderer.IsInSkinnedList());
    EXPECT_TRUE(renderer.IsSkinDirty());
    renderer.BecameInvisible();
    EXPECT_FALSE(renderer.IsInSkinnedList());
    renderer.SetEnabled(false);
    // Visibility is reported while the renderer is disabled and must not add it.
    renderer.BecameVisible();
    EXPECT_FALSE(renderer.IsInSkinnedList()) << "disabled";
    renderer.SetEnabled(true);
    // The renderer is still marked visible from the call above, so bringing the registration up to
    // date puts it back without another BecameVisible.
    renderer.UpdateSceneRegistration();
    EXPECT_TRUE(renderer.IsInSkinnedList());
    SkinnedMeshRenderer& inactive = MakeRenderer(false);
    inactive.BecameVisible();
    EXPECT_FALSE(inactive.IsInSkinnedList()) << "inactive game object";
    // Leaving the list on deactivation matters because the list would otherwise go on deforming a
    // renderer whose object is switched off.
    renderer.HandleDeactivation(0);
    EXPECT_FALSE(renderer.IsInSkinnedList());
}

TEST_F(SkinnedMeshRendererTest, BadBoneDataMakesNoJob)
{
    Vorla::GameObject *first = nullptr, *second = nullptr;
    const dynamic_array<PPtr<Transform>> bones = MakeBones(first, second);
    {
        SCOPED_TRACE("a bone index reaching the bind-pose count");
        SkinTestMeshOptions options;
        MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh(options);
        Matrix4x4f pose;
        pose.SetIdentity();
        // Cuts the two bind poses down to one while the weights still name bone 1. The highest
        // valid index is now 0, so the skinning would read a matrix that does not exist.
        mesh->SetBindPoses(&pose, 1);
        SkinnedMeshRenderer& renderer = MakeRenderer();
        renderer.SetBones(bones);
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        SkinningJob* job = nullptr;
        const std::string reports =
            CaptureReports([&] { job = PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr); });
        // Nothing is prepared at all here, unlike the last case of this test, where a copy without
        // skinning remains possible.
        EXPECT_EQ(job, nullptr);
        EXPECT_NE(reports.find("Bone influences do not match bones."), std::string::npos) << reports;
    }
    {
        SCOPED_TRACE("fewer bone transforms than bind poses");
        MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
        SkinnedMeshRenderer& renderer = MakeRenderer();
        dynamic_array<PPtr<Transform>> one(kMemTempAlloc);
        // One transform for two bind poses: the second pose has no bone to go with, and no job
        // comes back.
        one.push_back(bones[0]);
        renderer.SetBones(one);
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        EXPECT_EQ(PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr), nullptr);
    }
    {
        SCOPED_TRACE("bone-name hashes and bind poses differ in count");
        MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
        const uint32_t hashes[1] = {7};
        // One hash against two bind poses. No bone transforms are set, so the renderer depends on
        // the hashes for its bones.
        mesh->SetBoneNameHashes(hashes, 1);
        SkinnedMeshRenderer& renderer = MakeRenderer();
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        SkinningJob* job = nullptr;
        const std::string reports =
            CaptureReports([&] { job = PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr); });
        // Takes ownership before the first assertion, so the job is released even when ASSERT_NE
        // leaves the test early.
        SkinJobPtr owned(job);
        ASSERT_NE(job, nullptr) << "the unskinned copy still goes through";
        EXPECT_EQ(job->boneCount, 0);
        EXPECT_NE(reports.find("Bones do not match bindpose."), std::string::npos) << reports;
    }
}

TEST_F(SkinnedMeshRendererTest, ProcessorSkinningUsesTheBonesAndADestroyedBoneIsTheIdentity)
{
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinnedMeshRenderer& renderer = MakeRenderer();
    Vorla::GameObject *first = nullptr, *second = nullptr;
    renderer.SetBones(MakeBones(first, second));
    renderer.SetQuality(4);
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // Prepares and runs a new job on each call, so a bone destroyed between two calls shows in the
    // second result.
    const auto skinned = [&](uint32_t vertex)
    {
        SkinJobPtr job(PrepareSkin(renderer, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr));
        // ASSERT_NE returns without a value and cannot be used in a lambda that returns one, hence
        // the expectation and the explicit way out.
        EXPECT_NE(job, nullptr);
        if (job == nullptr)
        {
            return Vector3f();
        }
        EXPECT_TRUE(job->hasNormals);
        EXPECT_TRUE(job->hasTangents);
        DeformSkinnedMesh(*job);
        Vector3f p;
        // The position is the first 12 bytes of an output vertex, and outStride is the step from
        // one vertex to the next.
        std::memcpy(&p, renderer.GetProcessorOutput().data() + size_t(vertex) * size_t(job->outStride), 12);
        return p;
    };
    const Vector3f p0 = SkinTestPosition(0);
    const Vector3f p1 = SkinTestPosition(1);
    // Vertex 0: 0.75 on bone 0 (moved by 5), 0.25 on bone 1 (doubled); vertex 1 the other way.
    const Vector3f expected0 = (p0 + Vector3f(5, 0, 0)) * 0.75f + p0 * 2.0f * 0.25f;
    const Vector3f expected1 = p1 * 2.0f * 0.75f + (p1 + Vector3f(5, 0, 0)) * 0.25f;
    // Vertex 0 is (0, 0, 1): x = (0 + 5) * 0.75 + 0 * 2 * 0.25 = 3.75. Vertex 1 has y = 0.5,
    // giving 0.5 * 2 * 0.75 + 0.5 * 0.25 = 0.875.
    EXPECT_NEAR(skinned(0).x, expected0.x, 1e-5f);
    EXPECT_NEAR(skinned(1).y, expected1.y, 1e-5f);
    // The renderer still lists this bone, but the reference no longer resolves. The identity
    // stands in for it as long as another bone is alive; once none is left, no job is made.
    objects.Destroy(*second);
    EXPECT_NEAR(skinned(0).x, ((p0 + Vector3f(5, 0, 0)) * 0.75f + p0 * 0.25f).x, 1e-5f);
    objects.Destroy(*first);
    EXPECT_EQ(PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr), nullptr) << "no bone resolves";
}

TEST_F(SkinnedMeshRendererTest, WithoutBonesOrActiveShapesTheFirstStreamReachesTheVertexBufferUnchanged)
{
    SkinTestMeshOptions options;
    options.bones = 0;
    options.weights = false;
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh(options);
    SkinnedMeshRenderer& renderer = MakeRenderer();
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // UpdateAllSkinnedMeshes works through the list of visible renderers, so without this call the
    // buffer would stay unfilled.
    renderer.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    device->ClearCallLog();
    renderer.Render(0, bindings);
    ASSERT_NE(renderer.GetVertexBuffer(), nullptr);
    const std::vector<uint8_t>& bytes = static_cast<const TestVertexBuffer*>(renderer.GetVertexBuffer())->bytes;
    const VertexData& data = mesh->GetVertexData();
    // The buffer must hold exactly the mesh's first stream, vertex count times stride, before its
    // bytes can be compared.
    ASSERT_EQ(bytes.size(), size_t(data.GetVertexCount()) * data.GetStream(0).stride);
    EXPECT_EQ(std::memcmp(bytes.data(), data.GetDataPtr() + data.GetStream(0).offset, bytes.size()), 0);
    EXPECT_EQ(device->GetFrameStats().m_Draw.drawCalls, 1);
}

TEST_F(SkinnedMeshRendererTest, AThousandRenderersDeformOnWorkersLikeThePlainKernels)
{
    SkinTestMeshOptions options;
    options.vertices = 30;
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh(options);
    Vorla::GameObject *first = nullptr, *second = nullptr;
    const dynamic_array<PPtr<Transform>> bones = MakeBones(first, second);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 1000; ++i)
    {
        SkinnedMeshRenderer& renderer = MakeRenderer();
        renderer.SetBones(bones);
        renderer.SetQuality(2);
        // All renderers share the two bones and differ in their own height. A job that wrote into
        // another renderer's buffer would therefore be off in y.
        RendererTestObjects::TransformOf(renderer).SetLocalPosition(Vector3f(0, float(i), 0));
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer.BecameVisible();
        renderers.push_back(&renderer);
    }
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    // The deformation may still be writing on worker threads; the buffers can be read once the
    // pending writes have ended.
    device->EndAllAsyncVertexWrites();
    const Matrix4x4f bone0 = RendererTestObjects::TransformOf(*first->GetTransform()).GetLocalToWorldMatrix();
    const Matrix4x4f bone1 = RendererTestObjects::TransformOf(*second->GetTransform()).GetLocalToWorldMatrix();
    const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
    // Position, normal and tangent take 12 + 12 + 16 bytes. The ten floats read for each vertex
    // below depend on this layout.
    ASSERT_EQ(stride, 40u);
    int mismatches = 0;
    for (size_t r = 0; r < renderers.size(); ++r)
    {
        ASSERT_NE(renderers[r]->GetVertexBuffer(), nullptr);
        const std::vector<uint8_t>& bytes =
            static_cast<const TestVertexBuffer*>(renderers[r]->GetVertexBuffer())->bytes;
        ASSERT_EQ(bytes.size(), size_t(stride) * options.vertices);
        // The root sits at (0, r, 0): poses are brought into its space.
        Matrix4x4f root;
        root.SetIdentity();
        // The inverse of a root that is merely moved: taking r off y turns world positions into
        // the renderer's space.
        root.Get(1, 3) = -float(r);
        for (uint32_t v = 0; v < options.vertices; ++v)
        {
            // Picks the heavier bone as MakeSkinTestMesh does: even vertices have 0.75 on bone 0,
            // odd ones on bone 1. The bind poses are the identity and drop out.
            const Matrix4x4f& a = (v % 2) == 0 ? bone0 : bone1;
            const Matrix4x4f& b = (v % 2) == 0 ? bone1 : bone0;
            const Vector3f p = SkinTestPosition(v);
            // For vertex 0 of renderer 3 this gives x = 5 * 0.75 = 3.75, y = -3 and z = 1 * 0.75 +
            // 2 * 0.25 = 1.25.
            const Vector3f expected = root.MultiplyPoint3(a.MultiplyPoint3(p) * 0.75f + b.MultiplyPoint3(p) * 0.25f);
            // Directions skip the root, which has a translation and nothing else. They are not
            // normalised: for vertex 0 the normal's y is 0.75 + 2 * 0.25 = 1.25.
            const Vector3f normal =
                a.MultiplyVector3(Vector3f(0, 1, 0)) * 0.75f + b.MultiplyVector3(Vector3f(0, 1, 0)) * 0.25f;
            const Vector3f tangent =
                a.MultiplyVector3(Vector3f(1, 0, 0)) * 0.75f + b.MultiplyVector3(Vector3f(1, 0, 0)) * 0.25f;
            const std::vector<float> got = SkinTestFloats(bytes.data() + size_t(v) * stride, 10);
            // The tangent's fourth component is not blended and keeps the mesh's -1.
            const float want[10] = {expected.x, expected.y, expected.z, normal.x,  normal.y,
                                    normal.z,   tangent.x,  tangent.y,  tangent.z, -1.0f};
            for (int k = 0; k < 10; ++k)
            {
                // Differences are counted and checked once at the end, since 1000 * 30 * 10 floats
                // could otherwise flood the log. The tolerance grows with the value, to about
                // 0.001 for y near -999.
                mismatches += std::fabs(got[size_t(k)] - want[k]) > 1e-6f * (1.0f + std::fabs(want[k])) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SkinnedMeshRendererTest, AnimatorBindingMapsTheSkeletonAndUnbindsOnItsEvent)
{
    RendererTestAnimation& animation = GetRendererTestAnimation();
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    const uint32_t hashes[2] = {111, 222};
    // The renderer gets no bone transforms in this test, so these hashes and the animator's
    // skeleton are its source of poses.
    mesh->SetBoneNameHashes(hashes, 2);
    mesh->SetRootBoneNameHash(999);
    Vorla::GameObject& top = objects.Make(true);
    Vorla::Component& animator = objects.Add(top, SkinnedMeshRenderer::kAnimatorClassID);
    SkinnedMeshRenderer& renderer = MakeRenderer();
    // Puts the animator's transform above the renderer's, as in a character whose meshes are
    // children of the animated object.
    RendererTestObjects::TransformOf(renderer).SetParent(&RendererTestObjects::TransformOf(animator));
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // Maps a bone-name hash to its index in the skeleton. The root 999 and the bone 111 are there,
    // while 222 is left out on purpose.
    animation.skeleton = {{999, 0}, {111, 1}};
    {
        SCOPED_TRACE("the avatar lacks a bone");
        SkinJobPtr job(PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr));
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->boneCount, 0) << "not skinned";
        // One missing bone drops the whole mapping instead of leaving it half filled, but the
        // animator stays bound.
        EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
        EXPECT_EQ(renderer.GetBoundAnimator(), &animator);
    }
    animation.skeleton[222] = 2;
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 10;
    Matrix4x4f still;
    still.SetIdentity();
    // Poses are ordered by skeleton index, not by mesh bone: mesh bone 0 has hash 111, which leads
    // to index 1, the moved pose.
    animation.skeletonPoses = {still, moved, still};
    {
        SCOPED_TRACE("binding is tried again at the next preparation");
        SkinJobPtr job(PrepareSkin(renderer, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr));
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->boneCount, 2);
        EXPECT_EQ(renderer.GetSkeletonIndices().size(), 2u);
        // Entry 1 belongs to the mesh's second hash, 222, whose skeleton index is 2.
        EXPECT_EQ(renderer.GetSkeletonIndices()[1], 2);
        DeformSkinnedMesh(*job);
        Vector3f p;
        std::memcpy(&p, renderer.GetProcessorOutput().data(), 12);
        // Vertex 0 starts at x = 0 and ends at 0.75 * 10 = 7.5; the remaining 0.25 lies on a pose
        // that does not move.
        EXPECT_NEAR(p.x, SkinTestPosition(0).x + 0.75f * 10, 1e-5f) << "vertex 0 is 0.75 on skeleton bone 1";
    }
    animator.InvokeEventCallbacks(SkinnedMeshRenderer::kAnimatorClearedBindingsEvent);
    EXPECT_EQ(renderer.GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    {
        SCOPED_TRACE("an animator going away unbinds too");
        // Preparing a job binds the animator again after the event above. The next assertion
        // confirms it, as the unbinding would otherwise prove nothing.
        SkinJobPtr job(PrepareSkin(renderer, kSkinKeepVertexBuffer, nullptr));
        ASSERT_EQ(renderer.GetBoundAnimator(), &animator);
        animator.InvokeEventCallbacks(kObjectWillBeDestroyed);
        EXPECT_EQ(renderer.GetBoundAnimator(), nullptr);
    }
    // The test objects go child first; the hierarchy is undone before.
    RendererTestObjects::TransformOf(renderer).SetParent(nullptr);
}

TEST_F(SkinnedMeshRendererTest, RecordKeepsItsFieldsThroughEveryRead)
{
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinnedMeshRenderer& source = MakeRenderer(false);
    source.SetQuality(2);
    source.SetUpdateWhenOffscreen(true);
    source.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    // Plain numbers are enough as references here, since the test compares the stored IDs and does
    // not resolve them.
    bones.push_back(PPtr<Transform>(41));
    bones.push_back(PPtr<Transform>(42));
    source.SetBones(bones);
    source.SetRootBone(PPtr<Transform>(43));
    source.SetStoredAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    source.SetStoredAABBDirty(false);
    TypeTree tree;
    GenerateTypeTree(source, "SkinnedMeshRenderer", tree, 0);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
    // Walking the type tree over the written data must use up all its bytes, so tree and writer
    // agree on the size of the record.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The swap is done on a copy, steered by the type tree, because the original bytes are still
    // needed for the binary and the checked read.
    std::vector<uint8_t> swappedBytes = bytes;
    EXPECT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    SkinnedMeshRenderer& binary = MakeRenderer(false);
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    SkinnedMeshRenderer& swapped = MakeRenderer(false);
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    SkinnedMeshRenderer& checked = MakeRenderer(false);
    // This read is guided by the stored tree as well as by the bytes, so it needs the tree
    // generated from the source renderer.
    TransferTest::SafeRead(tree, bytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(checked, "SkinnedMeshRenderer"); });
    // The three ways of reading must give the same values, whichever byte order or tree they
    // started from.
    for (SkinnedMeshRenderer* read : {&binary, &swapped, &checked})
    {
        EXPECT_EQ(read->GetQuality(), 2);
        EXPECT_TRUE(read->GetUpdateWhenOffscreen());
        EXPECT_EQ(read->GetMeshReference().GetInstanceID(), mesh->GetInstanceID());
        ASSERT_EQ(read->GetBones().size(), 2u);
        EXPECT_EQ(read->GetBones()[1].GetInstanceID(), 42);
        EXPECT_EQ(read->GetRootBone().GetInstanceID(), 43);
        EXPECT_EQ(read->GetStoredAABB().m_Extent, Vector3f(4, 5, 6));
        EXPECT_FALSE(read->IsStoredAABBDirty());
    }
    const std::string dump = TransferTest::DumpTree(tree);
    const char* expected[] = {
        "Base SkinnedMeshRenderer",
        " m_SortingOrder SInt16 2 0x4001",
        " m_Quality int 4 0x800",
        " m_UpdateWhenOffscreen bool 1 0x4800",
        " m_Mesh PPtr<Mesh> 12 0x0",
        " m_Bones vector -1 0x4001",
        " m_BlendShapeWeights vector -1 0x0",
        " m_RootBone PPtr<Transform> 12 0x0",
        " m_AABB AABB 24 0x0",
        " m_DirtyAABB bool 1 0x4001",
    };
    // Each line is searched from where the one before was found, so the order of the fields is
    // checked while other fields may lie between them.
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = dump.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << dump;
        // After a missing line the position stays put, so the remaining lines are still checked
        // against the right part of the dump.
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(tree.GetNode(0).version, 2);
}

TEST_F(SkinnedMeshRendererTest, BlendShapeBindingPathsAndValues)
{
    BlendshapePropertyBinding* binding = GetBlendshapePropertyBinding();
    ASSERT_NE(binding, nullptr);
    bool registered = false;
    // Looks for this very binding under the renderer's class ID, as another binding may be
    // registered too.
    for (const RendererTestAnimation::Registration& r : GetRendererTestAnimation().registrations)
    {
        registered =
            registered || (r.classID == SkinnedMeshRenderer::kClassID && r.bindingKind == 20 && r.binding == binding);
    }
    EXPECT_TRUE(registered);
    SkinTestMeshOptions three;
    three.blendShapes = 3;
    SkinTestMeshOptions four;
    four.blendShapes = 4;
    MeshObjectPtr<Mesh> threeMesh = MakeSkinTestMesh(three);
    MeshObjectPtr<Mesh> fourMesh = MakeSkinTestMesh(four);
    SkinnedMeshRenderer& renderer = MakeRenderer();
    SkinnedMeshRenderer& empty = MakeRenderer();
    renderer.SetMesh(PPtr<Mesh>(fourMesh->GetInstanceID()));

    GenericBinding path;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.shape2", false, path));
    BoundProperty bound;
    EXPECT_EQ(binding->BindValue(renderer, path, bound), 100002);
    // The handler word holds the channel index, 2 for "shape2", so reading and writing a value
    // needs no further search by name.
    EXPECT_EQ(bound.GetHandlerWord(), 2u);
    EXPECT_EQ(binding->BindValue(empty, path, bound), -1) << "no mesh";
    GenericBinding missing;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.nothing", false, missing));
    // Generating a path does not consult a mesh, so an unknown shape name passes there and fails
    // here.
    EXPECT_EQ(binding->BindValue(renderer, missing, bound), -1);
    GenericBinding refused;
    // The prefix is matched with its case, so the capital B is refused.
    EXPECT_FALSE(binding->GenerateBinding("BlendShape.shape2", false, refused));
    EXPECT_FALSE(binding->GenerateBinding("blendShape.shape2", true, refused));
    EXPECT_EQ(refused, GenericBinding()) << "a refused path leaves the record alone";
    GenericBinding bare;
    // A value beforehand shows that an accepted path overwrites the attribute, here with 0 because
    // no name follows the prefix.
    bare.attribute = 77;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.", false, bare));
    EXPECT_EQ(bare.attribute, 0u);

    BoundProperty third;
    ASSERT_EQ(binding->BindValue(renderer, path, third), 100002);
    // No weight is stored yet. Writing index 2 grows the array to all four channels of the mesh,
    // just as SetBlendShapeWeight does.
    binding->SetFloatValue(third, 30.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 4u) << "a missing weight grows the array";
    EXPECT_EQ(binding->GetFloatValue(third), 30.0f);
    BoundProperty negative = third;
    // All bits set read back as index -1, which gives weight 0 instead of reaching in front of the
    // array.
    negative.SetHandlerWord(uint32_t(-1));
    EXPECT_EQ(binding->GetFloatValue(negative), 0.0f);

    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(&renderer, "m_BlendShapeWeights.Array.data[3]"),
              "blendShape.shape3");
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(&renderer, "m_BlendShapeWeights.Array.data[-1]"), "");
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(&renderer, "m_Materials.Array.data[0]"), "");
    // With three channels index 3 no longer names a shape, so the same path that gave
    // "blendShape.shape3" now gives an empty string.
    renderer.SetMesh(PPtr<Mesh>(threeMesh->GetInstanceID()));
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(&renderer, "m_BlendShapeWeights.Array.data[3]"), "");
    // The way back needs no renderer, as the path is built from the index alone.
    EXPECT_EQ(binding->CurveAttributeToSerializedPropertyPath(2), "m_BlendShapeWeights.Array.data[2]");
}

TEST_F(SkinnedMeshRendererTest, ClothPassHandsSkinnedVerticesToTheClothAndUploadsItsResult)
{
    SkinTestClothPhysics physics;
    SetIPhysics(&physics);

    // Declared after the physics object and so destroyed before it. The global pointer is reset
    // even if an assertion leaves the test early, and never points at a dead local.
    struct Uninstall
    {
        ~Uninstall() { SetIPhysics(nullptr); }
    } uninstall;

    // Its address serves as the cloth handle; the physics double compares handles and does not
    // look behind them.
    int cloth = 0;
    MeshObjectPtr<Mesh> mesh = MakeSkinTestMesh({});
    SkinnedMeshRenderer& renderer = MakeRenderer();
    SkinnedMeshRenderer& plain = MakeRenderer();
    Vorla::GameObject *first = nullptr, *second = nullptr;
    renderer.SetBones(MakeBones(first, second));
    renderer.SetCloth(&cloth);
    // Bones and cloth are set before the mesh, because the mesh change already hands the cloth its
    // first skinned vertices.
    renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    EXPECT_EQ(physics.firstTimes, 1) << "a mesh change hands the cloth its first vertices";
    plain.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer.BecameVisible();
    plain.BecameVisible();
    std::vector<SkinnedMeshRenderer*> clothRenderers;
    // The cloth pass: false together with a list deforms the renderers that have a cloth and
    // returns them for the upload that follows.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &clothRenderers);
    ASSERT_EQ(clothRenderers, std::vector<SkinnedMeshRenderer*>{&renderer});
    EXPECT_EQ(physics.lastCloth, &cloth);
    EXPECT_TRUE(physics.handedNormals);
    EXPECT_EQ(physics.handedCount, 6);
    Vector3f p;
    std::memcpy(&p, physics.handed.data(), 12);
    // Vertex 0 is skinned before the cloth sees it: (0 + 5) * 0.75 + 0 * 2 * 0.25 = 3.75.
    EXPECT_NEAR(p.x, (SkinTestPosition(0) + Vector3f(5, 0, 0)).x * 0.75f + SkinTestPosition(0).x * 2 * 0.25f, 1e-5f);
    EXPECT_EQ(plain.GetVertexBuffer(), nullptr) << "the cloth pass leaves renderers without a cloth alone";

    // Second half of the cloth pass, working on the list gathered above. The simulation would run
    // between the two calls.
    SkinnedMeshRenderer::UploadClothVertices(clothRenderers);
    ASSERT_NE(renderer.GetVertexBuffer(), nullptr);
    // The physics double does not move the vertices, so the uploaded bytes equal the ones it was
    // handed.
    EXPECT_EQ(static_cast<const TestVertexBuffer*>(renderer.GetVertexBuffer())->bytes, physics.handed);
    // The upload also takes over the cloth's own bounds and marks them clean, so they are not
    // replaced by bounds worked out from the bones.
    EXPECT_EQ(renderer.GetStoredAABB().m_Center, Vector3f(10, 0, 0));
    EXPECT_FALSE(renderer.IsStoredAABBDirty());
}
