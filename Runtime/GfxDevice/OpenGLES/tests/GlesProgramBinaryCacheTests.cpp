/*
 * Builds GLSL programs against a program binary cache on disk and checks when a build is loaded
 * from a file and when it is compiled. The first build of a source compiles it and stores a
 * binary, and a later build of the same source loads that file and leaves its shader names at 0,
 * which is how the tests tell the two apart. The fixture empties the folder and starts the cache
 * before each test, then switches it off and removes the folder. Damaged files, oversized files,
 * links and unsuitable drivers are covered as well.
 */
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Testing/TestReports.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Returns one text with both stages, with the arguments pasted in as GLSL expressions, so a test
// can vary either stage and thereby the cache file. Every uniform feeds an output, which keeps the
// linker from dropping it and leaves values, a texture and a built-in matrix to compare after a
// load.
std::string BinaryCacheProgram(const std::string& vertexColor, const std::string& fragmentColor)
{
    return "#version 300 es\n#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform highp vec4 _Offset;\n"
           "out lowp vec4 tint;\n"
           "void main() { tint = " +
           vertexColor +
           "; gl_Position = glstate_matrix_mvp * _glesVertex + _Offset; }\n"
           "#endif\n#ifdef FRAGMENT\n"
           "in lowp vec4 tint;\n"
           "uniform lowp vec4 _Color;\n"
           "uniform sampler2D _MainTex;\n"
           "out lowp vec4 fragColor;\n"
           "void main() { fragColor = tint * _Color * texture(_MainTex, vec2(0.5)) * " +
           fragmentColor + "; }\n#endif\n";
}

struct BinaryCacheBuild
{
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    std::string log;
};

std::unique_ptr<BinaryCacheBuild> BuildCachedProgram(const std::string& source)
{
    auto built = std::make_unique<BinaryCacheBuild>();
    // The constructor does the whole build, so running it inside CaptureReports puts its messages
    // in the log that failing checks print.
    built->log = CaptureReports([&] { built->program = std::make_unique<GlslGpuProgramGLES>(source, built->output); });
    return built;
}

// The file a program's texts map to, with the fragment text as it is compiled.
fs::path BinaryCacheFileOf(const std::string& source)
{
    std::string vertex;
    std::string fragment;
    SplitGlslStagesGLES(source, vertex, fragment);
    const bool high = GetGraphicsCaps().gles.useHighpInFragmentShaders != 0;
    // The folder and file name are joined by plain concatenation, so the folder string has to end
    // with a separator.
    return GetProgramBinaryCacheFolder() + GetProgramCacheFileName(vertex, InsertFragmentPrecisionGLES(fragment, high));
}

std::vector<fs::path> BinaryCacheFiles()
{
    std::vector<fs::path> files;
    std::error_code ignored;
    // Given an error code, the iterator over a folder that cannot be opened equals the end, so the
    // result is an empty list and not an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(GetProgramBinaryCacheFolder(), ignored))
    {
        files.push_back(entry.path());
    }
    return files;
}

std::vector<char> ReadBinaryCacheFile(const fs::path& path)
{
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBinaryCacheFile(const fs::path& path, const std::vector<char>& bytes)
{
    // Truncation matters for the shortened variant: a file cut to 4 bytes must not keep the tail
    // of its old contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The parameter lists of two builds, compared field by field.
void ExpectSameParameters(const ProgramParamLayout& a, const ProgramParamLayout& b)
{
    // Equal sizes are required before the loop, which indexes both lists with one counter. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(a.GetValueParams().size(), b.GetValueParams().size());
    for (size_t i = 0; i < a.GetValueParams().size(); ++i)
    {
        const ProgramParamLayout::ValueParameter& x = a.GetValueParams()[i];
        const ProgramParamLayout::ValueParameter& y = b.GetValueParams()[i];
        EXPECT_EQ(x.nameID, y.nameID);
        EXPECT_EQ(x.location, y.location);
        EXPECT_EQ(x.arraySize, y.arraySize);
        EXPECT_EQ(x.rowCount, y.rowCount);
        EXPECT_EQ(x.columnCount, y.columnCount);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.isMatrix, y.isMatrix);
    }
    ASSERT_EQ(a.GetTextureParams().size(), b.GetTextureParams().size());
    for (size_t i = 0; i < a.GetTextureParams().size(); ++i)
    {
        EXPECT_EQ(a.GetTextureParams()[i].nameID, b.GetTextureParams()[i].nameID);
        EXPECT_EQ(a.GetTextureParams()[i].unit, b.GetTextureParams()[i].unit);
    }
    // Both sides have the same fixed number of matrix slots, so no size check is needed first.
    for (int i = 0; i < BuiltinMatrixParams::kCount; ++i)
    {
        EXPECT_EQ(a.GetBuiltinMatrixParams().slots[i].location, b.GetBuiltinMatrixParams().slots[i].location);
    }
}

// Answers chosen GL_NUM_PROGRAM_BINARY_FORMATS and passes every other query on.
PFNGLGETINTEGERVPROC gBinaryCacheRealGetIntegerv = nullptr;
GLint gBinaryCacheFormatCount = 0;

// Stands in the table during a start of the cache. gBinaryCacheRealGetIntegerv must hold the
// driver's function before that, since other queries go through it.
void GL_APIENTRY BinaryCacheGetIntegerv(GLenum name, GLint* value)
{
    if (name == GL_NUM_PROGRAM_BINARY_FORMATS)
    {
        *value = gBinaryCacheFormatCount;
        return;
    }
    gBinaryCacheRealGetIntegerv(name, value);
}

// A cache started afresh in the suite's caches folder.
class GlesProgramBinaryCacheTest : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        std::error_code ignored;
        // Files of an earlier run would let a first build load where the tests expect it to
        // compile, so the folder goes before the cache starts and makes it again.
        fs::remove_all(CacheFolder(), ignored);
        ASSERT_TRUE(StartProgramBinaryCache());
        Caps().gles.hasProgramBinaryCache = 1;
    }

    void TearDown() override
    {
        Caps().gles.hasProgramBinaryCache = 0;
        // One test lowers the cap. Restoring it here covers a test that ends early as well.
        SetProgramCacheFileLimit(kDefaultProgramCacheFileLimit);
        std::error_code ignored;
        fs::remove_all(CacheFolder(), ignored);
    }

    static std::string CacheFolder() { return GlesTestContext::CachesFolder() + kProgramBinaryCacheFolderName; }
};

