/*
 * Builds runtime shaders from short shader texts and checks what parsing leaves behind: render
 * queues, the subshader chosen for each render path, tags, dependencies, default properties and
 * state objects. Most tests wrap a body with RuntimeShaderText, pass it to BuildShaderText while
 * the fixture's device is alive, and read the fields of the resulting RuntimeShader. The LOD
 * limit, the tag table and the global property sheet outlive a single test, so a test that changes
 * them has to allow for the others.
 */
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks);

using namespace ShaderTestBuilder;

namespace
{
// Fixed-function passes need combiners from a device, grab passes render textures.
class RuntimeShaderTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the caps scope opens before the
    // device exists and closes after it is gone.
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
};

// The name and body are pasted in unescaped, so a quote inside the name would end the string
// early. The body can hold several subshaders as well as property and dependency lines.
std::string RuntimeShaderText(const char* name, const std::string& body)
{
    return std::string("Shader \"") + name + "\" {\n" + body + "\n}";
}

std::string LightModePass(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" } }";
}
} // namespace

TEST_F(RuntimeShaderTest, QueueTextsAndTheirOutcome)
{
    struct Case
    {
        const char* text;
        bool parsed;
        // The queue expected on the shader. For a refused text it is 2000, which the built shader
        // falls back to, while the direct parse gives no value at all.
        int32_t queue;
    };

    // The rows pin down the grammar: a known queue name in either letter case, then optionally
    // spaces, a sign and digits. "geometry-20" gives 2000 - 20 = 1980, and "AlphaTest  +5" gives
    // 2450 + 5 = 2455. Text behind the digits is ignored, but a longer name, a bare number or a
    // sign without digits is refused.
    const Case cases[] = {
        {"Transparent+1", true, 3001},
        {"geometry-20", true, 1980},
        {"Overlay", true, 4000},
        {"Geometry+1abc", true, 2001},
        {"Background", true, 1000},
        {"AlphaTest  +5", true, 2455},
        {"Geometryx", false, 2000},
        {"2500", false, 2000},
        {"Geometry+", false, 2000},
        {"", false, 2000},
        // Saturated instead of overflowing into an arbitrary queue.
        {"Geometry+99999999999999999999", true, INT32_MAX},
        {"Background-99999999999999999999", true, INT32_MIN},
        {"Transparent+2147483647", true, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No row expects -7, so finding it afterwards proves that a refused text leaves the output
        // unwritten.
        int32_t direct = -7;
        EXPECT_EQ(Prismark::ParseRenderQueue(c.text, direct), c.parsed);
        EXPECT_EQ(direct, c.parsed ? c.queue : -7);

        // A new capture for each row keeps a report of one text from satisfying the check of the
        // next. It opens after the direct parse, so it covers the build alone.
        ScopedReportCapture capture;
        const std::unique_ptr<BuiltShader> built = BuildShaderText(
            RuntimeShaderText("Queued", std::string("SubShader { Tags { \"Queue\"=\"") + c.text + "\" } Pass { } }"));
        ASSERT_NE(built->shader, nullptr);
        EXPECT_EQ(built->shader->renderQueue, c.queue);
        // The subshader keeps -1 for a queue that was refused, whereas the shader itself already
        // holds the default of 2000.
        EXPECT_EQ(built->shader->GetSubShader(0).renderQueue, c.parsed ? c.queue : -1);
        const std::string error = std::string("Undefined Queue: '") + c.text + "'";
        // This compares both ways: a refused text must report, and an accepted one must stay
        // silent.
        EXPECT_EQ(capture.HasReport(error.c_str()), !c.parsed);
    }
}

TEST_F(RuntimeShaderTest, PicksSubShadersPerRenderPath)
{
    // Path 2 looks for ForwardBase and path 0 for Vertex, so they settle on subshaders 0 and 1.
    // Neither subshader has a pass for path 1, which stays at -1.
    const std::unique_ptr<BuiltShader> forwardFirst = BuildShaderText(RuntimeShaderText(
        "AB", "SubShader { " + LightModePass("ForwardBase") + " } SubShader { " + LightModePass("Vertex") + " }"));
    const Prismark::RuntimeShader& ab = *forwardFirst->shader;
    EXPECT_EQ(ab.usedSubShader, 0);
    EXPECT_EQ(ab.renderPathSubShaders[2], 0);
    EXPECT_EQ(ab.renderPathSubShaders[0], 1);
    EXPECT_EQ(ab.renderPathSubShaders[1], -1);
    EXPECT_TRUE(ab.lit);

    const std::unique_ptr<BuiltShader> vertexLitFirst = BuildShaderText(RuntimeShaderText(
        "BA", "SubShader { " + LightModePass("Vertex") + " } SubShader { " + LightModePass("ForwardBase") + " }"));
    // With the order reversed, path 0 is served by subshader 0 and the ForwardBase pass sits
    // behind it in subshader 1. Path 2 does not take that later match and ends at -1.
    EXPECT_EQ(vertexLitFirst->shader->renderPathSubShaders[0], 0);
    EXPECT_EQ(vertexLitFirst->shader->renderPathSubShaders[2], -1);

    // Path 1 is exempt from the rule: it keeps a later subshader.
    const std::unique_ptr<BuiltShader> lightmapped = BuildShaderText(RuntimeShaderText(
        "L", "SubShader { " + LightModePass("Vertex") + " } SubShader { " + LightModePass("VertexLM") + " }"));
    EXPECT_EQ(lightmapped->shader->renderPathSubShaders[1], 1);
}

TEST_F(RuntimeShaderTest, EligibilityByLOD)
{
    // The limit is shared by the whole process. The checks up to the restore at the end are all
    // EXPECT, so a failed one does not skip it.
    const int32_t savedLimit = Prismark::GetGlobalMaximumShaderLOD();
    Prismark::SetGlobalMaximumShaderLOD(200);

    const std::unique_ptr<BuiltShader> tooDetailed =
        BuildShaderText(RuntimeShaderText("Only300", "SubShader { LOD 300 Tags { \"Queue\"=\"Overlay\" } Pass { } }"));
    // LOD 300 is above the limit of 200, so no subshader is eligible and path 2 gets -1. The used
    // index still falls back to 0, and the queue is taken from that subshader.
    EXPECT_EQ(tooDetailed->shader->usedSubShader, 0);
    EXPECT_EQ(tooDetailed->shader->renderPathSubShaders[2], -1);
    EXPECT_EQ(tooDetailed->shader->renderQueue, 4000);

    // The shader's own limit wins over the global one.
    const std::unique_ptr<BuiltShader> ownLimit = BuildShaderText(RuntimeShaderText(
        "Own", "SubShader { LOD 500 Pass { } } SubShader { LOD 300 Tags { \"Queue\"=\"Transparent\" } "
               "Pass { } }"));
    Prismark::RuntimeShader& own = *ownLimit->shader;
    EXPECT_EQ(own.usedSubShader, 0); // nothing eligible under 200: the first
    // The new limit takes effect through PostLoad, which chooses again. Now 500 is above 400 and
    // 300 is not, so the choice moves from subshader 0 to 1 and the shader's queue follows to
    // 3000.
    own.maximumLOD = 400;
    own.PostLoad();
    EXPECT_EQ(own.usedSubShader, 1);
    EXPECT_EQ(own.renderQueue, 3000);
    // Subshader 0 names no queue and answers with the shader's, which at this point comes from
    // subshader 1.
    EXPECT_EQ(own.GetSubShaderRenderQueue(0), 3000);

    Prismark::SetGlobalMaximumShaderLOD(savedLimit);
}

TEST_F(RuntimeShaderTest, ProjectorAndBatchingTags)
{
    struct Case
    {
        const char* tag;
        const char* value;
        bool ignoreProjector;
        int32_t disableBatching;
    };

    // Each row sets one tag, but both results are checked, so a tag that landed in the other field
    // would show. Tag names match in either letter case, and "yes" does not count as true for
    // IgnoreProjector.
    const Case cases[] = {
        {"DisableBatching", "LodFading", false, Prismark::kDisableBatchingWhenLODFading},
        {"DisableBatching", "True", false, Prismark::kDisableBatchingAlways},
        {"disablebatching", "false", false, Prismark::kDisableBatchingNever},
        {"IgnoreProjector", "True", true, Prismark::kDisableBatchingNever},
        {"IGNOREPROJECTOR", "yes", false, Prismark::kDisableBatchingNever},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        const std::unique_ptr<BuiltShader> built = BuildShaderText(RuntimeShaderText(
            "Tags", std::string("SubShader { Tags { \"") + c.tag + "\"=\"" + c.value + "\" } Pass { } }"));
        EXPECT_EQ(built->shader->ignoreProjector, c.ignoreProjector);
        EXPECT_EQ(built->shader->disableBatching, c.disableBatching);
    }
}

TEST_F(RuntimeShaderTest, GetTagAndQueuesPerSubShader)
{
    const std::unique_ptr<BuiltShader> built = BuildShaderText(
        RuntimeShaderText("T", "SubShader { LOD 500 Tags { \"RenderType\"=\"Opaque\" } Pass { } }\n"
                               "SubShader { LOD 100 Tags { \"Queue\"=\"AlphaTest\" \"Extra\"=\"One\" } Pass { } }"));
    const Prismark::RuntimeShader& shader = *built->shader;
    // Tag ids ignore letter case, so this is the id that the parser gave "Extra".
    const int32_t extra = Prismark::GetShaderTagID("EXTRA");
    // With false the search goes on past the used subshader and finds the tag in the second one.
    // With true it stops at the used subshader, which has RenderType but not Extra, and answers
    // -1.
    EXPECT_EQ(shader.GetTag(extra, false), Prismark::GetShaderTagID("one"));
    EXPECT_EQ(shader.GetTag(extra, true), -1);
    EXPECT_EQ(shader.GetTag(Prismark::GetShaderTagID("RenderType"), true), Prismark::GetShaderTagID("Opaque"));
    EXPECT_EQ(shader.GetSubShaderRenderQueue(0), 2000);
    EXPECT_EQ(shader.GetSubShaderRenderQueue(1), 2450);
}

TEST_F(RuntimeShaderTest, DependenciesAreLookedUpAndMissingOnesReported)
{
    // The lookup has to hold the helper before the build, because dependencies are resolved while
    // the text is parsed.
    TextShaderLookup lookup;
    const int32_t helperID = lookup.Add("Hidden/Helper", RuntimeShaderText("Hidden/Helper", "SubShader { Pass { } }"));
    ScopedReportCapture capture;
    const std::unique_ptr<BuiltShader> built =
        BuildShaderText(RuntimeShaderText("Main", "SubShader { Pass { } }\nDependency \"HelperShader\" = "
                                                  "\"Hidden/Helper\"\nDependency \"OtherShader\" = \"Hidden/Gone\""));
    // Both names are asked for in the order they are written, and the one that is not found leads
    // to a single report and adds no id.
    EXPECT_EQ(lookup.asked, (std::vector<std::string>{"Hidden/Helper", "Hidden/Gone"}));
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0], "Shader 'Main': dependency 'OtherShader' shader 'Hidden/Gone' not found\n");
    EXPECT_EQ(built->dependencies, std::vector<int32_t>{helperID});

    const Prismark::RuntimeShader& shader = *built->shader;
    ASSERT_NE(shader.FindDependency("HelperShader"), nullptr);
    EXPECT_EQ(*shader.FindDependency("HelperShader"), "Hidden/Helper");
    // Unlike tag names, dependency names are matched with their letter case.
    EXPECT_EQ(shader.FindDependency("helpershader"), nullptr);
    // Channel bindings were built for the remaining passes.
    EXPECT_EQ(shader.GetSubShader(0).passes[0]->fixedFunctionBindings.targetMask, 1u);

    // With stored dependencies only the listed shaders are searched.
    const std::unique_ptr<BuiltShader> stored = BuildShaderText(
        RuntimeShaderText("Stored", "SubShader { Pass { } }\nDependency \"HelperShader\" = \"Hidden/Helper\""), true);
    // The helper is still in the lookup, but nothing lists it for this shader, so it is reported
    // as missing and no id is collected.
    EXPECT_TRUE(stored->dependencies.empty());
    EXPECT_EQ(capture.GetConsoleLines().back(),
              "Shader 'Stored': dependency 'HelperShader' shader 'Hidden/Helper' not found\n");
}

