// The heightmap renderer on the recording device: its patch tree, the level choice for a camera,
// the neighbour restriction within and across linked terrains, the buffers it keeps and what it
// hands the camera. Each frame is select, restrict, render, then the camera's patch renderers draw
// and are cleared.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
// 257 x 257 samples (levels 4) over 512 x 40 x 512: flat for u below one half, bumpy above, so the
// flat side's patches go coarse right beside fine bumpy ones.
TerrainRecipe HalfBumpyRecipe()
{
    // Level 0 has 16 patches a side of 16 cells each: 256 cells of 2 units give the 512 units.
    // With a height scale of 40 the flat half lies at 12 and the bumps stay between 6 and 18.
    TerrainRecipe recipe;
    recipe.levels = 4;
    recipe.scale = Vector3f(2.0f, 40.0f, 2.0f);
    recipe.height = [](float u, float v)
    {
        return u < 0.5f ? 0.3f : 0.3f + 0.15f * std::sin(50.0f * u) * std::sin(50.0f * v);
    };
    return recipe;
}

// A negative level counts the drawn patches of all levels; patches in another state, such as those
// split into finer ones, are left out.
int DrawnCount(const HeightmapRenderer& renderer, int level = -1)
{
    int count = 0;
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        count += patch.state == HeightmapPatch::kDrawn && (level < 0 || patch.level == level) ? 1 : 0;
    }
    return count;
}

// Drawn patches whose side neighbour lies inside a drawn patch two or more levels coarser.
int LevelJumps(HeightmapRenderer& renderer)
{
    // The four sides only, as diagonal neighbours share no edge.
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    int jumps = 0;
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        if (patch.state != HeightmapPatch::kDrawn)
        {
            continue;
        }
        for (const auto& step : kSteps)
        {
            HeightmapRenderer* owner = nullptr;
            // The neighbour may lie in a linked terrain, so `owner` receives the renderer whose
            // tree it belongs to, and the climb below has to go on in that tree.
            const HeightmapPatch* n = renderer.FindPatch(patch.x + step[0], patch.z + step[1], patch.level, &owner);
            // An unused neighbour may be covered by a coarser patch, so the loop halves the
            // coordinates and goes up a level until it meets a patch in use or passes the root.
            // From (4, 5) at level 0 it goes to (2, 2) at level 1, then (1, 1) at level 2.
            while (n != nullptr && n->state == HeightmapPatch::kUnused)
            {
                n = owner->GetPatch(n->x / 2, n->z / 2, n->level + 1);
            }
            // One level of difference is allowed: a level 0 patch beside level 1 does not count,
            // beside level 2 it does. A split neighbour is finer, not drawn itself, and adds
            // nothing.
            jumps += n != nullptr && n->state == HeightmapPatch::kDrawn && n->level > patch.level + 1 ? 1 : 0;
        }
    }
    return jumps;
}

// A test adds renderers, places the camera, selects, restricts and renders, then lets
// DrawSubmitted play the camera's part. Buffer counts are compared with baselines from SetUp,
// uploads with the device's call log.
class HeightmapRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // CountCalls works on this log, so the upload checks depend on it being on.
        m_Device.SetCallLogging(true);
        // The height of 720 pixels enters the level choice, and the expected LOD scale is worked
        // out from it.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFieldOfView(60.0f);
        m_Data = MakeTerrainData(HalfBumpyRecipe());
        for (Material*& material : m_Materials)
        {
            material = static_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
        }
        // The patch renderers get these bindings when drawn: position, normal and texture
        // coordinate in channels 0 to 2.
        m_Bindings.Bind(kShaderChannelVertex, 0);
        m_Bindings.Bind(kShaderChannelNormal, 1);
        m_Bindings.Bind(kShaderChannelTexCoord0, 2);
        // The baselines come last in SetUp, so whatever was created before them is not counted as
        // a heightmap buffer.
        m_VertexBaseline = m_Device.GetLiveVertexBufferCount();
        m_IndexBaseline = m_Device.GetLiveIndexBufferCount();
    }

    // The queued patch renderers point into the heightmap renderers, and those use the data and
    // the device, so they go in that order and the previous device returns last.
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear(0);
        m_Renderers.clear();
        for (Material* material : m_Materials)
        {
            DeleteObjectNow(material);
        }
        DeleteObjectNow(m_Data);
        DestroyGameObject(*m_CameraObject);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        SetGfxDevice(m_Previous);
    }

    // Each renderer lives in its own allocation, so the returned reference and the links between
    // neighbours stay good when the vector grows. Null data means the shared m_Data.
    HeightmapRenderer& AddRenderer(const Vector3f& position, TerrainData* data = nullptr)
    {
        m_Renderers.push_back(std::make_unique<HeightmapRenderer>(data != nullptr ? data : m_Data, position));
        return *m_Renderers.back();
    }

    void PlaceCamera(const Vector3f& position)
    {
        static_cast<Transform*>(m_CameraObject->GetTransform())->SetLocalPosition(position);
    }

    // The pixel error comes before the maximum level here, while SelectLOD takes them the other
    // way round.
    void Select(HeightmapRenderer& renderer, float pixelError = 5.0f, int maximumLOD = 0, float splat = 100.0f)
    {
        renderer.SelectLOD(*m_Camera, maximumLOD, pixelError, splat);
    }

    // Renders with the first two materials as splats and the third as base map, then lets every
    // submitted patch renderer draw; answers how many there were.
    size_t RenderAndDraw(HeightmapRenderer& renderer, int splatCount = 2)
    {
        // These are the plain settings: layer 0, no shadows, no probe usage and no anchor.
        renderer.Render(*m_Camera, 0, false, 0, nullptr, m_Materials, splatCount, m_Materials[2]);
        return DrawSubmitted();
    }

    size_t DrawSubmitted()
    {
        IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
        // The count is taken before Clear empties the list, as it is also the answer.
        const size_t count = list.GetCount();
        for (size_t i = 0; i < count; ++i)
        {
            list.GetNodes()[i].renderer->Render(0, m_Bindings);
        }
        // Left in the list, these renderers would be drawn again with the next frame's.
        list.Clear(0);
        return count;
    }

    // The vertex and index uploads of the call log, taken.
    std::pair<int, int> TakeUploads()
    {
        const int vertices = m_Device.CountCalls("UpdateVertexBuffer");
        const int indices = m_Device.CountCalls("UpdateIndexBuffer");
        // Taking the counts empties the whole log, so counts of other calls, such as
        // CreateVertexBuffer, must be read before this.
        m_Device.ClearCallLog();
        return {vertices, indices};
    }

    // Installed as the global device by address; SetUp keeps the previous one and TearDown puts it
    // back.
    TestGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    TerrainData* m_Data = nullptr;
    // The first two serve as splat materials and the third as the base map.
    Material* m_Materials[3] = {};
    ShaderChannelBindings m_Bindings;
    std::vector<std::unique_ptr<HeightmapRenderer>> m_Renderers;
    int32_t m_VertexBaseline = 0;
    int32_t m_IndexBaseline = 0;
};

