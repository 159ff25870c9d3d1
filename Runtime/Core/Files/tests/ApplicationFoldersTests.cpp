/*
 * Tests the application folder paths, directory creation, moves, and the joining of outside names
 * to a root. The fixture points the platform folders into a temporary directory before each test.
 * Some tests edit m_Folders afterwards and expect the next query to follow the edit, since
 * SetPlatformFolders was given its address.
 */
#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"

#include <sys/stat.h>

class ApplicationFolders : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        m_Folders.bundle = FileString((m_Temp / "app").c_str());
        m_Folders.documents = FileString((m_Temp / "home/.local/share/vorla3d").c_str());
        m_Folders.caches = FileString((m_Temp / "home/.cache/vorla3d").c_str());
        m_Folders.home = FileString((m_Temp / "home").c_str());
        SetPlatformFolders(&m_Folders);
    }

    TestPlatformFolders m_Folders;
};

TEST_F(ApplicationFolders, FoldersComeFromThePlatformAndAreCreated)
{
    EXPECT_EQ(GetAppDataPath(), (m_Temp / "app/Data").c_str());
    EXPECT_EQ(GetStreamingAssetsPath(), (m_Temp / "app/Data/Raw").c_str());
    EXPECT_EQ(GetPersistentDataPath(), m_Folders.documents);
    EXPECT_TRUE(IsDirectoryCreated(m_Folders.documents.c_str()));
    EXPECT_EQ(GetTemporaryCachePath(), m_Folders.caches);
    EXPECT_TRUE(IsDirectoryCreated(m_Folders.caches.c_str()));

    // Without a platform folder the query gives an empty path instead of a guess.
    m_Folders.documents.clear();
    EXPECT_EQ(GetPersistentDataPath(), "");
    // A regular file stands where a parent folder is needed, so the cache folder cannot be created
    // and the query returns an empty path.
    WriteText(m_Temp / "blocker", "");
    m_Folders.caches = FileString((m_Temp / "blocker/cache").c_str());
    EXPECT_EQ(GetTemporaryCachePath(), "");
}

TEST_F(ApplicationFolders, WithoutAFileSystemEveryFolderReadsAsMissing)
{
    m_FileSystem.reset();
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetCachesFolderPath(), "");
    EXPECT_FALSE(PathExists(m_Temp / "home"));
}

TEST_F(ApplicationFolders, CreateDirectoryWithParents)
{
    std::string deep = m_Temp / "x/y/z";
    EXPECT_TRUE(CreateDirectoryWithParents(deep.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(deep.c_str()));
    EXPECT_TRUE(CreateDirectoryWithParents(deep.c_str()));
    WriteText(m_Temp / "x/file", "");
    // A file is no folder, whether it is the last component or one in the middle of the path.
    EXPECT_FALSE(CreateDirectoryWithParents((m_Temp / "x/file").c_str()));
    EXPECT_FALSE(CreateDirectoryWithParents((m_Temp / "x/file/below").c_str()));
}

TEST_F(ApplicationFolders, MoveChecksTheDestination)
{
    WriteText(m_Temp / "Save.dat", "save");
    mkdir((m_Temp / "folder").c_str(), 0755);
    // An existing folder is not taken as a place to move into, and a missing parent is not
    // created. Both refusals must leave the source as it was.
    EXPECT_FALSE(MoveFileOrDirectory((m_Temp / "Save.dat").c_str(), (m_Temp / "folder").c_str()));
    EXPECT_FALSE(MoveFileOrDirectory((m_Temp / "Save.dat").c_str(), (m_Temp / "nowhere/Save.dat").c_str()));
    EXPECT_EQ(ReadText(m_Temp / "Save.dat"), "save");

    // A rename that changes only letter case must work, here for a file and below for a folder.
    EXPECT_TRUE(MoveFileOrDirectory((m_Temp / "Save.dat").c_str(), (m_Temp / "save.dat").c_str()));
    EXPECT_EQ(ReadText(m_Temp / "save.dat"), "save");
    EXPECT_FALSE(PathExists(m_Temp / "Save.dat"));

    EXPECT_TRUE(MoveFileOrDirectory((m_Temp / "folder").c_str(), (m_Temp / "Folder").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((m_Temp / "Folder").c_str()));
    EXPECT_TRUE(MoveFileOrDirectory((m_Temp / "save.dat").c_str(), (m_Temp / "Folder/moved.dat").c_str()));
    EXPECT_EQ(ReadText(m_Temp / "Folder/moved.dat"), "save");
}

TEST_F(ApplicationFolders, OutsideNamesStayInsideTheirRoot)
{
    struct Case
    {
        const char* name;
        const char* joined; // null: refused
    };

    // "./a" is joined as it stands, but "" and "." would name the root itself and are refused. A
    // ".." is refused even where backslashes separate it.
    const Case cases[] = {
        {"save.xml", "/root/save.xml"},
        {"slot1/save.xml", "/root/slot1/save.xml"},
        {"./a", "/root/./a"},
        {"../etc/passwd", nullptr},
        {"a/../../b", nullptr},
        {"a\\..\\b", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The preset text shows that a refused name leaves the result untouched.
        FileString result("unchanged");
        bool joined = JoinConfinedPath("/root", c.name, result);
        EXPECT_EQ(joined, c.joined != nullptr);
        EXPECT_EQ(result, c.joined != nullptr ? c.joined : "unchanged");
    }
    // An overlong name makes the join fail; it is not cut to fit.
    std::string tooLong(1100, 'n');
    FileString result;
    EXPECT_FALSE(JoinConfinedPath("/root", tooLong.c_str(), result));
}
