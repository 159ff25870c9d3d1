/*
 * Checks the hardware report from the text of single fields up to the posted form. The field tests
 * call the encoding, version, flag, hash and address functions directly on fixed values. The
 * report tests run the whole send path with a player settings object, user preferences, a key file
 * on disk and a transfer factory that records requests and opens no connection. Much of that state
 * is process-wide, so the fixture installs it in SetUp and undoes it in TearDown, and the gate
 * test repeats that pair for each of its rows.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/HardwareStats.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Web/WWW.h"

#include <gtest/gtest.h>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Exactly 28 characters, ten digits and eighteen letters, the length that the short text's warning
// asks for.
constexpr const char* kSharedText = "0123456789abcdefghijklmnopqr";

// Copies by size, so a zero byte inside the text does not cut it short.
std::string Str(const EngineString& text)
{
    return std::string(text.data(), text.size());
}

struct SentRequest
{
    std::string url;
    std::string body;
    WWWHeaders headers;
    bool cached = true;
};

// RecordRequest is a plain function without an object to write to, so the requests collect here;
// SetUp empties the list.
std::vector<SentRequest> g_Sent;

// Copies the address, body and headers, so they can be examined after the sender has released its
// own. The body is built from its length and needs no terminator. The null result means that no
// transfer object exists.
WWW* RecordRequest(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached,
                   const Hash128&, uint32_t)
{
    g_Sent.push_back({url, std::string(reinterpret_cast<const char*>(postData), size_t(postLength)), headers, cached});
    return nullptr;
}

HardwareStatsValues SampleValues()
{
    HardwareStatsValues values;
    values.os = "Linux 8.2";
    values.cpu = "x86_64";
    values.gfxName = "llvmpipe";
    values.gfxVendor = "Mesa";
    values.gfxVersion = "OpenGL ES 3.2";
    values.gfxDriver = "23.2.1";
    values.appId = "com.vorla.game";
    values.cpuCount = 4;
    values.ram = 24000;
    values.vram = 256;
    values.vorla = "5.0.4f1";
    values.build = "0.0.0";
    values.screen = "640 x 1136";
    values.uuid = "6F1A2B3C-0000-4000-8000-00000000ABCD";
    values.model = "x86_64";
    values.flags = ComputeHardwareStatsFlags(false, false, false, false, false, false, false);
    return values;
}

// Computes the expected digest with the library directly, so the hash under test is compared with
// an independent result.
std::string Md5Hex(const std::string& input)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, input.size(), reinterpret_cast<const uint8_t*>(input.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    char hex[2 * MD5_DIGEST_SIZE + 1];
    for (int i = 0; i < MD5_DIGEST_SIZE; ++i)
    {
        // Each write puts two digits and a terminator, and the next one overwrites that
        // terminator. The last one ends the string at index 32, the final place of the 33-byte
        // buffer.
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    }
    return hex;
}

// A player settings object in its slot (the executable's set-up brings the classes and the manager
// table up), the recording transfer factory,
// a key file of the owner only and both settings pointing at a valid address.
class HardwareStatsReportTest : public testing::Test
{
public:
    void SetUp() override
    {
        g_Sent.clear();
        // The current factory has to be read before the recorder replaces it, since TearDown puts
        // this value back.
        m_Factory = GetPlatformWWWFactory();
        SetPlatformWWWFactory(&RecordRequest);
        m_Settings = dynamic_cast<PlayerSettings*>(CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
        ASSERT_NE(m_Settings, nullptr);
        SetManagerBySlot(kPlayerSettingsSlot, m_Settings);
        // Replaces the command line with one that has no switches, because -batchmode or
        // -Automated would stop the report.
        const char* arguments[] = {"player"};
        SetCommandLine(1, arguments);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_Folder = std::filesystem::temp_directory_path() / ("vorla-hwstats-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        m_KeyFile = (m_Folder / "key").string();
        WriteKey(kSharedText, 0600);
        GetUserDefaults().Clear();
        SetStringSetting(kHardwareStatsAddressSetting, "https://127.0.0.1:4443/HWStats.cgi");
        SetStringSetting(kHardwareStatsKeyFileSetting, m_KeyFile.c_str());
    }

    void TearDown() override
    {
        ReleaseHardwareStatsRequest(m_Holder);
        GetUserDefaults().Clear();
        // The slot is emptied before the object is deleted, so no lookup can return a dead
        // pointer.
        SetManagerBySlot(kPlayerSettingsSlot, nullptr);
        DeleteObjectNow(m_Settings);
        SetPlatformWWWFactory(m_Factory);
        const char* arguments[] = {"tests"};
        SetCommandLine(1, arguments);
        std::filesystem::remove_all(m_Folder);
    }

    void WriteKey(const std::string& text, mode_t mode)
    {
        // Removing the old entry first means that a link at this path is replaced and not written
        // through.
        std::filesystem::remove(m_KeyFile);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the mode changes. The explicit chmod gives the exact mode whatever the umask is.
        std::ofstream(m_KeyFile) << text;
        ASSERT_EQ(chmod(m_KeyFile.c_str(), mode), 0);
    }

    // Returns what was reported during the send; an empty string means that it ran silently.
    std::string Send()
    {
        return CaptureReports([&] { SendHardwareStatsReport(m_Holder); });
    }

    PlatformWWWFactory m_Factory = nullptr;
    PlayerSettings* m_Settings = nullptr;
    HardwareStatsHolder m_Holder;
    std::filesystem::path m_Folder;
    std::string m_KeyFile;
};
} // namespace

TEST(HardwareStatsFields, FormEncodingEscapesControlsReservedAndHighBytes)
{
    struct Case
    {
        std::string in;
        const char* out;
    };

    // A space becomes a plus sign, and other escapes are lower-case hex, byte by byte: the two
    // bytes C3 A9 give %c3%a9. The explicit length 3 keeps the zero byte in the input, where a
    // plain literal would end at it.
    const Case cases[] = {
        {"640 x 1136", "640+x+1136"},
        {"a/b=c", "a%2fb%3dc"},
        {"\xC3\xA9", "%c3%a9"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"Az09-._~*()", "Az09-._~*()"},
        {std::string("\x01\x1f\x7f", 3), "%01%1f%7f"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Str(UrlEncodeFormValue(c.in)), c.out);
    }
}

TEST(HardwareStatsFields, TheDriverTextLeavesTheVersionOnlyFromPositionTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* adjusted;
    };

    // In the first row the driver text starts at position 14 and goes together with the space
    // before it, leaving "OpenGL ES 2.0". At positions 0 and 1 it stays, and a version without the
    // driver text is unchanged.
    const Case cases[] = {
        {"OpenGL ES 2.0 Mesa", "Mesa", "OpenGL ES 2.0"}, {"OpenGL ES 3.2 Mesa 22.3.6", "22.3.6", "OpenGL ES 3.2 Mesa"},
        {"Mesa OpenGL ES", "Mesa", "Mesa OpenGL ES"},    {"xMesa OpenGL ES", "Mesa", "xMesa OpenGL ES"},
        {"OpenGL ES 3.0", "Mesa", "OpenGL ES 3.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(Str(AdjustGraphicsVersion(c.version, c.driver)), c.adjusted);
    }
}

TEST(HardwareStatsFields, FlagsKeepTheirFixedBitsAndTakeBuildAndDeviceBits)
{
    // The base value is 0xC0000840, which is -1073739712 as a signed number. With the first
    // argument false, the four true ones after it add nothing. With it true, the fifth alone adds
    // 0x8, and the second, fourth, sixth and seventh together add 0x5 and bits 24 and 25.
    EXPECT_EQ(ComputeHardwareStatsFlags(false, true, true, true, true, false, false), -1073739712);
    EXPECT_EQ(ComputeHardwareStatsFlags(true, true, false, true, false, true, true),
              int32_t(0xC0000840u | 0x5u | (1u << 24) | (1u << 25)));
    EXPECT_EQ(ComputeHardwareStatsFlags(true, false, false, false, true, false, false), int32_t(0xC0000848u));
}

TEST(HardwareStatsFields, TheBodyHasItsEighteenFieldsInOrderAndTheHashCoversTheRawTexts)
{
    HardwareStatsValues values = SampleValues();
    values.os = "Linux 8.2/x";
    const EngineString hash = ComputeHardwareStatsHash(values, kSharedText);
    // The texts are joined without separators, so their order is part of the format. The slash
    // enters the hash as it is, while the body carries it as %2f. The driver, the counts, the
    // screen, the app id and the model are not covered.
    EXPECT_EQ(Str(hash), Md5Hex(std::string(kSharedText) + Str(values.uuid) + "Linux 8.2/x" + "x86_64" + "llvmpipe" +
                                "Mesa" + "OpenGL ES 3.2"));
    EXPECT_EQ(Str(BuildHardwareStatsBody(values, hash)),
              "os=Linux+8.2%2fx&cpu=x86_64&gfxname=llvmpipe&gfxvendor=Mesa&gfxversion=OpenGL+ES+3.2&gfxdriver=23.2.1"
              "&cpucount=4&ram=24000&vram=256&screen=640+x+1136&platform=8&flags=-1073739712&hash=" +
                  Str(hash) +
                  "&appId=com.vorla.game&uuid=6F1A2B3C-0000-4000-8000-00000000ABCD&model=x86_64&vorla=5.0.4f1"
                  "&build=0.0.0");
    // A change to one covered text, or to a single character of the shared text, has to give
    // another hash.
    HardwareStatsValues changed = values;
    changed.gfxVersion = "OpenGL ES 3.1";
    EXPECT_NE(ComputeHardwareStatsHash(changed, kSharedText), hash);
    EXPECT_NE(ComputeHardwareStatsHash(values, "1123456789abcdefghijklmnopqr"), hash);
}

TEST(HardwareStatsFields, OnlyAnHttpsAddressOfTheReportPathIsTaken)
{
    EXPECT_TRUE(IsHardwareStatsAddress("https://stats.example/HWStats.cgi"));
    EXPECT_TRUE(IsHardwareStatsAddress("https://127.0.0.1:4443/HWStats.cgi"));
    // The refused addresses include a wrong scheme, another path, an empty host, a trailing query
    // and a missing scheme. A port, as in the accepted address above, is allowed.
    for (const char* refused : {"http://stats.example/HWStats.cgi", "https://stats.example/other.cgi",
                                "https:///HWStats.cgi", "https://stats.example/HWStats.cgi?x=1", "HWStats.cgi", ""})
    {
        EXPECT_FALSE(IsHardwareStatsAddress(refused)) << refused;
    }
}

TEST_F(HardwareStatsReportTest, AFirstLaunchPostsTheFormOnceAndMarksItDone)
{
    EXPECT_EQ(Send(), "");
    ASSERT_EQ(g_Sent.size(), 1u);
    const SentRequest& sent = g_Sent[0];
    EXPECT_EQ(sent.url, "https://127.0.0.1:4443/HWStats.cgi");
    EXPECT_FALSE(sent.cached);
    ASSERT_EQ(sent.headers.count(EngineString("Content-Type")), 1u);
    EXPECT_EQ(Str(sent.headers.at(EngineString("Content-Type"))), "application/x-www-form-urlencoded");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(sent.body.rfind("os=", 0), 0u);
    EXPECT_NE(sent.body.find("&platform=8&flags=-"), std::string::npos) << sent.body;
    EXPECT_NE(sent.body.find("&build=0.0.0"), std::string::npos) << sent.body;
    EXPECT_EQ(sent.body.find(kSharedText), std::string::npos);
    // Gathering again has to give the same values as during the send, the identifier included, or
    // the rebuilt body and its hash would differ from the posted ones.
    const HardwareStatsValues values = GatherHardwareStatsValues();
    EXPECT_EQ(sent.body, Str(BuildHardwareStatsBody(values, ComputeHardwareStatsHash(values, kSharedText))));
    // The recorder never delivers an answer, so the flag is set by making the request and not by a
    // reply.
    EXPECT_TRUE(GetBoolSetting(kStatsDoneSettingKey, false));

    Send();
    EXPECT_EQ(g_Sent.size(), 1u) << "a second launch reported again";
    // Clearing removes the address and the key file path along with the flag, so both are set
    // again before the next send.
    GetUserDefaults().Clear();
    SetStringSetting(kHardwareStatsAddressSetting, "https://127.0.0.1:4443/HWStats.cgi");
    SetStringSetting(kHardwareStatsKeyFileSetting, m_KeyFile.c_str());
    Send();
    EXPECT_EQ(g_Sent.size(), 2u) << "removing every preference makes the next launch report";
    // The preferences may hold the path of the key file, but not its text.
    for (const auto& [key, value] : GetUserDefaults().GetValues())
    {
        EXPECT_EQ(Str(value).find(kSharedText), std::string::npos) << Str(key);
    }
}

TEST_F(HardwareStatsReportTest, GatesSendNothingAndAnUnconfiguredOneLeavesTheFlagForLater)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and receive the fixture as an
        // argument.
        void (*arrange)(HardwareStatsReportTest&);
        // The expected flag after the send. Only the last row expects true, because it sets the
        // flag itself; a refused report must not set it, so that a later launch can still send.
        bool flagStored;
        const char* warning;
    };

    // SetUp leaves a state in which a report would be sent, and each row changes one thing about
    // it, so an empty request list can be put down to that change.
    const Case cases[] = {
        {"batch mode",
         [](HardwareStatsReportTest&)
         {
             const char* arguments[] = {"player", "-batchmode"};
             SetCommandLine(2, arguments);
         },
         false, nullptr},
        {"an automated run",
         [](HardwareStatsReportTest&)
         {
             const char* arguments[] = {"player", "-Automated"};
             SetCommandLine(2, arguments);
         },
         false, nullptr},
        {"analytics off", [](HardwareStatsReportTest& test) { test.m_Settings->submitAnalytics = false; }, false,
         nullptr},
        {"no address", [](HardwareStatsReportTest&) { GetUserDefaults().Remove(kHardwareStatsAddressSetting); }, false,
         nullptr},
        {"an http address",
         [](HardwareStatsReportTest&)
         { SetStringSetting(kHardwareStatsAddressSetting, "http://127.0.0.1:4443/HWStats.cgi"); },
         false, nullptr},
        {"another path",
         [](HardwareStatsReportTest&)
         { SetStringSetting(kHardwareStatsAddressSetting, "https://127.0.0.1:4443/stats"); },
         false, nullptr},
        {"no key file", [](HardwareStatsReportTest&) { GetUserDefaults().Remove(kHardwareStatsKeyFileSetting); }, false,
         nullptr},
        {"a key file others may read", [](HardwareStatsReportTest& test) { test.WriteKey(kSharedText, 0644); }, false,
         "may use it"},
        {"a link as key file",
         [](HardwareStatsReportTest& test)
         {
             // The rename keeps the file's text and its owner-only mode, so being reached through
             // a link is the only thing wrong with it.
             const std::string target = (test.m_Folder / "target").string();
             std::filesystem::rename(test.m_KeyFile, target);
             std::filesystem::create_symlink(target, test.m_KeyFile);
         },
         false, "it is a link"},
        {"a short shared text", [](HardwareStatsReportTest& test) { test.WriteKey("short", 0600); }, false,
         "28 characters"},
        {"already done", [](HardwareStatsReportTest&) { SetBoolSetting(kStatsDoneSettingKey, true); }, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so each row first undoes the previous state.
        // The framework's own TearDown then clears up after the last row.
        TearDown();
        SetUp();
        c.arrange(*this);
        const std::string log = Send();
        EXPECT_TRUE(g_Sent.empty());
        EXPECT_EQ(m_Holder.request, nullptr);
        EXPECT_EQ(GetBoolSetting(kStatsDoneSettingKey, false), c.flagStored);
        EXPECT_EQ(log.find(kSharedText), std::string::npos) << log;
        if (c.warning != nullptr)
        {
            // The setting's name has to occur exactly once, so a refused key file is reported but
            // not repeated.
            EXPECT_EQ(CountOccurrences(log, kHardwareStatsKeyFileSetting), 1u) << log;
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
        else
        {
            EXPECT_EQ(log, "");
        }
    }
}
