/*
 * Builds the GI sample into an in-memory file system and checks that the radiosity data store can
 * load each system and probe set of it, and that building twice gives identical bytes. The
 * remaining tests judge the results of programs that ran earlier: the builder command's folder,
 * and PNG frames captured by the player. Those find their input through environment variables and
 * skip themselves when the variable is not set. The build tests share a fixture that mounts the
 * memory file system and turns a folder into a map of paths to bytes; the frame tests share a
 * small PNG reader and compare averages over pixel blocks or single pixels.
 */
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "tools/databuilder/GISampleFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

VORLA_TEST_SETUP(TestSetup::FileSystem);

namespace
{
// Tests must write below mem:/sample, the one folder TearDown deletes; files elsewhere in the
// memory file system would still be there for the next test.
class GISampleTest : public ::testing::Test
{
protected:
    void SetUp() override { FileSystem::Get().MountMemoryFileSystem(); }

    void TearDown() override { FileSystem::Get().DeletePath("mem:/sample", true); }

    // Every file below the folder by its path after the folder, with its bytes.
    static std::map<std::string, std::vector<uint8_t>> Files(const std::string& folder)
    {
        dynamic_array<FileEntryInfo> entries;
        EXPECT_TRUE(FileSystem::Get().Enumerate(folder.c_str(), entries, true, nullptr, 0));
        std::map<std::string, std::vector<uint8_t>> files;
        for (const FileEntryInfo& entry : entries)
        {
            if (entry.isDirectory)
            {
                continue;
            }
            // A file that cannot be opened still gets an entry, with no bytes. It therefore counts
            // towards the number of files but differs from a readable copy that has content.
            FileAccessor accessor;
            std::vector<uint8_t> bytes;
            if (accessor.Open(entry.path, kFileReadMode))
            {
                bytes.resize(accessor.Size());
                uint64_t read = 0;
                accessor.ReadAt(0, bytes.size(), bytes.data(), &read);
            }
            accessor.Close();
            // Cuts the folder's own length off the front, which relies on entry paths starting
            // with the folder exactly as it was passed. For "mem:/sample/one" the first 15
            // characters go and a key such as "/GI/x" remains, leading slash included.
            files[std::string(entry.path).substr(folder.size())] = bytes;
        }
        return files;
    }
};
} // namespace

