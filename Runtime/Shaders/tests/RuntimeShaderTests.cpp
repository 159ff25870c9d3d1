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
std::vector<std::unique_ptr<Prismark::SubShader>> OneSubShader(std::unique_ptr<Prismark::SubShader> subShader)
{
    std::vector<std::unique_ptr<Prismark::SubShader>> list;
    list.push_back(std::move(subShader));
    return list;
}

std::vector<std::unique_ptr<Prismark::SubShader>> TwoSubShaders(std::unique_ptr<Prismark::SubShader> first,
                                                                std::unique_ptr<Prismark::SubShader> second)
{
    std::vector<std::unique_ptr<Prismark::SubShader>> list;
    list.push_back(std::move(first));
    list.push_back(std::move(second));
    return list;
}
} // namespace

TEST(RenderQueue, QueueTextsAndTheirOutcome)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int32_t queue;
    };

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
    ScopedTestSubShaderOperations operations;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int32_t direct = -7;
        EXPECT_EQ(Prismark::ParseRenderQueue(c.text, direct), c.parsed);
        EXPECT_EQ(direct, c.parsed ? c.queue : -7);

        std::unique_ptr<Prismark::RuntimeShader> shader =
            MakeShader("Queued", OneSubShader(MakeSubShader(100, 4, {{"Queue", c.text}})));
        ScopedReportCapture capture;
        shader->PostLoad();
        EXPECT_EQ(shader->renderQueue, c.queue);
        const std::string error = std::string("Undefined Queue: '") + c.text + "'";
        EXPECT_EQ(capture.HasReport(error.c_str()), !c.parsed);
    }
}

TEST(RuntimeShaderPostLoad, PicksSubShadersPerRenderPath)
{
    ScopedTestSubShaderOperations operations;
    constexpr Prismark::RenderPathMask kForward = 1 << 2;
    constexpr Prismark::RenderPathMask kVertexLit = 1 << 0;

    std::unique_ptr<Prismark::RuntimeShader> forwardFirst =
        MakeShader("AB", TwoSubShaders(MakeSubShader(100, kForward), MakeSubShader(100, kVertexLit)));
    forwardFirst->PostLoad();
    EXPECT_EQ(forwardFirst->usedSubShader, 0);
    EXPECT_EQ(forwardFirst->renderPathSubShaders[2], 0);
    EXPECT_EQ(forwardFirst->renderPathSubShaders[0], 1);
    EXPECT_EQ(forwardFirst->renderPathSubShaders[1], -1);
    EXPECT_TRUE(forwardFirst->lit);
    EXPECT_EQ(ScopedTestSubShaderOperations::finalized, (std::vector<int32_t>{100, 100}));

    std::unique_ptr<Prismark::RuntimeShader> vertexLitFirst =
        MakeShader("BA", TwoSubShaders(MakeSubShader(100, kVertexLit), MakeSubShader(100, kForward)));
    vertexLitFirst->PostLoad();
    EXPECT_EQ(vertexLitFirst->renderPathSubShaders[0], 0);
    EXPECT_EQ(vertexLitFirst->renderPathSubShaders[2], -1);

    // Path 1 is exempt from the rule: it keeps a later subshader.
    std::unique_ptr<Prismark::RuntimeShader> lightmapped =
        MakeShader("L", TwoSubShaders(MakeSubShader(100, kVertexLit), MakeSubShader(100, 1 << 1)));
    lightmapped->PostLoad();
    EXPECT_EQ(lightmapped->renderPathSubShaders[1], 1);
}

