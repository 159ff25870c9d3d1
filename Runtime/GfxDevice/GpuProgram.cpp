/*
 * Decides from its prefix how a shader program text is handled, and cuts named #ifdef blocks out
 * of shader source. Creators sit in one table, a slot per kind; CreateGpuProgramFromText matches
 * prefix and renderer, then passes the text and the ProgramBuildResult to the creator in the slot.
 * DetectGpuProgramType walks much the same prefixes without creating anything, and
 * IsProgramForOtherRenderer asks it about the current device. A new prefix therefore has to go
 * into both chains. ExtractDefineBlocks shares no state with the rest.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include <cstring>

namespace
{
// Shared by all devices and read without a lock, so registration has to be finished before another
// thread creates programs.
GpuProgramCreator g_ProgramCreators[kGpuProgramCreatorKindCount] = {};

// Programs for other platforms: never created here.
const char* const kPlatformPrefixes[] = {
    "vs_2_0",  "vs_3_0",      "ps_2_0",      "ps_3_0",     "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
    "vs_4_0",  "vs_5_0",      "ps_dx11",     "ps_4_0",     "ps_5_0",         "gs_4_0",         "gs_5_0",
    "hs_5_0",  "ds_5_0",      "vs_360",      "ps_360",     "sce_vp_rsx",     "sce_fp_rsx",     "agal_vs",
    "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vp_psm", "sce_fp_psm",     "sce_vs",         "sce_ps",
    "sce_hs",  "sce_ds",      "sce_gs",
};

// Old desktop program texts, skipped by program loading.
const char* const kOldDesktopPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0"};

bool StartsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix does not match, because its terminating zero counts as a
    // difference. `text` must not be null.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool HasPlatformPrefix(const char* text)
{
    // The order of the entries does not matter, since each gives the same answer: "vs_4_0_level_9"
    // also matches through "vs_4_0".
    for (const char* prefix : kPlatformPrefixes)
    {
        if (StartsWith(text, prefix))
        {
            return true;
        }
    }
    return false;
}

bool IsMetalText(const char* text)
{
    return StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs");
}

int32_t CurrentRendererType()
{
    // Having no device is an accepted state here; it counts as kGfxRendererNone, for which
    // DetectGpuProgramType takes any text.
    const GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNone;
}

bool IsWhiteSpace(char c)
{
    // Unlike std::isspace this does not depend on the locale and accepts negative char values.
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

GpuProgram* CreateWith(GpuProgramCreatorKind kind, const char* text, size_t length, ProgramBuildResult& output)
{
    // The table is indexed without a range check, so `kind` must be a real kind and not the count.
    GpuProgramCreator creator = g_ProgramCreators[kind];
    return creator != nullptr ? creator(text, length, output) : nullptr;
}
} // namespace

ProgramBuildResult::ProgramBuildResult() = default;

ProgramBuildResult::~ProgramBuildResult() = default;

void ProgramBuildResult::Init()
{
    // Frees what the previous build created, so pointers returned earlier by the two Create
    // methods are dead after this.
    parameters.reset();
    channelBindings.reset();
    shader = nullptr;
    reserved = 0;
}

ProgramParamLayout* ProgramBuildResult::CreateParameters()
{
    // Replaces and frees an earlier layout. The result keeps ownership: the returned pointer lasts
    // until the next CreateParameters, Init or destruction.
    parameters = std::make_unique<ProgramParamLayout>();
    return parameters.get();
}

ShaderChannelBindings* ProgramBuildResult::CreateChannelBindings()
{
    // Owned in the same way as the parameters; a second call invalidates the first pointer.
    channelBindings = std::make_unique<ShaderChannelBindings>();
    return channelBindings.get();
}

void RegisterGpuProgramCreator(GpuProgramCreatorKind kind, GpuProgramCreator creator)
{
    // A kind outside the table is ignored without a message; a later call for the same kind
    // replaces the earlier creator.
    if (kind >= 0 && kind < kGpuProgramCreatorKindCount)
    {
        g_ProgramCreators[kind] = creator;
    }
}

GpuProgram* CreateGpuProgramFromText(const std::string& text, int32_t rendererType, ProgramBuildResult& output)
{
    const char* chars = text.c_str();
    if (StartsWith(chars, "!!GLSL"))
    {
        return nullptr;
    }
    // Has to come before the "!!GLES" test, which matches these texts too. In the other order the
    // OpenGL ES 2.0 renderer would accept them and pass on source with a stray "3" in front.
    if (StartsWith(chars, "!!GLES3"))
    {
        // The match proves that seven characters exist, so the length cannot wrap; a text that is
        // only the prefix gives length 0.
        return rendererType == kGfxRendererOpenGLES30
                   ? CreateWith(kGpuProgramGLSLES, chars + 7, text.size() - 7, output)
                   : nullptr;
    }
    if (StartsWith(chars, "!!GLES"))
    {
        return rendererType == kGfxRendererOpenGLES20
                   ? CreateWith(kGpuProgramGLSLES, chars + 6, text.size() - 6, output)
                   : nullptr;
    }
    if (HasPlatformPrefix(chars))
    {
        return nullptr;
    }
    if (IsMetalText(chars))
    {
        return rendererType == kGfxRendererMetal ? CreateWith(kGpuProgramMetal, chars, text.size(), output) : nullptr;
    }
    // Compared as a whole and not as a prefix: "!!error x" goes on to the unknown-text message
    // below.
    if (text == "!!error")
    {
        LogToConsole("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (text.empty())
    {
        ReportMessage("GpuProgram creation error: empty shader string", 0, "", __LINE__, kReportWarning, 0);
        return nullptr;
    }
    // The first ten characters, fewer when the text is shorter.
    const std::string start = text.substr(0, 10);
    ErrorString(FormatString("Failed to create a shader variant (starts with '%s'). You probably have precompiled "
                             "shader asset from an old Vorla version.",
                             start.c_str())
                    .c_str());
    return nullptr;
}

GpuProgramTextType DetectGpuProgramType(const char* text, int32_t rendererType)
{
    // Has to stay first, as it also keeps a null text away from StartsWith.
    if (rendererType == kGfxRendererNone || text == nullptr)
    {
        return kGpuProgramUsable;
    }
    if (StartsWith(text, "!!GLSL"))
    {
        return kGpuProgramOtherRenderer;
    }
    if (StartsWith(text, "!!GLES3"))
    {
        return rendererType == kGfxRendererOpenGLES30 ? kGpuProgramUsable : kGpuProgramOtherRenderer;
    }
    if (StartsWith(text, "!!GLES"))
    {
        return rendererType == kGfxRendererOpenGLES20 ? kGpuProgramUsable : kGpuProgramOtherRenderer;
    }
    if (HasPlatformPrefix(text))
    {
        return kGpuProgramOtherRenderer;
    }
    // Only this chain knows these texts. CreateGpuProgramFromText has no such test and would
    // report them as unknown.
    for (const char* prefix : kOldDesktopPrefixes)
    {
        if (StartsWith(text, prefix))
        {
            return kGpuProgramOtherRenderer;
        }
    }
    if (IsMetalText(text))
    {
        return rendererType == kGfxRendererMetal ? kGpuProgramUsable : kGpuProgramOtherRenderer;
    }
    // An empty text and "!!error" end here too; CreateGpuProgramFromText has its own message for
    // each.
    return kGpuProgramUnknown;
}

bool IsProgramForOtherRenderer(const char* text)
{
    // Unknown counts as not for another renderer, so such a text is not skipped and its creation
    // can report it.
    return DetectGpuProgramType(text, CurrentRendererType()) == kGpuProgramOtherRenderer;
}

// Scans from left to right, one outer block per turn. With name X, "a#ifdef X b#endif c" gives "
// b" and the remainder "ac": the body runs from 9 up to 11, and copying goes on at 18, past
// "#endif" and the space.
std::string ExtractDefineBlocks(const char* name, const std::string& source, std::string* remainder)
{
    const std::string opener = std::string("#ifdef ") + (name != nullptr ? name : "");
    static const std::string kCloser = "#endif";
    if (remainder != nullptr)
    {
        // Emptied before `source` is read, so the two must not be the same string.
        remainder->clear();
    }
    std::string result;
    bool foundBlock = false;
    // Where the text after the previous block starts: past "#endif" and the character after it.
    size_t afterPrevious = 0;
    size_t position = 0;
    while (position < source.size())
    {
        size_t open = source.find(opener, position);
        // White space has to follow the name: for X, "#ifdef XY" is passed over, and so is an
        // opener that ends the source.
        while (open != std::string::npos &&
               (open + opener.size() >= source.size() || !IsWhiteSpace(source[open + opener.size()])))
        {
            open = source.find(opener, open + 1);
        }
        if (open == std::string::npos)
        {
            break;
        }
        const size_t bodyStart = open + opener.size();
        size_t cursor = bodyStart;
        size_t close = std::string::npos;
        int depth = 1;
        while (depth > 0)
        {
            const size_t endif = source.find(kCloser, cursor);
            if (endif == std::string::npos)
            {
                break;
            }
            // "#if" also finds "#ifdef" and "#ifndef", so each of them raises the depth. The
            // nearer of "#if" and "#endif" is consumed first: in a body "#if A #endif #endif" the
            // depth goes 1, 2, 1, 0 and the second "#endif" closes the block. The search is plain
            // text, so matches inside comments count.
            const size_t nestedIf = source.find("#if", cursor);
            if (nestedIf != std::string::npos && nestedIf < endif)
            {
                ++depth;
                cursor = nestedIf + 3;
                continue;
            }
            --depth;
            cursor = endif + kCloser.size();
            if (depth == 0)
            {
                close = endif;
            }
        }
        if (close == std::string::npos)
        {
            break; // unterminated: not extracted
        }
        result.append(source, bodyStart, close - bodyStart);
        if (remainder != nullptr)
        {
            // An opener right after the previous "#endif" leaves nothing between the two.
            const size_t from = foundBlock ? afterPrevious : 0;
            // In that case `from` is `open` + 1; without the test the subtraction would wrap and
            // append everything from there to the end.
            if (from < open)
            {
                remainder->append(source, from, open - from);
            }
        }
        foundBlock = true;
        afterPrevious = close + kCloser.size() + 1;
        // One less than `afterPrevious`, so that an opener directly behind "#endif" is still
        // found.
        position = close + kCloser.size();
    }
    if (remainder != nullptr)
    {
        // An unterminated opener has ended the loop, so it stays in the remainder together with
        // all that follows it.
        if (!foundBlock)
        {
            *remainder = source;
        }
        else if (afterPrevious < source.size())
        {
            remainder->append(source, afterPrevious, std::string::npos);
        }
    }
    return result;
}
