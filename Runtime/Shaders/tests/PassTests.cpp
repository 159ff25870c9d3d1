/*
 * Exercises passes without parsing any shader text: they are built in memory, the few state fields
 * a rule depends on are written by hand, and one method is called. The outcome is read from return
 * values and pass fields, from captured reports and console lines, or from the calls a test device
 * recorded. Where a test needs device capabilities or a device, these scoped objects are declared
 * before the passes, so the passes are released first. The current shader name and the stencil
 * switch are reached through free functions instead, so they belong to no pass or device.
 */
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ShaderTestBuilder;

namespace
{
// Passes are reference counted, so the handle gives back its one reference instead of deleting; a
// pass retained elsewhere lives on. unique_ptr does not call this for a null pointer.
struct PassReleaser
{
    void operator()(Prismark::Pass* pass) const { pass->Release(); }
};

using PassHandle = std::unique_ptr<Prismark::Pass, PassReleaser>;

// Puts a program with a single subprogram into one stage of the pass. The local reference is
// released last, so from then on the pass state keeps the program alive, and a test can reach it
// again through GetProgram.
void GiveProgram(Prismark::Pass& pass, int32_t stage, const char* text)
{
    Prismark::Program* program = Prismark::Program::Create(1, stage);
    program->sourceID = 0;
    program->AddSubProgram(new Prismark::SubProgram(text, nullptr));
    pass.passState->SetProgram(stage, program);
    Prismark::Program::Release(program);
}
} // namespace

TEST(PassLightMode, TagsGiveTheLightModeAndOptions)
{
    struct Case
    {
        const char* lightModeTag; // none: no tag
        bool lighting;
        int32_t lightMode;
        bool reported;
    };

    // A known tag decides the mode whatever its letter case, and it wins over lighting: "META"
    // with lighting on gives Meta, not Vertex. Without a tag, lighting picks Vertex and no
    // lighting picks Always. The unknown "Forward" falls back to Always and is the one row that
    // must report an error.
    const Case cases[] = {
        {"ForwardBase", false, Prismark::kLightModeForwardBase, false},
        {"shadowcaster", false, Prismark::kLightModeShadowCaster, false},
        {"META", true, Prismark::kLightModeMeta, false},
        {"Forward", false, Prismark::kLightModeAlways, true},
        {nullptr, true, Prismark::kLightModeVertex, false},
        {nullptr, false, Prismark::kLightModeAlways, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lightModeTag != nullptr ? c.lightModeTag : "(no tag)");
        PassHandle pass(c.lightModeTag != nullptr ? MakePass(Prismark::kPassNormal, {{"LIGHTMODE", c.lightModeTag}})
                                                  : MakePass());
        pass->passState->lighting = c.lighting;
        // Starts after the pass is built, so that only what the tag parsing reports is counted.
        ScopedReportCapture capture;
        pass->ParseLightModeTags();
        EXPECT_EQ(pass->lightMode, c.lightMode);
        if (c.reported)
        {
            // A reported row must have a tag: appending a null pointer to a string is undefined.
            const std::string error = std::string("Invalid lightMode: ") + c.lightModeTag;
            EXPECT_TRUE(capture.HasReport(error.c_str()));
        }
        else
        {
            EXPECT_TRUE(capture.GetReports().empty());
        }
    }

    // The option is recognised as the second of two words separated by a space. The other pass has
    // the tag too, in upper case but with a different option, so the mere presence of the tag must
    // not set the flag.
    PassHandle vegetation(MakePass(Prismark::kPassNormal, {{"RequireOptions", "Lit SoftVegetation"}}));
    vegetation->ParseLightModeTags();
    EXPECT_TRUE(vegetation->requiresSoftVegetation);
    PassHandle other(MakePass(Prismark::kPassNormal, {{"REQUIREOPTIONS", "Vegetation"}}));
    other->ParseLightModeTags();
    EXPECT_FALSE(other->requiresSoftVegetation);
}