TEST(RuntimeShaderPostLoad, EligibilityByLODAndPassCount)
{
    ScopedTestSubShaderOperations operations;
    const int32_t savedLimit = Prismark::GetGlobalMaximumShaderLOD();
    Prismark::SetGlobalMaximumShaderLOD(200);

    std::unique_ptr<Prismark::RuntimeShader> tooDetailed =
        MakeShader("Only300", OneSubShader(MakeSubShader(300, 4, {{"Queue", "Overlay"}})));
    tooDetailed->PostLoad();
    EXPECT_EQ(tooDetailed->usedSubShader, 0);
    EXPECT_EQ(tooDetailed->renderPathSubShaders[2], -1);
    EXPECT_EQ(tooDetailed->renderQueue, 4000);

    // The shader's own limit wins over the global one; an empty subshader is never chosen.
    std::unique_ptr<Prismark::RuntimeShader> ownLimit = MakeShader(
        "Own", TwoSubShaders(MakeSubShader(100, 4, {}, 0), MakeSubShader(300, 4, {{"Queue", "Transparent"}})));
    ownLimit->maximumLOD = 400;
    ownLimit->PostLoad();
    EXPECT_EQ(ownLimit->usedSubShader, 1);
    EXPECT_EQ(ownLimit->renderQueue, 3000);
    EXPECT_EQ(ownLimit->GetSubShaderRenderQueue(0), 3000);

    Prismark::SetGlobalMaximumShaderLOD(savedLimit);
}

TEST(RuntimeShaderPostLoad, ProjectorAndBatchingTags)
{
    struct Case
    {
        const char* tag;
        const char* value;
        bool ignoreProjector;
        int32_t disableBatching;
    };

    const Case cases[] = {
        {"DisableBatching", "LodFading", false, Prismark::kDisableBatchingWhenLODFading},
        {"DisableBatching", "True", false, Prismark::kDisableBatchingAlways},
        {"disablebatching", "false", false, Prismark::kDisableBatchingNever},
        {"IgnoreProjector", "True", true, Prismark::kDisableBatchingNever},
        {"IGNOREPROJECTOR", "yes", false, Prismark::kDisableBatchingNever},
    };
    ScopedTestSubShaderOperations operations;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        std::unique_ptr<Prismark::RuntimeShader> shader =
            MakeShader("Tags", OneSubShader(MakeSubShader(100, 4, {{c.tag, c.value}})));
        shader->PostLoad();
        EXPECT_EQ(shader->ignoreProjector, c.ignoreProjector);
        EXPECT_EQ(shader->disableBatching, c.disableBatching);
    }
}

TEST(RuntimeShaderTags, GetTagAndQueuesPerSubShader)
{
    ScopedTestSubShaderOperations operations;
    std::unique_ptr<Prismark::RuntimeShader> shader =
        MakeShader("T", TwoSubShaders(MakeSubShader(500, 4, {{"RenderType", "Opaque"}}),
                                      MakeSubShader(100, 4, {{"Queue", "Geometry"}, {"Extra", "One"}})));
    shader->GetSubShader(1).renderQueue = 2450;
    shader->PostLoad();
    const int32_t extra = Prismark::GetShaderTagID("EXTRA");
    EXPECT_EQ(shader->GetTag(extra, false), Prismark::GetShaderTagID("one"));
    EXPECT_EQ(shader->GetTag(extra, true), -1);
    EXPECT_EQ(shader->GetTag(Prismark::GetShaderTagID("RenderType"), true), Prismark::GetShaderTagID("Opaque"));
    EXPECT_EQ(shader->GetSubShaderRenderQueue(0), 2000);
    EXPECT_EQ(shader->GetSubShaderRenderQueue(1), 2450);
}