TEST_F(HeightmapRendererTest, LaysOutThePatchTreeLevelByLevelAndFindsPatchesAcrossLinks)
{
    // A position with three different offsets makes a swapped or forgotten axis show in the world
    // bounds.
    const Vector3f position(10.0f, -5.0f, 20.0f);
    HeightmapRenderer& renderer = AddRenderer(position);
    const Heightmap& map = m_Data->GetHeightmap();
    ASSERT_EQ(renderer.GetLevels(), 4);
    // Four levels above level 0 make 256 + 64 + 16 + 4 + 1 = 341 patches.
    ASSERT_EQ(renderer.GetPatches().size(), size_t(Heightmap::PatchCount(4)));
    EXPECT_EQ(renderer.GetLightmapIndex(0), 0xFFFF);
    EXPECT_EQ(renderer.GetLightmapScaleOffset(1).x, 1.0f);
    EXPECT_EQ(renderer.GetLightmapScaleOffset(1).z, 0.0f);
    for (const auto& [x, z, level] : {std::tuple{0, 0, 0}, {3, 5, 0}, {1, 0, 1}, {2, 3, 2}, {0, 0, 4}})
    {
        SCOPED_TRACE(testing::Message() << x << ", " << z << ", " << level);
        const HeightmapPatch* patch = renderer.GetPatch(x, z, level);
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch - renderer.GetPatches().data(), map.GetPatchIndex(x, z, level)) << "the heightmap's order";
        EXPECT_EQ(patch->x, x);
        EXPECT_EQ(patch->z, z);
        EXPECT_EQ(patch->level, level);
        // No edge mask has been chosen before the first selection, which -1 stands for.
        EXPECT_EQ(patch->edgeMask, -1);
        EXPECT_EQ(patch->state, HeightmapPatch::kUnused);
        EXPECT_EQ(patch->error, map.GetPatchError(x, z, level));
        const AABB local = map.GetPatchBounds(x, z, level);
        // The terrain is only moved, so the centre takes the position and the extent stays as it
        // is.
        EXPECT_EQ(patch->worldBounds.m_Center, local.m_Center + position);
        EXPECT_EQ(patch->worldBounds.m_Extent, local.m_Extent);
    }
    EXPECT_EQ(&renderer.GetPatches().back(), renderer.GetPatch(0, 0, 4)) << "the root is last";

    // A 2 x 2 block of terrains, and one with fewer levels on the -x side.
    TerrainRecipe small = HalfBumpyRecipe();
    // Two levels leave 4 patches a side at level 0, against 16 in the others.
    small.levels = 2;
    TerrainData* smallData = MakeTerrainData(small);
    HeightmapRenderer& right = AddRenderer(position + Vector3f(512.0f, 0.0f, 0.0f));
    HeightmapRenderer& top = AddRenderer(position + Vector3f(0.0f, 0.0f, 512.0f));
    HeightmapRenderer& corner = AddRenderer(position + Vector3f(512.0f, 0.0f, 512.0f));
    // The smaller terrain is 128 units wide but sits 512 away. That does not matter for the
    // lookups, which follow the links and patch coordinates and not world positions.
    HeightmapRenderer& left = AddRenderer(position - Vector3f(512.0f, 0.0f, 0.0f), smallData);
    // The arguments are the neighbours at +z, +x, -z and -x. Each side of a pair is linked by its
    // own call, since one call sets the links of its own renderer alone.
    renderer.SetNeighbours(&top, &right, nullptr, &left);
    top.SetNeighbours(nullptr, &corner, &renderer, nullptr);
    right.SetNeighbours(&corner, nullptr, nullptr, &renderer);
    corner.SetNeighbours(nullptr, nullptr, &right, &top);
    left.SetNeighbours(nullptr, &renderer, nullptr, nullptr);
    EXPECT_EQ(renderer.GetNeighbourLinks().right, &right.GetNeighbourLinks());
    EXPECT_EQ(renderer.GetNeighbourLinks().top, &top.GetNeighbourLinks());
    EXPECT_EQ(renderer.GetNeighbourLinks().left, &left.GetNeighbourLinks());
    EXPECT_EQ(renderer.GetNeighbourLinks().bottom, nullptr);
    EXPECT_EQ(left.GetNeighbourLinks().terrainData, smallData->GetInstanceID());

    struct Case
    {
        // A null owner means that the lookup must find nothing.
        HeightmapRenderer* from;
        int x, z, level;
        HeightmapRenderer* owner;
        int ownerX, ownerZ;
    };

    // Coordinates are in patches of the asked level. Level 0 has 16 a side, so x = 16 is column 0
    // of the +x neighbour; level 3 has 2, so z = 2 is row 0 of the one at +z.
    const Case cases[] = {
        {&renderer, 15, 15, 0, &renderer, 15, 15}, {&renderer, 16, 3, 0, &right, 0, 3},
        {&renderer, 2, 16, 0, &top, 2, 0},         {&top, 4, -1, 0, &renderer, 4, 15},
        {&right, -1, 1, 0, &renderer, 15, 1},      {&renderer, 1, 2, 3, &top, 1, 0},
        {&renderer, -1, 2, 0, &left, 3, 2},    // the last column of a smaller tree
        {&renderer, 16, 16, 0, &corner, 0, 0}, // +x, then that terrain's +z
        {&corner, -1, -1, 1, &renderer, 7, 7}, // -x, then -z
        {&renderer, 3, 1, 3, nullptr, 0, 0},   // two past the edge
        {&renderer, 0, -1, 0, nullptr, 0, 0},  // nothing linked
        {&renderer, -1, 0, 3, nullptr, 0, 0},  // beyond the smaller tree's levels
        {&renderer, 4, 2, -1, nullptr, 0, 0},      {&renderer, 0, 0, 5, nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z << ", " << c.level);
        // The owner starts as a real renderer, so the cases that find nothing also prove that
        // FindPatch resets it to null.
        HeightmapRenderer* owner = &renderer;
        const HeightmapPatch* patch = c.from->FindPatch(c.x, c.z, c.level, &owner);
        EXPECT_EQ(owner, c.owner);
        if (c.owner != nullptr)
        {
            EXPECT_EQ(patch, c.owner->GetPatch(c.ownerX, c.ownerZ, c.level));
        }
        else
        {
            EXPECT_EQ(patch, nullptr);
        }
    }
    // The renderer on the -x side uses smallData, so the renderers go first; TearDown then finds
    // an empty list.
    m_Renderers.clear();
    DeleteObjectNow(smallData);
}

