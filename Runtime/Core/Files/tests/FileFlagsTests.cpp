// The backup-exclusion flag on real files: the attribute set, removed and left alone by the mask.
#include "Runtime/Core/Files/FileFlags.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr const char* kAttribute = "user.com.apple.MobileBackup";

// The attribute's value, or -1 when it is absent.
int AttributeValue(const std::string& path)
{
    unsigned char value = 0;
    return getxattr(path.c_str(), kAttribute, &value, 1) == 1 ? value : -1;
}
} // namespace

TEST(FileFlags, TheMaskChoosesWhetherTheValueSetsOrRemovesTheBackupAttribute)
{
    char pattern[] = "/tmp/vorla-file-flags-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/save.dat";
    std::ofstream(path) << "progress";

    const struct
    {
        uint32_t mask;
        uint32_t value;
        int attributeAfter;
    } steps[] = {
        {8, 8, 1},  // sets it
        {2, 0, 1},  // a mask without the backup bits changes nothing
        {1, 0, -1}, // removes it
        {1, 0, -1}, // removing an absent attribute is no failure
        {9, 1, 1},  // either value bit sets it
        {2, 2, 1},  {8, 0, -1}, {2, 8, -1},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "mask " << step.mask << ", value " << step.value);
        EXPECT_TRUE(SetFileFlagsOnPath(path.c_str(), step.mask, step.value));
        EXPECT_EQ(AttributeValue(path), step.attributeAfter);
    }

    // A missing file fails; a file system without extended attributes (the process file system)
    // counts as success either way.
    EXPECT_FALSE(SetFileFlagsOnPath((folder + "/missing").c_str(), 8, 8));
    EXPECT_TRUE(SetFileFlagsOnPath("/proc/self/comm", 8, 8));
    EXPECT_TRUE(SetFileFlagsOnPath("/proc/self/comm", 1, 0));
    std::filesystem::remove_all(folder);
}
