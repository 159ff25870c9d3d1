// The patch renderer on the recording device: which buffers it rebuilds before a draw, what it
// draws, its probe and lightmap settings and its pool.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/TestPatchSource.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// The recording device in place, a heightmap of 2 x 2 finest patches with its source, and one
// pooled renderer drawing one patch.
class QuadTreeNodeRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        TerrainRecipe recipe;
        recipe.levels = 1;
        recipe.height = [](float u, float v)
        {
            return 0.25f + 0.5f * u * v;
        };
        m_Data = MakeTerrainData(recipe);
        m_Source = std::make_unique<TestPatchSource>(m_Device, m_Data->GetHeightmap());
        m_Renderer = QuadTreeNodeRenderer::Create();
        ASSERT_NE(m_Renderer, nullptr);
        m_Patch.x = 1;
        m_Patch.z = 0;
        m_Patch.edgeMask = 0;
        m_Bindings.Bind(kShaderChannelVertex, 0);
        m_Bindings.Bind(kShaderChannelNormal, 1);
        m_Bindings.Bind(kShaderChannelTexCoord0, 2);
    }

    void TearDown() override
    {
        if (m_Renderer != nullptr)
        {
            m_Renderer->Destroy();
        }
        m_Source.reset();
        DeleteObjectNow(m_Data);
        SetGfxDevice(m_Previous);
    }

    // Draws once; the source's calls and the device's draw lines, both taken.
    std::pair<Log, Log> Draw()
    {
        m_Source->log.clear();
        m_Device.ClearCallLog();
        m_Renderer->Render(0, m_Bindings);
        Log draws;
        for (const std::string& line : m_Device.TakeCallLog())
        {
            if (line.rfind("DrawBuffers", 0) == 0 || line.rfind("ApplyShaderProperties", 0) == 0)
            {
                draws.push_back(line);
            }
        }
        return {std::move(m_Source->log), draws};
    }

    TestGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<TestPatchSource> m_Source;
    QuadTreeNodeRenderer* m_Renderer = nullptr;
    HeightmapPatch m_Patch;
    ShaderChannelBindings m_Bindings;
};

const std::string kDrawLine = "DrawBuffers 1 0 0 1536 0 0 289";

TEST_F(QuadTreeNodeRendererTest, RebuildsMissingOrStaleBuffersThenDrawsThePatchRange)
{
    m_Renderer->Initialize(m_Source.get(), &m_Patch, 0, nullptr);

    // No buffers yet and no flag: both are made, the vertices first.
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{{"acquire 1 0 0", "index 0"}, {kDrawLine}}));
    EXPECT_EQ(m_Patch.vertexCount, 289);
    EXPECT_EQ(m_Patch.indexCount, 1536);
    ASSERT_FALSE(m_Device.GetDrawnBuffers().empty());
    const TestDrawnBuffers& drawn = m_Device.GetDrawnBuffers().back();
    EXPECT_EQ(drawn.stride, 32u);
    EXPECT_EQ(GetVertexSizeForMask(TestPatchSource::kChannels), 32u) << "the format's layout is the buffer's";
    ASSERT_EQ(drawn.vertices.size(), 289u * 32u);
    // The last vertex of patch (1, 0): sample (32, 16) at x = 32, z = 16.
    float last[3];
    std::memcpy(last, drawn.vertices.data() + 288 * 32, sizeof(last));
    EXPECT_EQ(last[0], 32.0f);
    EXPECT_NEAR(last[1], m_Data->GetHeightmap().GetHeight(32, 16).first, 1e-6f);
    EXPECT_EQ(last[2], 16.0f);

    // Nothing stale: drawn from the kept buffers.
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{{}, {kDrawLine}}));

    // Stale vertices: the old buffer goes back first; the range starts again at vertex 0.
    m_Patch.flags = HeightmapPatch::kVerticesStale;
    m_Patch.firstVertex = 40;
    m_Patch.x = 0;
    m_Patch.z = 1;
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{{"release first", "acquire 0 1 0"}, {kDrawLine}}));
    EXPECT_EQ(m_Patch.flags, 0u);
    EXPECT_EQ(m_Patch.firstVertex, 0);

    // Stale indices: only the index buffer, for the new edge mask; first index and base vertex reset.
    const VertexStreamSource vertices = m_Patch.vertexBuffer;
    m_Patch.flags = HeightmapPatch::kIndicesStale | 1u;
    m_Patch.edgeMask = 5;
    m_Patch.firstIndex = 12;
    m_Patch.baseVertex = 3;
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{{"index 5"}, {kDrawLine}}));
    EXPECT_EQ(m_Patch.flags, 1u) << "other bits stay";
    EXPECT_EQ(m_Patch.vertexBuffer.buffer, vertices.buffer);
    EXPECT_EQ(m_Patch.firstIndex, 0);
    EXPECT_EQ(m_Patch.baseVertex, 0);

    // A lost vertex buffer is made again without a flag, and nothing is given back.
    m_Patch.vertexBuffer = VertexStreamSource();
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{{"acquire 0 1 0"}, {kDrawLine}}));

    // The renderer's own overrides reach the device before the draw.
    ShaderPropertyValues overrides{};
    m_Renderer->SetCustomProperties(&overrides);
    EXPECT_EQ(Draw().second, (Log{"ApplyShaderProperties", kDrawLine}));
    m_Renderer->SetCustomProperties(nullptr);

    // Without a source or a patch nothing is asked or drawn.
    m_Patch.flags = HeightmapPatch::kVerticesStale | HeightmapPatch::kIndicesStale;
    m_Renderer->Initialize(nullptr, &m_Patch, 0, nullptr);
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{}));
    m_Renderer->Initialize(m_Source.get(), nullptr, 0, nullptr);
    EXPECT_EQ(Draw(), (std::pair<Log, Log>{}));
}

