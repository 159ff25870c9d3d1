// The social platform's answers over arbitrary records: user profiles, achievement descriptions,
// achievements and scores with strings of arbitrary bytes and any integers, at arbitrary sizes and
// indices. No answer crashes, lets a managed exception out or writes outside its array, and every
// converted score is its record's two halves joined.
//
// Input, repeated: an operation byte, a size or index (2 bytes, signed), then for the records that
// operation takes a count byte and per record its integers (4 bytes each) and texts (a length byte
// and that many bytes).
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using namespace VorlaEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;

// Holds the array most recently passed to OnArray, which has no other way to hand it back to Step.
// It outlives a step, so a reader must clear it before the call whose answer it wants.
Managed::Array* g_LastAnswer = nullptr;

struct AnswerSink : Managed::Object
{
    static void OnArray(Managed::Array* array) { g_LastAnswer = array; }
};

// OnArray is the sole method registered here, so it sits at methods[0], the slot ArraySink binds.
// A method registered ahead of it would shift that index.
Managed::Class* const s_AnswerSink = Managed::ClassBuilder<AnswerSink>("Assembly-CSharp.dll", "", "GcAnswerSink")
                                         .Method<&AnswerSink::OnArray>("OnArray")
                                         .Register();

// Closes Action`1 over an array of Object and binds it to OnArray. The target is null because
// OnArray is static.
Managed::Delegate* ArraySink()
{
    Managed::Class* action =
        Managed::GetGenericInstance(Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"),
                                    {Managed::GetArrayClass(Managed::ClassOf<Managed::Object>())});
    return Managed::NewDelegate(action, nullptr, s_AnswerSink->methods[0]);
}

Managed::String* Text(FuzzInput& in)
{
    const uint32_t length = in.Read(1);
    // Length byte 255 stands for a null string, while 0 gives an empty one, so records carry both
    // cases. Lengths 1 to 254 take that many bytes as they come, including zero bytes and
    // malformed UTF-8.
    if (length == 255)
    {
        return nullptr;
    }
    std::string bytes;
    for (uint32_t i = 0; i < length; ++i)
    {
        bytes.push_back(static_cast<char>(in.Read(1)));
    }
    return Managed::NewString(bytes);
}

int32_t Int(FuzzInput& in)
{
    return static_cast<int32_t>(in.Read(4));
}

// The order of these statements is the input layout of a score. Moving one changes what saved
// inputs mean.
GameCenter::GcScoreData Score(FuzzInput& in)
{
    GameCenter::GcScoreData record{};
    record.m_Category = Text(in);
    record.m_ValueLow = Int(in);
    record.m_ValueHigh = Int(in);
    record.m_Date = Int(in);
    record.m_FormattedValue = Text(in);
    record.m_PlayerID = Text(in);
    record.m_Rank = Int(in);
    return record;
}

