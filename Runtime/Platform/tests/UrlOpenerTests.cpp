#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// The program opener with a stand-in program that appends each argument it gets on a line of its
// own to a file, so a test sees exactly what reached the program.
class ProgramOpener : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_Folder = std::filesystem::temp_directory_path() / ("vorla-url-opener-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        m_Script = m_Folder / "opener.sh";
        std::ofstream script(m_Script);
        script << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" << ArgumentsFile().string()
               << "'; done\n";
        // Closed before it is run, so that the whole text is written out and the system does not
        // refuse to execute a file still open for writing.
        script.close();
        std::filesystem::permissions(m_Script, std::filesystem::perms::owner_all);
        SetUrlOpenerProgram(m_Script.c_str());
        SetUrlOpener(&OpenWithSystemBrowser);
    }

    void TearDown() override
    {
        SetUrlOpener(nullptr);
        SetUrlOpenerProgram(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    std::filesystem::path ArgumentsFile() const { return m_Folder / "arguments.txt"; }

    // Appears only if a shell ran the touch command placed in an address.
    std::filesystem::path Touched() const { return m_Folder / "F"; }

    // What the openers started so far received, once they have all ended.
    std::string Received() const
    {
        WaitForUrlOpeners();
        // If no opener ran there is no file, and the unopened stream reads as an empty string.
        std::ifstream in(ArgumentsFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_Folder;
    std::filesystem::path m_Script;
};

TEST_F(ProgramOpener, AnAddressReachesTheProgramAsOneArgumentThatNoShellReads)
{
    // A space would get the address refused, so ${IFS} takes its place: a shell would expand it to
    // whitespace and run touch on the file.
    const std::string touch = "touch${IFS}" + Touched().string();
    const std::string addresses[] = {
        "https://example.org/a;" + touch,
        "https://example.org/$(" + touch + ")",
        "HTTP://example.org/`" + touch + "`|" + touch + "&&" + touch,
    };
    std::string expected;
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        const std::string reports = CaptureReports([&] { OpenExternalURL(address); });
        EXPECT_NE(reports.find("OpenURL: opening"), std::string::npos) << reports;
        expected += address + "\n";
        // Openers run side by side; each is waited for so their lines keep the order of the calls.
        WaitForUrlOpeners();
    }
    EXPECT_EQ(Received(), expected);
    EXPECT_FALSE(std::filesystem::exists(Touched()));
}

TEST_F(ProgramOpener, AnythingButAWebAddressStartsNothingAndIsReported)
{
    using namespace std::string_literals;
    // The s suffix on one entry keeps the text after the embedded null; a plain literal would end
    // there and read as a well-formed web address.
    const std::string addresses[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http://a b",
        "https://example.org/a;touch F",
        "https://example.org/\n",
        "https://example.org/\0;reboot"s,
        "ftp://example.org/",
        "https://",
        "",
    };
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        const std::string reports = CaptureReports([&] { OpenExternalURL(address); });
        EXPECT_NE(reports.find("OpenURL refused an address that is not a web address"), std::string::npos) << reports;
    }
    EXPECT_EQ(Received(), "");
    // The script creates this file when it writes its first argument, so its absence shows that no
    // address was passed on.
    EXPECT_FALSE(std::filesystem::exists(ArgumentsFile()));
}

TEST_F(ProgramOpener, WithoutAnOpenerTheAddressIsLoggedWithoutItsQuery)
{
    SetUrlOpener(nullptr);
    const std::string reports = CaptureReports([] { OpenExternalURL("https://example.org/page?token=secret#part"); });
    EXPECT_NE(reports.find("OpenURL: no browser on this platform: https://example.org/page"), std::string::npos)
        << reports;
    EXPECT_EQ(reports.find("secret"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("part"), std::string::npos) << reports;
    EXPECT_EQ(Received(), "");
}

TEST_F(ProgramOpener, AProgramThatCannotStartIsReported)
{
    // The start fails because this file does not exist; the report names the address but leaves
    // out its query.
    SetUrlOpenerProgram((m_Folder / "no-such-opener").c_str());
    const std::string reports = CaptureReports([] { OpenExternalURL("https://example.org/page?token=secret"); });
    EXPECT_NE(reports.find("OpenURL could not start the browser for https://example.org/page"), std::string::npos)
        << reports;
    EXPECT_EQ(reports.find("secret"), std::string::npos) << reports;
    SetUrlOpenerProgram("");
    EXPECT_EQ(GetUrlOpenerProgram(), "xdg-open");
}
} // namespace
