// The layer stencil bits of the deferred paths, over a test light list.
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Checks the layer arithmetic behind the deferred stencil bits and the start-up of the lighting
// properties. A light list made of bare culling masks registers itself as the deferred light
// manager for its own lifetime, so the code under test reads those masks through the manager
// interface. Layers that lights leave out are first computed as one mask, then given stencil bits
// in a table, and a light's own culling mask is finally turned into the bits it has to test.
class TestLightList final : public IDeferredLightManager
{
public:
    explicit TestLightList(std::vector<uint32_t> masks)
        : m_Masks(std::move(masks))
    {
        SetDeferredLightManager(this);
    }

    // Empties the manager slot rather than restoring an earlier list, so two lists must not be
    // alive at once.
    ~TestLightList() override { SetDeferredLightManager(nullptr); }

    std::vector<uint32_t> GetLightCullingMasks() const override { return m_Masks; }

private:
    std::vector<uint32_t> m_Masks;
};

// Layers({3, 9}) gives 0x208. Layers must lie in 0 to 31, and the unsigned one keeps the shift to
// bit 31 well defined.
uint32_t Layers(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
    {
        mask |= 1u << layer;
    }
    return mask;
}
} // namespace

TEST(DeferredLightingTest, ExcludedLayersAreWhatSomeCountedLightLeavesOut)
{
    // No list is registered yet, so this covers the case without a manager.
    EXPECT_EQ(GetLayersExcludedByLights(), 0u);

    struct Case
    {
        std::vector<uint32_t> masks;
        uint32_t excluded;
    };

    const Case cases[] = {
        {{0u}, 0u},
        {{~0u}, 0u},
        {{~Layers({3}), 0u, ~Layers({9})}, Layers({3, 9})},
        {{~Layers({3}), ~Layers({3, 4})}, Layers({3, 4})},
    };
    // A zero mask does not count as a light: in the third row it would otherwise exclude all 32
    // layers, not just 3 and 9.
    for (const Case& c : cases)
    {
        TestLightList lights(c.masks);
        EXPECT_EQ(GetLayersExcludedByLights(), c.excluded);
    }
}

TEST(DeferredLightingTest, LayersGetTheFourBitsInLayerOrderAndLaterOnesNone)
{
    LayerStencilTable table;
    BuildLayerStencilTable(table, Layers({2, 5, 8, 20, 31}));
    EXPECT_EQ(table.layerMask, Layers({2, 5, 8, 20, 31}));
    EXPECT_EQ(table.layersInMask, 5);
    for (int layer = 0; layer < 32; ++layer)
    {
        // Bits are handed out from 3 downwards, so layer 2 gets 3 and layer 20 gets 0. Layer 31
        // comes fifth and gets -1, though layersInMask still counts it.
        const int expected = layer == 2 ? 3 : layer == 5 ? 2 : layer == 8 ? 1 : layer == 20 ? 0 : -1;
        EXPECT_EQ(table.bitOfLayer[layer], expected) << "layer " << layer;
    }

    struct Case
    {
        uint32_t cullingMask;
        uint32_t bits;
    };

    // The fifth layer has no bit, so a light that leaves it out still lights it.
    const Case cases[] = {
        {~0u, 0u}, {~Layers({31}), 0u}, {~Layers({2}), 8u}, {~Layers({5, 20, 31}), 4u | 1u}, {0u, 15u},
    };
    for (const Case& c : cases)
    {
        ActiveLight light;
        light.cullingMask = c.cullingMask;
        // Each left out layer adds 1 << its bit: leaving out 5, 20 and 31 gives 4 for layer 5, 1
        // for layer 20 and nothing for layer 31.
        EXPECT_EQ(GetLightLayerStencilBits(light, table), c.bits) << std::hex << c.cullingMask;
    }

    // A rebuild forgets the previous layers.
    BuildLayerStencilTable(table, Layers({7}));
    EXPECT_EQ(table.bitOfLayer[2], -1);
    EXPECT_EQ(table.bitOfLayer[7], 3);
    EXPECT_EQ(table.layersInMask, 1);
}

TEST(DeferredLightingTest, StartUpStepsInternTheLightingProperties)
{
    // The test program may not have run the start-up callbacks yet, so the steps run here as
    // start-up runs them.
    Prismark::InitializeGlobals();
    InitDeferredCommonStatics();
    InitPrePassLightProperties();
    InitDeferredLightProperties();
    EXPECT_EQ(GetLightVolumeMeshID(kLightVolumePyramid), 0);
    const DeferredLightProperties& p = GetDeferredLightProperties();
    const std::pair<const FastPropertyName*, const char*> names[] = {
        {&p.lightTexture0, "_LightTexture0"},
        {&p.lightPos, "_LightPos"},
        {&p.lightDir, "_LightDir"},
        {&p.lightColor, "_LightColor"},
        {&p.lightAsQuad, "_LightAsQuad"},
        {&p.lightTextureB0, "_LightTextureB0"},
        {&p.shadowMapTexture, "_ShadowMapTexture"},
        {&p.lightBuffer, "_LightBuffer"},
        {&p.srcBlend, "_SrcBlend"},
        {&p.dstBlend, "_DstBlend"},
        {&p.stencilNonBackground, "_StencilNonBackground"},
    };
    for (const auto& [name, text] : names)
    {
        EXPECT_STREQ(name->GetName(), text);
    }
    Shader::CleanupPrismark();
}