TEST_F(HeightmapRendererTest, SelectsByProjectedErrorWithinTheAllowedLevels)
{
    // Bumpy everywhere: a patch without error is drawn whatever the pixel error.
    TerrainRecipe bumpy = HalfBumpyRecipe();
    bumpy.height = [](float u, float v)
    {
        return 0.3f + 0.15f * std::sin(50.0f * u) * std::sin(50.0f * v);
    };
    // The data are refilled before the renderer exists, so its tree is built from the new errors
    // and needs no reload.
    FillTerrainData(*m_Data, bumpy);
    HeightmapRenderer& renderer = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    PlaceCamera(Vector3f(256.0f, 30.0f, 256.0f));

    // 60 degrees, near 0.3, 720 pixels and 5 pixels of error.
    Select(renderer);
    // Half of 720 pixels over 5 pixels of error is 72, and dividing by the tangent of half the 60
    // degrees multiplies it by the square root of 3, about 124.7.
    EXPECT_NEAR(renderer.GetLODScale(), 72.0f * std::sqrt(3.0f), 1e-3f);
    EXPECT_GT(DrawnCount(renderer, 0), 0);
    EXPECT_LT(DrawnCount(renderer, 0), 256) << "some patches are coarser";

    struct Case
    {
        int maximumLOD;
        float pixelError;
        int drawnLevel;
        int drawnCount;
    };

    // An error of 1e-6 pixels asks for the finest level everywhere, so the maximum level alone
    // decides: 2 leaves 4 x 4 patches and 4 the root. Values outside the tree act like the nearest
    // valid one, -1 like 0 and 7 like 4.
    const Case cases[] = {
        {0, 1e-6f, 0, 256}, {-1, 1e-6f, 0, 256}, {4, 1e-6f, 4, 1}, {7, 1e-6f, 4, 1}, {2, 1e-6f, 2, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximumLOD);
        Select(renderer, c.pixelError, c.maximumLOD);
        EXPECT_EQ(DrawnCount(renderer), c.drawnCount);
        EXPECT_EQ(DrawnCount(renderer, c.drawnLevel), c.drawnCount);
    }

    // Each drawn patch's near bit says whether it lies within the splat distance; a huge pixel
    // error draws the root alone.
    Select(renderer, 5.0f, 0, 120.0f);
    int near = 0;
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        if (patch.state == HeightmapPatch::kDrawn)
        {
            // The distance runs from the camera to the nearest point of the patch's box, compared
            // as squares, and a patch at exactly 120 is not near.
            const bool within =
                SqrDistancePointAABB(Vector3f(256.0f, 30.0f, 256.0f), patch.worldBounds) < 120.0f * 120.0f;
            EXPECT_EQ((patch.flags & HeightmapPatch::kNear) != 0, within);
            near += within ? 1 : 0;
        }
    }
    // Together with the next check this makes sure that both near and far patches were drawn, so
    // both values of the bit were compared.
    EXPECT_GT(near, 0);
    EXPECT_LT(near, DrawnCount(renderer));
    Select(renderer, 1e9f);
    EXPECT_EQ(DrawnCount(renderer), 1);
    EXPECT_EQ(renderer.GetPatches().back().state, HeightmapPatch::kDrawn);
}

