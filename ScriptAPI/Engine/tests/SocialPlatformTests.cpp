// The script-side social platform over the game-service layer of a device without the service: the
// social classes and their texts, the exchange records, the platform's requests and answers, and its
// internal calls, which a counting layer watches on their way to the native side.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Platform/GameCenter/GameCenterAchievements.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/Platform/GameCenter/GameCenterRecords.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Cursor.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace VorlaEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;
using GameCenter::GcLeaderboard;
using GameCenter::kNoAchievementsMessage;
using GameCenter::kNoDescriptionsMessage;
using GameCenter::kNotAuthenticatedMessage;

// The native side's internal calls, each counted on its way through.
#define VORLA_SOCIAL_CALLS(CALL)                                                                                       \
    CALL(Authenticate, "GameCenterPlatform::Internal_Authenticate", void())                                            \
    CALL(Authenticated, "GameCenterPlatform::Internal_Authenticated", bool())                                          \
    CALL(UserName, "GameCenterPlatform::Internal_UserName", void*())                                                   \
    CALL(UserID, "GameCenterPlatform::Internal_UserID", void*())                                                       \
    CALL(Underage, "GameCenterPlatform::Internal_Underage", bool())                                                    \
    CALL(UserImage, "GameCenterPlatform::Internal_UserImage", void*())                                                 \
    CALL(LoadFriends, "GameCenterPlatform::Internal_LoadFriends", void())                                              \
    CALL(LoadUsers, "GameCenterPlatform::Internal_LoadUsers", void(void*))                                             \
    CALL(LoadDescriptions, "GameCenterPlatform::Internal_LoadAchievementDescriptions", void())                         \
    CALL(LoadAchievements, "GameCenterPlatform::Internal_LoadAchievements", void())                                    \
    CALL(ReportProgress, "GameCenterPlatform::Internal_ReportProgress", void(void*, double))                           \
    CALL(ResetAll, "GameCenterPlatform::Internal_ResetAllAchievements", void())                                        \
    CALL(ShowBanner, "GameCenterPlatform::Internal_ShowDefaultAchievementBanner", void(bool))                          \
    CALL(ReportScore, "GameCenterPlatform::Internal_ReportScore", void(int64_t, void*))                                \
    CALL(LoadTopScore, "GameCenterPlatform::Internal_LoadScores", void(void*))                                         \
    CALL(ShowAchievements, "GameCenterPlatform::Internal_ShowAchievementsUI", void())                                  \
    CALL(ShowBoards, "GameCenterPlatform::Internal_ShowLeaderboardUI", void())                                         \
    CALL(ShowBoard, "GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", void(void*, int32_t))                    \
    CALL(BoardLoad, "GcLeaderboard::Internal_LoadScores", void(void*, void*, int32_t, int32_t, int32_t, int32_t))      \
    CALL(BoardLoadWithUsers, "GcLeaderboard::Internal_LoadScoresWithUsers", void(void*, void*, int32_t, void*))        \
    CALL(BoardLoading, "GcLeaderboard::Loading", bool(void*))                                                          \
    CALL(BoardDispose, "GcLeaderboard::Dispose", void(void*))

// Generated from the call list, so the indices follow the list's order and kCallCount, which comes
// last, sizes both arrays below. A call added to the list gets its index, counter slot and wrapper
// without further edits.
enum CallIndex
{

#define VORLA_INDEX(id, name, signature) k##id,
    VORLA_SOCIAL_CALLS(VORLA_INDEX)
#undef VORLA_INDEX
        kCallCount
};

// Atomic: a collected GcLeaderboard's finaliser disposes of it on the collector's thread.
std::array<std::atomic<int>, kCallCount> g_Counts{};
// The functions that were registered before the counters took their place. Counter forwards
// through this table, so an entry must be filled before its wrapped call runs.
std::array<Managed::InternalCallFunction, kCallCount> g_Real{};

// Declared without a body: only the specialisation for function types below can be used, so a list
// entry whose third column is not a function signature fails to compile.
template <int I, class Signature>
struct Counter;

// Splits a signature such as void(void*, double) into its result and argument types. An internal
// call is a bare function pointer with no room for context, so the index is a template argument
// and each call gets a function of its own.
template <int I, class R, class... A>
struct Counter<I, R(A...)>
{
    static R Call(A... args)
    {
        // Counted before forwarding, so a call that throws is counted as well.
        ++g_Counts[I];
        // The stored pointer has lost its type, and this cast restores it from the list. The
        // signature there must match the native function exactly, or the call has undefined
        // behaviour. Returning the expression also works when R is void.
        return reinterpret_cast<R (*)(A...)>(g_Real[I])(args...);
    }
};

// Sums the counters of all listed calls. Comparing the sum with a single counter proves that no
// other listed call ran.
int Total()
{
    int total = 0;
    for (const std::atomic<int>& count : g_Counts)
    {
        total += count.load();
    }
    return total;
}

