/*
 * Checks how shader text becomes a runtime shader on a device with chosen capabilities. The tests
 * set capability flags, build a short shader text, then compare the resulting subshaders, passes,
 * state objects, messages and console lines with expected values. Flags must be set before the
 * build, because they decide which passes and subshaders survive. Tests with UsePass or Fallback
 * also put a shader look-up in place first, since those references are resolved while building.
 * Passes taken from another shader are shared by reference count, so several tests compare pass
 * pointers and counts before and after the other shader is unloaded.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ShaderTestBuilder;

namespace
{
// Members are built in declaration order and destroyed in reverse, so the capability scope is in
// place before the device is made and outlasts it. Googletest makes a new fixture for each test,
// so device call counts start afresh.
class ShaderBuilderTest : public testing::Test
{
protected:
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
};

// Name and body go in unescaped: a quote inside the name would end the shader's name early. The
// body must bring its own SubShader and Fallback blocks.
std::string BuilderText(const char* name, const std::string& body)
{
    return std::string("Shader \"") + name + "\" {\n" + body + "\n}";
}

// The text as the only pass of the only subshader of shader "T".
std::string BuilderOnePass(const std::string& properties, const std::string& pass)
{
    return BuilderText("T", "Properties { " + properties + " }\nSubShader { Pass { " + pass + " } }");
}

// The text must match in full and the kind must match too: an error with the right words does not
// satisfy a search for a warning. Any nonzero warning field counts as a warning.
bool HasMessage(const Prismark::ParserErrors& errors, const std::string& text, bool warning)
{
    for (const Prismark::ParserError& error : errors)
    {
        if (text == error.message.c_str() && (error.warning != 0) == warning)
        {
            return true;
        }
    }
    return false;
}

// Gives "line:message" strings, for example "3:some text", so that a failed build assertion can
// print why the shader is null.
std::vector<std::string> DescribeBuilderMessages(const Prismark::ParserErrors& errors)
{
    std::vector<std::string> texts;
    for (const Prismark::ParserError& error : errors)
    {
        texts.push_back(std::to_string(error.line) + ":" + error.message.c_str());
    }
    return texts;
}

// Compares whole lines, including the trailing newline, so expected strings must end in "\n" where
// the console line does.
bool HasConsoleLine(const ScopedReportCapture& capture, const std::string& line)
{
    for (const std::string& seen : capture.GetConsoleLines())
    {
        if (seen == line)
        {
            return true;
        }
    }
    return false;
}

// Dereferences the blend object without a check, so the entry must already have its state objects
// created. The reference stays valid as long as that blend object does.
const BlendStateDesc& BlendOf(const Prismark::PassStateObjects& entry)
{
    return entry.blend->sourceState;
}
} // namespace

// Each row is a pass body plus a check run on the pass state built from it. State that depends on
// no property can be read straight from stateObjects[0], while the first row has to create a set
// from a material itself.
TEST_F(ShaderBuilderTest, PassStateValuesFromTheText)
{
    // Created before the table because the first row's lambda captures this pointer by reference;
    // it is released after the last row has run.
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();

    struct Case
    {
        const char* what;
        const char* pass;
        // A std::function rather than a plain function pointer, because the first check captures
        // the material.
        std::function<void(Prismark::PassState&)> check;
    };

    const Case cases[] = {
        {"blend factors from properties are clamped", "Blend [_PSHigh] [_PSLow]",
         [&](Prismark::PassState& state)
         {
             material->SetFloat(FastPropertyName("_PSHigh"), 12.7f);
             material->SetFloat(FastPropertyName("_PSLow"), -3.0f);
             // The key 7 is the caller's choice here; the set is stored under it and must be
             // looked up with the same number.
             state.GetOrCreateStateObjects(7, material, nullptr);
             const BlendStateDesc& blend = BlendOf(*state.FindStateObjects(7));
             // Factors from properties are brought into the range 0 to 10: 12.7 ends as 10 and
             // -3.0 as 0.
             EXPECT_EQ(blend.srcBlend, 10);
             EXPECT_EQ(blend.dstBlend, 0);
         }},
        {"an always-keep block written out counts as absent", "Stencil { Comp Always Pass Keep Fail Keep }",
         [](Prismark::PassState& state)
         {
             // Comparing the parsed operations with the defaults is what lets a written-out block
             // leave the stencil test disabled, just as if the block were absent.
             EXPECT_TRUE(Prismark::StencilOpsAreDefault(state.stencil));
             EXPECT_EQ(state.stateObjects[0].stencil->sourceState.stencilEnable, 0);
         }},
        {"face blocks with back-face culling", "Stencil { CompFront Less PassFront Replace CompBack Greater }",
         [](Prismark::PassState& state)
         {
             // With no Cull in the text, the front and back functions are still stored separately:
             // Less gives 2 for the front and Greater gives 5 for the back.
             const StencilStateDesc& stencil = state.stateObjects[0].stencil->sourceState;
             EXPECT_EQ(stencil.stencilEnable, 1);
             EXPECT_EQ(stencil.stencilFuncFront, 2);
             EXPECT_EQ(stencil.stencilPassOpFront, 2);
             EXPECT_EQ(stencil.stencilFuncBack, 5);
         }},
        {"general block with culling off serves both faces", "Cull Off Stencil { Comp Equal Pass IncrSat }",
         [](Prismark::PassState& state)
         {
             const StencilStateDesc& stencil = state.stateObjects[0].stencil->sourceState;
             // The text has no CompFront or CompBack, so the general values are copied to both
             // sides: Equal gives 3 on each face, and IncrSat reaches the back face as pass
             // operation 3.
             EXPECT_EQ(stencil.stencilFuncFront, 3);
             EXPECT_EQ(stencil.stencilFuncBack, 3);
             EXPECT_EQ(stencil.stencilPassOpBack, 3);
         }},
        {"a shadow caster's literal offset 1, 1 is dropped", "Tags { \"LightMode\"=\"ShadowCaster\" } Offset 1, 1",
         [](Prismark::PassState& state)
         {
             // The second member holds a property id, and -1 means the value is a literal. Both
             // halves of the offset are reset to 0.
             EXPECT_EQ(state.offsetFactor, (Prismark::ValuePair{0.0f, -1}));
             EXPECT_EQ(state.offsetUnits, (Prismark::ValuePair{0.0f, -1}));
         }},
        {"a shadow caster's offset from properties stays",
         "Tags { \"LightMode\"=\"ShadowCaster\" } Offset [_PSFactor], [_PSUnits]",
         [](Prismark::PassState& state)
         {
             // The value behind a property is not known at build time, so it cannot be recognised
             // as 1, 1 and the property ids must survive.
             EXPECT_EQ(state.offsetFactor.propertyId, FastPropertyName("_PSFactor").index);
             EXPECT_EQ(state.offsetUnits.propertyId, FastPropertyName("_PSUnits").index);
         }},
        {"another pass keeps its literal offset", "Offset 1, 1",
         [](Prismark::PassState& state)
         {
             // The same text as in the shadow caster row, without the light mode tag: this guards
             // against dropping the offset for every pass.
             EXPECT_EQ(state.offsetFactor, (Prismark::ValuePair{1.0f, -1}));
             EXPECT_EQ(state.stateObjects[0].raster->sourceState.depthBias, 1);
         }},
        {"masks, depth and raster values", "ZTest Greater ZWrite Off Cull Front ColorMask RG AlphaToMask On",
         [](Prismark::PassState& state)
         {
             const Prismark::PassStateObjects& entry = state.stateObjects[0];
             // Greater is 5 here as well as in the stencil row, so both kinds of state use the
             // same comparison code for it.
             EXPECT_EQ(entry.depth->sourceState.depthFunc, 5);
             EXPECT_EQ(entry.depth->sourceState.depthWrite, 0);
             EXPECT_EQ(entry.raster->sourceState.cullMode, 1);
             // The mask has one bit per colour channel: R and G together give 8 + 4 = 12.
             EXPECT_EQ(BlendOf(entry).renderTargetWriteMask, 12u);
             EXPECT_EQ(BlendOf(entry).alphaToMask, 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Owns the shader, and so the state reference taken below; it has to live until the row's
        // check has returned.
        const std::unique_ptr<BuiltShader> built = BuildShaderText(BuilderOnePass("", c.pass));
        ASSERT_NE(built->shader, nullptr);
        Prismark::PassState& state = *built->shader->GetSubShader(0).passes[0]->passState;
        // Building alone must already leave one set under key 0, before any material is applied.
        // The checks that read stateObjects[0] depend on this.
        ASSERT_EQ(state.stateObjects.size(), 1u);
        EXPECT_EQ(state.stateObjects[0].key, 0);
        c.check(state);
    }
    Prismark::PropertySheet::Release(material);
}

// Runs the draw-time sequence: hash the state properties, create the objects for that hash, then
// apply the pass with the same key.
TEST_F(ShaderBuilderTest, APassReadingNoPropertyKeepsOneSetOfStateObjects)
{
    const std::unique_ptr<BuiltShader> built = BuildShaderText(BuilderOnePass("", "ZWrite Off"));
    Prismark::RuntimeShader& shader = *built->shader;
    Prismark::Pass& pass = *shader.GetSubShader(0).passes[0];
    Prismark::PropertySheet* material = shader.CreateDefaultPropertySheet();
    const uint32_t key =
        Prismark::ComputeStatePropertyHash(shader.stateProperties, material, Prismark::GetGlobalShaderState());
    // ZWrite Off reads no property, so there is nothing to hash and the key is 0, the key of the
    // set made at build time.
    EXPECT_EQ(key, 0u);
    shader.CreateStateObjectsForHash(key, material, Prismark::GetGlobalShaderState());
    pass.ApplyPass(key, material, Prismark::GetGlobalShaderState(), &shader);
    // Asking for key 0 again must find the existing set; a second entry would mean that state
    // objects are duplicated for shaders without state properties.
    EXPECT_EQ(pass.passState->stateObjects.size(), 1u);
    // Counted by the fixture's device, this shows that applying the pass really sent its depth
    // state, and did so once.
    EXPECT_EQ(device.CountCalls("SetDepthState"), 1);
    Prismark::PropertySheet::Release(material);
}

TEST_F(ShaderBuilderTest, BlendCapabilitiesDecideWhetherAPassRuns)
{
    struct Case
    {
        const char* blend;
        // A pointer to member lets each row name the one capability flag to clear.
        uint8_t GfxDeviceCaps::*missing; // none: the device has every capability
        bool supported;
    };

    // Rows come in contrasting pairs where possible. The two DstColor rows differ just in the
    // flag. Without separate alpha blending, "SrcAlpha OneMinusSrcAlpha, One Zero" fails, but the
    // same colour factors without an alpha pair still run.
    const Case cases[] = {
        {"Blend One DstColor", &GfxDeviceCaps::hasBlendDstColorFactors, false},
        {"Blend One DstColor", nullptr, true},
        {"Blend SrcColor Zero", &GfxDeviceCaps::hasBlendSrcColorFactors, false},
        {"Blend SrcAlpha OneMinusSrcAlpha, One Zero", &GfxDeviceCaps::hasSeparateAlphaBlend, false},
        {"Blend SrcAlpha OneMinusSrcAlpha", &GfxDeviceCaps::hasSeparateAlphaBlend, true},
        {"Blend One One BlendOp RevSub", &GfxDeviceCaps::hasBlendSubtract, false},
        {"Blend One One BlendOp Max", &GfxDeviceCaps::hasBlendMinMax, false},
        {"Blend One One BlendOp LogicalXor", &GfxDeviceCaps::hasBlendLogicOps, false},
        {"Blend One One BlendOp LogicalXor", nullptr, false}, // the test device has no logical operations
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blend << (c.missing != nullptr ? " (missing)" : ""));
        // Scoped to one iteration so that a cleared flag does not reach the next row: the second
        // row needs the DstColor capability that the first one removed.
        ScopedGfxDeviceCaps profile;
        if (c.missing != nullptr)
        {
            // Member access binds tighter than .*, so this applies the row's pointer to the
            // capability object.
            profile.Get().*c.missing = 0;
        }
        // With a single pass in a single subshader and Fallback Off, one unsupported pass leaves
        // nothing to run, so a null shader is the sign that the pass was rejected.
        const std::unique_ptr<BuiltShader> built =
            BuildShaderText(BuilderText("T", std::string("SubShader { Pass { ") + c.blend + " } } Fallback Off"));
        EXPECT_EQ(built->shader != nullptr, c.supported);
    }
}

// Builds one shader that touches most parts of a pass, then checks the copied values, the list of
// properties read and the default sheet. Pass indexes below assume that the deferred pass has been
// left out.
TEST_F(ShaderBuilderTest, PassesCopyTheirTextAndRegisterWhatTheyRead)
{
    // Must precede the build. With the flag at 0 the four pass blocks give three passes, so the
    // named grab pass lands at index 1 and the unnamed one at index 2.
    caps.Get().hasDeferredShading = 0;
    const std::unique_ptr<BuiltShader> built = BuildShaderText(BuilderText(
        "T", "Properties { _BTMain (\"Main\", 2D) = \"white\" {} _BTColor (\"Tint\", Color) = (1, 0, 0, 1) }\n"
             "SubShader { Tags { \"Queue\"=\"Geometry\" } LOD 150\n"
             "Pass { Name \"first\" Tags { \"Extra\"=\"Yes\" } Color [_BTColor] AlphaTest Greater [_BTCut]\n"
             "    BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
             "    SetTexture [_BTMain] { ConstantColor (1, [_BTGreen], 0, 1) Combine texture * constant }\n"
             "    SetTexture [_BTMain] { ConstantColor [_BTColor] Combine previous } }\n"
             "Pass { Tags { \"LightMode\"=\"Deferred\" } }\n"
             "GrabPass { \"_BTGrab\" Name \"grab\" }\n"
             "GrabPass { } }"));
    ASSERT_NE(built->shader, nullptr) << testing::PrintToString(DescribeBuilderMessages(built->errors));
    const Prismark::SubShader& subShader = built->shader->GetSubShader(0);
    EXPECT_EQ(subShader.lod, 150);
    EXPECT_EQ(subShader.renderQueue, 2000);
    // The deferred pass is not built on a device without deferred passes.
    ASSERT_EQ(subShader.GetPassCount(), 3);
    const Prismark::Pass& first = *subShader.passes[0];
    // Names are stored in upper case, which matters to UsePass, whose references are matched
    // against the stored name.
    EXPECT_EQ(first.name, "FIRST");
    // The text says "Extra" and "Yes" while the look-up uses lower case: tag ids do not depend on
    // case.
    EXPECT_EQ(first.tags.at(Prismark::GetShaderTagID("extra")), Prismark::GetShaderTagID("yes"));
    // Bits are indexed by target: vertex sets bit 0 and texcoord0 bit 4, so the mask is 0x01 +
    // 0x10 = 0x11. The same 4 indexes the channels array on the next line.
    EXPECT_EQ(first.fixedFunctionBindings.targetMask, 0x11u);
    EXPECT_EQ(first.fixedFunctionBindings.channels[4], kShaderChannelTexCoord0);

    ASSERT_EQ(first.textureStages.size(), 2u);
    const Prismark::TextureStageDesc& literal = first.textureStages[0];
    EXPECT_EQ(literal.textureName, FastPropertyName("_BTMain").index);
    EXPECT_EQ(literal.hasConstantColor, 1);
    // A colour written in brackets has no property of its own, hence -1, even though its second
    // component comes from _BTGreen. The next stage shows the other form, where one property
    // supplies the whole colour.
    EXPECT_EQ(literal.colorPropertyID, -1);
    EXPECT_EQ(literal.constantColor[0].value, 1.0f);
    EXPECT_EQ(literal.constantColor[1].propertyID, FastPropertyName("_BTGreen").index);
    EXPECT_EQ(first.textureStages[1].colorPropertyID, FastPropertyName("_BTColor").index);

    // Texture 16, colour 16, the alpha reference and the green component 4 bytes each.
    const std::vector<int32_t> expected = []
    {
        // Ids depend on the order in which names were registered, so the expected list is sorted
        // instead of written in a fixed order. _BTMain and _BTColor are each read twice by the
        // pass but must be listed once.
        std::vector<int32_t> ids = {FastPropertyName("_BTMain").index, FastPropertyName("_BTColor").index,
                                    FastPropertyName("_BTCut").index, FastPropertyName("_BTGreen").index};
        std::sort(ids.begin(), ids.end());
        return ids;
    }();
    EXPECT_EQ(first.referencedProperties.ids, expected);
    // 16 + 16 + 4 + 4 = 40. Counting the repeated uses of the texture and the colour would give
    // 72.
    EXPECT_EQ(first.referencedProperties.byteCount, 40);

    const Prismark::Pass& grab = *subShader.passes[1];
    EXPECT_EQ(grab.type, Prismark::kPassGrab);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.grabTextureName, FastPropertyName("_BTGrab"));
    // A grab pass without a texture name carries the id -1, which tells it apart from one that
    // grabs into a named texture.
    EXPECT_EQ(subShader.passes[2]->grabTextureName.index, -1);

    // The default sheet: a texture slot with its companions, and the colour in the colour list.
    const Prismark::PropertySheet& defaults = *built->shader->defaultProperties;
    const Prismark::PropertySheet::TextureProperty& main = defaults.GetTextures().at(FastPropertyName("_BTMain"));
    EXPECT_EQ(main.texEnv.m_DeclaredDimension, 2);
    EXPECT_EQ(main.texEnv.m_DefaultTextureNameID, FastPropertyName("white").index);
    EXPECT_EQ(defaults.GetVectors().count(FastPropertyName("_BTMain_ST")), 1u);
    EXPECT_EQ(defaults.GetVectors().count(FastPropertyName("_BTMain_TexelSize")), 1u);
    EXPECT_EQ(defaults.GetVectors().count(FastPropertyName("_BTMain_HDR")), 1u);
    EXPECT_EQ(defaults.GetVectors().at(FastPropertyName("_BTColor")), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(defaults.IsGammaProperty(FastPropertyName("_BTColor")));

    // The counterpart of the missing pass above: with the capability present, a deferred pass is
    // built and counted.
    caps.Get().hasDeferredShading = 1;
    const std::unique_ptr<BuiltShader> deferred =
        BuildShaderText(BuilderOnePass("", "Tags { \"LightMode\"=\"Deferred\" }"));
    ASSERT_NE(deferred->shader, nullptr);
    EXPECT_EQ(deferred->shader->GetSubShader(0).GetPassCount(), 1);
}

// A reference is cut at its last slash, so "A/B/C" means pass "C" of shader "A/B".
TEST_F(ShaderBuilderTest, UsePassSharesThePassesOfAnotherShader)
{
    TextShaderLookup lookup;
    lookup.Add("A/B", BuilderText("A/B", "SubShader { Pass { Name \"C\" } Pass { Name \"D\" } Pass { Name \"C\" } }"));

    const std::unique_ptr<BuiltShader> built =
        BuildShaderText(BuilderText("User", "SubShader { UsePass \"A/B/C\" Pass { } }"));
    ASSERT_NE(built->shader, nullptr);
    const Prismark::RuntimeShader* other = lookup.Get("A/B");
    ASSERT_NE(other, nullptr);
    const Prismark::SubShader& subShader = built->shader->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 3);
    // Both passes named "C" are taken, in their original order, and "D" is skipped: source indexes
    // 0 and 2 become 0 and 1, followed by the shader's own pass. Equal pointers prove sharing, not
    // copying.
    EXPECT_EQ(subShader.passes[0], other->GetSubShader(0).passes[0]);
    EXPECT_EQ(subShader.passes[1], other->GetSubShader(0).passes[2]);
    EXPECT_EQ(subShader.passes[0]->refCount, 2);
    EXPECT_EQ(subShader.validPassCount, 3);

    // Unloading the other shader leaves the shared passes to this one.
    lookup.Unload("A/B");
    EXPECT_EQ(subShader.passes[0]->refCount, 1);
    EXPECT_EQ(subShader.passes[0]->name, "C");
}

// A subshader whose only content is a UsePass that yields nothing must disappear, leaving the
// second one. The two LOD values tell which subshader survived.
TEST_F(ShaderBuilderTest, UsePassThatAddsNoPassDropsItsSubShader)
{
    TextShaderLookup lookup;
    lookup.Add("A/B", BuilderText("A/B", "SubShader { Pass { Name \"C\" } }"));
    lookup.Add("Broken", BuilderText("Broken", "SubShader { Pass { Blend One DstColor } } Fallback Off"));
    // Takes away what "Broken" needs, so that text gives no shader at all when a reference to it
    // is resolved.
    caps.Get().hasBlendDstColorFactors = 0;

    struct Case
    {
        const char* reference;
        const char* error; // none: no message
    };

    // The first two rows lack a shader part and are reported as errors. The others are well formed
    // but find no shader or no pass, and stay silent. "A/B/c" fails because the stored name is "C"
    // and the reference is not converted to upper case.
    const Case cases[] = {
        {"C", "UsePass: unable to separate shader/passname part in 'C'"},
        {"/C", "UsePass: unable to separate shader/passname part in '/C'"},
        {"Nope/C", nullptr},
        {"A/B/X", nullptr},
        {"A/B/c", nullptr},
        {"Broken/C", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        const std::unique_ptr<BuiltShader> built = BuildShaderText(BuilderText(
            "User", std::string("SubShader { LOD 1 UsePass \"") + c.reference + "\" } SubShader { LOD 2 Pass { } }"));
        // Even a malformed reference, which adds an error, does not stop the rest of the shader
        // from being built.
        ASSERT_NE(built->shader, nullptr);
        ASSERT_EQ(built->shader->GetSubShaderCount(), 1);
        EXPECT_EQ(built->shader->GetSubShader(0).lod, 2);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(HasMessage(built->errors, c.error, false));
        }
        else
        {
            EXPECT_TRUE(built->errors.empty());
        }
    }
}

namespace
{
// Finds one shader that has no subshaders.
class EmptyShaderLookup : public Prismark::ShaderLookup
{
public:
    // Registers itself for the whole process, and the destructor sets the look-up to null rather
    // than to an earlier one, so two such look-ups must not be nested.
    EmptyShaderLookup() { Prismark::SetShaderLookup(this); }

    ~EmptyShaderLookup() override { Prismark::SetShaderLookup(nullptr); }

    // Ignores the name, so any reference resolves. The returned pointer refers to a member of this
    // object and is valid just as long as the look-up lives.
    Found FindShader(const char*, std::vector<int32_t>&, bool) override
    {
        Found found;
        found.instanceID = 5;
        found.shader = &empty;
        return found;
    }

    Prismark::RuntimeShader empty;
};
} // namespace

TEST_F(ShaderBuilderTest, UsePassOnAShaderWithoutSubShadersDropsItsSubShader)
{
    // Declared before the built shader, so it is destroyed after it. The look-up succeeds here,
    // unlike in the previous test, and reading the first subshader of the result without checking
    // the count would go out of range.
    EmptyShaderLookup lookup;
    const std::unique_ptr<BuiltShader> built =
        BuildShaderText(BuilderText("User", "SubShader { LOD 1 UsePass \"Empty/C\" } SubShader { LOD 2 Pass { } }"));
    ASSERT_NE(built->shader, nullptr);
    ASSERT_EQ(built->shader->GetSubShaderCount(), 1);
    EXPECT_EQ(built->shader->GetSubShader(0).lod, 2);
}

TEST_F(ShaderBuilderTest, PruningAndTags)
{
    // Unsupported because the loop below clears hasBlendDstColorFactors; on a device with that
    // flag these rows would prune nothing.
    const std::string failing = "Blend One DstColor";

    struct Case
    {
        const char* what;
        std::string subShaders;
        bool fixedFunction;
        int32_t subShaderCount;
        int32_t firstLOD;
        int32_t passCount;
        // Can be lower than passCount: a shadow caster that cannot run may stay in the list
        // without being counted.
        int32_t validPassCount;
        bool needsDefaultPass;
        // Compared with renderPathMask. In these rows a vertex-lit pass gives 1 and a pass for any
        // path gives 5, which is 4 + 1; a forward base pass alone would give 4, as the next test
        // shows.
        int32_t groupMask;
        bool lit;
        std::vector<std::string> lines; // console lines that must appear
        // Stricter than an empty list of lines, which by itself would accept unexpected output.
        bool silent;                    // no console line at all
    };

    // Two rows worth tracing: a failing ForwardAdd removes the ForwardBase pass as well, so three
    // passes become one and the mask is 1. Without fixed-function support, pass "P" is removed and
    // the shadow caster stays uncounted, giving one pass, zero valid ones and the need for a
    // default pass.
    const Case cases[] = {
        {"an unsupported lightmapped RGBM pass goes silently",
         "SubShader { LOD 1 Pass { Tags { \"LightMode\"=\"Vertex\" } } Pass { Tags { \"LightMode\"=\"VertexLMRGBM\" "
         "} " +
             failing + " } }",
         true,
         1,
         1,
         1,
         1,
         false,
         1,
         true,
         {},
         true},
        {"a subshader whose passes all fail gives way to the next",
         "SubShader { LOD 1 Pass { Tags { \"LightMode\"=\"ForwardBase\" } " + failing +
             " } } SubShader { LOD 2 Pass { } }",
         true,
         1,
         2,
         1,
         1,
         false,
         5,
         false,
         {"WARNING: Shader Unsupported: 'T' - All passes removed\n"},
         false},
        {"a failed forward pass takes its group along",
         "SubShader { LOD 1 Pass { Tags { \"LightMode\"=\"ForwardBase\" } } Pass { Tags { \"LightMode\"=\"ForwardAdd\" "
         "} " +
             failing + " } Pass { Tags { \"LightMode\"=\"Vertex\" } } }",
         true,
         1,
         1,
         1,
         1,
         false,
         1,
         true,
         {},
         true},
        {"of two failing shadow casters the later keeps its uncounted pass",
         "SubShader { LOD 1 Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " + failing +
             " } } SubShader { LOD 2 Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " + failing + " } }",
         true,
         1,
         2,
         2,
         1,
         false,
         5,
         false,
         {},
         true},
        {"only shadow passes left after a warned removal",
         "SubShader { LOD 1 Pass { Name \"P\" } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } }",
         false,
         1,
         1,
         1,
         0,
         true,
         0,
         false,
         {"WARNING: Shader Unsupported: 'T' - Pass 'P' removed.\n"},
         false},
        {"an always pass alone",
         "SubShader { LOD 1 Pass { Tags { \"LightMode\"=\"Always\" } } }",
         true,
         1,
         1,
         1,
         1,
         false,
         5,
         false,
         {},
         true},
        {"a lit pass without a light mode",
         "SubShader { LOD 1 Pass { Lighting On } }",
         true,
         1,
         1,
         1,
         1,
         false,
         1,
         true,
         {},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedGfxDeviceCaps profile;
        profile.Get().hasBlendDstColorFactors = 0;
        profile.Get().hasFixedFunction = c.fixedFunction;
        // Created anew for each row, before the build, so that the silent check sees just the
        // lines of this row.
        ScopedReportCapture capture;
        const std::unique_ptr<BuiltShader> built = BuildShaderText(BuilderText("T", c.subShaders));
        ASSERT_NE(built->shader, nullptr);
        ASSERT_EQ(built->shader->GetSubShaderCount(), c.subShaderCount);
        const Prismark::SubShader& first = built->shader->GetSubShader(0);
        EXPECT_EQ(first.lod, c.firstLOD);
        EXPECT_EQ(first.GetPassCount(), c.passCount);
        EXPECT_EQ(first.validPassCount, c.validPassCount);
        EXPECT_EQ(first.needsDefaultPass, c.needsDefaultPass);
        EXPECT_EQ(first.renderPathMask, c.groupMask);
        EXPECT_EQ(first.lit, c.lit);
        for (const std::string& line : c.lines)
        {
            EXPECT_TRUE(HasConsoleLine(capture, line)) << line;
        }
        if (c.silent)
        {
            EXPECT_TRUE(capture.GetConsoleLines().empty());
        }
    }
}

// Checks values derived from tags, then which of them a copied subshader keeps.
TEST_F(ShaderBuilderTest, ShadowCasterForwardAddAndQueueTags)
{
    ScopedReportCapture capture;
    const std::unique_ptr<BuiltShader> built = BuildShaderText(
        BuilderText("T", "SubShader { Tags { \"Queue\"=\"Geometryx\" \"ForceNoShadowCasting\"=\"True\" }\n"
                         "Pass { Tags { \"LightMode\"=\"ForwardBase\" } }\n"
                         "Pass { Tags { \"LightMode\"=\"ForwardAdd\" \"ShadowSupport\"=\"x\" } }\n"
                         "Pass { Tags { \"LightMode\"=\"shadowcaster\" } } }"));
    ASSERT_NE(built->shader, nullptr);
    const Prismark::SubShader& subShader = built->shader->GetSubShader(0);
    // The forward passes set 4, and without a vertex pass the 1 is absent. The shadow caster adds
    // nothing to the mask.
    EXPECT_EQ(subShader.renderPathMask, 4);
    EXPECT_TRUE(subShader.hasForwardAddPass);
    EXPECT_TRUE(subShader.forwardAddShadows);
    // An index into passes. The tag is written "shadowcaster" in lower case and is still
    // recognised.
    EXPECT_EQ(subShader.shadowCasterPass, 2);
    // ForceNoShadowCasting wins over the existence of a shadow caster pass, so the index alone
    // does not tell whether the subshader casts shadows.
    EXPECT_FALSE(subShader.castsShadows);
    // An unknown queue name leaves -1 and is reported, but the build goes on.
    EXPECT_EQ(subShader.renderQueue, -1);
    EXPECT_TRUE(capture.HasReport("Undefined Queue: 'Geometryx'"));

    // A copy shares the passes and leaves the derived values to be resolved again.
    Prismark::SubShader copy;
    copy.CopyFrom(subShader);
    EXPECT_EQ(copy.passes, subShader.passes);
    EXPECT_EQ(subShader.passes[0]->refCount, 2);
    EXPECT_EQ(copy.shadowCasterPass, 2);
    EXPECT_FALSE(copy.castsShadows);
    // The path mask and the forward-add flag start empty in the copy, although the source has 4
    // and true, while the shadow caster index is carried over.
    EXPECT_EQ(copy.renderPathMask, 0);
    EXPECT_FALSE(copy.hasForwardAddPass);
    EXPECT_EQ(copy.renderQueue, -1);
    copy.InsertPassAtFront(subShader.passes[2]);
    EXPECT_EQ(copy.passes[0], subShader.passes[2]);
    // The copy had three valid passes and the inserted one makes four.
    EXPECT_EQ(copy.validPassCount, 4);
    // One reference from the source, one from the copy and one more for the inserted entry. The
    // same pass now stands twice in the copy, and each entry holds its own reference.
    EXPECT_EQ(subShader.passes[2]->refCount, 3);
}

TEST_F(ShaderBuilderTest, FallbacksShareTheirPasses)
{
    TextShaderLookup lookup;
    const int32_t fallbackID = lookup.Add(
        "Fallback", BuilderText("Fallback", "SubShader { LOD 10 Pass { Name \"P\" } } SubShader { LOD 20 Pass { } }"));
    const std::unique_ptr<BuiltShader> built =
        BuildShaderText(BuilderText("Main", "SubShader { LOD 30 Pass { } } Fallback \"Fallback\""));
    ASSERT_NE(built->shader, nullptr);
    const Prismark::RuntimeShader& shader = *built->shader;
    // The shader's own subshader comes first and the fallback's follow in their own order. They
    // are not sorted by LOD: the sequence is 30, 10, 20.
    ASSERT_EQ(shader.GetSubShaderCount(), 3);
    EXPECT_EQ(shader.GetSubShader(1).lod, 10);
    EXPECT_EQ(shader.GetSubShader(2).lod, 20);
    Prismark::Pass* shared = lookup.Get("Fallback")->GetSubShader(0).passes[0];
    EXPECT_EQ(shader.GetSubShader(1).passes[0], shared);
    EXPECT_EQ(shared->refCount, 2);
    // The fallback's id is recorded as a dependency; it is the id that Add returned for that text.
    EXPECT_EQ(built->dependencies, std::vector<int32_t>{fallbackID});

    lookup.Unload("Fallback");
    // The raw pointer can still be read after the unload because the main shader holds the
    // remaining reference.
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(shader.GetSubShader(1).passes[0]->name, "P");
}

TEST_F(ShaderBuilderTest, FallbackFailures)
{
    TextShaderLookup lookup;
    lookup.Add("A", BuilderText("A", "SubShader { LOD 1 Pass { } } Fallback \"B\""));
    lookup.Add("B", BuilderText("B", "SubShader { LOD 2 Pass { } } Fallback \"A\""));

    // A falls back to B and B to A: B's look-up finds A still building.
    ScopedReportCapture capture;
    const Prismark::RuntimeShader* a = lookup.Get("A");
    ASSERT_NE(a, nullptr);
    // A has its own subshader plus the one from B. B was finished while A was incomplete, so it
    // kept just its own, and a single failure line is logged for the whole cycle.
    EXPECT_EQ(a->GetSubShaderCount(), 2);
    EXPECT_EQ(lookup.Get("B")->GetSubShaderCount(), 1);
    EXPECT_EQ(capture.GetConsoleLines(), std::vector<std::string>{"Shader 'B': failed to set fallback shader 'A'\n"});

    // The next check compares the complete list of lines, so the message about B has to be removed
    // first.
    capture.Clear();
    const std::unique_ptr<BuiltShader> missing =
        BuildShaderText(BuilderText("Main", "SubShader { Pass { } } Fallback \"Missing\""));
    EXPECT_EQ(capture.GetConsoleLines(),
              std::vector<std::string>{"Shader 'Main': fallback shader 'Missing' not found\n"});
    EXPECT_EQ(missing->name, "Main");

    const std::unique_ptr<BuiltShader> self =
        BuildShaderText(BuilderText("Self", "SubShader { Pass { } } Fallback \"Self\""));
    ASSERT_NE(self->shader, nullptr);
    // Falling back to itself is caught by name: the reference is cleared and a warning is added,
    // and the shader keeps its one subshader.
    EXPECT_TRUE(self->shader->fallbackName.empty());
    EXPECT_TRUE(HasMessage(self->errors, "can't fallback to the same shader name 'Self'", true));
    EXPECT_EQ(self->shader->GetSubShaderCount(), 1);
}

// Separates the two ways of ending without a shader: with no Fallback line the user is warned,
// while Fallback Off accepts the outcome and leaves the message list empty.
TEST_F(ShaderBuilderTest, NoSubShaderLeftGivesNoRuntimeShader)
{
    caps.Get().hasBlendDstColorFactors = 0;
    const char* const warning = "No subshaders can run on this graphics card";

    const std::unique_ptr<BuiltShader> plain = BuildShaderText(BuilderOnePass("", "Blend One DstColor"));
    EXPECT_EQ(plain->shader, nullptr);
    EXPECT_TRUE(HasMessage(plain->errors, warning, true));

    const std::unique_ptr<BuiltShader> off =
        BuildShaderText(BuilderText("T", "SubShader { Pass { Blend One DstColor } } Fallback Off"));
    EXPECT_EQ(off->shader, nullptr);
    EXPECT_TRUE(off->errors.empty());

    // Warnings alone still build.
    const std::unique_ptr<BuiltShader> warned =
        BuildShaderText(BuilderOnePass("", "SetTexture [_T] { Matrix [_Old] Combine texture }"));
    // A message list that is not empty does not mean failure; callers have to test the shader
    // pointer.
    EXPECT_NE(warned->shader, nullptr);
    EXPECT_FALSE(warned->errors.empty());
}
