/*
 * Pins down the text results of the path helpers, mostly through tables of inputs and expected
 * outputs, and the validity and ordering of FileTime. Each path case is a pure call on literal
 * text, so the cases need no files and do not depend on each other. The tables name the running
 * case with SCOPED_TRACE, so a failure in a loop shows which input caused it.
 */
#include "Runtime/Core/Utilities/FileTime.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies by length, not up to a terminator, so an embedded zero byte would still make a comparison
// fail.
std::string S(const EngineString& s)
{
    return std::string(s.data(), s.size());
}
} // namespace

TEST(PathNames, JoinAndComponentOperations)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
    };

    // An empty side adds no slash. Otherwise one slash separates the parts, and at most one is
    // dropped from the right side: "a/" and "//b" keep a double slash.
    const Case joins[] = {
        {"", "b", "b"},        {"a", "", "a"},     {"a", "b", "a/b"},  {"a/", "/b", "a/b"},
        {"a/", "//b", "a//b"}, {"a", "/b", "a/b"}, {"a/", "b", "a/b"}, {"", "", ""},
    };
    for (const Case& c : joins)
    {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(S(JoinPaths(c.a, c.b)), c.joined);
    }

    EXPECT_EQ(S(AppendPathNameExtension("a/b", "txt")), "a/b.txt");
    EXPECT_EQ(S(AppendPathNameExtension("a/b", "")), "a/b");
    EXPECT_EQ(S(GetPathNameExtension("dir/a.tar.gz")), "gz");
    // The dot belongs to a folder, before the last slash, so it starts no extension.
    EXPECT_EQ(S(GetPathNameExtension("dir.d/name")), "");
    EXPECT_EQ(S(GetPathNameExtension("name.")), "");
    EXPECT_EQ(S(DeletePathNameExtension("dir/a.tar.gz")), "dir/a.tar");
    EXPECT_EQ(S(DeletePathNameExtension("dir.d/name")), "dir.d/name");
    EXPECT_EQ(S(DeletePathNameExtension("name")), "name");
    EXPECT_EQ(S(GetLastPathNameComponent("dir/")), "");
    EXPECT_EQ(S(GetLastPathNameComponent("a/b/c")), "c");
    EXPECT_EQ(S(GetLastPathNameComponent("c")), "c");
    EXPECT_EQ(S(DeleteLastPathNameComponent("/a")), "");
    EXPECT_EQ(S(DeleteLastPathNameComponent("a/b/c")), "a/b");
    EXPECT_EQ(S(DeleteLastPathNameComponent("c")), "");
    // Only a single slash with text after it is removed; a lone "/" and a double slash stay as
    // they are.
    EXPECT_EQ(S(StripLeadingSlash("/")), "/");
    EXPECT_EQ(S(StripLeadingSlash("//x")), "//x");
    EXPECT_EQ(S(StripLeadingSlash("/x")), "x");
    EXPECT_EQ(S(StripLeadingSlash("x")), "x");

    // A writable array, because the conversion changes the text in place.
    char text[] = "a\\b\\c/d";
    ConvertBackslashesToSlashes(text);
    EXPECT_STREQ(text, "a/b/c/d");

    std::vector<EngineString> pieces = SplitNonEmpty("/a//b/", 6, '/');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(S(pieces[0]), "a");
    EXPECT_EQ(S(pieces[1]), "b");
    EXPECT_TRUE(SplitNonEmpty("", 0, '/').empty());
}

// With true the prefix must stand at the start, so "CAB" is not skipped; with false it may stand
// further in, so "CAB-123" is found. Slashes after the prefix are skipped too, and without a match
// the whole path comes back.
TEST(PathNames, SkipPathPrefix)
{
    const char* path = "archive://CAB-123/file";
    EXPECT_STREQ(SkipPathPrefix(path, "archive:", 8, true), "CAB-123/file");
    EXPECT_STREQ(SkipPathPrefix(path, "CAB", 3, true), path);
    EXPECT_STREQ(SkipPathPrefix(path, "CAB-123", 7, false), "file");
    EXPECT_STREQ(SkipPathPrefix(path, "missing", 7, false), path);
    EXPECT_STREQ(SkipPathPrefix("//x", "", 0, true), "x");
}

TEST(PathNames, StripWindowsPathPrefix)
{
    struct Case
    {
        const char* in;
        const char* out;
    };

    // The drive, or the server and share, goes and the rest keeps its leading slash. Backslashes
    // come out as slashes, even where the input has no device prefix.
    const Case cases[] = {
        {"//?/C:/dir/file", "/dir/file"},
        {"C:/dir/file", "/dir/file"},
        {"C:\\dir\\file", "/dir/file"},
        {"//?/UNC/server/share/dir/file", "/dir/file"},
        {"//server/share/dir/file", "/dir/file"},
        {"\\\\server\\share\\dir\\file", "/dir/file"},
        {"//./C:/dir", "/dir"},
        {"dir/name:part", "part"},
        {"/plain/path", "/plain/path"},
        {"//", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(S(StripWindowsPathPrefix(c.in)), c.out);
    }
}

TEST(PathNames, NormalizePath)
{
    struct Case
    {
        const char* in;
        bool relative;
        const char* out;
    };

    // In "/a/./b/../c" the "." vanishes and ".." cancels "b", leaving "/a/c". The relative flag
    // also drops a leading slash or "..", while a trailing slash survives in both modes.
    const Case cases[] = {
        {"/a/./b/../c", false, "/a/c"},
        {"/a/./b/../c", true, "a/c"},
        {"../x", false, "../x"},
        {"../x", true, "x"},
        {"/", false, ""},
        {"../../a", false, "a"},
        {"a//b///c/", false, "a/b/c/"},
        {"", false, ""},
        {"./.", false, ""},
        {"C:\\a\\..\\b", false, "/b"},
        {"a/b/../../..", false, ".."},
        {"/x/", true, "x/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in << (c.relative ? " relative" : ""));
        EXPECT_EQ(S(NormalizePath(c.in, c.relative)), c.out);
    }
}

TEST(FileTime, ZeroMeansUnavailable)
{
    FileTime none;
    EXPECT_FALSE(none.IsValid());
    FileTime later;
    later.seconds = 1700000000;
    EXPECT_TRUE(later.IsValid());
    EXPECT_LT(none, later);
}