// Puts the counters in front of the registered calls before any call site resolves them.
struct CountingCalls
{
    // For each listed call, looks up the registered function and then registers the counter under
    // the same name. The order matters: after the registration a lookup would find the counter
    // itself, which would then forward to itself without end.
    CountingCalls()
    {
#define VORLA_WRAP(id, name, signature)                                                                                \
    g_Real[k##id] = Managed::ResolveInternalCall("VorlaEngine.SocialPlatforms.GameCenter." name);                      \
    Managed::RegisterInternalCall("VorlaEngine.SocialPlatforms.GameCenter." name,                                      \
                                  reinterpret_cast<Managed::InternalCallFunction>(&Counter<k##id, signature>::Call));
        // Expands to one resolve and register pair per entry. The entry Authenticate, for example,
        // fills g_Real[kAuthenticate] and installs Counter<kAuthenticate, void()>::Call, with the
        // namespace prefix joined to the name by literal concatenation.
        VORLA_SOCIAL_CALLS(VORLA_WRAP)
#undef VORLA_WRAP
    }
};

// The recording device, so that the textures the platform makes have a device.
struct RecordingDevice
{
    // The capabilities are saved by value, because the body overwrites the very object that
    // GetGraphicsCaps refers to; a saved reference would restore nothing.
    RecordingDevice()
        : previousDevice(GetUncheckedGfxDevice())
        , previousCaps(GetGraphicsCaps())
    {
        SetGfxDevice(&device);
        GetGraphicsCaps() = MakeTestGfxDeviceCaps();
    }

    // The textures the profiles and placeholders made go before the device does.
    ~RecordingDevice()
    {
        // The textures are gathered into a list first and deleted afterwards, so no deletion
        // happens during the search.
        std::vector<Object*> textures;
        FindObjectsOfClass(Texture2D::kClassID, &textures, false);
        for (Object* texture : textures)
        {
            DeleteObjectNow(texture);
        }
        // This body runs before the members are destroyed, so the previous device is current again
        // by the time the recording device goes away.
        GetGraphicsCaps() = previousCaps;
        SetGfxDevice(previousDevice);
    }

    // Owned here, while previousDevice is just a borrowed pointer that is put back at the end.
    TestGfxDevice device;
    GfxDevice* previousDevice;
    GfxDeviceCaps previousCaps;
};
} // namespace

// CountingCalls needs the native calls to be registered by the time it is built, since it keeps
// what it resolves and forwards to it. RecordingDevice likewise has to be in place before a test
// makes a placeholder texture.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager, RecordingDevice,
                 CountingCalls);

namespace
{
// Shows a null string as "(null)", so an expectation of "" also proves that the string exists.
std::string Text(const Managed::String* string)
{
    return string ? Managed::ToUtf8(string) : "(null)";
}

// Script callbacks that record what they were given.
struct Answers
{
    // One entry per answer, in order of arrival, such as "flag false" or "array 0". Comparing the
    // whole list checks the count, the kind and the order of the answers at once.
    std::vector<std::string> calls;
    std::vector<bool> flags;
    // The array of the latest array answer, for tests that look at its elements or its identity;
    // each new answer replaces it.
    Managed::Array* lastArray = nullptr;
    // Run inside the authentication callback: the local user as the callback saw it.
    std::string userSeen;
};

// The recorder's methods are static and their delegates have no target, so they find the running
// test's Answers through this pointer. The fixture sets it when a test starts and clears it when
// the test ends, and a recorder callback must run between the two.
Answers* g_Answers = nullptr;

// Derives from Managed::Object so that ClassBuilder can register it as a script class. It holds no
// data and its methods are static, so no instance is needed.
struct AnswerRecorder : Managed::Object
{
    static void OnFlag(bool value)
    {
        g_Answers->calls.push_back(value ? "flag true" : "flag false");
        g_Answers->flags.push_back(value);
    }

    // Logs just the length, which is enough to tell an empty answer from a filled one, and keeps
    // the array for closer checks. The array must not be null.
    static void OnArray(Managed::Array* array)
    {
        g_Answers->calls.push_back("array " + std::to_string(Managed::GetArrayLength(array)));
        g_Answers->lastArray = array;
    }

    // Takes its picture of the local user while the callback runs, because the order is what
    // matters: name, id and image have to be filled before the script hears the answer. It then
    // records the flag through OnFlag, so the answer appears in the log like any other.
    static void OnAuthenticated(bool value)
    {
        Impl::LocalUser* user = GameCenterPlatform::m_LocalUser;
        // The user holds the script-side texture object; this finds the native texture behind it,
        // or null, which is written as "none" below.
        auto* image =
            reinterpret_cast<Texture2D*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(user->m_Image)));
        // Gives a text such as "not authenticated name '' id '' image 76x76". The quotes make an
        // empty name visible, and a null one would read '(null)'.
        g_Answers->userSeen =
            std::string(user->m_Authenticated ? "authenticated" : "not authenticated") + " name '" +
            Text(user->m_UserName) + "' id '" + Text(user->m_ID) + "' image " +
            (image ? std::to_string(image->GetDataWidth()) + "x" + std::to_string(image->GetDataHeight()) : "none");
        OnFlag(value);
    }
};

// Registered during static initialisation, before any test runs. The names given here are the ones
// RecorderMethod searches for, so a renamed method has to change in both places.
Managed::Class* const s_AnswerRecorder =
    Managed::ClassBuilder<AnswerRecorder>("Assembly-CSharp.dll", "", "AnswerRecorder")
        .Method<&AnswerRecorder::OnFlag>("OnFlag")
        .Method<&AnswerRecorder::OnArray>("OnArray")
        .Method<&AnswerRecorder::OnAuthenticated>("OnAuthenticated")
        .Register();