TEST_F(HeightmapRendererTest, RestrictsNeighbourLevelsWithinAndAcrossLinkedTerrains)
{
    // Four terrains in a 2 x 2 block: the bumpy half of each meets the flat half of the next along x.
    HeightmapRenderer& a = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    HeightmapRenderer& b = AddRenderer(Vector3f(512.0f, 0.0f, 0.0f));
    HeightmapRenderer& c = AddRenderer(Vector3f(0.0f, 0.0f, 512.0f));
    HeightmapRenderer& d = AddRenderer(Vector3f(512.0f, 0.0f, 512.0f));
    // It covers the same ground as the first terrain but has no links, so restriction inside a
    // single tree is tested apart from the block.
    HeightmapRenderer& alone = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    a.SetNeighbours(&c, &b, nullptr, nullptr);
    b.SetNeighbours(&d, nullptr, nullptr, &a);
    c.SetNeighbours(nullptr, &d, &a, nullptr);
    d.SetNeighbours(nullptr, nullptr, &b, &c);
    HeightmapRenderer* block[] = {&a, &b, &c, &d};

    int jumpsBefore = 0;
    // The camera stands in the bumpy half of the first terrain, by the corner where all four meet,
    // just past the border at x = 512, outside the block, and inside the last terrain.
    for (const Vector3f& camera :
         {Vector3f(300.0f, 20.0f, 40.0f), Vector3f(510.0f, 15.0f, 510.0f), Vector3f(520.0f, 60.0f, 100.0f),
          Vector3f(-200.0f, 80.0f, 700.0f), Vector3f(900.0f, 10.0f, 900.0f)})
    {
        SCOPED_TRACE(testing::Message() << camera.x << ", " << camera.z);
        PlaceCamera(camera);
        Select(alone, 2.0f);
        jumpsBefore += LevelJumps(alone);
        alone.RestrictNeighbourLevels();
        EXPECT_EQ(LevelJumps(alone), 0) << "one terrain";

        // All four select before anything is counted or restricted, since both look into the
        // linked terrains, which would otherwise still hold the levels of the previous camera
        // position.
        for (HeightmapRenderer* renderer : block)
        {
            Select(*renderer, 2.0f);
        }
        for (HeightmapRenderer* renderer : block)
        {
            jumpsBefore += LevelJumps(*renderer);
        }
        for (HeightmapRenderer* renderer : block)
        {
            renderer->RestrictNeighbourLevels();
        }
        // The check waits until the last terrain has been restricted, because a jump across a
        // border depends on the levels on both sides.
        for (HeightmapRenderer* renderer : block)
        {
            EXPECT_EQ(LevelJumps(*renderer), 0) << "linked terrains";
        }
    }
    // If no jump had been there before, the zeros above would prove nothing.
    EXPECT_GT(jumpsBefore, 0) << "the cases need restricting";

    // A linked terrain that did not select this frame has no patch in use: its edge is reached, the
    // climb stops at its root and nothing there is drawn.
    HeightmapRenderer& left = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    // This one is linked but Select is not called for it, so its patches stay as they were built.
    HeightmapRenderer& idle = AddRenderer(Vector3f(512.0f, 0.0f, 0.0f));
    left.SetNeighbours(nullptr, &idle, nullptr, nullptr);
    idle.SetNeighbours(nullptr, nullptr, nullptr, &left);
    PlaceCamera(Vector3f(500.0f, 10.0f, 200.0f));
    Select(left, 2.0f);
    const int drawn = DrawnCount(left);
    left.RestrictNeighbourLevels();
    EXPECT_EQ(DrawnCount(idle), 0);
    for (const HeightmapPatch& patch : idle.GetPatches())
    {
        EXPECT_EQ(patch.state, HeightmapPatch::kUnused);
    }
    // Restricting replaces a patch by finer ones, so the number drawn can stay or grow but not
    // fall.
    EXPECT_GE(DrawnCount(left), drawn);
    EXPECT_EQ(LevelJumps(left), 0);
}

