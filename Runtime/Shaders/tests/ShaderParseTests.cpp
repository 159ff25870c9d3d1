/*
 * Runs shader text through the scanner and parser driver to a parse tree, and checks the messages,
 * default pass state and process-wide tables around it. Tests on the fixture swap the grammar for
 * a probe that pulls the tokens itself and records what the driver had installed, while the plain
 * tests that parse text use the grammar already in place. Trees come back as raw pointers that the
 * test must destroy. Tag, property and keyword ids live in globals shared between tests, so tests
 * that expect particular ids call CleanupGlobals first.
 */
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderScanner.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/ShaderTokenTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using Prismark::ParserErrors;
using Prismark::ParserShader;
using Prismark::ParserShaderState;

namespace
{
// What a probe grammar saw of the driver while it ran.
struct ParseProbeRecord
{
    // In scan order; the end code 0 is not stored.
    std::vector<ScannedToken> tokens;
    // Taken before the probe pushes its own states, so 1 means the driver's default state alone.
    size_t stackSize = 0;
    bool bottomIsDefault = false;
    bool treeInstalled = false;
    bool tokenAllocatorInstalled = false;
    // Borrowed from the driver and compared by address with the list the test passed in; never
    // followed.
    ParserErrors* errors = nullptr;
    int rendererType = -1;
    size_t nameCapacity = 0;
    // Set by a test before it parses: 0 lets the parse succeed, 1 makes the driver treat the
    // grammar as failed.
    int result = 0;
};

// Global because the probe is installed as a plain function without parameters, so a test has no
// other way to hand it a result or read its record.
ParseProbeRecord g_ParseProbe;

// Reads every token, pushes two states for the driver to destroy, names the shader.
int RecordingParseProbe()
{
    Prismark::ParseGlobals& globals = Prismark::GetParseGlobals();
    Prismark::PassStateStack& stack = Prismark::GetPassStateStack();
    g_ParseProbe.stackSize = stack.size();
    ParserShaderState defaults;
    Prismark::InitializeDefaultPassState(defaults);
    // The empty check comes first because front() on an empty stack is undefined. States are
    // compared by value with a default built here, so the identity of the driver's object does not
    // matter.
    g_ParseProbe.bottomIsDefault = !stack.empty() && *stack.front() == defaults;
    g_ParseProbe.treeInstalled = globals.shader != nullptr && globals.shader->subShaders.empty();
    g_ParseProbe.tokenAllocatorInstalled = GetShaderTokenAllocator() != nullptr;
    g_ParseProbe.errors = globals.errors;
    g_ParseProbe.rendererType = globals.rendererType;
    g_ParseProbe.nameCapacity = Prismark::GetCurrentShaderName().capacity();
    // Code 0 ends the text. The loop has to run to it, since directives such as "#warning" reach
    // the error list only as the scanner passes over them.
    for (int code = ScanShaderToken(); code != 0; code = ScanShaderToken())
    {
        const int line = GetShaderScannerLine();
        g_ParseProbe.tokens.push_back({code, line, DescribeCurrentToken(code)});
    }
    // Copies the top state. The probe keeps no pointer to either copy, so the driver has to
    // destroy both when the grammar returns.
    stack.push_back(new ParserShaderState(*stack.back()));
    stack.push_back(new ParserShaderState(*stack.back()));
    stack.back()->tags[1] = 2;
    // Goes to the global name only; the tree's own name stays empty, which the driver test checks.
    Prismark::GetCurrentShaderName() = "Probe/Name";
    return g_ParseProbe.result;
}

// Puts the probe in the grammar's place for one test.
class ShaderParseProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A full reset, so a failing result or old tokens left by one test cannot reach the next.
        g_ParseProbe = ParseProbeRecord();
        // The setter returns the function it replaces. It must be put back in TearDown, because
        // other tests in this program parse with it.
        m_Previous = SetShaderGrammarFunction(&RecordingParseProbe);
    }

    void TearDown() override { SetShaderGrammarFunction(m_Previous); }

    // The tokens and messages of one parse, as text.
    std::string Run(const std::string& text, ParserErrors& errors)
    {
        // One test calls this several times and the probe appends, so the old tokens must go
        // first. The probe overwrites the other recorded fields itself.
        g_ParseProbe.tokens.clear();
        ParserShader* tree = Prismark::ParseShaderText(text.data(), text.size(), 8, errors);
        EXPECT_NE(tree, nullptr);
        // The token text was copied into the record during the parse, so the tree can go before
        // the result is put together.
        Prismark::DestroyParserShader(tree);
        std::string result;
        for (const ScannedToken& token : g_ParseProbe.tokens)
        {
            // A token becomes its description, "@", its line and a space, as in "259@3 "; messages
            // follow in brackets without spaces.
            result += token.description + "@" + std::to_string(token.line) + " ";
        }
        for (const std::string& message : DescribeMessages(errors))
        {
            result += "[" + message + "]";
        }
        return result;
    }