TEST(PassSupport, DeviceAndPassDecideWhetherAPassRuns)
{
    struct Case
    {
        const char* what;
        int32_t type;
        int stages;
        bool fixedFunction;
        bool programs;
        bool refuseCombiners;
        bool stateSupported;
        bool supported;
        const char* warning; // the console line, or none
    };

    // Every row but the plain one and the one with programs breaks a single condition. Zero
    // fixed-function support is acceptable once the pass has programs. A broken state and a
    // use-pass placeholder are refused silently, so they expect no console line although they are
    // unsupported.
    const Case cases[] = {
        {"plain fixed-function pass", Prismark::kPassNormal, 2, true, false, false, true, true, nullptr},
        {"five stages", Prismark::kPassNormal, 5, true, false, false, true, false,
         "WARNING: Shader Unsupported: 'Parsed' - Too many SetTexture combiners used (maximum is 4)\n"},
        {"no fixed function", Prismark::kPassNormal, 0, false, false, false, true, false,
         "WARNING: Shader Unsupported: 'Parsed' - Pass 'TestPass' has no shader programs (Fixed-Function not "
         "supported)\n"},
        {"programs without fixed function", Prismark::kPassNormal, 0, false, true, false, true, true, nullptr},
        {"combiners refused", Prismark::kPassNormal, 1, true, false, true, true, false,
         "WARNING: Shader Unsupported: 'Parsed' - Invalid texture combiner\n"},
        {"broken pass state", Prismark::kPassNormal, 1, true, false, false, false, false, nullptr},
        {"use-pass placeholder", Prismark::kPassUsePlaceholder, 0, true, false, false, true, false, nullptr},
    };
    // The expected warnings quote this name, so it has to be set before the first IsSupported
    // call.
    Prismark::GetCurrentShaderName() = "Parsed";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedGfxDeviceCaps caps;
        caps.Get().hasFixedFunction = c.fixedFunction;
        ShaderTestDevice device;
        device.refuseCombiners = c.refuseCombiners;
        // Declared after the device and so destroyed before it: the combiners the pass made go
        // back while the test device is still the current one.
        PassHandle pass(MakePass(c.type));
        pass->passState->broken = !c.stateSupported;
        pass->textureStages.resize(size_t(c.stages));
        if (c.programs)
        {
            // Neither text contains "refused", the word that makes ShaderTestDevice fail a
            // program.
            GiveProgram(*pass, kShaderVertex, "!!GLES3 vertex");
            GiveProgram(*pass, kShaderFragment, "!!GLES3 fragment");
        }
        ScopedReportCapture capture;
        EXPECT_EQ(pass->IsSupported(nullptr), c.supported);
        if (c.warning != nullptr)
        {
            // An assertion that ends the test, because reading element 0 of an empty list below
            // would be undefined.
            ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
            EXPECT_EQ(capture.GetConsoleLines()[0], c.warning);
        }
        else
        {
            EXPECT_TRUE(capture.GetConsoleLines().empty());
        }
        // Combiners stay on the pass exactly when a normal pass was accepted. That includes the
        // row with programs and zero stages, while five stages or a refusing device must leave the
        // pointer null.
        EXPECT_EQ(pass->textureCombiners != nullptr, c.supported && c.type == Prismark::kPassNormal);
    }
}

TEST(PassSupport, CombinersAreMadeOnceAndReturnedWithTheLastReference)
{
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
    // A raw pointer instead of a handle, because this test counts the references itself.
    Prismark::Pass* pass = MakePass();
    pass->passState->colorMaterial = 1;
    pass->textureStages.resize(1);
    EXPECT_TRUE(pass->IsSupported(nullptr));
    // The colorMaterial value set above must reach the device as the vertex colour flag when the
    // combiners are made.
    EXPECT_TRUE(device.lastVertexColor);
    EXPECT_TRUE(pass->IsSupported(nullptr));
    // Two support checks but one creation: the second call has to reuse the combiners the pass
    // already holds.
    EXPECT_EQ(device.CountCalls("CreateTextureCombiners"), 1);
    // The count goes from 1 to 2 and back to 1, which must not delete the combiners; the next
    // Release reaches 0 and must delete them once.
    pass->Retain();
    pass->Release();
    EXPECT_EQ(device.CountCalls("DeleteTextureCombiners"), 0);
    pass->Release();
    EXPECT_EQ(device.CountCalls("DeleteTextureCombiners"), 1);
}

TEST(PassSupport, GrabPassesNeedRenderTexturesAndTheCapability)
{
    struct Case
    {
        int32_t npotLevel;
        bool grab;
        bool supported;
    };

    // Levels 1 and 2 are both enough. The last two rows each take away one of the two conditions,
    // which shows that neither suffices alone.
    const Case cases[] = {{1, true, true}, {2, true, true}, {0, true, false}, {2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.npotLevel << " " << c.grab);
        ScopedGfxDeviceCaps caps;
        caps.Get().npotRenderTextureLevel = c.npotLevel;
        caps.Get().hasGrabPass = c.grab;
        PassHandle pass(MakePass(Prismark::kPassGrab));
        EXPECT_EQ(pass->IsSupported(nullptr), c.supported);
    }
}