TEST(RuntimeShaderFallback, FoundMissingAndUnparsedFallbacks)
{
    ScopedTestSubShaderOperations operations;
    TableShaderLookup lookup;
    std::unique_ptr<Prismark::RuntimeShader> fallback =
        MakeShader("Fallback", TwoSubShaders(MakeSubShader(10, 1), MakeSubShader(20, 4)));
    Prismark::Pass* sharedPass = fallback->GetSubShader(0).passes[0];
    lookup.shaders["Fallback"] = {7, fallback.get()};
    lookup.shaders["Broken"] = {8, nullptr};
    Prismark::GetCurrentShaderName() = "Parsed";

    std::unique_ptr<Prismark::RuntimeShader> shader = MakeShader("Main", OneSubShader(MakeSubShader(30, 4)));
    shader->fallbackName = "Fallback";
    std::vector<int32_t> dependencies;
    shader->ResolveFallback(dependencies, false);
    ASSERT_EQ(shader->GetSubShaderCount(), 3);
    EXPECT_EQ(shader->GetSubShader(1).lod, 10);
    EXPECT_EQ(shader->GetSubShader(2).lod, 20);
    EXPECT_EQ(shader->GetSubShader(1).passes[0], sharedPass);
    EXPECT_EQ(sharedPass->refCount, 2);
    EXPECT_EQ(dependencies, std::vector<int32_t>{7});

    // The copies keep the passes alive once the fallback shader is gone.
    fallback.reset();
    EXPECT_EQ(sharedPass->refCount, 1);
    EXPECT_EQ(shader->GetSubShader(1).passes[0]->name, "TestPass");

    struct Case
    {
        const char* fallbackName;
        const char* line;
    };

    const Case cases[] = {
        {"Missing", "Shader 'Parsed': fallback shader 'Missing' not found\n"},
        {"Broken", "Shader 'Parsed': failed to set fallback shader 'Broken'\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fallbackName);
        std::unique_ptr<Prismark::RuntimeShader> alone = MakeShader("Alone", OneSubShader(MakeSubShader(30, 4)));
        alone->fallbackName = c.fallbackName;
        ScopedReportCapture capture;
        alone->ResolveFallback(dependencies, false);
        EXPECT_EQ(alone->GetSubShaderCount(), 1);
        ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
        EXPECT_EQ(capture.GetConsoleLines()[0], c.line);
    }
}

TEST(RuntimeShaderDependencies, ReportsMissingPrunesAndPreparesPasses)
{
    ScopedTestSubShaderOperations operations;
    TableShaderLookup lookup;
    std::unique_ptr<Prismark::RuntimeShader> helper = MakeShader("Helper", OneSubShader(MakeSubShader(1, 4)));
    lookup.shaders["Hidden/Helper"] = {9, helper.get()};
    Prismark::GetCurrentShaderName() = "Parsed";

    std::vector<std::unique_ptr<Prismark::SubShader>> list;
    list.push_back(MakeSubShader(1, 4));
    list.push_back(MakeSubShader(2, 4, {{"TestUnsupported", "x"}}));
    list.push_back(MakeSubShader(3, 4));
    list.push_back(MakeSubShader(4, 4, {{"TestUnsupported", "x"}}));
    std::unique_ptr<Prismark::RuntimeShader> shader = MakeShader("Main", std::move(list));
    shader->dependencies = {{"HelperShader", "Hidden/Helper"}, {"OtherShader", "Hidden/Gone"}};

    std::vector<int32_t> dependencies;
    ScopedReportCapture capture;
    shader->ResolveDependencies(dependencies, true, nullptr);
    EXPECT_EQ(lookup.asked, (std::vector<std::string>{"Hidden/Helper", "Hidden/Gone"}));
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0],
              "Shader 'Parsed': dependency 'OtherShader' shader 'Hidden/Gone' not found\n");
    // Visited from the last to the first; the ones that cannot run are gone.
    EXPECT_EQ(ScopedTestSubShaderOperations::checked, (std::vector<int32_t>{4, 3, 2, 1}));
    ASSERT_EQ(shader->GetSubShaderCount(), 2);
    EXPECT_EQ(shader->GetSubShader(0).lod, 1);
    EXPECT_EQ(shader->GetSubShader(1).lod, 3);
    // Channel bindings were built for the remaining passes.
    EXPECT_EQ(shader->GetSubShader(1).passes[0]->fixedFunctionBindings.targetMask, 1u);

    ASSERT_NE(shader->FindDependency("HelperShader"), nullptr);
    EXPECT_EQ(*shader->FindDependency("HelperShader"), "Hidden/Helper");
    EXPECT_EQ(shader->FindDependency("helpershader"), nullptr);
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
    ASSERT_NE(copy, defaults);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetFloats().at(width), 1.5f);

    dynamic_array<FastPropertyName> names;
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(names, copy, nullptr), 0u);

    // The sheet first, then the global sheet.
    Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
    ASSERT_NE(global, nullptr);
    global->sheet->SetFloat(height, -2.0f);
    names.push_back(width);
    names.push_back(height);
    const float values[2] = {1.5f, -2.0f};
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(names, copy, global), MurmurHash2A(values, 8, 0x9747B28C));
    Prismark::PropertySheet::Release(copy);

    // Long lists hash alike whether their scratch lies on the stack or not.
    dynamic_array<FastPropertyName> many;
    std::vector<float> zeros(600, 0.0f);
    for (int i = 0; i < 600; ++i)
    {
        many.push_back(FastPropertyName::FromIndex(-1));
    }
    EXPECT_EQ(Prismark::ComputeStatePropertyHash(many, nullptr, global), MurmurHash2A(zeros.data(), 2400, 0x9747B28C));
}