TEST_F(QuadTreeNodeRendererTest, KeepsItsProbeAndLightmapSettingsAndGoesBackToItsPool)
{
    MemoryPool* pool = GetQuadTreeNodeRendererPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->GetBlockSize(), int(sizeof(QuadTreeNodeRenderer)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_Renderer) % 16, 0u);
    EXPECT_EQ(m_Renderer->GetPatchBuffers(), nullptr);
    EXPECT_EQ(m_Renderer->GetPatch(), nullptr);

    Vorla::GameObject& anchor = CreateGameObjectWithComponents("anchor", "Transform", nullptr);
    m_Renderer->Initialize(m_Source.get(), &m_Patch, 2, static_cast<Transform*>(anchor.GetTransform()));
    EXPECT_EQ(m_Renderer->GetReflectionProbeUsage(), 2);
    EXPECT_EQ(m_Renderer->GetProbeAnchor(), anchor.GetTransform()->GetInstanceID());
    m_Renderer->Initialize(m_Source.get(), &m_Patch, 0, nullptr);
    EXPECT_EQ(m_Renderer->GetProbeAnchor(), 0);
    DestroyGameObject(anchor);

    m_Renderer->SetLightmap(3, Vector4f(0.5f, 0.25f, 0.1f, 0.2f), 0);
    m_Renderer->SetLightmap(7, Vector4f(2.0f, 3.0f, 4.0f, 5.0f), 1);
    EXPECT_EQ(m_Renderer->GetLightmapIndexRaw(0), 3);
    EXPECT_EQ(m_Renderer->GetLightmapIndexRaw(1), 7);
    EXPECT_EQ(m_Renderer->GetLightmapST(0).y, 0.25f);
    EXPECT_EQ(m_Renderer->GetLightmapST(1).w, 5.0f);

    // The mesh notice changes nothing; the blocks come back on destruction.
    m_Renderer->OnSourceDestroyed();
    EXPECT_EQ(m_Renderer->GetPatch(), &m_Patch);
    const size_t before = pool->GetAllocatedCount();
    QuadTreeNodeRenderer* second = QuadTreeNodeRenderer::Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pool->GetAllocatedCount(), before + 1);
    second->Destroy();
    m_Renderer->Destroy();
    m_Renderer = nullptr;
    EXPECT_EQ(pool->GetAllocatedCount(), before - 1);
}
} // namespace