// Searches the registered methods by name and gives null when there is none, so a misspelt name
// would reach NewDelegate as a null method.
const Managed::Method* RecorderMethod(const char* name)
{
    for (const Managed::Method* method : s_AnswerRecorder->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Closes the generic System.Action`1 over the argument class and binds it to a recorder method
// with a null target, as static methods need. The argument class must agree with the method's
// parameter: bool for OnFlag and OnAuthenticated, an object array for OnArray.
Managed::Delegate* Callback(const char* method, Managed::Class* argument)
{
    Managed::Class* action =
        Managed::GetGenericInstance(Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {argument});
    return Managed::NewDelegate(action, nullptr, RecorderMethod(method));
}

Managed::Delegate* FlagCallback()
{
    return Callback("OnFlag", Managed::ClassOf<bool>());
}

// The element class is plain object, so this one callback serves requests that answer with
// achievements, descriptions, users or scores: OnArray needs nothing but the length and the
// pointer.
Managed::Delegate* ArrayCallback()
{
    return Callback("OnArray", Managed::GetArrayClass(Managed::ClassOf<Managed::Object>()));
}

// The cast is unchecked and holds as long as the active platform is the Game Center one, which the
// first test below asserts.
GameCenterPlatform* Platform()
{
    return reinterpret_cast<GameCenterPlatform*>(ActivePlatform::get_Instance());
}

// Builds a managed string array in the order given. A null text becomes a null element, which lets
// a test pass an array with a hole: {"G:1", nullptr} has length 2.
Managed::ArrayOf<Managed::String*>* Strings(std::initializer_list<const char*> texts)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), static_cast<int32_t>(texts.size())));
    int32_t i = 0;
    for (const char* text : texts)
    {
        (*array)[i++] = text ? Managed::NewString(text) : nullptr;
    }
    return array;
}

// The console text written while it lives; reading it keeps the capture going.
class ReportCapture
{
public:
    // GoogleTest allows one stdout capture at a time, so two of these must not be alive together,
    // and a test using the fixture must not start a capture of its own.
    ReportCapture() { testing::internal::CaptureStdout(); }

    // The console text comes back out, so a failing test shows what was reported with its failures.
    ~ReportCapture() { fputs((m_Text + testing::internal::GetCapturedStdout()).c_str(), stdout); }

    // What was written since the last Clear.
    std::string Text()
    {
        // Fetching the captured text ends the capture, so a new one starts at once. The pieces
        // pile up in m_Text, and just the part from m_Start on is returned: after a Clear at 100
        // characters, the text begins at character 100.
        m_Text += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return m_Text.substr(m_Start);
    }

    // Goes through Text, which discards nothing, so the same message can be asked about several
    // times.
    bool Contains(const std::string& needle) { return Text().find(needle) != std::string::npos; }

    // Counts from the last Clear on, so a test can expect exactly one message per request.
    size_t Count(const std::string& needle) { return CountOccurrences(Text(), needle); }

    void Clear()
    {
        // Called for its effect: it moves pending output into m_Text first. Without it, text
        // written before the Clear would turn up after the new start. The old text stays in m_Text
        // for the destructor to print.
        Text();
        m_Start = m_Text.size();
    }

private:
    // Everything captured so far, including the part before the last Clear.
    std::string m_Text;
    // Where the visible part of m_Text begins; Clear moves it to the current end.
    size_t m_Start = 0;
};

// Each test starts signed out, with no stored callbacks and nothing counted.
class SocialPlatform : public testing::Test
{
protected:
    // The platform keeps its user, callbacks and lists in static members that outlive a test, so
    // the state is reset here rather than rebuilt. The members are constructed before this body,
    // so the console is already being captured during the reset.
    SocialPlatform()
    {
        g_Answers = &answers;
        // An answer still queued from an earlier test would otherwise be delivered to this one.
        ClearGameCenterCallbackQueue();
        // Called for its effect: the local user has to exist before the next line goes through
        // m_LocalUser.
        Platform()->get_localUser();
        GameCenterPlatform::m_LocalUser->SetAuthenticated(false);
        for (Managed::Delegate** callback :
             {&GameCenterPlatform::s_AuthenticateCallback, &GameCenterPlatform::s_FriendsCallback,
              &GameCenterPlatform::s_AchievementDescriptionLoaderCallback,
              &GameCenterPlatform::s_AchievementLoaderCallback, &GameCenterPlatform::s_ProgressCallback,
              &GameCenterPlatform::s_ScoreCallback, &GameCenterPlatform::s_ScoreLoaderCallback,
              &GameCenterPlatform::s_LeaderboardCallback, &GameCenterPlatform::s_UsersCallback,
              &GameCenterPlatform::s_ResetAchievements})
        {
            *callback = nullptr;
        }
        // Zeroed after the rest of the set-up, so that calls made by the set-up itself do not show
        // in the test's counts.
        for (std::atomic<int>& count : g_Counts)
        {
            count = 0;
        }
    }

    // Runs before the member answers is destroyed, so the pointer does not outlive what it points
    // to.
    ~SocialPlatform() override { g_Answers = nullptr; }

    // Sets the script-side flag without any sign-in at the service. Requests then pass the
    // platform's own check and go on to the native side, which still has no service and answers
    // with a failure.
    static void SignIn() { GameCenterPlatform::m_LocalUser->SetAuthenticated(true); }

    Answers answers;
    ReportCapture reports;
};

// Looks a field up by name and gives its offset in the managed class. An unknown name gives -1,
// which cannot equal a record field's expected offset of 16 or more, so a renamed field fails the
// test instead of slipping through.
int32_t ManagedOffset(Managed::Class* klass, const char* field)
{
    for (const Managed::Field* f : klass->fields)
    {
        if (f->name == field)
        {
            return f->offset;
        }
    }
    return -1;
}
} // namespace

TEST_F(SocialPlatform, SocialGivesOneLocalUserOfTheGameCenterPlatform)
{
    ILocalUser* first = VorlaEngine::Social::get_localUser();
    // Compares pointers: the second request must return the same user, not an equal one.
    EXPECT_EQ(VorlaEngine::Social::get_localUser(), first);
    ASSERT_NE(ActivePlatform::_active, nullptr);
    EXPECT_TRUE(Managed::IsInstanceOf(ActivePlatform::_active, Managed::ClassOf<GameCenterPlatform>()));
    EXPECT_EQ(VorlaEngine::Social::get_Active(), ActivePlatform::_active);
    EXPECT_FALSE(first->get_authenticated());
    // The game's achievement road: a new achievement takes its identifier through the interface.
    IAchievement* achievement = VorlaEngine::Social::CreateAchievement();
    // Written through the interface and read back through the class behind it, which checks that
    // the interface pointer and the object are one and the same.
    achievement->set_id(Managed::NewString("ACH_FIRST_WIN"));
    EXPECT_EQ(Text(reinterpret_cast<Impl::Achievement*>(achievement)->get_id()), "ACH_FIRST_WIN");
}

TEST_F(SocialPlatform, NewLeaderboardAndScoreDefaultsAndTexts)
{
    // The expectations that follow describe an untouched board. The filter is an array of length 0
    // and not null, and a local score of value 0 exists before anything is loaded.
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    auto* asInterface = reinterpret_cast<ILeaderboard*>(board);
    EXPECT_EQ(asInterface->get_range().from, 1);
    EXPECT_EQ(asInterface->get_range().count, 10);
    EXPECT_EQ(asInterface->get_userScope(), UserScope::Global);
    EXPECT_EQ(asInterface->get_timeScope(), TimeScope::AllTime);
    EXPECT_EQ(Managed::GetArrayLength(board->GetUserFilter()), 0);
    ASSERT_NE(board->get_localUserScore(), nullptr);
    EXPECT_EQ(reinterpret_cast<Impl::Score*>(board->get_localUserScore())->get_value(), 0);

    // The filter is the leaderboard's own array.
    board->SetUserFilter(Strings({"G:1", "G:2"}));
    (*board->GetUserFilter())[1] = Managed::NewString("G:9");
    EXPECT_EQ(Text((*board->GetUserFilter())[1]), "G:9");
    EXPECT_EQ(board->GetUserFilter(), board->m_UserIDs);

    // Taken before the score is made, so the score's own date must fall between this moment and
    // one second later; an exact date could not be expected.
    const Managed::DateTime before = Managed::DateTime::get_Now();
    Impl::Score* score = Impl::Score::New(Managed::NewString("board"), 5);
    // The two-argument form leaves the rank at -1 and fills the remaining texts with defaults, so
    // the formatted value is empty text rather than null.
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(Text(score->get_formattedValue()), "");
    EXPECT_EQ(Text(score->get_userID()), kDefaultUserID);
    EXPECT_LE(before.ticks, score->get_date().ticks);
    EXPECT_LT(score->get_date().ticks - before.ticks, Managed::DateTime::kTicksPerSecond);

    // 86400 seconds are one day, hence the date of 2 January 1970. The value of 5000000000 does
    // not fit in 32 bits, so the text also shows that it was not cut.
    Impl::Score* full = Impl::Score::New(Managed::NewString("high"), 5000000000LL, Managed::NewString("G:7"),
                                         GameCenter::DateFromUnixSeconds(86400), Managed::NewString("5 bn"), 3);
    EXPECT_EQ(Text(full->ToString()),
              "Rank: 3 Value: 5000000000 Category: high PlayerID: G:7 Date: 1970-01-02 00:00:00");
    board->set_id(Managed::NewString("weekly"));
    board->SetTitle(Managed::NewString("Weekly"));
    board->SetMaxRange(250);
    board->set_range(Range{11, 5});
    board->set_userScope(UserScope::FriendsOnly);
    board->set_timeScope(TimeScope::Week);
    // RangeFrom and RangeCount are the two parts of Range{11, 5}, a start and a length rather than
    // a start and an end. Scores is 0 because nothing was loaded, and UserFilter gives the number
    // of identifiers set earlier in the test.
    EXPECT_EQ(Text(board->ToString()),
              "ID: weekly Title: Weekly Loading: False RangeFrom: 11 RangeCount: 5 MaxRange: 250 "
              "Scores: 0 UserScope: FriendsOnly TimeScope: Week UserFilter: 2");
    Impl::UserProfile* profile =
        Impl::UserProfile::New(Managed::NewString("Ann"), Managed::NewString("G:1"), true, UserState::Playing, nullptr);
    // The text puts the identifier before the name, although New takes the name first.
    EXPECT_EQ(Text(profile->ToString()), "G:1 - Ann - True - Playing");
}

TEST_F(SocialPlatform, RecordsConvertAsTheNativeSideSplitThem)
{
    struct Case
    {
        int64_t value;
        int32_t low;
        int32_t high;
    };

    // The low half is the value modulo 2^32 read as signed: 3000000000 - 4294967296 = -1294967296
    // with a high half of 0, and 5000000000 - 4294967296 = 705032704 with a high half of 1. The
    // first row catches a sign-extended low half, which would turn a positive score negative.
    const Case cases[] = {
        {3000000000LL, -1294967296, 0},
        {-1, -1, -1},
        {5000000000LL, 705032704, 1},
        {0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Checks the table itself first: splitting the value must give the halves that the record
        // is then built from.
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(c.value)), c.low);
        EXPECT_EQ(static_cast<int32_t>(c.value >> 32), c.high);
        // In order: category, low half, high half, date, formatted value, player and rank. Joining
        // the halves has to give the original value back.
        GameCenter::GcScoreData record{Managed::NewString("board"), c.low, c.high, 0, nullptr, nullptr, 4};
        Impl::Score* score = record.ToScore();
        EXPECT_EQ(score->get_value(), c.value);
        EXPECT_EQ(score->get_formattedValue(), nullptr) << "null strings stay null";
        EXPECT_EQ(score->get_rank(), 4);
    }

    // A completed value of 2 still counts as true, so the conversion tests for non-zero. The last
    // value is the date in seconds, and 0 is the start of 1970.
    GameCenter::GcAchievementData epoch{Managed::NewString("a"), 50.0, 2, 0, 0};
    Impl::Achievement* achievement = epoch.ToAchievement();
    EXPECT_EQ(achievement->get_lastReportedDate().ticks, Managed::DateTime::FromCivil(1970, 1, 1, 0, 0, 0).ticks);
    EXPECT_TRUE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    GameCenter::GcAchievementData nextDay{Managed::NewString("a"), 50.0, 0, 1, 86400};
    EXPECT_EQ(nextDay.ToAchievement()->get_lastReportedDate().ticks,
              Managed::DateTime::FromCivil(1970, 1, 2, 0, 0, 0).ticks);

    // Unlike the completed flag, isFriend is true just for the value 1: the profile with 2 is no
    // friend. The record has no state field, and the profile it makes is Offline.
    GameCenter::GcUserProfileData two{Managed::NewString("B"), Managed::NewString("G:2"), 2, nullptr};
    GameCenter::GcUserProfileData one{Managed::NewString("A"), Managed::NewString("G:1"), 1, nullptr};
    EXPECT_FALSE(two.ToUserProfile()->get_isFriend());
    EXPECT_TRUE(one.ToUserProfile()->get_isFriend());
    EXPECT_EQ(one.ToUserProfile()->get_state(), UserState::Offline);

    auto* profiles = reinterpret_cast<Managed::ArrayOf<Impl::UserProfile*>*>(
        Managed::NewArray(Managed::ClassOf<Impl::UserProfile>(), 2));
    // The nearest invalid indices on each side of a two-element array. Both must be logged and
    // leave both slots null.
    for (int32_t index : {-1, 2})
    {
        SCOPED_TRACE(index);
        // Cleared on each pass, so the message logged for -1 cannot satisfy the check for 2.
        reports.Clear();
        one.AddToArray(profiles, index);
        EXPECT_TRUE(reports.Contains("Failed to store user profile"));
        EXPECT_EQ((*profiles)[0], nullptr);
        EXPECT_EQ((*profiles)[1], nullptr);
    }
    // Index 1 is the last valid one and is stored without complaint.
    one.AddToArray(profiles, 1);
    EXPECT_EQ(Text((*profiles)[1]->get_userName()), "A");
}

// The native side and the managed classes describe the same records separately, and the compiler
// cannot compare them. A field added, moved or resized on one side alone would make the other read
// the wrong bytes, so names, offsets and sizes are checked here.
TEST_F(SocialPlatform, RecordLayoutsAreTheNativeSidesAndTheRuntimes)
{
    // The classes are taken from the scripting manager's own table and not looked up afresh, so
    // the check covers the ones the native side works with.
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ASSERT_NE(common.gameCenterPlatform, nullptr);

    struct Case
    {
        Managed::Class* klass;
        const char* field;
        size_t nativeOffset;
    };

    auto* profile = reinterpret_cast<Managed::Class*>(common.gcUserProfileData);
    auto* description = reinterpret_cast<Managed::Class*>(common.gcAchievementDescriptionData);
    auto* achievement = reinterpret_cast<Managed::Class*>(common.gcAchievementData);
    auto* score = reinterpret_cast<Managed::Class*>(common.gcScoreData);
    // Stops the test here if a class is missing, since the loops below read its fields through the
    // pointer.
    ASSERT_TRUE(profile && description && achievement && score);
    // Native structs are named with a leading :: because the managed records in the GameCenter
    // namespace share their names. The last row differs: its constant is already a managed offset,
    // so 16 is taken off to cancel the 16 that the loop adds.
    const Case cases[] = {
        {profile, "userName", offsetof(::GcUserProfileData, userName)},
        {profile, "userID", offsetof(::GcUserProfileData, userID)},
        {profile, "isFriend", offsetof(::GcUserProfileData, isFriend)},
        {profile, "image", offsetof(::GcUserProfileData, image)},
        {description, "m_Identifier", offsetof(::GcAchievementDescriptionData, m_Identifier)},
        {description, "m_Title", offsetof(::GcAchievementDescriptionData, m_Title)},
        {description, "m_Image", offsetof(::GcAchievementDescriptionData, m_Image)},
        {description, "m_AchievedDescription", offsetof(::GcAchievementDescriptionData, m_AchievedDescription)},
        {description, "m_UnachievedDescription", offsetof(::GcAchievementDescriptionData, m_UnachievedDescription)},
        {description, "m_Hidden", offsetof(::GcAchievementDescriptionData, m_Hidden)},
        {description, "m_Points", offsetof(::GcAchievementDescriptionData, m_Points)},
        {achievement, "m_Identifier", offsetof(::GcAchievementData, m_Identifier)},
        {achievement, "m_PercentCompleted", offsetof(::GcAchievementData, m_PercentCompleted)},
        {achievement, "m_Completed", offsetof(::GcAchievementData, m_Completed)},
        {achievement, "m_Hidden", offsetof(::GcAchievementData, m_Hidden)},
        {achievement, "m_LastReportedDate", offsetof(::GcAchievementData, m_LastReportedDate)},
        {score, "m_Category", offsetof(::GcScoreData, m_Category)},
        {score, "m_ValueLow", offsetof(::GcScoreData, m_ValueLow)},
        {score, "m_ValueHigh", offsetof(::GcScoreData, m_ValueHigh)},
        {score, "m_Date", offsetof(::GcScoreData, m_Date)},
        {score, "m_FormattedValue", offsetof(::GcScoreData, m_FormattedValue)},
        {score, "m_PlayerID", offsetof(::GcScoreData, m_PlayerID)},
        {score, "m_Rank", offsetof(::GcScoreData, m_Rank)},
        {Managed::ClassOf<GcLeaderboard>(), "m_InternalLeaderboard", kGcLeaderboardInternalOffset - 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        // A field in the managed class lies 16 bytes further on than in the native struct: native
        // offset 8 must appear as 24.
        EXPECT_EQ(ManagedOffset(c.klass, c.field), static_cast<int32_t>(c.nativeOffset) + 16);
    }
    // Equal offsets do not prove equal sizes, since padding at the end may differ. In an array of
    // records such a difference would shift every element after the first. These are plain value
    // sizes, so no 16 is added.
    EXPECT_EQ(profile->valueSize, static_cast<int32_t>(sizeof(::GcUserProfileData)));
    EXPECT_EQ(description->valueSize, static_cast<int32_t>(sizeof(::GcAchievementDescriptionData)));
    EXPECT_EQ(achievement->valueSize, static_cast<int32_t>(sizeof(::GcAchievementData)));
    EXPECT_EQ(score->valueSize, static_cast<int32_t>(sizeof(::GcScoreData)));
}

TEST_F(SocialPlatform, AuthenticateWithoutTheServiceAnswersFalseBeforeItReturnsWithTheUserFilled)
{
    ILocalUser* user = VorlaEngine::Social::get_localUser();
    // The queue is not processed in this test, so an answer in the list right after this line must
    // have been given inside Authenticate itself.
    user->Authenticate(Callback("OnAuthenticated", Managed::ClassOf<bool>()));
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"flag false"}));
    // Even after a failure the callback finds empty texts rather than null ones and a placeholder
    // image of 76 by 76.
    EXPECT_EQ(answers.userSeen, "not authenticated name '' id '' image 76x76");
    // Each placeholder is a new texture while nobody is signed in.
    EXPECT_NE(GameCenterLocalPlayer::Get().GetUserImage(), GameCenterLocalPlayer::Get().GetUserImage());
}

TEST_F(SocialPlatform, RequestsBeforeSignInAnswerAtOnceWithoutAnInternalCall)
{
    GameCenterPlatform* platform = Platform();
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    // The two LoadScores forms answer differently: the one taking a category gives an array, the
    // one taking a board gives a flag. That is why four arrays and three flags are expected, in
    // the order of the requests.
    platform->LoadAchievements(ArrayCallback());
    platform->LoadAchievementDescriptions(ArrayCallback());
    platform->LoadUsers(Strings({"G:1"}), ArrayCallback());
    platform->LoadScores(Managed::NewString("board"), ArrayCallback());
    platform->LoadScores(reinterpret_cast<ILeaderboard*>(board), FlagCallback());
    platform->ReportProgress(Managed::NewString("a"), 100.0, FlagCallback());
    platform->ReportScore(10, Managed::NewString("board"), FlagCallback());
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"array 0", "array 0", "array 0", "array 0", "flag false",
                                                       "flag false", "flag false"}));
    // One message for each of the seven requests above.
    EXPECT_EQ(reports.Count(kNotAuthenticatedMessage), 7u);
    EXPECT_FALSE(platform->GetLoading(reinterpret_cast<ILeaderboard*>(board)));
    // Only the authentication query ran.
    EXPECT_EQ(Total(), g_Counts[kAuthenticated]);

    // A null callback is skipped; the message is still logged.
    reports.Clear();
    EXPECT_NO_THROW(platform->LoadAchievements(nullptr));
    EXPECT_NO_THROW(platform->ReportScore(1, nullptr, nullptr));
    EXPECT_EQ(reports.Count(kNotAuthenticatedMessage), 2u);

    // The reset asks for no sign-in and reaches the native side, which answers a failure.
    GameCenterPlatform::ResetAllAchievements(FlagCallback());
    // The counter proves that the call went through, which the flag alone could not: a request
    // refused for lack of a sign-in answers with the same false.
    EXPECT_EQ(g_Counts[kResetAll], 1);
    EXPECT_EQ(answers.calls.back(), "flag false");
}

TEST_F(SocialPlatform, SignedInRequestsReachTheNativeSideAndTakeItsFailurePaths)
{
    // Has to come before the requests; without it each guarded one would end at the sign-in check
    // and its counter would stay at 0.
    SignIn();
    GameCenterPlatform* platform = Platform();
    platform->LoadAchievements(ArrayCallback());
    platform->LoadAchievementDescriptions(ArrayCallback());
    platform->ReportProgress(Managed::NewString("a"), 100.0, FlagCallback());
    platform->ReportScore(10, Managed::NewString("board"), FlagCallback());
    platform->LoadScores(Managed::NewString("board"), ArrayCallback());
    platform->LoadFriends(nullptr, FlagCallback());
    // A users load without identifiers ends in a later frame, keeping the list.
    GameCenterPlatform::ClearUsers(0);
    // Its answer is missing from the list checked next and arrives when the queue is processed.
    // The list was emptied just before, so keeping it gives "array 0".
    platform->LoadUsers(nullptr, ArrayCallback());
    EXPECT_EQ(answers.calls,
              (std::vector<std::string>{"array 0", "array 0", "flag false", "flag false", "array 0", "flag false"}));
    // Stands in for the later frame: the queued users answer is delivered here.
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(answers.calls.back(), "array 0");
    // Each request made exactly one native call, so none was refused early and none was repeated.
    for (CallIndex index :
         {kLoadAchievements, kLoadDescriptions, kReportProgress, kReportScore, kLoadTopScore, kLoadUsers, kLoadFriends})
    {
        EXPECT_EQ(g_Counts[index], 1) << index;
    }
    EXPECT_TRUE(reports.Contains("Failed to load achievements "));
    EXPECT_TRUE(reports.Contains("Failed to load achievement descriptions "));
    EXPECT_TRUE(reports.Contains("Failed to load scores "));
    EXPECT_TRUE(reports.Contains(kNoDescriptionsMessage));
    EXPECT_TRUE(reports.Contains(kNoAchievementsMessage));
    // The views have nothing to show and raise nothing.
    platform->ShowAchievementsUI();
    platform->ShowLeaderboardUI();
    GameCenterPlatform::ShowLeaderboardUI(nullptr, TimeScope::Week);
    GameCenterPlatform::ShowDefaultAchievementCompletionBanner(true);
    EXPECT_TRUE(GetGameCenterDefaultAchievementBanner());
    GameCenterPlatform::ShowDefaultAchievementCompletionBanner(false);
    // One call each for the achievements view, the general leaderboard view and the specific one,
    // plus two for the banner switched on and off: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(g_Counts[kShowAchievements] + g_Counts[kShowBoards] + g_Counts[kShowBoard] + g_Counts[kShowBanner], 5);
}

TEST_F(SocialPlatform, FriendsAnswersRefillOneArrayThatTheLocalUserShares)
{
    // This test plays the native side: it stores the callback directly and then calls the same
    // clear, set and trigger steps in the order an answer arrives.
    GameCenterPlatform::s_FriendsCallback = FlagCallback();
    Managed::ArrayOf<Impl::UserProfile*>* first = nullptr;
    for (const char* load : {"first", "second"})
    {
        SCOPED_TRACE(load);
        // Prepares a list of three before the slots are filled. On the second pass the length is
        // unchanged, so the existing array is used again.
        GameCenterPlatform::ClearFriends(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            const std::string name = std::string(load) + std::to_string(i);
            GameCenterPlatform::SetFriends(
                GameCenter::GcUserProfileData{Managed::NewString(name), Managed::NewString("G:" + name), 1, nullptr},
                i);
        }
        // The argument is a number and not a bool; 1 reaches the callback as true.
        GameCenterPlatform::TriggerFriendsCallbackWrapper(1);
        // Remembers the array of the first pass, for the identity check after the second.
        first = first ? first : GameCenterPlatform::s_friends;
    }
    EXPECT_EQ(GameCenterPlatform::s_friends, first);
    // The array kept from the first pass holds the names of the second, so it was refilled in
    // place; a script that held on to it sees the new friends.
    EXPECT_EQ(Text((*first)[2]->get_userName()), "second2");
    // The local user shares the list instead of copying it, so a refill reaches the user without
    // another step.
    EXPECT_EQ(reinterpret_cast<void*>(GameCenterPlatform::m_LocalUser->get_friends()), reinterpret_cast<void*>(first));
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"flag true", "flag true"}));

    // An image index outside the list is logged and changes nothing.
    GameCenterPlatform::SetFriendImage(nullptr, 3);
    EXPECT_TRUE(reports.Contains("Failed to set user image 3"));
    GameCenterPlatform::ClearFriends(2);
    // A different length cannot reuse the array, so a new one takes its place.
    EXPECT_NE(GameCenterPlatform::s_friends, first);
}

TEST_F(SocialPlatform, LeaderboardLoadsPassRangeAndScopesOrTheFilterAndKeepOneEntryPerBoard)
{
    SignIn();
    GameCenterPlatform* platform = Platform();
    Impl::Leaderboard* plain = Impl::Leaderboard::New();
    // A null identifier is deliberate: further down it has to arrive at the native board as empty
    // text.
    plain->set_id(nullptr);
    plain->set_range(Range{5, 20});
    plain->set_userScope(UserScope::FriendsOnly);
    plain->set_timeScope(TimeScope::Today);
    // The board list is static and may hold entries from earlier tests, so the counts below are
    // relative to this one.
    const int32_t boardsBefore = GameCenterPlatform::m_GcBoards->Count();
    platform->LoadScores(reinterpret_cast<ILeaderboard*>(plain), FlagCallback());
    // A board without a user filter goes through the load that passes range and scopes; the load
    // with users stays untouched.
    EXPECT_EQ(g_Counts[kBoardLoad], 1);
    EXPECT_EQ(g_Counts[kBoardLoadWithUsers], 0);
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"flag false"}));
    // A new entry is appended, so it is the last one. The pointer is kept to see what happens to
    // it on the next load.
    GcLeaderboard* entry = (*GameCenterPlatform::m_GcBoards)[GameCenterPlatform::m_GcBoards->Count() - 1];
    ASSERT_NE(entry->m_InternalLeaderboard, nullptr);
    EXPECT_EQ(static_cast<NativeGcLeaderboard*>(entry->m_InternalLeaderboard)->GetCategory(), "")
        << "a null category arrives as empty text";
    EXPECT_FALSE(platform->GetLoading(reinterpret_cast<ILeaderboard*>(plain)));

    // Loading the same board again replaces its entry.
    platform->LoadScores(reinterpret_cast<ILeaderboard*>(plain), FlagCallback());
    // Two loads, one entry: the count has grown by one since the start, not by two. The old entry
    // object is still readable, but its native pointer was cleared when it was replaced.
    EXPECT_EQ(GameCenterPlatform::m_GcBoards->Count(), boardsBefore + 1);
    EXPECT_EQ(entry->m_InternalLeaderboard, nullptr) << "the replaced entry is disposed";

    Impl::Leaderboard* filtered = Impl::Leaderboard::New();
    filtered->set_id(Managed::NewString("weekly"));
    filtered->set_timeScope(TimeScope::Week);
    // A non-empty filter selects the load with users. Its null element must keep its place and
    // arrive as empty text, so the native list still has two identifiers.
    filtered->SetUserFilter(Strings({"G:1", nullptr}));
    platform->LoadScores(reinterpret_cast<ILeaderboard*>(filtered), FlagCallback());
    EXPECT_EQ(g_Counts[kBoardLoadWithUsers], 1);
    GcLeaderboard* withUsers = (*GameCenterPlatform::m_GcBoards)[GameCenterPlatform::m_GcBoards->Count() - 1];
    auto* native = static_cast<NativeGcLeaderboard*>(withUsers->m_InternalLeaderboard);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetPlayerIDs(), (std::vector<EngineString>{"G:1", ""}));
    EXPECT_EQ(native->GetCategory(), "weekly");
    EXPECT_EQ(GameCenterPlatform::m_GcBoards->Count(), boardsBefore + 2);

    // Disposing twice is harmless; the finaliser's road is the same call.
    withUsers->Dispose();
    // The first Dispose clears the native pointer, and the second finds it null and has nothing
    // left to release.
    withUsers->Dispose();
    EXPECT_EQ(withUsers->m_InternalLeaderboard, nullptr);

    // Another kind of leaderboard is refused with the invalid-cast error.
    EXPECT_THROW(platform->LoadScores(reinterpret_cast<ILeaderboard*>(Impl::Score::New(nullptr, 1)), FlagCallback()),
                 Managed::ManagedException);
}

TEST_F(SocialPlatform, AnswersOfTheNativeSide)
{
    // Descriptions: an empty cache is logged and still handed over; a bad index is logged and ignored.
    GameCenterPlatform::s_AchievementDescriptionLoaderCallback = ArrayCallback();
    // Leaves a cache of length 0, the empty case that the trigger below must still answer.
    GameCenterPlatform::ClearAchievementDescriptions(0);
    GameCenterPlatform::TriggerAchievementDescriptionCallback();
    EXPECT_TRUE(reports.Contains(kNoDescriptionsMessage));
    // Compares pointers: the callback receives the cache itself and not a copy.
    EXPECT_EQ(answers.lastArray, reinterpret_cast<Managed::Array*>(GameCenterPlatform::s_adCache));
    // Makes room for one description, so index 1 is the first invalid one and index 0 the single
    // valid one.
    GameCenterPlatform::ClearAchievementDescriptions(1);
    // In order: identifier, title, image, achieved text, unachieved text, hidden flag and points.
    // The text checked below puts the points before the hidden flag.
    GameCenter::GcAchievementDescriptionData data{Managed::NewString("d"),
                                                  Managed::NewString("Title"),
                                                  nullptr,
                                                  Managed::NewString("done"),
                                                  Managed::NewString("todo"),
                                                  1,
                                                  25};
    EXPECT_NO_THROW(GameCenterPlatform::SetAchievementDescription(data, 1));
    EXPECT_TRUE(reports.Contains("Failed to store achievement description 1"));
    GameCenterPlatform::SetAchievementDescription(data, 0);
    GameCenterPlatform::SetAchievementDescriptionImage(nullptr, -1);
    EXPECT_TRUE(reports.Contains("Failed to set achievement description image -1"));
    Impl::AchievementDescription* stored = (*GameCenterPlatform::s_adCache)[0];
    EXPECT_EQ(Text(stored->ToString()), "d - Title - done - todo - 25 - True");

    // Achievements and scores become the social classes, in order.
    GameCenterPlatform::s_AchievementLoaderCallback = ArrayCallback();
    // Only the second record is filled, so the conversion also has to cope with a record left at
    // its initial zeros, and the filled one must come out at the same index.
    auto* achievements = reinterpret_cast<Managed::ArrayOf<GameCenter::GcAchievementData>*>(
        Managed::NewArray(Managed::ClassOf<GameCenter::GcAchievementData>(), 2));
    (*achievements)[1] = GameCenter::GcAchievementData{Managed::NewString("second"), 40.0, 0, 0, 60};
    GameCenterPlatform::AchievementCallbackWrapper(achievements);
    auto* made = reinterpret_cast<Managed::ArrayOf<Impl::Achievement*>*>(answers.lastArray);
    ASSERT_EQ(made->Length(), 2);
    // 60 seconds after the start of 1970 is one minute past midnight.
    EXPECT_EQ(Text((*made)[1]->ToString()), "second - 40 - False - False - 1970-01-01 00:01:00");

    GameCenterPlatform::s_ScoreLoaderCallback = ArrayCallback();
    auto* scores = reinterpret_cast<Managed::ArrayOf<GameCenter::GcScoreData>*>(
        Managed::NewArray(Managed::ClassOf<GameCenter::GcScoreData>(), 1));
    (*scores)[0] = GameCenter::GcScoreData{Managed::NewString("b"), 705032704, 1, 0, nullptr, nullptr, 1};
    // The record holds 5000000000 in halves, 1 * 4294967296 + 705032704, so the value read back
    // proves that the loader joins them.
    GameCenterPlatform::ScoreLoaderCallbackWrapper(scores);
    EXPECT_EQ(reinterpret_cast<Managed::ArrayOf<Impl::Score*>*>(answers.lastArray)->operator[](0)->get_value(),
              5000000000LL);

    // The board's fillers reach its leaderboard; without one they do nothing.
    Impl::Leaderboard* board = Impl::Leaderboard::New();
    // The entry is tied to the board it is created with, and the setters below pass their data on
    // to it; the checks therefore read the board and not the entry.
    GcLeaderboard* gcBoard = GcLeaderboard::New(board);
    gcBoard->SetScores(scores);
    // Takes a single record, which is converted like those in the array and replaces the board's
    // local score.
    gcBoard->SetLocalScore((*scores)[0]);
    gcBoard->SetMaxRange(99);
    gcBoard->SetTitle(Managed::NewString("Best"));
    EXPECT_EQ(Managed::GetArrayLength(board->get_scores()), 1);
    EXPECT_EQ(reinterpret_cast<Impl::Score*>(board->get_localUserScore())->get_value(), 5000000000LL);
    EXPECT_EQ(board->get_maxRange(), 99u);
    EXPECT_EQ(Text(board->get_title()), "Best");
    // An entry without a board, to show that the setters check for one before passing anything on.
    GcLeaderboard* orphan = GcLeaderboard::New(nullptr);
    EXPECT_NO_THROW(orphan->SetScores(scores));
    EXPECT_NO_THROW(orphan->SetTitle(nullptr));

    // Answers without a stored callback are dropped.
    EXPECT_NO_THROW(GameCenterPlatform::ProgressCallbackWrapper(true));
    EXPECT_NO_THROW(GameCenterPlatform::TriggerUsersCallbackWrapper());
}

TEST_F(SocialPlatform, EveryInternalCallSignatureResolves)
{
    // These names carry their parameter lists, while CountingCalls registered the bare ones, so
    // the lookup has to cope with both forms. For the board calls the list leaves out the object
    // itself: Loading() takes no listed parameter, though its native function receives one
    // pointer.
    const char* const signatures[] = {
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[])",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System."
        "Double)",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System."
        "Boolean)",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
        "VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String,"
        "System.Int32)",
        "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System."
        "Int32,System.Int32,System.Int32)",
        "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,System.Int32,"
        "System.String[])",
        "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
        "VorlaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
        "VorlaEngine.Cursor::set_visible(System.Boolean)",
        "VorlaEngine.Cursor::set_lockState(VorlaEngine.CursorLockMode)",
    };
    for (const char* signature : signatures)
    {
        SCOPED_TRACE(signature);
        EXPECT_NE(Managed::ResolveInternalCall(signature), nullptr);
    }
    // A string result is never null, and the cursor calls are accepted and dropped.
    auto userName = reinterpret_cast<ScriptingStringPtr (*)()>(
        Managed::ResolveInternalCall("VorlaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName"));
    // Calls the native function directly, without the platform class in between. Nobody is signed
    // in, so the name is empty text.
    ScriptingStringPtr name = userName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ScriptingStringToEngineString(name), "");
    EXPECT_NO_THROW(VorlaEngine::Cursor::set_visible(false));
    EXPECT_NO_THROW(VorlaEngine::Cursor::set_lockState(VorlaEngine::CursorLockMode::Locked));
}

TEST_F(SocialPlatform, StartUpFindsTheGameCenterClasses)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    EXPECT_NE(common.gameCenterPlatform, nullptr);
    EXPECT_NE(common.gcAchievementData, nullptr);
    EXPECT_NE(common.gcAchievementDescriptionData, nullptr);
    EXPECT_NE(common.gcScoreData, nullptr);
    EXPECT_NE(common.gcUserProfileData, nullptr);
    // The reports gathered during set-up must not mention this namespace either, so start-up had
    // no complaint about these classes.
    EXPECT_EQ(TestSetup::ScriptingManager::Reports().find("SocialPlatforms.GameCenter"), std::string::npos);
}
