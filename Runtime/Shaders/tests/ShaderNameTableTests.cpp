#include "Runtime/Shaders/ShaderNameTable.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Instance id to hide flags; ids not listed do not resolve.
NameToObjectMap::Resolved ResolveFromTable(int32_t instanceID, void* context)
{
    const std::map<int32_t, uint32_t>& shaders = *static_cast<const std::map<int32_t, uint32_t>*>(context);
    NameToObjectMap::Resolved resolved;
    const auto found = shaders.find(instanceID);
    if (found != shaders.end())
    {
        resolved.found = true;
        resolved.hideFlags = found->second;
    }
    return resolved;
}
} // namespace

TEST(ShaderNameTable, OldBuiltinNamesAndTheirCurrentNames)
{
    struct Case
    {
        const char* name;
        const char* current; // none: not an old name
    };

    const Case cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
        {" Glossy", "Legacy Shaders/Specular"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Glossy", nullptr},
        {"diffuse", nullptr},
        {"Legacy Shaders/Diffuse", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const char* current = GetCurrentBuiltinShaderName(c.name);
        if (c.current == nullptr)
        {
            EXPECT_EQ(current, nullptr);
        }
        else
        {
            ASSERT_NE(current, nullptr);
            EXPECT_STREQ(current, c.current);
        }
    }
}

TEST(ShaderNameTable, PreferenceAmongShadersOfOneName)
{
    NameToObjectMap table;
    EXPECT_TRUE(table.Add(20, EngineString("Standard")));
    EXPECT_TRUE(table.Add(30, EngineString("Standard")));
    EXPECT_TRUE(table.Add(10, EngineString("Legacy Shaders/Diffuse")));
    EXPECT_TRUE(table.Add(40, EngineString("Legacy Shaders/Specular")));
    // One entry per id: a later name for a present id is dropped.
    EXPECT_FALSE(table.Add(20, EngineString("Other")));
    EXPECT_EQ(table.GetObjectToName().at(20), "Standard");

    std::map<int32_t, uint32_t> shaders = {{10, 0}, {20, 0}, {30, 0}, {40, 0}};
    // Two ordinary assets: the later in table order.
    EXPECT_EQ(table.Find("Standard", &ResolveFromTable, &shaders), 30);
    // The later one made at run time, hidden and never saved: the first.
    shaders[30] = NameToObjectMap::kRuntimeOnlyHideFlags;
    EXPECT_EQ(table.Find("Standard", &ResolveFromTable, &shaders), 20);
    // Only partly hidden still counts as visible.
    shaders[30] = 1;
    EXPECT_EQ(table.Find("Standard", &ResolveFromTable, &shaders), 30);
    // A shader that does not resolve is passed over.
    shaders.erase(30);
    EXPECT_EQ(table.Find("Standard", &ResolveFromTable, &shaders), 20);
    EXPECT_EQ(table.Find("Missing", &ResolveFromTable, &shaders), 0);

    EXPECT_EQ(table.FindByName("Diffuse", &ResolveFromTable, &shaders), 10);
    EXPECT_EQ(table.FindByName(" Glossy", &ResolveFromTable, &shaders), 40);
    EXPECT_EQ(table.FindByName("Glossy", &ResolveFromTable, &shaders), 0);
    table.Clear();
    EXPECT_EQ(table.Find("Standard", &ResolveFromTable, &shaders), 0);
}