private:
    ShaderGrammarFunction m_Previous = nullptr;
};
} // namespace

TEST(ParserErrors, OrdersErrorsFirstAndKeepsOneOfEqualRecords)
{
    ParserErrors errors;
    errors.Add("warned", 1, true, false);
    errors.Add("b", 7, false, false);
    errors.Add("a", 7, false, false);
    errors.Add("late", 2, false, false);
    // Equal to the record two lines up in text, line and kind, so it is dropped: seven calls leave
    // six records.
    errors.Add("a", 7, false, false);
    // Same text and line, but a warning, so it counts as a different record.
    errors.Add("a", 7, true, false);
    errors.Add("none", -1, false, false);
    EXPECT_EQ(DescribeMessages(errors),
              (std::vector<std::string>{"e-1:none", "e2:late", "e7:a", "e7:b", "w1:warned", "w7:a"}));
    EXPECT_TRUE(errors.HasErrors());

    ParserErrors warnings;
    warnings.Add("only a warning", 3, true, false);
    EXPECT_FALSE(warnings.HasErrors());
}

TEST(ParserErrors, ParseShaderDropsTransientMessagesAndHandsTheTreeBack)
{
    ParserErrors errors;
    // The last argument decides whether a message outlives the start of ParseShader: this one
    // stays, and the one added with false is gone afterwards.
    errors.Add("kept", 1, false, true);
    errors.Add("transient", 1, true, false);
    std::vector<int32_t> dependencies;
    ParserShader* tree = nullptr;

    const std::string text = "Shader \"A\" {\n#warning w\n}";
    // The returned shader and the tree are separate results. The return value is null here while
    // the tree is set, and the caller owns that tree.
    EXPECT_EQ(Prismark::ParseShader(text.data(), text.size(), dependencies, false, tree, errors, 8, nullptr), nullptr);
    ASSERT_NE(tree, nullptr);
    Prismark::DestroyParserShader(tree);
    // The directive stands on the second line of the text, hence "w2".
    EXPECT_EQ(DescribeMessages(errors), (std::vector<std::string>{"e1:kept", "w2:w"}));

    // An error stops the build, and the tree is still handed back.
    ParserErrors failing;
    const std::string broken = "Shader \"A\" {\n#error no\n}";
    EXPECT_EQ(Prismark::ParseShader(broken.data(), broken.size(), dependencies, false, tree, failing, 8, nullptr),
              nullptr);
    ASSERT_NE(tree, nullptr);
    Prismark::DestroyParserShader(tree);
    EXPECT_TRUE(failing.HasErrors());

    // A failed parse hands back no tree.
    ParserErrors refused;
    // A non-null dummy, never followed: the null check below can pass only if the call itself
    // writes the pointer.
    tree = reinterpret_cast<ParserShader*>(&refused);
    EXPECT_EQ(Prismark::ParseShader(text.data(), SIZE_MAX, dependencies, false, tree, refused, 8, nullptr), nullptr);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(DescribeMessages(refused), std::vector<std::string>{"e1:out of dynamic memory in yy_scan_bytes()"});
}

// A user's "#error" line may repeat the parser's own stop texts; only the real stop counts as one.
TEST(ParserErrors, StopsAreCountedByKindNotByText)
{
    const std::string text = "#error Parse error: syntax error\n"
                             "#error Parse error: memory exhausted\n"
                             "Shader \"A\" { SubShader { Pass { ZTest ) } } }";
    ParserErrors errors;
    ParserShader* tree = Prismark::ParseShaderText(text.data(), text.size(), 8, errors);
    // Needs no check first, as the destroy function accepts null.
    Prismark::DestroyParserShader(tree);
    EXPECT_EQ(errors.CountStops(), 1u);
    size_t directives = 0;
    for (const Prismark::ParserError& error : errors)
    {
        directives += error.kind == Prismark::ParserMessageKind::Directive ? 1 : 0;
        if (error.kind == Prismark::ParserMessageKind::Stop)
        {
            EXPECT_EQ(error.line, 3);
        }
    }
    EXPECT_EQ(directives, 2u);
}

