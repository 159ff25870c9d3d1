// The menus' news feed: its texts, its reading of a search answer, and whole searches against the
// TLS listener, which checks the OAuth 1.0a signature itself with nettle from the same secrets.
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/TwitterAPI.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/HttpConnection.h"
#include "Runtime/Platform/NetworkReachability.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WebStream.h"

#include <gtest/gtest.h>
#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::Scene::TwitterAPI;
using Game::Scene::TwitterData;
namespace N = Game::Scene::ServiceNames;

// The two secrets hold characters that percent encoding changes (an exclamation mark, a plus, a
// space, a slash), so a signature made from unencoded secrets doesn't match.
constexpr const char* kConsumerKey = "ck-4kQ1";
constexpr const char* kConsumerSecret = "cs!Secret+Value";
constexpr const char* kToken = "12345-tokenValue";
constexpr const char* kTokenSecret = "ts Secret/Value";

// A null string reads as "<null>" rather than as empty text, so a comparison tells the two apart
// and a null never reaches ToUtf8.
std::string Text(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

Managed::String* Str(const std::string& text)
{
    return Managed::NewString(text);
}

// A plus sign stays a plus; it isn't read as a space. Two characters must follow a percent sign
// for it to count as an escape, so "%2" at the end is copied as it stands, while std::stoi throws
// if the first of them is no hex digit.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

// Hex digits must be upper case because the signature covers the exact bytes. Going through
// unsigned char keeps the shift in range for bytes above 127: a space is 0x20, so it becomes "%"
// plus kHex[2] and kHex[0], "%20".
std::string PercentEncode(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
        {
            out += char(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The header's parameters in their order, values decoded.
std::vector<std::pair<std::string, std::string>> HeaderParameters(const std::string& header)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // rfind with position 0 is a prefix test. A missing or different scheme gives an empty list,
    // which SignatureHolds then turns into a failure since it finds no signature.
    if (header.rfind("OAuth ", 0) != 0)
    {
        return parameters;
    }
    // Skips the six characters of "OAuth ".
    size_t at = 6;
    while (at < header.size())
    {
        // If the marker isn't found, equals + 2 wraps round to 1; that is well defined for size_t,
        // and the check that follows leaves the loop before either position is used.
        const size_t equals = header.find("=\"", at);
        const size_t close = header.find('"', equals + 2);
        if (equals == std::string::npos || close == std::string::npos)
        {
            break;
        }
        parameters.emplace_back(header.substr(at, equals - at),
                                PercentDecode(header.substr(equals + 2, close - equals - 2)));
        at = close + 1;
        // After the last parameter, at equals the header's length, which compare accepts; it then
        // finds no separator and the loop ends.
        if (header.compare(at, 2, ", ") == 0)
        {
            at += 2;
        }
    }
    return parameters;
}

// What an OAuth 1.0a service does with a signed GET: the base text from the address, the query and
// the header's parameters, each encoded, sorted and joined, signed with the two secrets.
bool SignatureHolds(const std::string& address, const LoopbackHttpServer::Request& request)
{
    // The map sorts by encoded name, the order the base text needs. A name that came twice would
    // keep just its last value.
    std::map<std::string, std::string> parameters;
    std::string signature;
    for (const auto& [name, value] : HeaderParameters(request.Header("Authorization")))
    {
        // The signature can't cover itself, so it is kept aside and left out of the base text.
        if (name == "oauth_signature")
        {
            signature = value;
        }
        else
        {
            parameters[PercentEncode(name)] = PercentEncode(value);
        }
    }
    const size_t question = request.target.find('?');
    const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
    // start is moved in the body: the last pair sets end to the query's size, so start lands one
    // past it and the loop stops. An empty query runs no pass.
    for (size_t start = 0; start < query.size();)
    {
        size_t end = query.find('&', start);
        end = end == std::string::npos ? query.size() : end;
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // Decoding before encoding brings the query's own spelling to one form, so "%2b" and "%2B"
        // sign alike.
        parameters[PercentEncode(PercentDecode(pair.substr(0, equals)))] =
            PercentEncode(PercentDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    std::string joined;
    for (const auto& [name, value] : parameters)
    {
        joined += (joined.empty() ? "" : "&") + name + "=" + value;
    }
    // The joined parameters are encoded a second time here, as the scheme demands:
    // "q=level%20%231" goes into the base text as "q%3Dlevel%2520%25231". The address must come
    // without its query, whose pairs are already among the parameters.
    const std::string base = "GET&" + PercentEncode(address) + "&" + PercentEncode(joined);
    // Each secret is encoded before the joining ampersand is added, giving
    // "cs%21Secret%2BValue&ts%20Secret%2FValue".
    const std::string key = PercentEncode(kConsumerSecret) + "&" + PercentEncode(kTokenSecret);
    hmac_sha1_ctx context;
    hmac_sha1_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_sha1_update(&context, base.size(), reinterpret_cast<const uint8_t*>(base.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    hmac_sha1_digest(&context, sizeof(digest), digest);
    // The 20 digest bytes take 28 base64 characters. base64_encode_raw writes no terminator, so
    // the extra zeroed byte is what ends the string for the comparison.
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1] = {};
    base64_encode_raw(encoded, sizeof(digest), digest);
    return !signature.empty() && signature == encoded;
}

// repostCount is pasted in as raw JSON, which lets a caller give the field the wrong type: "\"4\""
// makes it text and "4.5" a fraction. Each status gets its own numbered text and link, and zero
// statuses give an empty but well-formed list. The escaped slashes make the reader undo them.
std::string Answer(int32_t statuses, const std::string& repostCount = "4")
{
    std::string text = R"({"statuses":[)";
    for (int32_t i = 0; i < statuses; ++i)
    {
        text += (i > 0 ? "," : "");
        text += R"({"created_at":"Thu Mar 05 10:00:00 +0000 2015","text":"New levels )" + std::to_string(i) +
                R"(","retweet_count":)" + repostCount +
                R"(,"entities":{"urls":[{"url":"https:\/\/t.example\/a","display_url":"levels.example\/n)" +
                std::to_string(i) +
                R"("}]},"user":{"name":"Vorla Games","screen_name":"vorlagames",)"
                R"("profile_image_url":"https:\/\/img.example\/v.png"}})";
    }
    return text + R"(],"search_metadata":{"count":2}})";
}