TEST_F(HeightmapRendererTest, KeepsBuffersWhilePatchesStayDrawnAndRecyclesThemOldestFirst)
{
    HeightmapRenderer& renderer = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    // A splat distance of 0 makes every patch far, so each is submitted once and the number of
    // draws equals the number of drawn patches.
    const auto frame = [&](const Vector3f& camera)
    {
        PlaceCamera(camera);
        Select(renderer, 3.0f, 0, 0.0f);
        renderer.RestrictNeighbourLevels();
        return RenderAndDraw(renderer);
    };
    // Patches are keyed by address, which holds between frames because the tree is not rebuilt.
    // The edge mask stands for the index buffer, as patches with equal masks share one.
    const auto buffersByPatch = [&]
    {
        std::map<const HeightmapPatch*, std::pair<const VertexBuffer*, int>> buffers;
        for (const HeightmapPatch& patch : renderer.GetPatches())
        {
            if (patch.state == HeightmapPatch::kDrawn)
            {
                buffers[&patch] = {patch.vertexBuffer.buffer, patch.edgeMask};
            }
        }
        return buffers;
    };

    // The first frame fills one vertex buffer per drawn patch and one index buffer per mask used.
    m_Device.ClearCallLog();
    const size_t draws = frame(Vector3f(380.0f, 25.0f, 200.0f));
    const auto first = buffersByPatch();
    std::set<int> masks;
    for (const auto& [patch, buffer] : first)
    {
        masks.insert(buffer.second);
    }
    EXPECT_EQ(draws, first.size()) << "far patches draw once with the base map";
    EXPECT_EQ(TakeUploads(), std::make_pair(int(first.size()), int(masks.size())));
    EXPECT_EQ(m_Device.GetLiveVertexBufferCount() - m_VertexBaseline, int(first.size()));
    EXPECT_EQ(m_Device.GetLiveIndexBufferCount() - m_IndexBaseline, int(masks.size()));
    EXPECT_EQ(m_Device.GetDrawnBuffers().size(), first.size());

    // The same view again uploads nothing.
    frame(Vector3f(380.0f, 25.0f, 200.0f));
    // The comparison covers the patch, its vertex buffer and its mask, so neither the selection
    // nor the buffers may have changed.
    EXPECT_EQ(buffersByPatch(), first);
    EXPECT_EQ(TakeUploads(), std::make_pair(0, 0));

    // A move: patches drawn before and after keep their vertex buffers (some change only their
    // index choice); the newly drawn ones fill buffers, the pooled ones first.
    const size_t pooledBefore = renderer.GetPooledVertexBufferCount();
    frame(Vector3f(300.0f, 25.0f, 260.0f));
    const auto second = buffersByPatch();
    // Read here because TakeUploads below clears the log.
    const int created = m_Device.CountCalls("CreateVertexBuffer");
    int kept = 0;
    int newMask = 0;
    int fresh = 0;
    for (const auto& [patch, buffer] : second)
    {
        const auto before = first.find(patch);
        if (before == first.end())
        {
            ++fresh;
            continue;
        }
        ++kept;
        // A patch that stays drawn must keep the very same buffer; a changed neighbour level may
        // only alter its mask.
        EXPECT_EQ(buffer.first, before->second.first);
        newMask += buffer.second != before->second.second ? 1 : 0;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(newMask, 0) << "a neighbour changed level beside a patch that stayed";
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(TakeUploads().first, fresh);
    EXPECT_EQ(pooledBefore, 0u);
    // The patches that were drawn in the first view and are not in the second have given their
    // buffers back.
    const int given = int(first.size()) - kept;
    // With 10 buffers given back and 12 newly drawn patches, 2 would be created; with 10 and 8,
    // none.
    EXPECT_EQ(created, std::max(0, fresh - given)) << "the buffers given back serve first";
    EXPECT_EQ(m_Device.GetLiveVertexBufferCount() - m_VertexBaseline,
              int(second.size() + renderer.GetPooledVertexBufferCount()))
        << "every buffer is either held or pooled";

    // An error of +infinity rebuilds that patch's vertices every frame it stays drawn.
    HeightmapPatch* endless = const_cast<HeightmapPatch*>(second.begin()->first);
    endless->error = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 2; ++i)
    {
        frame(Vector3f(300.0f, 25.0f, 260.0f));
        // A raised error could get a coarser patch split, so the test first makes sure that this
        // one is still drawn.
        ASSERT_EQ(endless->state, HeightmapPatch::kDrawn);
        // One vertex upload is for this patch; the others keep theirs, and no mask changes.
        EXPECT_EQ(TakeUploads(), std::make_pair(1, 0));
    }

    // The pool hands back the oldest buffer first and makes new ones only when empty.
    renderer.ReleaseGpuResources();
    int32_t count = 0;
    const VertexStreamSource one = renderer.AcquireVertexBuffer(0, 0, 0, count);
    const VertexStreamSource two = renderer.AcquireVertexBuffer(1, 0, 0, count);
    // A patch has 17 x 17 vertices, one more a side than its 16 cells, because it includes both of
    // its edges.
    EXPECT_EQ(count, 289);
    EXPECT_EQ(one.stride, 32u);
    // The second buffer is released first, so it is the oldest in the pool and has to be handed
    // out first.
    renderer.ReleaseVertexBuffer(two);
    renderer.ReleaseVertexBuffer(one);
    EXPECT_EQ(renderer.AcquireVertexBuffer(2, 0, 0, count).buffer, two.buffer);
    EXPECT_EQ(renderer.AcquireVertexBuffer(3, 0, 0, count).buffer, one.buffer);
    EXPECT_EQ(renderer.GetPooledVertexBufferCount(), 0u);
    const VertexStreamSource three = renderer.AcquireVertexBuffer(4, 0, 0, count);
    EXPECT_NE(three.buffer, one.buffer);
    EXPECT_NE(three.buffer, two.buffer);
    // All three go back to the renderer, since a buffer held only by the test would not be deleted
    // with it.
    for (const VertexStreamSource& buffer : {one, two, three})
    {
        renderer.ReleaseVertexBuffer(buffer);
    }
    // Starting at 1 shows that a failed request sets the count to 0 and does not leave it alone.
    int32_t none = 1;
    EXPECT_EQ(renderer.AcquireVertexBuffer(16, 0, 0, none).buffer, nullptr) << "outside the tree";
    EXPECT_EQ(none, 0);
}

