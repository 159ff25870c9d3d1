/*
 * Checks that a secret is read only from a regular file that nobody but its owner may use. A
 * refusal must give one warning that names the setting and the reason, without showing the file's
 * text. CaptureReports collects what is logged while its callback runs, so each call's result and
 * its reports are checked together.
 */
#include "Runtime/Core/Files/SecretFile.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <sys/stat.h>
#include <unistd.h>

TEST(SecretFile, AnOwnerOnlyFileIsReadWithoutItsLineEnd)
{
    TempFolder folder;
    const std::string path = folder / "key";
    WriteText(path, "the shared text\r\n");
    // The mode of a new file depends on the process's umask, so it is set outright.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    std::string secret;
    const std::string log = CaptureReports([&] { EXPECT_TRUE(ReadSecretFile(path.c_str(), "Test.Key", secret)); });
    EXPECT_EQ(secret, "the shared text");
    EXPECT_EQ(log, "");
}

TEST(SecretFile, RefusesWhatOthersMayReachWithOneWarningAndNoContent)
{
    TempFolder folder;
    const std::string owned = folder / "owned";
    WriteText(owned, "owner secret");
    ASSERT_EQ(chmod(owned.c_str(), 0600), 0);
    const std::string link = folder / "link";
    ASSERT_EQ(symlink(owned.c_str(), link.c_str()), 0);
    const std::string large = folder / "large";
    // 5000 bytes exceed the limit of 4 KiB (4096), and the mode set below makes sure that length
    // is the only reason to refuse.
    WriteText(large, std::string(5000, 'k'));
    ASSERT_EQ(chmod(large.c_str(), 0600), 0);

    struct Case
    {
        const char* what;
        std::string path;
        mode_t mode;
        const char* reason;
    };

    // Each nonzero mode adds a single permission to 0600. A mode of 0 tells the loop not to create
    // the file: the path is ready already or is meant to be missing.
    const Case cases[] = {
        {"group readable", folder / "group", 0640, "its group or other users may use it"},
        {"world readable", folder / "world", 0604, "its group or other users may use it"},
        {"group writable", folder / "writable", 0620, "its group or other users may use it"},
        {"a link to an owner-only file", link, 0, "it is a link"},
        {"a folder", folder.Path(), 0, "it is not a regular file"},
        {"missing", folder / "missing", 0, "it cannot be opened"},
        {"too long", large, 0, "it is longer than 4 KiB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.mode != 0)
        {
            WriteText(c.path, "owner secret");
            ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
        }
        // The preset text shows that a refusal leaves the caller's string as it was.
        std::string secret = "kept";
        const std::string log =
            CaptureReports([&] { EXPECT_FALSE(ReadSecretFile(c.path.c_str(), "Test.Key", secret)); });
        EXPECT_EQ(secret, "kept");
        EXPECT_EQ(CountOccurrences(log, "\"Test.Key\""), 1u) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("owner secret"), std::string::npos) << log;
    }
}