TEST_F(GISampleTest, TheStoreLoadsEverySystemAndProbeSetWithoutAMessage)
{
    GISample sample;
    std::string error;
    ASSERT_TRUE(BuildGISampleFiles("mem:/sample/a/Data", sample, error)) << error;
    ASSERT_EQ(sample.systems.size(), 2u);
    ASSERT_EQ(sample.probeSets.size(), 1u);
    EXPECT_EQ(sample.probeSets[0].positions.size(), 8u);
    for (size_t s = 0; s < sample.systems.size(); ++s)
    {
        EXPECT_EQ(sample.systems[s].outputWidth, GISample::kSystemSize);
        EXPECT_EQ(sample.systems[s].outputHeight, GISample::kSystemSize);
        // The systems lie side by side in the atlas: system 0 starts at 0 and system 1 at
        // kSystemSize.
        EXPECT_EQ(sample.systems[s].atlasOffsetX, int32_t(s) * GISample::kSystemSize);
    }
    // Six files for each of the two systems and one more make 13, the total the tests below expect
    // too.
    EXPECT_EQ(Files("mem:/sample/a/Data/GI/mainData").size(), 2u * 6u + 1u);

    VorlaGI::CountingAllocator allocator;
    // Stays in place until the test ends, while the store lives in the inner block. The store is
    // thus destroyed under the counting allocator and before the live count is read.
    VorlaGI::ScopedAllocator scoped(allocator);
    {
        RadiosityDataManager store;
        const std::string folder = GISampleGIFolder("mem:/sample/a/Data");
        // The loads return a result and may also report messages, so both are checked: the results
        // inside the lambda, the collected reports after it.
        const std::string reports = CaptureReports(
            [&]
            {
                for (const GISampleSystem& system : sample.systems)
                {
                    EXPECT_TRUE(store.LoadInputWorkspace(folder.c_str(), system.radiositySystemHash));
                    EXPECT_TRUE(store.LoadVisibilityData(folder.c_str(), system.radiositySystemHash));
                    EXPECT_TRUE(store.LoadSystemCore(folder.c_str(), system.radiositySystemHash));
                    EXPECT_TRUE(store.LoadAlbedoMaterialData(folder.c_str(), system.radiositySystemHash));
                }
                for (const GISampleProbeSet& probeSet : sample.probeSets)
                {
                    EXPECT_TRUE(store.LoadProbeSet(folder.c_str(), probeSet.hash));
                }
                store.CommitProbeSets();
            });
        EXPECT_EQ(reports, "");

        HashedSortedArray<Hash128> expectedSystems;
        for (const GISampleSystem& system : sample.systems)
        {
            expectedSystems.Add(system.radiositySystemHash);
            const RadiosityData* record = store.FindSystem(system.radiositySystemHash);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(VorlaGI::ValidateRadSystemCore(record->radiosityCore));
            EXPECT_TRUE(VorlaGI::ValidateInputWorkspace(record->inputWorkspace));
            EXPECT_TRUE(VorlaGI::ValidateTextureAlbedoWorkspaceMaterialData(record->albedoMaterialData));
            // Two different hashes are involved: the store finds a system by radiositySystemHash,
            // while the core carries inputSystemHash as its GUID. The types differ, so the 16
            // bytes are compared directly.
            const VorlaGI::Guid guid = VorlaGI::GetSystemGuid(record->radiosityCore);
            EXPECT_EQ(std::memcmp(&guid, &system.inputSystemHash, 16), 0);
            EXPECT_EQ(VorlaGI::GetEnvironmentResolution(record->radiosityCore), 8);
            EXPECT_EQ(record->chartMap->width, GISample::kSystemSize);
        }
        EXPECT_EQ(store.GetLoadedSystems().GetHash(), expectedSystems.GetHash());

        HashedSortedArray<Hash128> expectedProbeSets;
        expectedProbeSets.Add(sample.probeSets[0].hash);
        EXPECT_EQ(store.GetLoadedProbeSets().GetHash(), expectedProbeSets.GetHash());
        // The lookup returns a pointer to the core's pointer, hence the extra dereference below.
        VorlaGI::RadProbeSetCore** core = store.FindProbeSetCore(sample.probeSets[0].hash);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(VorlaGI::GetNumberOfProbes(*core), 8);
    }
    EXPECT_EQ(allocator.GetLiveCount(), 0);
}

TEST_F(GISampleTest, TheSameBuildGivesTheSameBytes)
{
    GISample first;
    GISample second;
    std::string error;
    ASSERT_TRUE(BuildGISampleFiles("mem:/sample/one", first, error)) << error;
    ASSERT_TRUE(BuildGISampleFiles("mem:/sample/two", second, error)) << error;
    const auto a = Files("mem:/sample/one");
    const auto b = Files("mem:/sample/two");
    // Without the count, two builds that wrote nothing would compare equal and pass.
    EXPECT_EQ(a.size(), 13u);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(first.atlasHash, second.atlasHash);
}

// Adds nothing to the fixture; googletest names a suite after its fixture class, so this gives the
// test a suite name of its own to be selected by.
class GISampleCommand : public GISampleTest
{
};