// Ids count up from 0 in order of first use, so the clean-up at the start is needed in case an
// earlier test interned tags.
TEST(TagNames, InternsWithoutLetterCaseFromZeroAgainAfterCleanup)
{
    Prismark::CleanupGlobals();
    EXPECT_EQ(TagNames::Intern("Queue"), 0);
    // Finds the entry made for "Queue" and leaves its spelling alone: GetName(0) below still gives
    // "Queue".
    EXPECT_EQ(TagNames::Intern("QUEUE"), 0);
    EXPECT_EQ(Prismark::GetShaderTagID("queue"), 0);
    EXPECT_EQ(TagNames::Intern("Transparent"), 1);
    EXPECT_EQ(TagNames::Intern("LightMode"), 2);
    EXPECT_STREQ(TagNames::GetName(0), "Queue");
    EXPECT_STREQ(Prismark::GetShaderTagName(1), "Transparent");
    // Ids 0 to 2 are taken, so 3 is just past the end. Ids out of range on either side give a
    // fixed text, not null.
    EXPECT_STREQ(TagNames::GetName(3), "<unknown tag>");
    EXPECT_STREQ(TagNames::GetName(-1), "<unknown tag>");

    Prismark::CleanupGlobals();
    EXPECT_EQ(TagNames::Count(), 0);
    EXPECT_EQ(TagNames::Intern("RenderType"), 0);
    EXPECT_STREQ(TagNames::GetName(1), "<unknown tag>");
    Prismark::CleanupGlobals();
}