TEST_F(GlesProgramBinaryCacheTest, FirstBuildStoresOneFileAndTheSecondLoadsIt)
{
    EXPECT_EQ(GetProgramBinaryCacheFolder(), CacheFolder());
    const std::string source = BinaryCacheProgram("vec4(1.0)", "vec4(0.5)");
    auto compiled = BuildCachedProgram(source);
    ASSERT_TRUE(compiled->program->IsSupported()) << compiled->log;
    EXPECT_NE(compiled->program->vertexShader, 0u);

    const std::vector<fs::path> files = BinaryCacheFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    // Four bytes of format word and at least one byte of binary make 5 the smallest useful size.
    EXPECT_GE(fs::file_size(files[0]), 5u);

    auto loaded = BuildCachedProgram(source);
    ASSERT_TRUE(loaded->program->IsSupported()) << loaded->log;
    // Both shader names are 0 while the program name is not, so the program came from the stored
    // binary and no shader was compiled for it.
    EXPECT_EQ(loaded->program->vertexShader, 0u);
    EXPECT_EQ(loaded->program->fragmentShader, 0u);
    EXPECT_NE(loaded->program->program, 0u);
    ExpectSameParameters(*compiled->output.parameters, *loaded->output.parameters);
    // A load adds no second file.
    EXPECT_EQ(BinaryCacheFiles().size(), 1u);
}

TEST_F(GlesProgramBinaryCacheTest, ProgramsSharingAVertexTextKeepTheirOwnFiles)
{
    auto first = BuildCachedProgram(BinaryCacheProgram("vec4(1.0)", "vec4(0.25)"));
    // The vertex texts are identical and the fragment texts differ, so a file name taken from the
    // vertex text alone would make these two programs overwrite each other.
    auto second = BuildCachedProgram(BinaryCacheProgram("vec4(1.0)", "vec4(0.75)"));
    ASSERT_TRUE(first->program->IsSupported() && second->program->IsSupported());
    EXPECT_EQ(BinaryCacheFiles().size(), 2u);

    // Each loads its own binary back: the reflected lists match the compiled ones.
    auto again = BuildCachedProgram(BinaryCacheProgram("vec4(1.0)", "vec4(0.75)"));
    EXPECT_EQ(again->program->vertexShader, 0u);
    ExpectSameParameters(*second->output.parameters, *again->output.parameters);
}

TEST_F(GlesProgramBinaryCacheTest, DamagedFilesCompileAgainAndAreReplaced)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*damage)(std::vector<char>& bytes);
    };

    const Case cases[] = {
        {"cut to 4 bytes",
         [](std::vector<char>& bytes)
         {
             // Leaves the format word with no binary behind it.
             bytes.resize(4);
         }},
        {"flipped bytes",
         [](std::vector<char>& bytes)
         {
             // Starts behind the 4-byte format word and inverts the bytes at 4, 11, 18 and so on,
             // so the format still looks right while the binary is spoilt.
             for (size_t i = 4; i < bytes.size(); i += 7)
             {
                 bytes[i] = char(~bytes[i]);
             }
         }},
        {"unlisted format word",
         [](std::vector<char>& bytes)
         {
             // XOR with a non-zero mask is certain to change the byte, and with it the format
             // word, while the binary behind it stays intact.
             bytes[0] = char(bytes[0] ^ 0x5A);
         }},
    };
    int variant = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The counter gives the cases the fragment colours vec4(1.0), vec4(2.0) and vec4(3.0), so
        // each has a file of its own and its first build really compiles.
        const std::string source = BinaryCacheProgram("vec4(0.5)", "vec4(" + std::to_string(++variant) + ".0)");
        auto first = BuildCachedProgram(source);
        ASSERT_TRUE(first->program->IsSupported());
        const fs::path file = BinaryCacheFileOf(source);
        ASSERT_TRUE(fs::exists(file));
        const std::vector<char> good = ReadBinaryCacheFile(file);
        std::vector<char> bad = good;
        c.damage(bad);
        WriteBinaryCacheFile(file, bad);

        auto rebuilt = BuildCachedProgram(source);
        EXPECT_TRUE(rebuilt->program->IsSupported()) << rebuilt->log;
        // A non-zero shader name shows that the source was compiled after the damaged file was
        // turned down.
        EXPECT_NE(rebuilt->program->vertexShader, 0u);
        ExpectSameParameters(*first->output.parameters, *rebuilt->output.parameters);
        // The check is against the damaged bytes and not the good ones, since a driver need not
        // produce the same binary twice.
        EXPECT_NE(ReadBinaryCacheFile(file), bad);

        auto loaded = BuildCachedProgram(source);
        // A third build loads, so the replacement file is not merely different but usable.
        EXPECT_EQ(loaded->program->vertexShader, 0u);
    }
}