TEST(RuntimeShaderProperties, DefaultSheetCopiesAndStateHash)
{
    Prismark::RuntimeShader shader;
    Prismark::PropertySheet* defaults = Prismark::PropertySheet::Create();
    const FastPropertyName width("_TestWidth");
    const FastPropertyName height("_TestHeight");
    defaults->SetFloat(width, 1.5f);
    shader.SetDefaultProperties(defaults);

    Prismark::PropertySheet* copy = shader.CreateDefaultPropertySheet();
    // The copy is a separate sheet with a reference of its own, which the caller has to release.
    ASSERT_NE(copy, defaults);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetFloats().at(width), 1.5f);

    dynamic_array<FastPropertyName> names;
    // An empty name list hashes to 0, whatever the sheets hold.
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(names, copy, nullptr), 0u);

    // The sheet first, then the global sheet.
    Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
    ASSERT_NE(global, nullptr);
    // The height is set in the global sheet alone, so the hash can see -2 just by falling through
    // from the copy.
    global->sheet->SetFloat(height, -2.0f);
    names.push_back(width);
    names.push_back(height);
    // The hash runs over the raw floats in the order of the name list: two values of 4 bytes make
    // 8 bytes. Swapping the names would change the result.
    const float values[2] = {1.5f, -2.0f};
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(names, copy, global), MurmurHash2A(values, 8, 0x9747B28C));
    Prismark::PropertySheet::Release(copy);

    // Long lists hash alike whether their scratch lies on the stack or not.
    dynamic_array<FastPropertyName> many;
    // Index -1 finds no property in the sheet and reads as 0, so 600 such names must hash like 600
    // zero floats, which is 2400 bytes.
    std::vector<float> zeros(600, 0.0f);
    for (int i = 0; i < 600; ++i)
    {
        many.push_back(FastPropertyName::FromIndex(-1));
    }
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(many, nullptr, global), MurmurHash2A(zeros.data(), 2400, 0x9747B28C));
}