// What the command wrote (its folder named by VORLA_GI_SAMPLE_FOLDER, which the command's CTest
// entry sets): "mainData" beside the same GI data files the library writes.
TEST_F(GISampleCommand, WroteMainDataAndTheSameGIFiles)
{
    const char* folder = std::getenv("VORLA_GI_SAMPLE_FOLDER");
    if (folder == nullptr)
    {
        GTEST_SKIP() << "runs after the command";
    }
    GISample sample;
    std::string error;
    ASSERT_TRUE(BuildGISampleFiles("mem:/sample/expected", sample, error)) << error;
    // The expected files are rebuilt in memory on each run, so no reference copy has to be kept up
    // to date when the sample changes.
    const auto expected = Files(GISampleGIFolder("mem:/sample/expected"));
    const auto written = Files(GISampleGIFolder(folder));
    EXPECT_EQ(written.size(), 13u);
    EXPECT_TRUE(written == expected);
    // Checked on its own because mainData lies directly in the data folder, outside the GI folder
    // compared above. Only its existence is tested here.
    FileSystemEntry mainData((std::string(folder) + "/mainData").c_str());
    EXPECT_TRUE(mainData.Exists());
}

namespace
{
struct Frame
{
    int32_t width = 0;
    int32_t height = 0;
    // Four bytes a pixel with no padding between rows. In a frame 64 wide, pixel (2, 30) starts at
    // byte (30 * 64 + 2) * 4 = 7688. At checks no bounds, so callers must stay inside width and
    // height.
    std::vector<uint8_t> rgba;

    // Rows from the top, as the capture writes them.
    const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Returns false when the file cannot be opened or decoded; the frame may then be partly filled and
// should not be used.
bool ReadFrame(const std::string& path, Frame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        return false;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts other layouts, so an RGB file also
    // arrives as four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    frame.width = int32_t(image.width);
    frame.height = int32_t(image.height);
    frame.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows from the top down, the layout At expects.
    return png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr) != 0;
}

// Green over red across a small block of the frame.
float GreenOverRed(const Frame& frame, int32_t x0, int32_t y0)
{
    // Signed mean over a block 2 wide and 4 high, 8 pixels in all: positive where green outweighs
    // red, negative where red does. The block must lie wholly inside the frame.
    float sum = 0.0f;
    for (int32_t y = y0; y < y0 + 4; ++y)
    {
        for (int32_t x = x0; x < x0 + 2; ++x)
        {
            sum += float(frame.At(x, y)[1]) - float(frame.At(x, y)[0]);
        }
    }
    return sum / 8.0f;
}
} // namespace

// The frames the player captured of the GI sample (its folder named by VORLA_GI_PLAYER_FOLDER,
// which the session's CTest entry sets): at frame 30 the back wall is brighter than before the
// first bounce, and greener by the green wall than by the red one.
TEST(GISamplePlayer, TheRoomIsLitByTheBounceAndTintedByEachWall)
{
    const char* folder = std::getenv("VORLA_GI_PLAYER_FOLDER");
    if (folder == nullptr)
    {
        GTEST_SKIP() << "runs after the player session";
    }
    Frame first;
    Frame lit;
    ASSERT_TRUE(ReadFrame(std::string(folder) + "/frame0.png", first));
    ASSERT_TRUE(ReadFrame(std::string(folder) + "/frame30.png", lit));
    ASSERT_EQ(lit.width, 64);
    ASSERT_EQ(lit.height, 64);
    // Mean channel value, 0 to 255, of the 8 x 8 block in the middle of the frame: 64 pixels with
    // 3 channels each.
    const auto brightness = [](const Frame& frame)
    {
        float sum = 0.0f;
        for (int32_t y = 28; y < 36; ++y)
        {
            for (int32_t x = 28; x < 36; ++x)
            {
                sum += float(frame.At(x, y)[0]) + frame.At(x, y)[1] + frame.At(x, y)[2];
            }
        }
        return sum / (64.0f * 3.0f);
    };
    EXPECT_GE(brightness(lit), brightness(first) + 8.0f) << "the bounce adds to the direct light";
    // Subtracting the left edge from the right cancels any tint the whole picture shares. Values
    // of 15 on the right and 3 on the left, for example, differ by 12 and pass. The next check
    // applies the same measure to frame 0, where the difference has to stay under 6.
    EXPECT_GE(GreenOverRed(lit, 60, 30) - GreenOverRed(lit, 2, 30), 10.0f);
    EXPECT_LT(std::abs(GreenOverRed(first, 60, 30) - GreenOverRed(first, 2, 30)), 6.0f) << "no tint before the bounce";
}