TEST(PassChannelBindings, FixedFunctionAndProgramBindings)
{
    ShaderTestDevice device;
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    const FastPropertyName mainTexture("_TestMain");
    const FastPropertyName detailTexture("_TestDetail");
    // Only the main texture gets an entry in the sheet. The detail texture stays absent, which is
    // what separates the two stages in the slot 3 case below.
    sheet->GetOrCreateTexEnv(mainTexture);

    // Built from the fixed-function state when nothing is bound yet.
    PassHandle fixed(MakePass());
    fixed->passState->lighting = true;
    fixed->passState->colorMaterial = 2;
    fixed->textureStages.resize(2);
    fixed->textureStages[0].textureName = mainTexture.index;
    fixed->textureStages[1].textureName = detailTexture.index;
    fixed->UpdateChannelBindings(sheet);
    const ShaderChannelBindings& built = fixed->fixedFunctionBindings;
    // Bit 0 is the vertex, bit 1 the colour from colorMaterial and bit 2 the normal from lighting.
    // Texture stages start at bit 4, so two stages give bits 4 and 5, here even though the sheet
    // lacks the second texture.
    EXPECT_EQ(built.targetMask, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5));
    EXPECT_EQ(built.channels[2], kShaderChannelNormal);
    EXPECT_EQ(built.channels[1], kShaderChannelColor);
    EXPECT_EQ(built.channels[5], kShaderChannelTexCoord0);

    // Slot 3 expands to the stages whose texture the sheet has.
    PassHandle expanded(MakePass());
    expanded->textureStages = fixed->textureStages;
    expanded->fixedFunctionBindings.Bind(kShaderChannelTexCoord1, 3);
    expanded->UpdateChannelBindings(sheet);
    // Stage 0 becomes target 4. Bit 5 stays clear because the sheet has no detail texture, and bit
    // 3 itself is gone after the expansion.
    EXPECT_EQ(expanded->fixedFunctionBindings.targetMask, (1u << 0) | (1u << 4));
    EXPECT_EQ(expanded->fixedFunctionBindings.channels[4], kShaderChannelTexCoord1);

    // With a vertex program slot 3 is only dropped.
    PassHandle programmed(MakePass());
    GiveProgram(*programmed, kShaderVertex, "!!GLES3 vertex");
    programmed->fixedFunctionBindings.Bind(kShaderChannelNormal, 2);
    programmed->fixedFunctionBindings.Bind(kShaderChannelTexCoord0, 3);
    programmed->UpdateChannelBindings(sheet);
    // Bit 0 is absent as well: unlike the fixed-function passes, this one gets no vertex binding
    // added by the update.
    EXPECT_EQ(programmed->fixedFunctionBindings.targetMask, 1u << 2);

    // The subshader runs the update on every pass.
    Prismark::SubShader subShader;
    subShader.AddPass(MakePass());
    subShader.AddPass(MakePass());
    subShader.UpdateChannelBindings(sheet);
    // With no lighting, colour material or stages, only the vertex bit remains. The second pass is
    // checked, so an update that stopped after the first would fail.
    EXPECT_EQ(subShader.passes[1]->fixedFunctionBindings.targetMask, 1u);
    Prismark::PropertySheet::Release(sheet);
}

