// The terrain component's class, its defaults and what a reset restores.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Terrain/Terrain.h"

#include <gtest/gtest.h>

namespace
{
void ExpectIdentity(const Vector4f& v)
{
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 0.0f);
}

void ExpectDefaults(const Terrain& terrain)
{
    EXPECT_EQ(terrain.m_TreeDistance, 5000.0f);
    EXPECT_EQ(terrain.m_TreeBillboardDistance, 50.0f);
    EXPECT_EQ(terrain.m_TreeCrossFadeLength, 5.0f);
    EXPECT_EQ(terrain.m_TreeMaximumFullLODCount, 50);
    EXPECT_EQ(terrain.m_DetailObjectDistance, 80.0f);
    EXPECT_EQ(terrain.m_DetailObjectDensity, 1.0f);
    EXPECT_EQ(terrain.m_HeightmapPixelError, 5.0f);
    EXPECT_EQ(terrain.m_SplatMapDistance, 1000.0f);
    EXPECT_EQ(terrain.m_HeightmapMaximumLOD, 0);
    EXPECT_TRUE(terrain.m_CastShadows);
    EXPECT_TRUE(terrain.m_DrawHeightmap);
    EXPECT_TRUE(terrain.m_DrawTreesAndFoliage);
    EXPECT_EQ(terrain.m_ReflectionProbeUsage, 1);
    EXPECT_EQ(terrain.m_MaterialType, 0);
    EXPECT_EQ(terrain.m_LegacySpecular, ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(terrain.m_LegacyShininess, 0.078125f);
    EXPECT_EQ(terrain.m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(terrain.m_LightmapIndexDynamic, 0xFFFF);
    ExpectIdentity(terrain.m_LightmapTilingOffset);
    ExpectIdentity(terrain.m_LightmapTilingOffsetDynamic);
    EXPECT_TRUE(terrain.m_BakeLightProbesForTrees);
    ExpectIdentity(terrain.m_DynamicUVST);
    ExpectIdentity(terrain.m_ChunkDynamicUVST);
    EXPECT_TRUE(terrain.detailRenderFlag);
    EXPECT_EQ(terrain.renderFlags, 7);
    EXPECT_EQ(terrain.neighbourMinusX.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourPlusX.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourMinusZ.GetInstanceID(), 0);
    EXPECT_EQ(terrain.neighbourPlusZ.GetInstanceID(), 0);
    EXPECT_EQ(terrain.FindGIQuadMesh(), nullptr);
}

TEST(TerrainComponent, ANewTerrainHoldsTheDefaultsAndAResetRestoresThemButKeepsItsAssets)
{
    auto* terrain = dynamic_cast<Terrain*>(CreateObjectByClassID(Terrain::kClassID, 0, kMemBaseObject));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(terrain) % 16, 0u);
    EXPECT_TRUE(terrain->GetEnabled());
    EXPECT_EQ(terrain->m_TerrainData.GetInstanceID(), 0);
    EXPECT_EQ(terrain->m_MaterialTemplate.GetInstanceID(), 0);
    EXPECT_TRUE(terrain->cameraRenderers.empty());
    ExpectDefaults(*terrain);

    for (void (*reset)(Terrain&) : {+[](Terrain& t) { t.ResetToDefaults(); }, +[](Terrain& t) { t.Reset(); },
                                    +[](Terrain& t)
                                    {
                                        t.ResetWithContext();
                                    }})
    {
        terrain->m_TerrainData = PPtr<TerrainData>(41);
        terrain->m_MaterialTemplate = PPtr<Material>(42);
        terrain->m_TreeDistance = 1.0f;
        terrain->m_TreeBillboardDistance = 2.0f;
        terrain->m_TreeCrossFadeLength = 3.0f;
        terrain->m_TreeMaximumFullLODCount = 4;
        terrain->m_DetailObjectDistance = 5.0f;
        terrain->m_DetailObjectDensity = 0.5f;
        terrain->m_HeightmapPixelError = 9.0f;
        terrain->m_SplatMapDistance = 10.0f;
        terrain->m_HeightmapMaximumLOD = 3;
        terrain->m_CastShadows = false;
        terrain->m_DrawHeightmap = false;
        terrain->m_DrawTreesAndFoliage = false;
        terrain->m_ReflectionProbeUsage = 3;
        terrain->m_MaterialType = 2;
        terrain->m_LegacySpecular = ColorRGBA32(1, 2, 3, 4);
        terrain->m_LegacyShininess = 0.5f;
        terrain->m_LightmapIndex = 2;
        terrain->m_LightmapIndexDynamic = 3;
        terrain->m_LightmapTilingOffset = Vector4f(2, 2, 1, 1);
        terrain->m_LightmapTilingOffsetDynamic = Vector4f(3, 3, 1, 1);
        terrain->m_BakeLightProbesForTrees = false;
        terrain->m_DynamicUVST = Vector4f(4, 4, 1, 1);
        terrain->m_ChunkDynamicUVST = Vector4f(5, 5, 1, 1);
        terrain->detailRenderFlag = false;
        terrain->renderFlags = 2;
        terrain->neighbourMinusX = PPtr<Terrain>(51);
        terrain->neighbourPlusX = PPtr<Terrain>(52);
        terrain->neighbourMinusZ = PPtr<Terrain>(53);
        terrain->neighbourPlusZ = PPtr<Terrain>(54);
        auto* quad = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        ASSERT_NE(quad, nullptr);
        const int32_t quadID = quad->GetInstanceID();
        terrain->SetGIQuadMesh(quad);

        reset(*terrain);
        ExpectDefaults(*terrain);
        EXPECT_EQ(terrain->m_TerrainData.GetInstanceID(), 41);
        EXPECT_EQ(terrain->m_MaterialTemplate.GetInstanceID(), 42);
        EXPECT_EQ(FindLoadedObject(quadID), nullptr) << "the quad mesh is deleted";
    }

    // Deletion takes a quad mesh it still owns with it.
    auto* quad = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const int32_t quadID = quad->GetInstanceID();
    terrain->SetGIQuadMesh(quad);
    DeleteObjectNow(terrain);
    EXPECT_EQ(FindLoadedObject(quadID), nullptr);
}
} // namespace