// The global sheet keeps its values by the names' ids, and after a cleanup the next names interned
// take those ids again: a value set before must not read back under another name.
TEST(ShaderGlobals, CleanupEmptiesTheGlobalSheetWhoseIdsNamesTakeAgain)
{
    Prismark::CleanupGlobals();
    Prismark::InitializeGlobals();
    // This reference is used again after the clean-up, so the sheet must be emptied in place and
    // not replaced by a new object.
    Prismark::PropertySheet& global = *Prismark::GetGlobalPropertySheet();
    const FastPropertyName before("_SetBeforeCleanup");
    global.SetFloat(before, 5.0f);
    global.SetTextureWithSize(FastPropertyName("_TextureBeforeCleanup"), 7, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    Prismark::CleanupGlobals();
    Prismark::InitializeGlobals();
    const FastPropertyName after("_InternedAfterCleanup");
    // Both names are the first ones interned after an initialization, so they get the same id.
    // Without this the checks below would prove nothing.
    EXPECT_EQ(after.index, before.index) << "the id is handed out again";
    EXPECT_TRUE(global.GetFloats().empty());
    EXPECT_TRUE(global.GetTextures().empty());
    // The lookup goes by id, so a leftover 5.0 would show up here under the new name.
    EXPECT_FALSE(global.HasProperty(after));
    Prismark::CleanupGlobals();
}

TEST_F(ShaderParseProbeTest, DriverInstallsItsGlobalsAndDestroysTheStatesAboveTheDefault)
{
    ParserErrors errors;
    const std::string text = "Shader \"S\" { }";
    // The renderer type 11 differs from the 8 used elsewhere, so the probe's record shows that the
    // argument was passed on.
    ParserShader* tree = Prismark::ParseShaderText(text.data(), text.size(), 11, errors);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->name.empty() && tree->properties.empty() && tree->noFallback == 0);
    Prismark::DestroyParserShader(tree);

    EXPECT_EQ(g_ParseProbe.stackSize, 1u);
    EXPECT_TRUE(g_ParseProbe.bottomIsDefault);
    EXPECT_TRUE(g_ParseProbe.treeInstalled);
    EXPECT_TRUE(g_ParseProbe.tokenAllocatorInstalled);
    EXPECT_EQ(g_ParseProbe.errors, &errors);
    EXPECT_EQ(g_ParseProbe.rendererType, 11);
    EXPECT_GE(g_ParseProbe.nameCapacity, 99u);
    // The keyword, the string and the two braces.
    EXPECT_EQ(g_ParseProbe.tokens.size(), 4u);

    // Afterwards: no states (the two pushed ones were destroyed), no globals, the name kept.
    EXPECT_TRUE(Prismark::GetPassStateStack().empty());
    EXPECT_EQ(Prismark::GetParseGlobals().errors, nullptr);
    EXPECT_EQ(Prismark::GetParseGlobals().shader, nullptr);
    EXPECT_EQ(GetShaderTokenAllocator(), nullptr);
    EXPECT_EQ(Prismark::GetCurrentShaderName(), "Probe/Name");

    // A grammar failure destroys the tree; its messages stay.
    g_ParseProbe.result = 1;
    // Added by the test, since the probe reports nothing. The size of 1 after the failed parse
    // shows that the driver neither clears the list nor adds a message of its own.
    errors.Add("syntax", 3, false, false);
    EXPECT_EQ(Prismark::ParseShaderText(text.data(), text.size(), 11, errors), nullptr);
    EXPECT_TRUE(Prismark::GetPassStateStack().empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ShaderParseProbeTest, ByteOrderMarkIsSkippedOnlyBeforeALongerText)
{
    const std::string body = "Shader \"S\" {\r\n#warning w\n  Pass\r}";
    ParserErrors plainErrors;
    ParserErrors markedErrors;
    const std::string plain = Run(body, plainErrors);
    EXPECT_EQ(plain, "258@1 345'S'@1 '{'@1 259@3 '}'@4 [w2:w]");
    // The mark must not shift lines or add tokens, so the result equals the unmarked one exactly.
    EXPECT_EQ(Run("\xEF\xBB\xBF" + body, markedErrors), plain);

    ParserErrors shortErrors;
    // With nothing after the mark, its three bytes are ordinary text and each becomes a token of
    // its own.
    EXPECT_EQ(Run("\xEF\xBB\xBF", shortErrors), "'\\xef'@1 '\\xbb'@1 '\\xbf'@1 ");
    // The literal is split because a hex escape takes as many hex digits as follow: joined, "a"
    // would become part of the last escape.
    EXPECT_EQ(Run("\xEF\xBB\xBF"
                  "a",
                  shortErrors),
              "344'a'@1 ");
}

TEST(ParserShaderState, DefaultPassStateHoldsEveryPassDefault)
{
    ParserShaderState state;
    // Name and tags are dirtied first to show that the function resets a used state and does not
    // count on a fresh one.
    state.name = "OLD";
    state.tags[3] = 4;
    Prismark::InitializeDefaultPassState(state);

    using Prismark::ValuePair;
    // A pair is a literal value and a property id, where -1 means that no property supplies the
    // value.
    const ValuePair literal0{0, -1};
    const ValuePair literal1{1, -1};
    EXPECT_TRUE(state.name.empty());
    EXPECT_EQ(state.depthFunc, (ValuePair{4, -1}));
    EXPECT_EQ(state.depthWrite, literal1);
    EXPECT_EQ(state.alphaTestFunc, literal0);
    EXPECT_EQ(state.alphaTestRef, literal0);
    EXPECT_EQ(state.shininess, literal0);
    EXPECT_EQ(state.cull, (ValuePair{2, -1}));
    EXPECT_EQ(state.offsetFactor, literal0);
    EXPECT_EQ(state.offsetUnits, literal0);
    EXPECT_EQ(state.lighting, 0);
    EXPECT_EQ(state.alphaToMask, literal0);
    EXPECT_EQ(state.srcBlend, literal1);
    EXPECT_EQ(state.destBlend, literal0);
    EXPECT_EQ(state.srcBlendAlpha, literal1);
    EXPECT_EQ(state.destBlendAlpha, literal0);
    EXPECT_EQ(state.blendOp, literal0);
    EXPECT_EQ(state.blendOpAlpha, literal0);
    EXPECT_EQ(state.colorMask, (ValuePair{15, -1}));
    // Four channel pairs and then one property id for the whole colour.
    const Prismark::ColorValue opaqueBlack{literal0, literal0, literal0, literal1, -1};
    for (const Prismark::ColorValue* color :
         {&state.constantColor, &state.diffuse, &state.ambient, &state.specular, &state.emission})
    {
        EXPECT_EQ(*color, opaqueBlack);
    }
    EXPECT_EQ(state.separateSpecular, 0);
    const Prismark::ParserStencilBlock alwaysKeep{literal0, literal0, literal0, ValuePair{8, -1}};
    EXPECT_EQ(state.stencil, alwaysKeep);
    EXPECT_EQ(state.stencilFront, alwaysKeep);
    EXPECT_EQ(state.stencilBack, alwaysKeep);
    EXPECT_EQ(state.stencilReadMask, (ValuePair{255, -1}));
    EXPECT_EQ(state.stencilWriteMask, (ValuePair{255, -1}));
    EXPECT_EQ(state.stencilRef, literal0);
    // Unlike the values above, fog is bound to properties by default: the literal is 0 and the id
    // is that of a built-in name.
    EXPECT_EQ(state.fogStart, (ValuePair{0, FastPropertyName("vorla_FogStart").index}));
    EXPECT_EQ(state.fogEnd, (ValuePair{0, FastPropertyName("vorla_FogEnd").index}));
    EXPECT_EQ(state.fogDensity, (ValuePair{0, FastPropertyName("vorla_FogDensity").index}));
    EXPECT_TRUE(FastPropertyName("vorla_FogStart").IsBuiltin());
    EXPECT_EQ(state.fogColor,
              (Prismark::ColorValue{literal0, literal0, literal0, literal0, FastPropertyName("vorla_FogColor").index}));
    // Rules out a match above in which both ids were the "no property" value.
    EXPECT_NE(state.fogColor.propertyId, -1);
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.programNumber, -1);
    EXPECT_EQ(state.colorMaterialMode, 0);
    EXPECT_EQ(state.channels, Prismark::ParserChannelBindings());
    EXPECT_EQ(state.channels.channels[0], -1);
    // The first and last slots stand for the whole array.
    EXPECT_EQ(state.channels.channels[kShaderInputSlotCount - 1], -1);
    // The two masks are joined with OR, so a bit set in either fails the check.
    EXPECT_EQ(state.channels.targetMask | state.channels.sourceMask, 0u);
    EXPECT_TRUE(state.tags.empty());
    EXPECT_EQ(state.lod, 0);
}