// Every console line the engine writes while it is installed, still written out as well.
class ConsoleLines
{
public:
    // Create one before the feed runs: RunFeed decides when to stop by these lines. The list is
    // static because the hook is a plain function, so clearing it here keeps an earlier instance's
    // lines from ending the wait at once. Instances mustn't overlap, as the first destructor
    // removes the hook for both.
    ConsoleLines()
    {
        s_Lines.clear();
        SetConsoleHook(&Record);
    }

    ~ConsoleLines() { SetConsoleHook(nullptr); }

    static bool Any(const std::string& part)
    {
        for (const std::string& line : s_Lines)
        {
            if (line.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    static std::string All()
    {
        std::string text;
        for (const std::string& line : s_Lines)
        {
            text += line + "\n";
        }
        return text;
    }

private:
    // Formats from a copy of the arguments, since returning false leaves the line to be written
    // out as usual and args is still needed for that. Lines beyond 8191 characters are cut.
    static bool Record(int, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        char line[8192];
        std::vsnprintf(line, sizeof(line), format, copy);
        va_end(copy);
        s_Lines.emplace_back(line);
        return false;
    }

    static inline std::vector<std::string> s_Lines;
};

class NewsFeed : public SpriteBatchScene
{
protected:
    // One listener serves the whole suite, so its requests and routes carry over between tests.
    // The process id in the folder name keeps parallel runs apart.
    static void SetUpTestSuite()
    {
        s_Folder = std::filesystem::temp_directory_path() / ("vorla-news-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_Folder);
        s_Server = new LoopbackHttpsServer(s_Folder.string());
    }

    static void TearDownTestSuite()
    {
        // The listener was given the folder, so it goes before the folder does.
        delete s_Server;
        s_Server = nullptr;
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    }

    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // The listener outlives each test, and the tests check exact request counts.
        s_Server->ClearRequests();
        // The connections must accept the listener's own certificate authority before a search can
        // reach it over TLS.
        m_Connections.SetCertificateAuthorityFile(s_Server->GetAuthorityFile().c_str());
        SetHttpConnectionProvider(&m_Connections);
        // The static pointer outlives a test's objects, so a feed from an earlier test must not be
        // found here.
        TwitterAPI::instance = nullptr;
        SetStringSetting(kInternetReachabilitySettingKey, "2");
        SetStringSetting(N::kNewsSearchAddressSetting, s_Server->URL("/search").c_str());
        // One credential to a line, in the order consumer key, consumer secret, token, token
        // secret, readable by the owner alone. The refusal test varies both the count and the
        // mode.
        WriteCredentials(
            std::string(kConsumerKey) + "\n" + kConsumerSecret + "\n" + kToken + "\n" + kTokenSecret + "\n", 0600);
        SetStringSetting(N::kNewsCredentialsFileSetting, CredentialsPath().c_str());
    }

    // Undoes the global state that SetUp and the tests change. The provider is unset before the
    // fixture goes, because m_Connections is a member and the global pointer would otherwise
    // dangle.
    void TearDown() override
    {
        GetUserDefaults().Remove(kInternetReachabilitySettingKey);
        GetUserDefaults().Remove(N::kNewsSearchAddressSetting);
        GetUserDefaults().Remove(N::kNewsCredentialsFileSetting);
        // Drops the fixed 2015 clock of the date test, so later tests don't sign with it.
        Managed::DateTime::SetClockSource(nullptr);
        DrainMainThreadReleases();
        SetHttpConnectionProvider(nullptr);
        SpriteBatchScene::TearDown();
    }

    static std::string CredentialsPath() { return (s_Folder / "news-credentials").string(); }

    // The old file is removed first so that neither its text nor its mode lingers. The temporary
    // stream closes at the end of its statement, so the text is written before chmod, which sets
    // the exact mode whatever the umask.
    static void WriteCredentials(const std::string& text, mode_t mode)
    {
        std::filesystem::remove(CredentialsPath());
        std::ofstream(CredentialsPath()) << text;
        chmod(CredentialsPath().c_str(), mode);
    }

    // No frame runs in here, so a test can still change fields such as SearchTerm before the feed
    // starts working.
    TwitterAPI* NewFeed(int32_t searchDays)
    {
        Vorla::GameObject& object = NewGameObjectWithComponents("News", true, 0, "Transform", nullptr);
        TwitterAPI* feed = AddScript<TwitterAPI>(object);
        feed->SearchDays = searchDays;
        return feed;
    }

    // Runs frames, moving the transfers on, until the feed has read its answer or a few seconds pass.
    void RunFeed()
    {
        // The limit is 20 seconds; reaching it isn't itself a failure, and the caller's checks
        // then report what is missing. A ConsoleLines must be alive, or the loop has no fresh
        // lines to stop on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        RunFrames(1);
        while (std::chrono::steady_clock::now() < deadline && !ConsoleLines::Any(N::kNewsResultsLog) &&
               !ConsoleLines::Any(N::kNewsParseFailedLog) && !ConsoleLines::Any(N::kNewsNotConfiguredLog))
        {
            // Each pass moves the connections first, then the web streams fed by them, then a
            // frame in which scripts can see the progress.
            m_Connections.Pump(5);
            UpdateAllWebStreams();
            RunFrames(1);
        }
        // The line that ended the wait may come before the feed's last step, so two more frames
        // let the shown result reach the console as well.
        RunFrames(2);
    }

    static inline std::filesystem::path s_Folder;
    static inline LoopbackHttpsServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
};

TEST(NewsFeedTexts, NumbersPairsAndLinksReadAsTheFeedWritesThem)
{
    for (const auto& [number, text] : {std::pair{7, "07"}, {10, "10"}, {0, "00"}, {31, "31"}})
    {
        EXPECT_EQ(Text(TwitterAPI::AddZero(number)), text);
    }
    // Pairs come out sorted by key, not in the order given, and values are joined as they are:
    // "a%20b" isn't encoded again to "a%2520b".
    EXPECT_EQ(Text(TwitterAPI::ParamDictionaryToString({{"q", "a%20b"}, {"count", "5"}, {"result_type", "recent"}})),
              "count=5&q=a%20b&result_type=recent");
    EXPECT_EQ(Text(TwitterAPI::ParamDictionaryToString({})), "");

    struct LinkCase
    {
        std::string answer;
        const char* link;
    };

    // The first link that isn't empty wins, with its slashes unescaped. A missing marker, an
    // unclosed value or text that ends at the marker gives empty text, not null and not an
    // exception.
    const LinkCase links[] = {
        {R"({"display_url":"levels.example\/n1"},{"display_url":"b.example"})", "levels.example/n1"},
        {R"({"display_url":""},{"display_url":"second.example"})", "second.example"},
        {R"(no marker here)", ""},
        {R"({"display_url":"unterminated)", ""},
        {R"(x"display_url":)", ""},
        {R"("display_url")", ""},
    };
    for (const LinkCase& c : links)
    {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(Text(TwitterAPI::FindURL(Str(c.answer))), c.link);
    }

    TwitterData* data = TwitterData::New();
    // Unset fields print as nothing, so just the fixed punctuation and the zero count remain.
    EXPECT_EQ(Text(data->ToString()), ":  (reposts 0) ");
    data->screenName = Str("vorla");
    data->tweetText = Str("hello");
    data->retweetCount = 12;
    data->profileImageUrl = Str("https://img.example/p.png");
    EXPECT_EQ(Text(data->ToString()), "vorla: hello (reposts 12) https://img.example/p.png");
}

TEST_F(NewsFeed, AnswersOfTheWrongShapeFailAndEveryRecordGetsTheFirstLink)
{
    TwitterAPI* feed = NewFeed(0);
    Managed::List<TwitterData*>* two = feed->ParseResultsFromSearchTwitter(Str(Answer(2)));
    ASSERT_EQ(two->Count(), 2);
    EXPECT_EQ(Text((*two)[0]->tweetText), "New levels 0");
    EXPECT_EQ(Text((*two)[1]->tweetText), "New levels 1");
    EXPECT_EQ(Text((*two)[0]->screenName), "vorlagames");
    EXPECT_EQ(Text((*two)[0]->name), "Vorla Games");
    EXPECT_EQ(Text((*two)[0]->date), "Thu Mar 05 10:00:00 +0000 2015");
    EXPECT_EQ(Text((*two)[0]->profileImageUrl), "https://img.example/v.png");
    EXPECT_EQ((*two)[1]->retweetCount, 4);
    EXPECT_EQ(Text((*two)[0]->URL), "levels.example/n0");
    // The second status carries "levels.example/n1", yet its record is expected to hold
    // "levels.example/n0", the first link in the answer.
    EXPECT_EQ(Text((*two)[1]->URL), Text((*two)[0]->URL));
    // An empty status list is a valid answer; it differs from a missing or mistyped list, which
    // throws.
    EXPECT_EQ(feed->ParseResultsFromSearchTwitter(Str(Answer(0)))->Count(), 0);

    // The repost count has to be a whole JSON number: 4 is read above, while "4" in quotes and 4.5
    // both throw. Empty text and a bare null must throw too, not yield an empty list.
    for (const std::string& broken :
         {std::string("[1,2]"), std::string(R"({"other":[]})"), std::string(R"({"statuses":{}})"),
          std::string(R"({"statuses":[1]})"), Answer(1, "\"4\""), Answer(1, "4.5"),
          std::string(R"({"statuses":[{"retweet_count":1}]})"), std::string(""), std::string("null")})
    {
        SCOPED_TRACE(broken);
        EXPECT_THROW(feed->ParseResultsFromSearchTwitter(Str(broken)), Managed::ManagedException);
    }
}

TEST_F(NewsFeed, TheDateFilterFollowsTheLocalDateAndNoNetworkMeansNoRequest)
{
    SetStringSetting(kInternetReachabilitySettingKey, "0");
    // Thirty days before 5 March 2015 is 3 February: five days back to 28 February, then 25 more.
    // Both month and day need their leading zero in the term.
    Managed::DateTime::SetClockSource([] { return Managed::DateTime::FromCivil(2015, 3, 5, 12, 0, 0); });
    TwitterAPI* plain = NewFeed(0);
    TwitterAPI* filtered = NewFeed(30);
    RunFrames(2);
    EXPECT_EQ(Text(plain->SearchTerm), N::kNewsDefaultSearchTerm);
    EXPECT_EQ(Text(filtered->SearchTerm), std::string(N::kNewsDefaultSearchTerm) + "since:2015-02-03");
    EXPECT_EQ(s_Server->GetRequestCount(), 0u);
}

TEST_F(NewsFeed, ASignedSearchIsSentOnceAndItsFirstResultShown)
{
    LoopbackHttpServer::Route route;
    route.body = Answer(2);
    route.contentType = "application/json";
    s_Server->Serve("/search", route);
    ConsoleLines console;
    TwitterAPI* feed = NewFeed(0);
    // The space, the hash and the exclamation mark must all be escaped; a bare hash would cut the
    // query off as a fragment.
    feed->SearchTerm = Str("level #1 news!");
    RunFeed();

    // An assertion that stops the test, since the next line reads the first request.
    ASSERT_EQ(s_Server->GetRequestCount(), 1u) << ConsoleLines::All();
    const LoopbackHttpServer::Request request = s_Server->GetRequests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/search?count=5&q=level%20%231%20news%21&result_type=recent");
    EXPECT_TRUE(SignatureHolds(s_Server->URL("/search"), request)) << request.Header("Authorization");

    std::vector<std::string> names;
    for (const auto& [name, value] : HeaderParameters(request.Header("Authorization")))
    {
        names.push_back(name);
    }
    // Names in alphabetical order; comparing whole lists also catches a missing, extra or repeated
    // parameter.
    const std::vector<std::string> order = {"oauth_consumer_key",     "oauth_nonce",     "oauth_signature",
                                            "oauth_signature_method", "oauth_timestamp", "oauth_token",
                                            "oauth_version"};
    EXPECT_EQ(names, order);
    EXPECT_NE(request.Header("Authorization").find("oauth_signature_method=\"HMAC-SHA1\", "), std::string::npos);
    EXPECT_NE(request.Header("Authorization").find("oauth_version=\"1.0\""), std::string::npos);

    // The answer holds two statuses, and the one shown is number 0.
    EXPECT_TRUE(ConsoleLines::Any(std::string(N::kNewsShowLog) + "vorlagames: New levels 0"));
    EXPECT_FALSE(ConsoleLines::Any(N::kNewsParseFailedLog));
    const std::string log = ConsoleLines::All();
    for (const char* secret : {kConsumerSecret, kTokenSecret, "oauth_signature="})
    {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    // The settings hold the path of the credentials file, never its contents, so none of the four
    // values may turn up in what is stored.
    GetUserDefaults().Save();
    const std::string stored = SettingsStore::Serialize(GetUserDefaults().GetValues()).c_str();
    for (const char* secret : {kConsumerKey, kConsumerSecret, kToken, kTokenSecret})
    {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(TwitterAPI::instance, feed);
}

TEST_F(NewsFeed, AnAnswerOfTheWrongShapeOrAnErrorTakesTheFailedPath)
{
    struct Case
    {
        const char* what;
        int status;
        std::string body;
    };

    // The last case has a well-formed body, so the status 500 alone must lead to the failed path.
    const Case cases[] = {
        {"root array", 200, "[1]"},
        {"no status list", 200, R"({"search_metadata":{}})"},
        {"text repost count", 200, Answer(1, "\"many\"")},
        {"server error", 500, Answer(1)},
    };
    int32_t index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer::Route route;
        route.status = c.status;
        route.body = c.body;
        // A path of its own for each case keeps an earlier case's route from answering.
        const std::string path = "/broken" + std::to_string(index++);
        s_Server->Serve(path, route);
        SetStringSetting(N::kNewsSearchAddressSetting, s_Server->URL(path).c_str());
        s_Server->ClearRequests();
        ConsoleLines console;
        // The previous case's feed may still be registered, so the pointer is reset before the
        // next one is made.
        TwitterAPI::instance = nullptr;
        NewFeed(0);
        RunFeed();
        EXPECT_EQ(s_Server->GetRequestCount(), 1u);
        EXPECT_TRUE(ConsoleLines::Any(N::kNewsParseFailedLog)) << ConsoleLines::All();
        EXPECT_FALSE(ConsoleLines::Any(N::kNewsShowLog));
    }
}

TEST_F(NewsFeed, NothingIsSentUnlessAnHttpsAddressAndAllFourCredentialsAreConfigured)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* warning; // a warning line that must appear, or null
    };

    // Each case changes one thing from a working setup. A null warning means that no particular
    // line is required, not that the console must stay silent.
    const Case cases[] = {
        {"no address", [] { GetUserDefaults().Remove(N::kNewsSearchAddressSetting); }, nullptr},
        {"http address", [] { SetStringSetting(N::kNewsSearchAddressSetting, "http://127.0.0.1:1/search"); },
         N::kNewsAddressRefusedLog},
        {"no credentials setting", [] { GetUserDefaults().Remove(N::kNewsCredentialsFileSetting); }, nullptr},
        {"group-readable credentials",
         [] {
             // All four credentials are present here, so the group-read bit of 0640 is the sole
             // reason to refuse the file. The expected line has to name the setting.
             WriteCredentials(std::string(kConsumerKey) + "\n" + kConsumerSecret + "\n" + kToken + "\n" + kTokenSecret,
                              0640);
         },
         N::kNewsCredentialsFileSetting},
        {"three credentials",
         [] { WriteCredentials(std::string(kConsumerKey) + "\n" + kConsumerSecret + "\n" + kToken + "\n", 0600); },
         N::kNewsCredentialsRefusedLog},
        {"no network", [] { SetStringSetting(kInternetReachabilitySettingKey, "0"); }, nullptr},
    };
    // A good answer is on offer, so a request sent by mistake would succeed and be counted.
    LoopbackHttpServer::Route route;
    route.body = Answer(1);
    s_Server->Serve("/search", route);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Restores the three settings and the file, as the case before has changed one of them;
        // c.change must come after this.
        SetStringSetting(kInternetReachabilitySettingKey, "2");
        SetStringSetting(N::kNewsSearchAddressSetting, s_Server->URL("/search").c_str());
        SetStringSetting(N::kNewsCredentialsFileSetting, CredentialsPath().c_str());
        WriteCredentials(std::string(kConsumerKey) + "\n" + kConsumerSecret + "\n" + kToken + "\n" + kTokenSecret,
                         0600);
        c.change();
        ConsoleLines console;
        TwitterAPI::instance = nullptr;
        NewFeed(0);
        // RunFeed isn't used because some cases log none of the lines it waits for and would run
        // to its time limit. A fixed number of rounds gives a stray request time to arrive
        // instead.
        RunFrames(3);
        for (int32_t i = 0; i < 20; ++i)
        {
            m_Connections.Pump(5);
            UpdateAllWebStreams();
            RunFrames(1);
        }
        // The count isn't cleared between cases, so a late request from an earlier case fails the
        // test as well.
        EXPECT_EQ(s_Server->GetRequestCount(), 0u);
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(ConsoleLines::Any(c.warning)) << ConsoleLines::All();
        }
        // The warnings about refused credentials mustn't quote them; here the key and the token
        // count as secret too.
        for (const char* secret : {kConsumerKey, kConsumerSecret, kToken, kTokenSecret})
        {
            EXPECT_EQ(ConsoleLines::All().find(secret), std::string::npos) << secret;
        }
    }
}
} // namespace