TEST_F(HeightmapRendererTest, ReleasesAndRecreatesDeviceBuffersAndLeavesNoneBehind)
{
    HeightmapRenderer& renderer = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    const auto frame = [&]
    {
        Select(renderer, 3.0f, 0, 0.0f);
        renderer.RestrictNeighbourLevels();
        return RenderAndDraw(renderer);
    };
    PlaceCamera(Vector3f(100.0f, 25.0f, 100.0f));
    const size_t drawn = frame();
    // From 3000 units up the patches go coarse, so most buffers of the near view are no longer
    // held and land in the pool.
    PlaceCamera(Vector3f(256.0f, 3000.0f, 256.0f));
    frame();
    ASSERT_GT(renderer.GetPooledVertexBufferCount(), 0u);

    renderer.ReleaseGpuResources();
    // Being back at the baseline covers both kinds of buffer, those held by drawn patches and
    // those waiting in the pool.
    EXPECT_EQ(m_Device.GetLiveVertexBufferCount(), m_VertexBaseline);
    EXPECT_EQ(m_Device.GetLiveIndexBufferCount(), m_IndexBaseline);
    EXPECT_EQ(renderer.GetPooledVertexBufferCount(), 0u);
    // The patches must drop their pointers too, or the next frame would draw with deleted buffers.
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        EXPECT_EQ(patch.vertexBuffer.buffer, nullptr);
        EXPECT_EQ(patch.indexBuffer, nullptr);
    }

    // The next frame makes only what it draws.
    PlaceCamera(Vector3f(100.0f, 25.0f, 100.0f));
    EXPECT_EQ(frame(), drawn);
    std::set<int> masks;
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        if (patch.state == HeightmapPatch::kDrawn)
        {
            masks.insert(patch.edgeMask);
        }
    }
    // Equal to the number drawn, so no spare buffer is made for the pool.
    EXPECT_EQ(m_Device.GetLiveVertexBufferCount() - m_VertexBaseline, int(drawn));
    EXPECT_EQ(m_Device.GetLiveIndexBufferCount() - m_IndexBaseline, int(masks.size()));

    // A rebuilt tree gives every vertex buffer to the pool; destruction deletes all of them.
    renderer.RebuildPatches();
    // The old patches are gone after a rebuild, so their buffers wait in the pool for the new
    // ones.
    EXPECT_EQ(renderer.GetPooledVertexBufferCount(), drawn);
    EXPECT_EQ(DrawnCount(renderer), 0);
    m_Renderers.clear();
    EXPECT_EQ(m_Device.GetLiveVertexBufferCount(), m_VertexBaseline);
    EXPECT_EQ(m_Device.GetLiveIndexBufferCount(), m_IndexBaseline);
}