TEST(ParserShaderTree, PassesCopyTheirStateAndTheTreeOwnsItsRecords)
{
    ParserShaderState state;
    Prismark::InitializeDefaultPassState(state);
    // Values that differ from the defaults, some in nested members, so an incomplete copy in the
    // pass would fail the comparison below.
    state.name = "BASE";
    state.cull = {0, 5};
    state.stencilBack.fail = {3, -1};
    state.channels.channels[4] = 3;
    state.tags[TagNames::Intern("Queue")] = TagNames::Intern("Transparent");
    state.tags[TagNames::Intern("LightMode")] = TagNames::Intern("Always");
    state.lod = 300;

    auto pass = std::make_unique<Prismark::ParserPass>(state);
    EXPECT_EQ(pass->GetKind(), Prismark::kParserPassNormal);
    EXPECT_EQ(pass->state, state);
    EXPECT_EQ(pass->state.programNumber, -1);
    EXPECT_TRUE(pass->stages.empty());
    // A pass starts with empty program slots, so code that walks them must expect null.
    for (const auto& program : pass->programs)
    {
        EXPECT_EQ(program, nullptr);
    }

    const Prismark::TextureCombinerStage stage;
    EXPECT_EQ(stage.textureProperty, -1);
    EXPECT_EQ(stage.colorCombiner, 0x1010000u);
    EXPECT_EQ(stage.alphaCombiner, 0x1050004u);
    EXPECT_EQ(stage.constantColor, (Prismark::ColorValue{{0, -1}, {0, -1}, {0, -1}, {0, -1}, -1}));
    EXPECT_EQ(stage.hasConstantColor | stage.usesLightmapMatrix, 0);

    const Prismark::ParserSubProgram subProgram;
    EXPECT_TRUE(subProgram.text.empty() && subProgram.keywords.IsEmpty());
    EXPECT_EQ(subProgram.channels, Prismark::ParserChannelBindings());
    // Checks reserved room, not size. At least is the right test, as a vector may reserve more
    // than it was asked for.
    EXPECT_GE(subProgram.vectorParams.capacity(), 8u);
    EXPECT_GE(subProgram.matrixParams.capacity(), 4u);
    EXPECT_GE(subProgram.textureParams.capacity(), 4u);

    // A whole tree, freed through the one destroy function (leaks show under the sanitizer).
    ParserShader* shader = new ParserShader();
    auto subShader = std::make_unique<Prismark::ParserSubShader>();
    pass->stages.push_back(stage);
    pass->programs[1] = std::make_unique<Prismark::ParserProgram>();
    pass->programs[1]->subPrograms.push_back(std::make_unique<Prismark::ParserSubProgram>());
    // The pass is empty after the move, so its stages and programs have to be filled in before
    // this line. The three pass kinds share one list.
    subShader->passes.push_back(std::move(pass));
    auto grab = std::make_unique<Prismark::ParserGrabPass>();
    EXPECT_EQ(grab->GetKind(), Prismark::kParserPassGrab);
    EXPECT_TRUE(grab->name.empty() && grab->textureName.empty() && grab->tags.empty());
    subShader->passes.push_back(std::move(grab));
    auto use = std::make_unique<Prismark::ParserUsePass>("Other/BASE");
    EXPECT_EQ(use->GetKind(), Prismark::kParserPassUse);
    EXPECT_EQ(use->passName, "Other/BASE");
    subShader->passes.push_back(std::move(use));
    shader->subShaders.push_back(std::move(subShader));
    shader->properties.emplace_back().name = "_Color";
    shader->dependencies.emplace_back("BaseMap", "Diffuse");
    Prismark::DestroyParserShader(shader);
    Prismark::DestroyParserShader(nullptr);
    // Drops the tag names interned above, so they do not shift the ids of a later test.
    Prismark::CleanupGlobals();
}

