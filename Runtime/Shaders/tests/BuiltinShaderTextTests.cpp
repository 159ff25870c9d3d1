/*
 * Parses the texts of the built-in error and clear shaders and then builds them into runtime
 * shaders, checking names, pass counts and pass states. ExpectProgramsFor stops at the parse tree,
 * which it makes anew for one renderer type and destroys itself. The tests go on to the built
 * shader, with the caps scope and the test device set up before anything is parsed or built.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ShaderTestBuilder;

namespace
{
// The tree's vertex and fragment programs keep the sub programs of the renderer.
void ExpectProgramsFor(const std::string& text, int rendererType, size_t subPrograms)
{
    SCOPED_TRACE(rendererType);
    Prismark::ParserErrors errors;
    Prismark::ParserShader* tree = Prismark::ParseShaderText(text.data(), text.size(), rendererType, errors);
    // A failed assertion returns from this helper and not from the test that called it, so the
    // test's later checks still run.
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(errors.empty());
    for (const std::unique_ptr<Prismark::ParserBasePass>& base : tree->subShaders[0]->passes)
    {
        const Prismark::ParserPass& pass = static_cast<const Prismark::ParserPass&>(*base);
        for (int slot : {1, 2})
        {
            ASSERT_NE(pass.programs[slot], nullptr);
            EXPECT_EQ(pass.programs[slot]->subPrograms.size(), subPrograms);
        }
        EXPECT_EQ(pass.programs[1]->subPrograms.back()->text.c_str()[0], '!');
    }
    Prismark::DestroyParserShader(tree);
}
} // namespace

TEST(BuiltinShaderTexts, ErrorShaderIsOneMagentaPass)
{
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
    const std::string text = ReadBuiltinShaderText("Internal-ErrorShader.shader");
    ASSERT_FALSE(text.empty());
    ExpectProgramsFor(text, 11, 2);
    ExpectProgramsFor(text, 8, 1); // the "gles3" texts belong to another interface there

    const std::unique_ptr<BuiltShader> built = BuildShaderText(text);
    ASSERT_NE(built->shader, nullptr);
    EXPECT_EQ(built->name, "Hidden/InternalErrorShader");
    ASSERT_EQ(built->shader->GetSubShaderCount(), 1);
    EXPECT_EQ(built->shader->GetSubShader(0).GetPassCount(), 1);
}

TEST(BuiltinShaderTexts, ClearShaderPassesClearWhatTheirIndexNames)
{
    ScopedGfxDeviceCaps caps;
    ShaderTestDevice device;
    const std::string text = ReadBuiltinShaderText("Internal-Clear.shader");
    ASSERT_FALSE(text.empty());
    ExpectProgramsFor(text, 11, 2);

    const std::unique_ptr<BuiltShader> built = BuildShaderText(text);
    ASSERT_NE(built->shader, nullptr);
    EXPECT_EQ(built->name, "Hidden/Internal-Clear");
    const Prismark::SubShader& used = built->shader->GetSubShader(built->shader->usedSubShader);
    // A mismatch has to stop the test here, because the loop below indexes eight passes.
    ASSERT_EQ(used.GetPassCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // The pass index is read as three bits: 1 for colour, 2 for depth, 4 for stencil. Pass 5
        // therefore writes colour with mask 15, leaves depth writing off and has stencil enabled,
        // while pass 0 has all three off.
        const Prismark::PassStateObjects& entry = used.passes[size_t(i)]->passState->stateObjects[0];
        EXPECT_EQ(entry.blend->sourceState.renderTargetWriteMask, (i & 1) != 0 ? 15u : 0u);
        EXPECT_EQ(entry.depth->sourceState.depthWrite, (i & 2) != 0 ? 1 : 0);
        // The depth test has to pass whatever depth is stored, or a clear would skip pixels behind
        // nearer geometry.
        EXPECT_EQ(entry.depth->sourceState.depthFunc, kFuncAlways);
        EXPECT_EQ(entry.stencil->sourceState.stencilEnable, (i & 4) != 0 ? 1 : 0);
        EXPECT_EQ(entry.raster->sourceState.cullMode, 0);
    }
}
