#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Tests name their files under testing::TempDir(), which is "/tmp/" unless TEST_TMPDIR says
// otherwise; a folder of the process's own keeps two runs at once (two build trees on one machine,
// or a test run beside CI) from writing into each other's files. It goes when the run ends.
class ProcessTempFolder
{
public:
    ProcessTempFolder()
    {
        const char* given = std::getenv("TEST_TMPDIR");
        if (given != nullptr && given[0] != '\0')
        {
            return;
        }
        char pattern[] = "/tmp/vorla-tests-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            return;
        }
        m_Folder = pattern;
        setenv("TEST_TMPDIR", (m_Folder + "/").c_str(), 1);
    }

    ~ProcessTempFolder()
    {
        if (!m_Folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }
    }

    ProcessTempFolder(const ProcessTempFolder&) = delete;
    ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

private:
    std::string m_Folder;
};
} // namespace

// Brings the memory manager up on the main thread the way the player does, runs the tests, then
// tears it down the way the player's clean-up does. The executable's own set-up steps (see
// VORLA_TEST_SETUP) run inside, as a GoogleTest environment.
int main(int argc, char** argv)
{
    TestSetup::MemoryManager memory;
    ProcessTempFolder temp;
    // llvmpipe starts one rasteriser thread per core unless told otherwise; any test that draws on
    // Mesa (and any player it starts) keeps to two unless the run names its own count.
    setenv("LP_NUM_THREADS", "2", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