TEST_F(GlesProgramBinaryCacheTest, FilesAboveTheCapAndLinksAreNeverRead)
{
    const std::string source = BinaryCacheProgram("vec4(0.125)", "vec4(1.0)");
    auto first = BuildCachedProgram(source);
    ASSERT_TRUE(first->program->IsSupported());
    const fs::path file = BinaryCacheFileOf(source);
    const uint64_t size = fs::file_size(file);

    {
        SCOPED_TRACE("one byte above the cap");
        // With the cap at size - 1, the intact file is one byte too large.
        SetProgramCacheFileLimit(size - 1);
        CountingGlesTable counting;
        auto rebuilt = BuildCachedProgram(source);
        EXPECT_TRUE(rebuilt->program->IsSupported());
        EXPECT_NE(rebuilt->program->vertexShader, 0u);
        // No call at all means that the file was refused before the driver saw it. A non-zero
        // shader name alone could also follow from a binary the driver rejected.
        EXPECT_EQ(counting.Calls(GlesEntry::glProgramBinary), 0);
        SetProgramCacheFileLimit(kDefaultProgramCacheFileLimit);
    }
    {
        SCOPED_TRACE("a symbolic link in the file's place");
        const fs::path aside = file.string() + ".aside";
        fs::rename(file, aside);
        // The link leads to the intact binary, so its contents would load; what must turn it down
        // is that it is a link.
        fs::create_symlink(aside, file);
        CountingGlesTable counting;
        auto rebuilt = BuildCachedProgram(source);
        EXPECT_NE(rebuilt->program->vertexShader, 0u);
        EXPECT_EQ(counting.Calls(GlesEntry::glProgramBinary), 0);
        // The store replaced the link with a file of its own and left the link's target alone.
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_TRUE(fs::is_regular_file(aside));
    }
}

TEST_F(GlesProgramBinaryCacheTest, RefusedStartsLeaveTheFolderUnmade)
{
    struct Case
    {
        const char* what;
        const char* renderer;
        uint8_t vivante;
        GLint formats;
        bool dropEntry;
        // Stands for three expectations at once: the result of the start, whether the folder
        // exists, and whether the cache reports a folder name.
        bool starts;
    };

    // The last row is the accepted setup, and each row above it differs from that one in a single
    // condition, so a refusal can be put down to that condition.
    const Case cases[] = {
        {"zero binary formats", "llvmpipe", 0, 0, false, false},
        {"Immersion renderer", "Immersion.16", 0, 1, false, false},
        {"Vivante GPU", "llvmpipe", 1, 1, false, false},
        {"no load entry point", "llvmpipe", 0, 1, true, false},
        {"all present", "llvmpipe", 0, 1, false, true},
    };
    GfxDeviceCaps& caps = Caps();
    // A full copy, because the loop changes both the renderer string and the Vivante flag.
    const GfxDeviceCaps saved = caps;
    gBinaryCacheRealGetIntegerv = gGles.glGetIntegerv;
    const PFNGLPROGRAMBINARYPROC load = gGles.glProgramBinary;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // SetUp has already made the folder, and an accepted start makes it too, so it is removed
        // in each round for the directory check to mean something.
        fs::remove_all(CacheFolder(), ignored);
        caps.rendererString = c.renderer;
        caps.gles.isVivante = c.vivante;
        gBinaryCacheFormatCount = c.formats;
        gGles.glGetIntegerv = BinaryCacheGetIntegerv;
        gGles.glProgramBinary = c.dropEntry ? nullptr : load;
        const bool started = StartProgramBinaryCache();
        // The real entries return before the checks, so they are back in the table when the loop
        // ends.
        gGles.glGetIntegerv = gBinaryCacheRealGetIntegerv;
        gGles.glProgramBinary = load;
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(fs::is_directory(CacheFolder()), c.starts);
        // SetUp's start had set a folder name, so an empty one here shows that a refused start
        // also clears what an earlier start left.
        EXPECT_EQ(GetProgramBinaryCacheFolder().empty(), !c.starts);
    }
    caps = saved;
}
} // namespace
