/*
 * Builds small shaders from text, applies their first pass to a recording test device, and checks
 * which program variants load, which get bound and which fixed-function calls are made. Most tests
 * go through the fixture: Build sets the device kind and parses the text, FirstPass picks the
 * pass, ApplyPass runs it, and the device's call log and bound slots are compared with expected
 * values. Asset hooks, the fog source and the stencil switch are process-wide, so the fixture or
 * the test that changes them puts them back. Device kind, capabilities and failure rules take
 * effect while loading or drawing, so they are set before the step they influence.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ShaderTestBuilder;

namespace
{
// What the pass-application tests see of the shader assets: a settable error shader and the two
// check lists.
struct RecordedAssetHooks
{
    // Static because the hook lambdas below capture nothing and can reach only static state. Two
    // live instances would therefore share one record, and constructing the second would wipe what
    // the first had collected.
    static inline Prismark::RuntimeShader* errorShader = nullptr;
    static inline std::vector<int32_t> pruned;
    static inline std::vector<int32_t> disabled;

    // Saves the installed hooks before replacing them, and empties the static record so that
    // nothing collected by an earlier test shows up in this one.
    RecordedAssetHooks()
        : m_Previous(Prismark::GetShaderAssetHooks())
    {
        errorShader = nullptr;
        pruned.clear();
        disabled.clear();
        Prismark::ShaderAssetHooks hooks;
        hooks.getErrorShader = []
        {
            return errorShader;
        };
        hooks.queueForPruning = [](int32_t id)
        {
            pruned.push_back(id);
        };
        hooks.queueForDisable = [](int32_t id)
        {
            disabled.push_back(id);
        };
        Prismark::SetShaderAssetHooks(hooks);
    }

    ~RecordedAssetHooks()
    {
        // Puts back the hooks found at construction, then drops the raw error shader pointer,
        // which this struct does not own and which may outlive its shader.
        Prismark::SetShaderAssetHooks(m_Previous);
        errorShader = nullptr;
    }

private:
    Prismark::ShaderAssetHooks m_Previous;
};

class PassProgramTest : public testing::Test
{
protected:
    // One pass of shader "P" on `renderer` (parse and device alike).
    std::unique_ptr<BuiltShader> Build(const std::string& pass, int renderer = 11, int32_t instanceID = 0)
    {
        // The device kind is set before the text is parsed because loading filters variants by
        // renderer. The last flag is false here, so a test that wants the threadable path must set
        // the kind again after Build.
        device.SetDeviceKind(renderer, true, false, false);
        return BuildShaderText("Shader \"P\" { SubShader { Pass { " + pass + " } } }", false, {}, renderer, instanceID);
    }

    static Prismark::Pass* FirstPass(const BuiltShader& built)
    {
        // Loading can end with no shader at all when no subshader can run, so each level is
        // checked before indexing. Callers assert on the null result.
        if (built.shader == nullptr || built.shader->GetSubShaderCount() == 0 ||
            built.shader->GetSubShader(0).GetPassCount() == 0)
        {
            return nullptr;
        }
        return built.shader->GetSubShader(0).passes[0];
    }

    const std::string& BoundSource(int32_t stage) const
    {
        // The function returns a reference, so the text for an empty slot has to outlive the call;
        // a local string would dangle.
        static const std::string kNone = "(none)";
        // The downcast relies on the bound programs having been created by the test device, which
        // is where the source text comes from.
        const auto* program = static_cast<const TestGpuProgram*>(device.GetBoundShader(stage).program);
        return program != nullptr ? program->source : kNone;
    }

    // Members are built in this order and destroyed in reverse, so the previous asset hooks are
    // back before the device and the capability override go away.
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
    RecordedAssetHooks hooks;
};

// The keywords argument carries its own quotes, and an empty one leaves out the whole Keywords
// block. For example, "FOG_EXP2" in quotes with text x gives SubProgram "gles3" { Keywords {
// "FOG_EXP2" } "x" }, followed by a space so that results can be concatenated.
std::string SubProgramText(const char* keywords, const char* text)
{
    return std::string("SubProgram \"gles3\" { ") + (keywords[0] != '\0' ? "Keywords { " : "") + keywords +
           (keywords[0] != '\0' ? " } " : "") + "\"" + text + "\" } ";
}

// Lists the variants in program order. A null program gives an empty list, so comparing against
// expected texts fails cleanly instead of crashing.
std::vector<std::string> VariantTexts(const Prismark::Program* program)
{
    std::vector<std::string> texts;
    for (size_t i = 0; program != nullptr && i < program->GetSubProgramCount(); ++i)
    {
        const Prismark::SubProgram* variant = program->GetSubProgram(i);
        const auto* gpu = static_cast<const TestGpuProgram*>(variant->GetGpuProgram());
        // A variant may have no device program yet; its stored source text stands in for it, so
        // the list covers created and pending variants alike.
        texts.push_back(gpu != nullptr ? gpu->source : variant->GetSource());
    }
    return texts;
}
} // namespace

TEST_F(PassProgramTest, ProgramTextsAreFilteredByRenderer)
{
    struct Case
    {
        const char* what;
        int renderer;
        std::string block;
        std::vector<std::string> kept;
        bool reported;
    };

    // The two texts differ in their prefix, not in their SubProgram name, so what is kept depends
    // on the text itself and the renderer.
    const std::string both = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES3 three\" } "
                             "SubProgram \"gles \" { \"!!GLES two\" } }";
    const Case cases[] = {
        {"renderer 8 skips GLES3 texts", 8, both, {"!!GLES two"}, false},
        {"renderer 11 sets GLES texts aside", 11, both, {"!!GLES3 three"}, false},
        {"renderer 4 keeps every text", 4, both, {"!!GLES3 three", "!!GLES two"}, false},
        {"an unknown text is reported and the others load",
         11,
         "Program \"vp\" { SubProgram \"gles3\" { \"no kind\" } SubProgram \"gles3\" { \"!!GLES3 ok\" } }",
         {"!!GLES3 ok"},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Capturing has to start before Build, since the warning is raised while the variants
        // load.
        ScopedReportCapture capture;
        const std::unique_ptr<BuiltShader> built = Build(c.block, c.renderer, 42);
        Prismark::Pass* pass = FirstPass(*built);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(VariantTexts(pass->passState->GetProgram(kShaderVertex)), c.kept);
        const bool reported = capture.HasReport("Failed to create a shader variant in 'TestAsset'. You probably "
                                                "have precompiled shader asset from an old Vorla version.",
                                                kReportWarning);
        EXPECT_EQ(reported, c.reported);
        // Whatever gets reported, expected or not, must name the asset, so that a user can find
        // the shader concerned.
        for (const ScopedReportCapture::Report& report : capture.GetReports())
        {
            EXPECT_NE(report.text.find("TestAsset"), std::string::npos) << report.text;
        }
    }
}

TEST_F(PassProgramTest, BlockOfOtherInterfacesOnlyLeavesTheSlotEmptyAndThePassUnsupported)
{
    ScopedReportCapture capture;
    // On renderer 11 the vertex block loses its one text while the fragment block keeps a usable
    // one. The surviving fragment program does not rescue the pass.
    const std::unique_ptr<BuiltShader> built =
        Build("Program \"vp\" { SubProgram \"gles \" { \"!!GLES only\" } } "
              "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3 fragment\" } }");
    EXPECT_EQ(built->shader, nullptr) << "the broken pass leaves no subshader that can run";
    // Looks through all errors for the message, so other parser errors may come before or after
    // it.
    bool noSubShader = false;
    for (const Prismark::ParserError& error : built->errors)
    {
        noSubShader =
            noSubShader || std::string(error.message.c_str()) == "No subshaders can run on this graphics card";
    }
    EXPECT_TRUE(noSubShader);
}

TEST_F(PassProgramTest, VariantParametersBindingsAndReferencedProperties)
{
    // The first variant mixes each kind of parameter with repeated and unmatched buffer bindings;
    // the second repeats _Color so that double counting of a shared property would show.
    const std::string block = "Program \"vp\" { SubProgram \"gles3\" { Keywords { \"SHADOWS_SCREEN\" } "
                              "\"!!GLES3 a\" Vector 0 [_Color] Matrix 1 [_World] Matrix 2 [glstate_matrix_mvp] "
                              "ConstBuffer \"Globals\" 20 Vector 0 [_InBuffer] "
                              "BindCB \"Globals\" 1 BindCB \"Globals2\" 5 BindCB \"Globals\" 3 "
                              "SetBuffer 2 [_Data] SetTexture 0 [_MainTex] 2D 0 } "
                              "SubProgram \"gles3\" { Keywords { \"FOG_EXP2\" } \"!!GLES3 b\" Vector 0 [_Color] } }";
    const std::unique_ptr<BuiltShader> built = Build(block);
    Prismark::Pass* pass = FirstPass(*built);
    ASSERT_NE(pass, nullptr);
    const Prismark::Program* program = pass->passState->GetProgram(kShaderVertex);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetSubProgramCount(), 2u);

    const ProgramParamLayout& layout = program->GetSubProgram(0)->GetParameters();
    // Globals2 is bound but never declared with ConstBuffer, so it must not produce an entry of
    // its own.
    ASSERT_EQ(layout.GetConstantBuffers().size(), 1u);
    // The declared 20 bytes become 32, the next multiple of 16.
    EXPECT_EQ(layout.GetConstantBuffers()[0].size, 32);
    EXPECT_EQ(layout.GetConstantBuffers()[0].bindIndex, 3) << "the last binding of the name wins";
    const int32_t globalsID = FastPropertyName("Globals").index;
    // The device must have been told about the buffer exactly once, under its name index and with
    // the rounded size, not the declared one.
    EXPECT_EQ(device.GetRegisteredConstantBuffers(), (std::vector<std::pair<int32_t, int32_t>>{{globalsID, 32}}));
    EXPECT_EQ(layout.GetTextureParams().size(), 1u);
    EXPECT_EQ(layout.GetBufferParams().size(), 1u);

    const ShaderChannelBindings& channels = program->GetSubProgram(0)->GetChannelBindings();
    EXPECT_EQ(channels.targetMask, 1u) << "no binding: positions from slot 0";
    EXPECT_EQ(channels.channels[0], kShaderChannelVertex);

    // _Color 16 (once for both variants), _World 68, _InBuffer 16, _MainTex 16, _Data 8; the
    // built-in matrix adds nothing.
    EXPECT_EQ(pass->referencedProperties.byteCount, 16 + 68 + 16 + 16 + 8);
    // The SHADOWS_SCREEN keyword on the first variant is what sets this.
    EXPECT_TRUE(pass->passState->HasShadowVariants());
}

TEST_F(PassProgramTest, NativeShadowVariantsNeedNativeShadowMapsOrTheNullRenderer)
{
    // Must precede Build: the variant is dropped while loading, so changing the capability
    // afterwards would not bring it back.
    caps.Get().hasNativeShadowMaps = 0;
    const std::string block = "Program \"vp\" { " + SubProgramText("\"SHADOWS_NATIVE\"", "!!GLES3 native") +
                              SubProgramText("", "!!GLES3 plain") + "}";
    for (int renderer : {11, 4})
    {
        SCOPED_TRACE(renderer);
        const std::unique_ptr<BuiltShader> built = Build(block, renderer);
        Prismark::Pass* pass = FirstPass(*built);
        ASSERT_NE(pass, nullptr);
        const std::vector<std::string> expected = renderer == 4
                                                      ? std::vector<std::string>{"!!GLES3 native", "!!GLES3 plain"}
                                                      : std::vector<std::string>{"!!GLES3 plain"};
        EXPECT_EQ(VariantTexts(pass->passState->GetProgram(kShaderVertex)), expected);
        // Holds for renderer 4 too, where the SHADOWS_NATIVE variant is kept: that keyword alone
        // does not count as a shadow variant.
        EXPECT_FALSE(pass->passState->HasShadowVariants());
    }
}

TEST_F(PassProgramTest, FailingVariantGivesWayToTheNextBestOfEveryProgram)
{
    // Programs whose text contains "bad" load normally and fail when first used, so the fallback
    // has to happen inside ApplyPass.
    device.SetProgramFailure("bad", TestGfxDevice::kProgramFailsAtFirstUse);
    const std::string block = "Program \"vp\" { " + SubProgramText("", "!!GLES3 v-plain") +
                              SubProgramText("\"FOG_EXP2\"", "!!GLES3 v-fog bad") + "} Program \"fp\" { " +
                              SubProgramText("", "!!GLES3 f-plain") + SubProgramText("\"FOG_EXP2\"", "!!GLES3 f-fog") +
                              "}";
    const std::unique_ptr<BuiltShader> built = Build(block, 11, 7);
    Prismark::Pass* pass = FirstPass(*built);
    ASSERT_NE(pass, nullptr);

    ShaderKeywordState keywords;
    keywords.mask.Enable(kKeywordFogExp2);
    // No variant has this keyword, so the requested set (fog and spot) differs from the matched
    // variant's set (fog). Both are checked further down.
    keywords.mask.Enable(kKeywordSpot);
    Prismark::GlobalShaderState state;
    state.keywords = &keywords;
    // The second draw shows that the result is stable once the failing variant is gone, not just
    // right on the draw that hit the failure.
    for (int draw = 0; draw < 2; ++draw)
    {
        SCOPED_TRACE(draw);
        pass->ApplyPass(0, nullptr, &state, built->shader.get());
        EXPECT_EQ(BoundSource(kShaderVertex), "!!GLES3 v-plain");
        // The fragment fog variant would work, but it is given up together with the vertex one so
        // that both stages run with the same keyword set.
        EXPECT_EQ(BoundSource(kShaderFragment), "!!GLES3 f-plain");
    }
    ShaderKeywordMask matched;
    matched.Enable(kKeywordFogExp2);
    for (int32_t stage : {kShaderVertex, kShaderFragment})
    {
        const Prismark::Program* program = pass->passState->GetProgram(stage);
        EXPECT_TRUE(program->IsKeywordSetUnsupported(keywords.mask));
        // Marking both sets lets a later request skip the failed variant whether it asks for
        // exactly fog or for fog plus spot.
        EXPECT_TRUE(program->IsKeywordSetUnsupported(matched));
        EXPECT_EQ(program->GetSubProgramCount(), 1u);
    }
    EXPECT_TRUE(hooks.pruned.empty()) << "one failure is survived without the error shader";
}

TEST_F(PassProgramTest, TenthFailureDrawsWithTheErrorShaderOrBindsNothingWithoutIt)
{
    device.SetProgramFailure("bad", TestGfxDevice::kProgramFailsAtFirstUse);
    std::string block = "Program \"vp\" { ";
    // Twelve variants that all fail leave some over when drawing gives up, so the count left at
    // the end shows that the attempts are limited.
    for (int i = 0; i < 12; ++i)
    {
        const std::string keyword = "\"K" + std::to_string(i) + "\"";
        block += SubProgramText(keyword.c_str(), ("!!GLES3 bad " + std::to_string(i)).c_str());
    }
    block += "} Program \"fp\" { " + SubProgramText("", "!!GLES3 f") + "}";

    // Built once and kept for the whole test, because the hook hands out a raw pointer to it.
    const std::unique_ptr<BuiltShader> errorShader =
        BuildShaderText(ReadBuiltinShaderText("Internal-ErrorShader.shader"));
    ASSERT_NE(FirstPass(*errorShader), nullptr);
    for (bool errorShaderLoaded : {true, false})
    {
        SCOPED_TRACE(errorShaderLoaded);
        RecordedAssetHooks::errorShader = errorShaderLoaded ? errorShader->shader.get() : nullptr;
        // The record is shared by both rounds; without clearing it, the second round would find
        // the id 9 twice.
        hooks.pruned.clear();
        const std::unique_ptr<BuiltShader> built = Build(block, 11, 9);
        Prismark::Pass* pass = FirstPass(*built);
        ASSERT_NE(pass, nullptr);
        Prismark::GlobalShaderState state;
        ShaderKeywordState keywords;
        keywords.mask.Enable(kKeywordSpot); // no variant's set, so only the variants' own sets fail
        state.keywords = &keywords;
        pass->ApplyPass(0, nullptr, &state, built->shader.get());
        if (errorShaderLoaded)
        {
            // A match at position 0 means the text starts with this prefix; the rest of the
            // built-in source is left open.
            EXPECT_EQ(BoundSource(kShaderVertex).rfind("!!GLES3#version 300 es", 0), 0u) << BoundSource(kShaderVertex);
            EXPECT_EQ(BoundSource(kShaderFragment), "!!GLES3");
        }
        else
        {
            EXPECT_EQ(BoundSource(kShaderVertex), "(none)");
            EXPECT_EQ(BoundSource(kShaderFragment), "(none)");
        }
        // The id is the instance id given to Build, and it must be queued a single time, however
        // many variants failed.
        EXPECT_EQ(hooks.pruned, std::vector<int32_t>{9});
        EXPECT_TRUE(hooks.disabled.empty());
        // Of the 12 variants, 1 goes at load and 10 at the draw, which leaves 12 - 1 - 10 = 1.
        EXPECT_EQ(pass->passState->GetProgram(kShaderVertex)->GetSubProgramCount(), 1u)
            << "the first failed at load, ten more at the draw";
    }
}

TEST_F(PassProgramTest, ProgramsReachTheDeviceWithTheirValues)
{
    const std::string block = "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 v\" Vector 0 [_Tint] } } "
                              "Program \"fp\" { " +
                              SubProgramText("", "!!GLES3 f") + "}";
    for (bool threadable : {false, true})
    {
        SCOPED_TRACE(threadable);
        const std::unique_ptr<BuiltShader> built = Build(block, 4);
        // Build has just set the kind with the threadable flag off, so this call must follow it;
        // otherwise both rounds would take the main-thread path.
        device.SetDeviceKind(4, true, false, threadable);
        Prismark::Pass* pass = FirstPass(*built);
        ASSERT_NE(pass, nullptr);
        Prismark::PropertySheet* sheet = built->shader->CreateDefaultPropertySheet();
        sheet->SetVector(FastPropertyName("_Tint"), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
        // Drops the calls made while building, so the counts below cover ApplyPass alone.
        device.ClearCallLog();
        const ShaderChannelBindings* bindings = pass->ApplyPass(0, sheet, nullptr, built->shader.get());
        EXPECT_EQ(device.CountCalls(threadable ? "SetShadersThreadable" : "SetShadersMainThread"), 1);
        EXPECT_EQ(device.CountCalls("SetFFLighting"), 0) << "a vertex program: no fixed-function state";
        // Compares addresses: the caller gets the vertex variant's own bindings, not a copy, so
        // they are valid only as long as that variant.
        EXPECT_EQ(bindings, &pass->passState->GetProgram(kShaderVertex)->GetSubProgram(0)->GetChannelBindings());
        const std::vector<uint8_t>& values = device.GetBoundValues(kShaderVertex);
        // One vector is four floats of 4 bytes, 16 in all. The assert also keeps the memcpy below
        // from reading past the block.
        ASSERT_EQ(values.size(), 16u);
        float written[4];
        std::memcpy(written, values.data(), sizeof(written));
        EXPECT_EQ(std::vector<float>(written, written + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
        EXPECT_EQ(device.GetBoundShader(kShaderFragment).values, nullptr) << "no values, no block";
        EXPECT_EQ(device.GetBoundShader(kShaderVertex).values != nullptr, true);
        Prismark::PropertySheet::Release(sheet);
    }
}

TEST_F(PassProgramTest, FixedFunctionFogLightingAndColour)
{
    struct Case
    {
        const char* pass;
        int32_t globalFogMode;
        std::vector<std::string> expected; // the fixed-function calls in order
    };

    // The fog entry lists mode, range start, range end, density and colour, so 1 1 9 0.25 1 0 0 1
    // takes its 9 from _End. The material entry shows the red parts of ambient, diffuse, specular
    // and emission, then shininess: 0.2 comes from _Diffuse and 0.7 from _Shine. A pass without a
    // Fog block follows the global mode.
    const Case cases[] = {
        {"", 0, {"DisableFog", "SetFFLighting 0 0 0"}},
        {"", 1, {"EnableFog 1 0 0 0 0 0 0 0", "SetFFLighting 0 0 0"}},
        {"Fog { Mode Linear Range 1, [_End] Density 0.25 Color (1, 0, 0, 1) }",
         0,
         {"EnableFog 1 1 9 0.25 1 0 0 1", "SetFFLighting 0 0 0"}},
        {"Lighting On SeparateSpecular On Material { Ambient (0.1, 0, 0, 1) Diffuse [_Diffuse] "
         "Specular (0.3, 0, 0, 1) Emission (0.4, 0, 0, 1) Shininess [_Shine] }",
         0,
         {"DisableFog", "SetFFLighting 1 1 0", "SetMaterial 0.1 0.2 0.3 0.4 0.7"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        const std::unique_ptr<BuiltShader> built = Build(c.pass, 4);
        Prismark::Pass* pass = FirstPass(*built);
        ASSERT_NE(pass, nullptr);
        Prismark::PropertySheet* sheet = built->shader->CreateDefaultPropertySheet();
        sheet->SetFloat(FastPropertyName("_End"), 9.0f);
        sheet->SetFloat(FastPropertyName("_Shine"), 0.7f);
        sheet->SetVector(FastPropertyName("_Diffuse"), Vector4f(0.2f, 0.0f, 0.0f, 1.0f));
        // Static so that the fog source lambda can read it without a capture; it is assigned
        // separately because the initialiser runs only once for all cases.
        static int32_t s_GlobalFogMode = 0;
        s_GlobalFogMode = c.globalFogMode;
        Prismark::SetGlobalFogModeSource([] { return s_GlobalFogMode; });
        device.ClearCallLog();
        // With no vertex program the pass returns its own fixed-function bindings. The check is
        // non-fatal, so the fog source is reset on the next line even when it fails.
        EXPECT_EQ(pass->ApplyPass(0, sheet, nullptr, built->shader.get()), &pass->fixedFunctionBindings);
        Prismark::SetGlobalFogModeSource(nullptr);
        std::vector<std::string> fixedFunction;
        for (const std::string& entry : device.GetCallLog())
        {
            for (const char* name : {"DisableFog", "EnableFog", "SetFFLighting", "SetMaterial"})
            {
                // Keeps entries that start with one of the names. No name is a prefix of another,
                // so an entry is added at most once and the order of the log is preserved.
                if (entry.rfind(name, 0) == 0)
                {
                    fixedFunction.push_back(entry);
                }
            }
        }
        EXPECT_EQ(fixedFunction, c.expected);
        EXPECT_EQ(device.CountCalls("SetShadersMainThread"), 1) << "no programs: every slot unbound";
        Prismark::PropertySheet::Release(sheet);
    }
}

TEST_F(PassProgramTest, StateObjectsFollowThePropertiesAndTheStencilSwitch)
{
    const std::unique_ptr<BuiltShader> built =
        Build("Blend [_Src] Zero Stencil { Ref [_Ref] Comp Always Pass Replace }", 4);
    Prismark::Pass* pass = FirstPass(*built);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->passState->dependsOnProperties);
    Prismark::PropertySheet* sheet = built->shader->CreateDefaultPropertySheet();
    // Arbitrary distinct values, so that a mix-up of blend factor and stencil reference would be
    // noticed.
    sheet->SetFloat(FastPropertyName("_Src"), 5.0f);
    sheet->SetFloat(FastPropertyName("_Ref"), 3.0f);

    pass->ApplyPass(0, sheet, nullptr, built->shader.get());
    const size_t objectCount = pass->passState->stateObjects.size();
    ASSERT_EQ(objectCount, 2u) << "key 0 and the key of the current values";
    // Entry 0 belongs to key 0, so the objects made for the sheet's values are at index 1, with
    // _Src resolved to 5.
    EXPECT_EQ(pass->passState->stateObjects[1].blend->sourceState.srcBlend, 5);
    EXPECT_EQ(device.CountCalls("SetStencilState"), 1);

    Prismark::SetPassStencilStateEnabled(false);
    device.ClearCallLog();
    // Clears the 3 left by the first draw, so the value checked below can come only from the
    // second.
    device.SetStencilRefBits(0);
    pass->ApplyPass(0, sheet, nullptr, built->shader.get());
    // The switch is global, so it is turned back on before any check, leaving later draws and
    // tests unaffected.
    Prismark::SetPassStencilStateEnabled(true);
    EXPECT_EQ(device.CountCalls("SetStencilState"), 0);
    EXPECT_EQ(device.GetStencilRefBits(), 3) << "only the reference is recorded";
    EXPECT_EQ(pass->passState->stateObjects.size(), objectCount) << "the same values reuse their objects";

    // The counterpart without property references: no sheet is needed, and drawing adds no entry
    // beyond key 0.
    const std::unique_ptr<BuiltShader> literal = Build("Blend One Zero", 4);
    ASSERT_NE(FirstPass(*literal), nullptr);
    FirstPass(*literal)->ApplyPass(0, nullptr, nullptr, literal->shader.get());
    EXPECT_EQ(FirstPass(*literal)->passState->stateObjects.size(), 1u) << "no properties: key 0";
    Prismark::PropertySheet::Release(sheet);
}