TEST(ShaderGlobals, InitializeOnceAndCleanupEverything)
{
    Prismark::CleanupGlobals();
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(3), nullptr);
    // Set before initialization to show that InitializeGlobals overwrites it with INT_MAX, while
    // the 200 set afterwards survives the second call.
    Prismark::SetGlobalMaximumShaderLOD(100);
    Prismark::InitializeGlobals();
    EXPECT_EQ(Prismark::GetGlobalMaximumShaderLOD(), INT_MAX);
    const Prismark::TexEnv* slot = Prismark::GetDefaultTextureSlot(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_AssignedDimension, 3);
    EXPECT_EQ(slot->m_DeclaredDimension, 3);
    EXPECT_EQ(slot->m_Scale[0], 1.0f);
    EXPECT_EQ(slot->m_Scale[1], 1.0f);
    Prismark::SetGlobalMaximumShaderLOD(200);
    Prismark::InitializeGlobals();
    EXPECT_EQ(Prismark::GetGlobalMaximumShaderLOD(), 200) << "a second call does nothing";

    const int32_t firstName = FastPropertyName("_CleanupProbe").index;
    FastPropertyName("_CleanupProbeTwo");
    ShaderKeyword::Create("CLEANUP_PROBE");
    TagNames::Intern("Probe");
    // Long enough to need a heap buffer. The capacity check after the clean-up shows that the
    // memory is given back, not just that the string is emptied.
    Prismark::GetCurrentShaderName() = std::string(200, 'n');

    Prismark::CleanupGlobals();
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(0), nullptr);
    EXPECT_EQ(TagNames::Count(), 0);
    // Built-in keywords survive the clean-up; the one created above does not.
    EXPECT_EQ(ShaderKeyword::GetKeywordCount(), int(kBuiltinShaderKeywordCount));
    EXPECT_TRUE(Prismark::GetCurrentShaderName().empty());
    EXPECT_LT(Prismark::GetCurrentShaderName().capacity(), 200u);
    EXPECT_TRUE(Prismark::GetPassStateStack().empty());
    // This name takes the id that "_CleanupProbe" had, so ids must not be kept across a clean-up.
    EXPECT_EQ(FastPropertyName("_CleanupProbeNew").index, firstName) << "property ids start over";

    Prismark::InitializeGlobals();
    EXPECT_EQ(Prismark::GetGlobalMaximumShaderLOD(), INT_MAX) << "after clean-up the globals can start again";
    EXPECT_NE(Prismark::GetDefaultTextureSlot(5), nullptr);
    Prismark::CleanupGlobals();
}