TEST_F(RuntimeShaderTest, TagIdsAreInternedAgainAfterTheTableIsCleared)
{
    // This build has to come before the clear: it makes the parser use its tag ids once, so ids
    // held over from here would be caught below.
    const std::unique_ptr<BuiltShader> before =
        BuildShaderText(RuntimeShaderText("Before", "SubShader { Tags { \"Queue\"=\"Overlay\" } Pass { } }"));
    EXPECT_EQ(before->shader->renderQueue, 4000);

    // Other texts take the low ids now, so ids kept from before the clear would name other tags.
    TagNames::Clear();
    Prismark::GetShaderTagID("SomethingElse");
    Prismark::GetShaderTagID("AndAnother");
    const std::unique_ptr<BuiltShader> after = BuildShaderText(RuntimeShaderText(
        "After", "SubShader { Tags { \"Queue\"=\"AlphaTest\" \"DisableBatching\"=\"True\" } Pass { } }"));
    EXPECT_EQ(after->shader->renderQueue, 2450);
    EXPECT_EQ(after->shader->disableBatching, Prismark::kDisableBatchingAlways);
}

TEST_F(RuntimeShaderTest, StateObjectsPerMaterialKeyAndStateProperties)
{
    const std::unique_ptr<BuiltShader> built = BuildShaderText(
        RuntimeShaderText("States", "Properties { _RSSrc (\"Src\", Float) = 1 }\n"
                                    "SubShader { Pass { Blend [_RSSrc] [_RSGlobalDst] } Pass { ZWrite Off } }"));
    Prismark::RuntimeShader& shader = *built->shader;
    // Property names used in pass state are collected in the order they appear, whether the shader
    // declares them or not.
    ASSERT_EQ(shader.stateProperties.size(), 2u);
    EXPECT_EQ(shader.stateProperties[0], FastPropertyName("_RSSrc"));
    EXPECT_EQ(shader.stateProperties[1], FastPropertyName("_RSGlobalDst"));

    Prismark::PassState& reading = *shader.GetSubShader(0).passes[0]->passState;
    Prismark::PassState& literal = *shader.GetSubShader(0).passes[1]->passState;
    // A property the shader does not declare is resolved again at each draw.
    EXPECT_TRUE(reading.dependsOnProperties);
    EXPECT_FALSE(literal.dependsOnProperties);

    // Both sheets may be null here. The state object made for key 77 is added behind the existing
    // one, so it is found at index 1.
    shader.CreateStateObjectsForHash(77, nullptr, nullptr);
    EXPECT_EQ(reading.stateObjects.size(), 2u);
    EXPECT_EQ(reading.stateObjects[1].key, 77);
}