TEST(PassApply, NormalPassesSetTheirStateObjectsAndCombiners)
{
    ShaderTestDevice device;
    PassHandle pass(MakePass());
    // Creates the set for key 0 in advance, so that both ApplyPass calls below have state objects
    // to use.
    pass->passState->GetOrCreateStateObjects(0, nullptr, nullptr);
    pass->fixedFunctionBindings.Bind(kShaderChannelVertex, 0);

    EXPECT_EQ(pass->ApplyPass(0, nullptr, nullptr, nullptr), &pass->fixedFunctionBindings);
    EXPECT_EQ(device.setCombinersCount, 1);
    for (const char* call : {"SetBlendState", "SetDepthState", "SetRasterState", "SetStencilState"})
    {
        EXPECT_EQ(device.CountCalls(call), 1) << call;
    }

    // With the stencil switch off the device's stencil state stays; a key without objects uses
    // the first set.
    Prismark::SetPassStencilStateEnabled(false);
    // The switch is not tied to this pass or device, so it is turned on again straight after the
    // call; otherwise later applies would leave the stencil state out too.
    pass->ApplyPass(1234, nullptr, nullptr, nullptr);
    Prismark::SetPassStencilStateEnabled(true);
    // The counts run over both calls: blend state goes from 1 to 2 while stencil state stays at 1.
    // The unknown key 1234 must also not have added a second set of state objects.
    EXPECT_EQ(device.CountCalls("SetBlendState"), 2);
    EXPECT_EQ(device.CountCalls("SetStencilState"), 1);
    EXPECT_EQ(pass->passState->stateObjects.size(), 1u);

    PassHandle placeholder(MakePass(Prismark::kPassUsePlaceholder));
    EXPECT_EQ(placeholder->ApplyPass(0, nullptr, nullptr, nullptr), nullptr);
    // Still 2, one for each apply of the normal pass: a placeholder must return before it touches
    // the device.
    EXPECT_EQ(device.setCombinersCount, 2);
}

TEST(PassShadowCasterHash, CoversThePassTheKeywordsAndTheValues)
{
    ShaderTestDevice device;
    PassHandle empty(MakePass());
    ShaderKeywordMask keywords;
    keywords.Enable(kKeywordShadowsDepth);
    // Lies beyond the first 64 bits of the 16-byte mask, so the hash has to cover its second half
    // too.
    keywords.Enable(70);

    const Prismark::Pass* address = empty.get();
    // Without programs the hashed bytes are the pass address (bytes 0 to 7) and the keyword words
    // (bytes 8 to 23), in that order. Changing the order, the size or the seed in the pass changes
    // the result and fails this check.
    uint8_t expected[24] = {};
    std::memcpy(expected, &address, 8);
    std::memcpy(expected + 8, keywords.words, 16);
    EXPECT_EQ(empty->ComputeShadowCasterHash(keywords, nullptr, nullptr, nullptr),
              MurmurHash2A(expected, 24, 0x9747B28C));

    // The variants' values count, read from the sheet; 130 vectors put the scratch on the heap.
    for (int vectorCount : {1, 130})
    {
        SCOPED_TRACE(vectorCount);
        PassHandle programmed(MakePass());
        GiveProgram(*programmed, kShaderVertex, "!!GLES3 vertex");
        ProgramParamLayout& layout =
            programmed->passState->GetProgram(kShaderVertex)->GetSubProgram(0)->GetParameters();
        for (int i = 0; i < vectorCount; ++i)
        {
            // Each four-float vector takes 16 bytes, so the offsets do not overlap; 130 of them
            // fill 2080 bytes.
            layout.AddVectorParam(("_TestShadowValue" + std::to_string(i)).c_str(), i * 16, 4, 0, -1, nullptr);
        }
        Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
        // Taken while the sheet holds none of the values. The same inputs must give the same hash
        // again, and then a change of the keywords alone or of one value alone must give another.
        const uint32_t zeros = programmed->ComputeShadowCasterHash(keywords, sheet, nullptr, nullptr);
        EXPECT_EQ(zeros, programmed->ComputeShadowCasterHash(keywords, sheet, nullptr, nullptr));
        EXPECT_NE(zeros, programmed->ComputeShadowCasterHash(ShaderKeywordMask(), sheet, nullptr, nullptr));
        sheet->SetVector(FastPropertyName("_TestShadowValue0"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_NE(zeros, programmed->ComputeShadowCasterHash(keywords, sheet, nullptr, nullptr));
        Prismark::PropertySheet::Release(sheet);
    }
}

TEST(PassTextures, ThreeDimensionalTexturesNeedTheDevice)
{
    ScopedGfxDeviceCaps caps;
    for (int32_t dimension = 0; dimension <= 5; ++dimension)
    {
        EXPECT_TRUE(Prismark::TextureDimensionUsable(dimension)) << dimension;
    }
    caps.Get().has3DTextures = 0;
    EXPECT_FALSE(Prismark::TextureDimensionUsable(3));
    // Its neighbour must stay usable, so the capability blocks dimension 3 alone and not
    // everything from 3 upwards.
    EXPECT_TRUE(Prismark::TextureDimensionUsable(4));
}