TEST_F(HeightmapRendererTest, SubmitsNearPatchesPerSplatMaterialAndFarOnesWithTheBaseMap)
{
    const Vector3f position(-100.0f, 2.0f, 50.0f);
    HeightmapRenderer& renderer = AddRenderer(position);
    // The two lightmap slots get different values, so mixing them up would show in the checks
    // below.
    renderer.SetLightmapIndex(0, 3);
    renderer.SetLightmapIndex(1, 7);
    renderer.SetLightmapScaleOffset(0, Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    renderer.SetLightmapScaleOffset(1, Vector4f(2.0f, 1.0f, 0.0f, 0.75f));
    Vorla::GameObject& anchor = CreateGameObjectWithComponents("anchor", "Transform", nullptr);
    PlaceCamera(position + Vector3f(50.0f, 20.0f, 50.0f));
    // The splat distance of 150 is short against the 512 units of the terrain, so near and far
    // patches both occur.
    Select(renderer, 5.0f, 0, 150.0f);
    renderer.RestrictNeighbourLevels();
    renderer.Render(*m_Camera, 9, true, 1, static_cast<Transform*>(anchor.GetTransform()), m_Materials, 2,
                    m_Materials[2]);

    const IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    // The set tells a patch's first submission from a repeat: for a near patch the first must
    // carry splat material 0 and the repeat material 1.
    std::set<const HeightmapPatch*> submitted;
    int nearPatches = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        const auto* node = static_cast<const QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer);
        const HeightmapPatch* patch = node->GetPatch();
        ASSERT_NE(patch, nullptr);
        const bool near = (patch->flags & HeightmapPatch::kNear) != 0;
        if (near && submitted.insert(patch).second)
        {
            ++nearPatches;
            EXPECT_EQ(node->GetMaterial(0), m_Materials[0]->GetInstanceID()) << "splat materials in list order";
        }
        else if (near)
        {
            EXPECT_EQ(node->GetMaterial(0), m_Materials[1]->GetInstanceID());
            // Both submissions of a near patch stand side by side in the list. Index i - 1 exists,
            // since a repeat cannot be the first entry.
            EXPECT_EQ(static_cast<const QuadTreeNodeRenderer*>(list.GetNodes()[i - 1].renderer)->GetPatch(), patch);
        }
        else
        {
            EXPECT_TRUE(submitted.insert(patch).second) << "a far patch is submitted once";
            EXPECT_EQ(node->GetMaterial(0), m_Materials[2]->GetInstanceID());
        }
        EXPECT_EQ(node->GetPatchBuffers(), &renderer);
        EXPECT_EQ(node->GetLocalAABB().m_Center, patch->localBounds.m_Center);
        EXPECT_EQ(node->GetWorldMatrix().GetPosition(), position);
        EXPECT_EQ(node->GetLayer(), 9);
        // Passing true for shadows gives 2 on the renderer, and passing false gives 0, as checked
        // further down.
        EXPECT_EQ(node->GetCastShadows(), 2);
        EXPECT_TRUE(node->GetReceiveShadows());
        EXPECT_EQ(node->GetReflectionProbeUsage(), 1);
        EXPECT_EQ(node->GetProbeAnchor(), anchor.GetTransform()->GetInstanceID());
        EXPECT_EQ(node->GetLightmapIndexRaw(0), 3);
        EXPECT_EQ(node->GetLightmapIndexRaw(1), 7);
        EXPECT_EQ(node->GetLightmapST(0).z, 0.25f);
        EXPECT_EQ(node->GetLightmapST(1).w, 0.75f);
    }
    EXPECT_GT(nearPatches, 0);
    EXPECT_EQ(int(submitted.size()), DrawnCount(renderer));
    // A far patch is submitted once and a near one once per splat material, two here, so the near
    // patches count a second time.
    EXPECT_EQ(int(list.GetCount()), DrawnCount(renderer) + nearPatches);
    // The queued renderers refer to the anchor, so they are cleared before it is destroyed.
    m_Camera->GetIntermediateRenderers().Clear(0);
    DestroyGameObject(anchor);

    // A splat distance of 0 draws everything with the base map, without shadows; near patches
    // without splat materials submit nothing.
    Select(renderer, 5.0f, 0, 0.0f);
    renderer.Render(*m_Camera, 0, false, 0, nullptr, m_Materials, 2, m_Materials[2]);
    ASSERT_EQ(int(list.GetCount()), DrawnCount(renderer));
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        EXPECT_EQ(list.GetNodes()[i].renderer->GetMaterial(0), m_Materials[2]->GetInstanceID());
        EXPECT_EQ(list.GetNodes()[i].renderer->GetCastShadows(), 0);
    }
    m_Camera->GetIntermediateRenderers().Clear(0);
    // With this distance all patches are near, and near patches do not fall back to the base map
    // when there are no splat materials.
    Select(renderer, 5.0f, 0, 1e9f);
    renderer.Render(*m_Camera, 0, false, 0, nullptr, m_Materials, 0, m_Materials[2]);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(HeightmapRendererTest, FollowsTheHeightmapsErrorsLayoutAndNeighbourSamples)
{
    HeightmapRenderer& renderer = AddRenderer(Vector3f(0.0f, 0.0f, 0.0f));
    PlaceCamera(Vector3f(256.0f, 30.0f, 256.0f));
    // This first frame fills the buffers, so the uploads counted after the reload include patches
    // that already had one.
    Select(renderer);
    RenderAndDraw(renderer);
    m_Device.ClearCallLog();

    // New errors: every patch takes its own and rebuilds its vertices when next drawn.
    Heightmap& map = m_Data->GetHeightmap();
    // Halving the stored errors changes the data behind the renderer's back; the patches keep
    // their copies until ReloadPatchErrors.
    for (float& error : map.m_PrecomputedError)
    {
        error *= 0.5f;
    }
    renderer.ReloadPatchErrors();
    for (const HeightmapPatch& patch : renderer.GetPatches())
    {
        EXPECT_EQ(patch.error, map.GetPatchError(patch.x, patch.z, patch.level));
        EXPECT_NE(patch.flags & HeightmapPatch::kVerticesStale, 0u);
    }
    Select(renderer, 5.0f, 0, 0.0f);
    const size_t draws = RenderAndDraw(renderer);
    // Each drawn patch uploads once, whether it kept its buffer from the frame before or not.
    EXPECT_EQ(TakeUploads().first, int(draws));

    // A new layout rebuilds the tree for its level count.
    TerrainRecipe smaller = HalfBumpyRecipe();
    smaller.levels = 2;
    FillTerrainData(*m_Data, smaller);
    // The tree does not follow the new level count by itself, so the rebuild has to come after the
    // refill and before the next selection.
    renderer.RebuildPatches();
    EXPECT_EQ(renderer.GetLevels(), 2);
    EXPECT_EQ(renderer.GetPatches().size(), size_t(Heightmap::PatchCount(2)));
    EXPECT_EQ(renderer.GetPatches().back().level, 2);

    // Without samples there is no patch, and nothing selects, restricts or draws.
    map.MakeEmpty();
    renderer.RebuildPatches();
    EXPECT_TRUE(renderer.GetPatches().empty());
    // The whole frame sequence runs on the empty tree on purpose, as each step has to cope with
    // having no root patch.
    Select(renderer);
    renderer.RestrictNeighbourLevels();
    EXPECT_EQ(RenderAndDraw(renderer), 0u);
    EXPECT_EQ(renderer.FindPatch(0, 0, 0), nullptr);

    // Linked, the vertices along the shared edge take their normals across it.
    FillTerrainData(*m_Data, HalfBumpyRecipe());
    renderer.RebuildPatches();
    TerrainRecipe slope = HalfBumpyRecipe();
    // This ground rises along x wherever v is above 0, so its samples beyond the border change the
    // normal there.
    slope.height = [](float u, float v)
    {
        return 0.3f + 0.4f * u * v;
    };
    TerrainData* slopeData = MakeTerrainData(slope);
    HeightmapRenderer& right = AddRenderer(Vector3f(512.0f, 0.0f, 0.0f), slopeData);
    int32_t count = 0;
    // Reads one normal from the vertices of patch (15, 8), the last column of the terrain, by
    // acquiring a filled buffer and giving it back at once.
    const auto edgeNormal = [&]
    {
        const VertexStreamSource source = renderer.AcquireVertexBuffer(15, 8, 0, count);
        const auto& bytes = static_cast<TestVertexBuffer*>(source.buffer)->bytes;
        float normal[3];
        // Vertices run column by column, 17 in each, so 16 * 17 + 8 is the last column at row 8,
        // or sample (256, 136) of the map. A vertex is 32 bytes and its normal follows the 12
        // bytes of position.
        std::memcpy(normal, bytes.data() + (16 * 17 + 8) * 32 + 12, sizeof(normal));
        renderer.ReleaseVertexBuffer(source);
        return Vector3f(normal[0], normal[1], normal[2]);
    };
    const Vector3f alone = edgeNormal();
    // One direction is enough here, because only the left terrain's normals are read.
    renderer.SetNeighbours(nullptr, &right, nullptr, nullptr);
    const Vector3f linked = edgeNormal();
    // The heightmap computes the same sample through the same links, so the buffer is checked
    // against its source and not against a number written by hand.
    const Vector3f expected = map.ComputeNormalWithNeighbours(256, 136, &renderer.GetNeighbourLinks());
    EXPECT_NE(linked.x, alone.x);
    EXPECT_NEAR(linked.x, expected.x, 1e-6f);
    EXPECT_NEAR(linked.y, expected.y, 1e-6f);
    // The right renderer uses slopeData, so the renderers are destroyed before the data.
    m_Renderers.clear();
    DeleteObjectNow(slopeData);
}
} // namespace
