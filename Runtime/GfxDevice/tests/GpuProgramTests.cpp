/*
 * Checks how program text is turned into a GPU program: a prefix decides which creator gets the
 * text, whether it belongs to another renderer and is skipped quietly, or whether an error is
 * reported. The tests run tables of text and renderer type through creation and type detection,
 * with a fake creator recording what reaches it. Further tests cover cutting define blocks out of
 * a source and the test device's own program creation, including who owns the results.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
int g_GlesCreated = 0;
// Keeps the text of the last program made and is not reset per case, so it can be checked after
// the loop.
std::string g_GlesText;

GpuProgram* MakeGlesProgram(const char* text, size_t length, ProgramBuildResult&)
{
    ++g_GlesCreated;
    // Copies by length, so it does not depend on where the text is terminated.
    g_GlesText.assign(text, length);
    return new TestGpuProgram(g_GlesText);
}
} // namespace

TEST(GpuProgramText, PrefixesPickTheProgramOrSayWhyNot)
{
    struct Case
    {
        const char* text;
        int32_t renderer;
        bool created;
        const char* report; // expected in a report or console line, or none for silence
    };

    // The same prefix gives different results on renderers 8 and 11, and a text for another
    // renderer yields null without a word. An unrecognized text is quoted in the error up to ten
    // characters: 'abcde' appears whole, the 40 digits are cut to '0123456789'.
    const Case cases[] = {
        {"!!GLES3void main(){}", 8, false, nullptr},
        {"!!GLES3void main(){}", 11, true, nullptr},
        {"!!GLESvoid main(){}", 8, true, nullptr},
        {"!!GLESvoid main(){}", 11, false, nullptr},
        {"!!GLSL something", 11, false, nullptr},
        {"vs_4_0_level_9 x", 11, false, nullptr},
        {"metal_vs code", 11, false, nullptr},
        {"metal_fs code", 16, false, nullptr}, // no Metal creator registered: none, quietly
        {"!!error", 11, false, "Shader had programs with errors, disabling subshader\n"},
        {"", 11, false, "GpuProgram creation error: empty shader string"},
        {"abcde", 11, false, "Failed to create a shader variant (starts with 'abcde')"},
        {"0123456789012345678901234567890123456789", 11, false,
         "Failed to create a shader variant (starts with '0123456789')"},
    };
    RegisterGpuProgramCreator(kGpuProgramGLSLES, &MakeGlesProgram);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " on " << c.renderer);
        g_GlesCreated = 0;
        ScopedReportCapture capture;
        ProgramBuildResult output;
        std::unique_ptr<GpuProgram> program(CreateGpuProgramFromText(c.text, c.renderer, output));
        EXPECT_EQ(program != nullptr, c.created);
        EXPECT_EQ(g_GlesCreated, c.created ? 1 : 0);
        if (c.report == nullptr)
        {
            EXPECT_TRUE(capture.GetReports().empty());
            EXPECT_TRUE(capture.GetConsoleLines().empty());
        }
        else
        {
            // The message may arrive as a report or as a console line, so both places are searched
            // before the case fails.
            bool said = capture.HasReport(c.report);
            for (const std::string& line : capture.GetConsoleLines())
            {
                said = said || line.find(c.report) != std::string::npos;
            }
            EXPECT_TRUE(said);
        }
    }
    // The last program made came from "!!GLESvoid main(){}", so the creator receives the text with
    // its prefix removed.
    EXPECT_EQ(g_GlesText, "void main(){}");
    {
        // A fresh capture, so that the count of one report belongs to this call alone.
        ScopedReportCapture capture;
        ProgramBuildResult output;
        EXPECT_EQ(CreateGpuProgramFromText("", 11, output), nullptr);
        ASSERT_EQ(capture.GetReports().size(), 1u);
        EXPECT_EQ(capture.GetReports()[0].mode, 512);
    }
    // The creator table outlives the test, and later tests must not find the fake creator in it.
    RegisterGpuProgramCreator(kGpuProgramGLSLES, nullptr);
}

TEST(GpuProgramText, OtherRendererTextsAreSkippedOnTheirDevicesOnly)
{
    struct Case
    {
        const char* text;
        int32_t renderer;
        GpuProgramTextType expected;
    };

    // Type 4 accepts texts that 8 or 11 would skip, such as "sce_gs x". A text without a known
    // prefix is unknown, which is not the same as belonging to another renderer.
    const Case cases[] = {
        {"!!GLES3x", 8, kGpuProgramOtherRenderer},
        {"!!GLES3x", 11, kGpuProgramUsable},
        {"!!GLESx", 8, kGpuProgramUsable},
        {"!!GLESx", 11, kGpuProgramOtherRenderer},
        {"!!GLSLx", 11, kGpuProgramOtherRenderer},
        {"3.0-!!ARBfp1.0", 11, kGpuProgramOtherRenderer},
        {"sce_gs x", 16, kGpuProgramOtherRenderer},
        {"metal_fs x", 16, kGpuProgramUsable},
        {"metal_vs x", 11, kGpuProgramOtherRenderer},
        {"something", 11, kGpuProgramUnknown},
        {"!!GLES3x", 4, kGpuProgramUsable},
        {"sce_gs x", 4, kGpuProgramUsable},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DetectGpuProgramType(c.text, c.renderer), c.expected) << c.text << " on " << c.renderer;
    }

    // Without a current device there is no renderer to compare with, so no text is reported as
    // foreign. Once an OpenGL ES 2.0 device is current, the answers match the rows for renderer 8.
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsProgramForOtherRenderer("!!GLES3x"));
    ScopedCurrentTestDevice current;
    current->SetDeviceKind(kGfxRendererOpenGLES20, true, false, true);
    EXPECT_TRUE(IsProgramForOtherRenderer("!!GLES3x"));
    EXPECT_FALSE(IsProgramForOtherRenderer("!!GLESx"));
    EXPECT_FALSE(IsProgramForOtherRenderer("something"));
}

TEST(GpuProgramText, ExtractDefineBlocksTakesNestedBodiesAndLeavesTheRest)
{
    const std::string source = "#ifdef VERTEXX\nx\n#endif\n"
                               "#ifdef VERTEX\na\n#ifdef FOO\nb\n#endif\nc\n#endif\n"
                               "last line";
    // Filled beforehand to show that the remainder is replaced, not appended to.
    std::string remainder = "stale";
    // VERTEXX must not match VERTEX. The nested FOO block is counted, so its "#endif" does not end
    // the body. The body starts with the line break after the name, and the line break after the
    // closing "#endif" is dropped from the remainder.
    EXPECT_EQ(ExtractDefineBlocks("VERTEX", source, &remainder), "\na\n#ifdef FOO\nb\n#endif\nc\n");
    EXPECT_EQ(remainder, "#ifdef VERTEXX\nx\n#endif\nlast line");
    EXPECT_EQ(ExtractDefineBlocks("VERTEX", source, nullptr), "\na\n#ifdef FOO\nb\n#endif\nc\n");

    struct Case
    {
        std::string source;
        std::string body;
        std::string remainder;
    };

    const Case cases[] = {
        // Unterminated: ignored, and the remainder is the whole source.
        {"#ifdef FRAGMENT\nf\n", "", "#ifdef FRAGMENT\nf\n"},
        // Two blocks; an opener right after an "#endif" leaves an empty span between them.
        {"#ifdef FRAGMENT\nf\n#endif#ifdef FRAGMENT\ng\n#endif\nend", "\nf\n\ng\n", "end"},
        {"#ifdef FRAGMENT\nf\n#endif\n#ifdef FRAGMENT\ng\n#endif", "\nf\n\ng\n", ""},
        {"no blocks", "", "no blocks"},
        {"#ifdef FRAGMENT", "", "#ifdef FRAGMENT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        std::string rest;
        EXPECT_EQ(ExtractDefineBlocks("FRAGMENT", c.source, &rest), c.body);
        EXPECT_EQ(rest, c.remainder);
    }
}

TEST(GpuProgramText, TestDeviceMakesAProgramOfEveryText)
{
    TestGfxDevice device;
    ProgramBuildResult output;
    std::unique_ptr<GpuProgram> program(device.CreateGpuProgram("anything at all", output));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(static_cast<TestGpuProgram*>(program.get())->source, "anything at all");
    ScopedReportCapture capture;
    EXPECT_EQ(device.CreateGpuProgram("", output), nullptr);
    EXPECT_TRUE(capture.HasReport("GpuProgram creation error: empty shader string"));
    // Releasing passes ownership to the device; keeping it in the unique pointer as well would
    // delete the program twice.
    device.DestroyGpuProgram(program.release());
    // The returned pointer is a view into the build result, which stays the owner. Init resets the
    // result and with it the bindings, so the pointer must not be used after that.
    ShaderChannelBindings* bindings = output.CreateChannelBindings();
    EXPECT_EQ(output.channelBindings.get(), bindings);
    output.Init();
    EXPECT_EQ(output.channelBindings, nullptr);
}