template <class Record>
Managed::ArrayOf<Record>* Records(FuzzInput& in, Record (*read)(FuzzInput&))
{
    // Keeps the count between 0 and 16, so empty arrays occur too: a count byte of 20 gives 3
    // records, and 17 gives none.
    const int32_t count = static_cast<int32_t>(in.Read(1) % 17);
    auto* array = reinterpret_cast<Managed::ArrayOf<Record>*>(Managed::NewArray(Managed::ClassOf<Record>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        (*array)[i] = read(in);
    }
    return array;
}

GameCenter::GcAchievementData Achievement(FuzzInput& in)
{
    GameCenter::GcAchievementData record{};
    record.m_Identifier = Text(in);
    const uint64_t bits = uint64_t(in.Read(4)) | uint64_t(in.Read(4)) << 32;
    static_assert(sizeof(double) == sizeof(bits));
    // Copies the bit pattern instead of converting a number, so NaN, infinities and negative
    // percentages all reach the platform code.
    __builtin_memcpy(&record.m_PercentCompleted, &bits, sizeof(bits));
    record.m_Completed = Int(in);
    record.m_Hidden = Int(in);
    record.m_LastReportedDate = Int(in);
    return record;
}

GameCenter::GcUserProfileData Profile(FuzzInput& in)
{
    GameCenter::GcUserProfileData record{};
    record.userName = Text(in);
    record.userID = Text(in);
    record.isFriend = Int(in);
    return record;
}

GameCenter::GcAchievementDescriptionData Description(FuzzInput& in)
{
    GameCenter::GcAchievementDescriptionData record{};
    record.m_Identifier = Text(in);
    record.m_Title = Text(in);
    record.m_AchievedDescription = Text(in);
    record.m_UnachievedDescription = Text(in);
    record.m_Hidden = Int(in);
    record.m_Points = Int(in);
    return record;
}

// Computes the expected value independently of the code under test. Going through uint32_t stops a
// negative low half from sign-extending over the high half: high 1 and low -1 join to 8589934591,
// where a plain widening of low would give -1.
int64_t Joined(const GameCenter::GcScoreData& record)
{
    return static_cast<int64_t>(uint64_t(uint32_t(record.m_ValueHigh)) << 32 | uint32_t(record.m_ValueLow));
}

void CheckScores(Managed::ArrayOf<GameCenter::GcScoreData>* records, Managed::Array* answer)
{
    auto* scores = reinterpret_cast<Managed::ArrayOf<Impl::Score*>*>(answer);
    // Lengths are compared first, so the loop below can index both arrays by the records' length.
    if (Managed::GetArrayLength(answer) != records->Length())
    {
        std::abort();
    }
    for (int32_t i = 0; i < records->Length(); ++i)
    {
        // Compares slot by slot, so the answer must keep the records' order as well as their
        // values.
        if ((*scores)[i]->get_value() != Joined((*records)[i]))
        {
            std::abort();
        }
    }
}

// Operations 0 to 8 have their own case and 9 falls to the default, so byte 19 also lands there. A
// new case needs the modulus raised, which remaps existing inputs.
void Step(FuzzInput& in, uint32_t op, int32_t number)
{
    switch (op % 10)
    {
        case 0:
            // The remainder keeps the sign, so sizes run from -63 to 63: -70 becomes -6. Negative
            // sizes are still tried, while large ones can't ask for huge arrays.
            GameCenterPlatform::ClearFriends(number % 64);
            break;
        case 1:
            // Here the number is an index and stays unreduced, so it can be negative or far past
            // the end of the array that an earlier step sized.
            GameCenterPlatform::SetFriends(Profile(in), number);
            break;
        case 2:
            GameCenterPlatform::ClearUsers(number % 64);
            break;
        case 3:
            GameCenterPlatform::SetUser(Profile(in), number);
            break;
        case 4:
            GameCenterPlatform::ClearAchievementDescriptions(number % 64);
            break;
        case 5:
            GameCenterPlatform::SetAchievementDescription(Description(in), number);
            GameCenterPlatform::SetAchievementDescriptionImage(nullptr, number);
            break;
        case 6:
            GameCenterPlatform::AchievementCallbackWrapper(Records(in, &Achievement));
            break;
        case 7:
        {
            auto* records = Records(in, &Score);
            // Cleared so that an array left by an earlier step can't pass for this call's answer.
            g_LastAnswer = nullptr;
            GameCenterPlatform::ScoreLoaderCallbackWrapper(records);
            CheckScores(records, g_LastAnswer);
            break;
        }
        case 8:
        {
            auto* records = Records(in, &Score);
            Impl::Leaderboard* board = Impl::Leaderboard::New();
            // Takes the other route to converted scores: they are read back from the board itself,
            // with no callback involved.
            GameCenter::GcLeaderboard::New(board)->SetScores(records);
            CheckScores(records, board->get_scores());
            break;
        }
        // These calls take no records, so the step reads nothing more from the input.
        default:
            GameCenterPlatform::SetFriendImage(nullptr, number);
            GameCenterPlatform::TriggerFriendsCallbackWrapper(number);
            GameCenterPlatform::TriggerAchievementDescriptionCallback();
            GameCenterPlatform::TriggerUsersCallbackWrapper();
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    const char* args[] = {""};
    return CreateScriptingRootDomain("Managed", "Managed", 1, args) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // Runs for every input and before the four assignments, so whatever it stores in those fields
    // is replaced by the sinks.
    GameCenterPlatform::StaticConstructor();
    GameCenterPlatform::s_AchievementLoaderCallback = ArraySink();
    GameCenterPlatform::s_ScoreLoaderCallback = ArraySink();
    GameCenterPlatform::s_UsersCallback = ArraySink();
    GameCenterPlatform::s_AchievementDescriptionLoaderCallback = ArraySink();
    size_t left = 0;
    // Rest fills left before it is compared, so the order of the two tests matters. One remaining
    // byte is enough to start a step, and the cap of 64 bounds the time a long input can take.
    for (int steps = 0; in.Rest(left) && left > 0 && steps < 64; ++steps)
    {
        const uint32_t op = in.Read(1);
        // The int16_t cast makes the two bytes signed: 0xFFFF becomes -1 instead of 65535. Without
        // it no step would see a negative size or index.
        const int32_t number = static_cast<int16_t>(in.Read(2));
        try
        {
            Step(in, op, number);
        }
        catch (const Managed::ManagedException&)
        {
            // Every answer takes outside records without raising into the native side.
            std::abort();
        }
    }
    // Comes after the loop, when no step is still using the records and strings it allocated.
    CollectManagedGarbageEvery(256);
    return 0;
}