// Compares frame 30 of two sessions, one with the debug view and one without. Inside the white
// frame only the debug picture is examined; outside it the plain picture is the reference, so any
// difference there has to be explained by the wire box.
TEST(GIDebugPlayer, TheQuadSitsInAWhiteFrameInTheLowerLeftAndOnlyTheWireBoxJoinsTheRoom)
{
    const char* folder = std::getenv("VORLA_GI_PLAYER_FOLDER");
    if (folder == nullptr)
    {
        GTEST_SKIP() << "runs after both player sessions";
    }
    Frame plain;
    Frame debug;
    ASSERT_TRUE(ReadFrame(std::string(folder) + "/frame30.png", plain));
    ASSERT_TRUE(ReadFrame(std::string(folder) + "/gidebug-frame30.png", debug));
    ASSERT_EQ(debug.width, 64);
    ASSERT_EQ(debug.height, 64);
    ASSERT_EQ(plain.width, 64);
    ASSERT_EQ(plain.height, 64);
    const auto white = [](const uint8_t* p)
    {
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    // The frame spans pixels 4 to 59 both ways, the same rows whether counted from the top or the bottom.
    for (int32_t i = 4; i <= 59; ++i)
    {
        EXPECT_TRUE(white(debug.At(4, i)) && white(debug.At(59, i)) && white(debug.At(i, 4)) && white(debug.At(i, 59)))
            << "frame pixel " << i;
    }
    // Counts the pixels inside the border, 5 to 58 both ways, that are not pure black. At least
    // 1458 of the 2916 must be lit.
    int lit = 0;
    for (int32_t y = 5; y <= 58; ++y)
    {
        for (int32_t x = 5; x <= 58; ++x)
        {
            const uint8_t* p = debug.At(x, y);
            lit += int(p[0] != 0 || p[1] != 0 || p[2] != 0);
        }
    }
    EXPECT_GE(lit, 54 * 54 / 2) << "most of the 54 x 54 quad shows the irradiance, not the black clear colour";
    // Outside the frame the room is as without the view, but for the selected renderer's wire box:
    // its lines are the wire colour (125, 176, 250), bluer than any of the room's pixels, mixed with
    // the room's at the line's edges.
    int changed = 0;
    int fullWire = 0;
    for (int32_t y = 0; y < 64; ++y)
    {
        for (int32_t x = 0; x < 64; ++x)
        {
            // Passes over the framed area and every pixel whose red, green and blue are unchanged;
            // alpha, the fourth byte, is ignored.
            if ((x >= 4 && x <= 59 && y >= 4 && y <= 59) || std::memcmp(debug.At(x, y), plain.At(x, y), 3) == 0)
            {
                continue;
            }
            ++changed;
            const uint8_t* d = debug.At(x, y);
            // Holds for blended edge pixels too: where the room's blue is 100, a half-covered
            // pixel comes out near 175, still above the original.
            EXPECT_GT(d[2], plain.At(x, y)[2]) << "pixel (" << x << ", " << y << ") changed, but not towards the wire";
            fullWire += int(d[0] == 125 && d[1] == 176 && d[2] == 250);
        }
    }
    // Blended pixels alone are not enough: at least one must have the exact wire colour.
    EXPECT_GT(fullWire, 0) << "the wire box shows; pixels changed outside the frame: " << changed;
    // The upper limit of 192 pixels catches a change that spreads over the room even if it happens
    // to be bluish.
    EXPECT_LE(changed, 3 * 64) << "no more than a few lines of it";
}
