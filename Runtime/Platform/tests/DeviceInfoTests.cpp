/*
 * Checks device identification and screen sizing. Two table tests feed fixed model names and
 * resolution settings to the lookup functions, while the others query the running process. The
 * model lookup yields a generation number and the DPI lookup takes that number, so one row covers
 * both steps. The identifier test installs its own folder provider around a single call, so the
 * stored file lands in a temporary directory that the test removes afterwards.
 */
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Platform/DeviceInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

TEST(DeviceInfo, GenerationAndDPITable)
{
    struct Case
    {
        const char* model;
        int32_t generation;
        float dpi;
    };

    // Different models may share a generation: iPhone2,2 and iPhone8,1 both expect 10001, and with
    // it 326 DPI. The x86_64 row has generation 0 and expects the -1 that the loop passes as
    // second argument.
    const Case cases[] = {
        {"iPhone2,1", 3, 163},  {"iPhone2,2", 10001, 326}, {"iPhone3,1", 8, 326},   {"iPhone5,2", 13, 326},
        {"iPhone5,3", 17, 326}, {"iPhone7,2", 21, 326},    {"iPhone7,1", 22, 401},  {"iPhone8,1", 10001, 326},
        {"iPod4,1", 9, 326},    {"iPod5,1", 14, 326},      {"iPod7,1", 10003, 326}, {"iPad2,4", 10, 132},
        {"iPad2,5", 15, 163},   {"iPad3,3", 12, 264},      {"iPad3,4", 16, 264},    {"iPad4,3", 19, 264},
        {"iPad4,4", 20, 326},   {"iPad4,7", 23, 326},      {"iPad5,1", 10002, 264}, {"iPad5,3", 24, 264},
        {"x86_64", 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        const int32_t generation = DeviceGenerationForModel(c.model);
        EXPECT_EQ(generation, c.generation);
        EXPECT_EQ(DeviceDPIForGeneration(generation, -1.0f), c.dpi);
    }
}

TEST(DeviceInfo, ThisMachine)
{
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_STREQ(VorlaHardwareModel(), names.machine);
    EXPECT_STREQ(VorlaSystemVersion(), "8.2");
    EXPECT_GT(VorlaProcessorCount(), 0);
    if (std::string(names.machine) == "x86_64")
    {
        EXPECT_EQ(VorlaDeviceGeneration(), 0);
        EXPECT_EQ(VorlaDeviceDPI(), -1.0f);
    }
}

TEST(DeviceInfo, TargetResolutionBySetting)
{
    struct Case
    {
        int32_t setting, generation, screenWidth, screenHeight, width, height;
    };

    // Setting 3 scales by 0.6 for generation 8 (640 x 960 gives 384 x 576) and by 0.75 for
    // generation 21, where 562.5 x 1000.5 is cut to 562 x 1000. Settings 5 to 7 give fixed sizes
    // even for a 1 x 1 screen, and setting 0 returns the screen's own size.
    const Case cases[] = {
        {3, 8, 640, 960, 384, 576},    {3, 21, 750, 1334, 562, 1000}, {4, 8, 640, 960, 512, 768},
        {4, 21, 750, 1334, 750, 1334}, {5, 0, 1, 1, 320, 480},        {6, 0, 1, 1, 640, 960},
        {7, 0, 1, 1, 768, 1024},       {0, 8, 641, 961, 641, 961},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        int32_t width = 0, height = 0;
        VorlaTargetResolutionFor(c.setting, c.generation, c.screenWidth, c.screenHeight, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

namespace
{
class DeviceInfoTestFolders : public PlatformFolders
{
public:
    explicit DeviceInfoTestFolders(std::string library)
        : m_Library(std::move(library))
    {
    }

    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    FileString GetUserLibraryPath() const override { return FileString(m_Library.c_str()); }

private:
    std::string m_Library;
};
} // namespace

TEST(DeviceInfo, VendorIdentifierIsKeptInTheLibraryFolder)
{
    // The identifier is made and stored once per process.
    static bool ran = false;
    // A repeated run in the same process would look for the file in a new folder, where the
    // identifier is not stored again.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the identifier was made and stored by the first run";
    }
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/vorla-device-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    DeviceInfoTestFolders folders(folder);
    SetPlatformFolders(&folders);
    const char* identifier = VorlaVendorIdentifier();
    // The provider is a local object, so it is taken out before the next assertion can leave the
    // function.
    SetPlatformFolders(nullptr);
    ASSERT_NE(identifier, nullptr);
    EXPECT_EQ(std::string(identifier).size(), 36u);
    EXPECT_EQ(identifier[8], '-');
    EXPECT_STREQ(VorlaDeviceIdentifier(), identifier);
    const std::string path = std::string(folder) + "/VendorIdentifier";
    std::ifstream file(path);
    std::string stored;
    std::getline(file, stored);
    EXPECT_EQ(stored, identifier);
    // rmdir removes only an empty directory, so the file goes first.
    std::remove(path.c_str());
    rmdir(folder);
}