TEST(RuntimeShaderTags, TagIdsAreInternedAgainAfterTheTableIsCleared)
{
    ScopedTestSubShaderOperations operations;
    std::unique_ptr<Prismark::RuntimeShader> before =
        MakeShader("Before", OneSubShader(MakeSubShader(100, 4, {{"Queue", "Overlay"}})));
    before->PostLoad();
    EXPECT_EQ(before->renderQueue, 4000);

    // Other texts take the low ids now, so ids kept from before the clear would name other tags.
    TagNames::Clear();
    Prismark::GetShaderTagID("SomethingElse");
    Prismark::GetShaderTagID("AndAnother");
    std::unique_ptr<Prismark::RuntimeShader> after =
        MakeShader("After", OneSubShader(MakeSubShader(100, 4, {{"Queue", "AlphaTest"}, {"DisableBatching", "True"}})));
    after->PostLoad();
    EXPECT_EQ(after->renderQueue, 2450);
    EXPECT_EQ(after->disableBatching, Prismark::kDisableBatchingAlways);
}

namespace
{
class CountingPassState : public Prismark::PassState
{
public:
    explicit CountingPassState(std::vector<uint32_t>& seen)
        : Prismark::PassState(Prismark::kPassNormal)
        , m_Seen(seen)
    {
    }

    void GetStateObjectsForHash(uint32_t stateHash, const Prismark::PropertySheet*,
                                const Prismark::GlobalShaderState*) override
    {
        m_Seen.push_back(stateHash);
    }

    void PrepareProperties(const Prismark::PropertySheet*, dynamic_array<FastPropertyName>& names) override
    {
        names.push_back(FastPropertyName("_TestStateProperty"));
    }

private:
    std::vector<uint32_t>& m_Seen;
};
} // namespace

TEST(RuntimeShaderPassStates, EveryPassMakesStateObjectsAndPreparesItsProperties)
{
    ScopedTestSubShaderOperations operations;
    std::vector<uint32_t> seen;
    std::unique_ptr<Prismark::RuntimeShader> shader =
        MakeShader("States", TwoSubShaders(MakeSubShader(1, 4, {}, 2), MakeSubShader(2, 4, {}, 1)));
    for (const std::unique_ptr<Prismark::SubShader>& subShader : shader->subShaders)
    {
        for (Prismark::Pass* pass : subShader->passes)
        {
            pass->passState = std::make_unique<CountingPassState>(seen);
        }
    }
    shader->CreateStateObjectsForHash(77, nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<uint32_t>{77, 77, 77}));

    std::vector<int32_t> dependencies;
    shader->ResolveDependencies(dependencies, false, nullptr);
    EXPECT_EQ(shader->stateProperties.size(), 3u);

    // The least pass state: supported, no bindings, nothing made.
    Prismark::PassState least(Prismark::kPassNormal);
    EXPECT_TRUE(least.IsSupported());
    EXPECT_EQ(least.Apply(0, nullptr, nullptr, nullptr, nullptr), nullptr);
}
