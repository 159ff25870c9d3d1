#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/SocialPlatforms/SocialInterfaces.h"

#include <cstdint>

// The classes of VorlaEngine.SocialPlatforms.Impl that every platform answer is made of: plain
// holders that the platform fills through their setters and scripts read through their getters.
namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

namespace VorlaEngine::SocialPlatforms
{
// The identifier a new profile carries: no player of the game service has it, so a local user that
// still carries it has not been filled yet.
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kDefaultUserName = "Unknown player";
inline constexpr const char* kDefaultAchievementID = "unknown-achievement";
inline constexpr const char* kDefaultLeaderboardText = "unknown-leaderboard";

// C#'s texts of a bool and a date-time ("yyyy-MM-dd HH:mm:ss").
const char* BoolText(bool value);
void AppendDateText(char* out, size_t size, Managed::DateTime date);
} // namespace VorlaEngine::SocialPlatforms

namespace VorlaEngine::SocialPlatforms::Impl
{
class UserProfile : public Managed::ScriptObject
{
public:
    Managed::String* m_UserName;
    Managed::String* m_ID;
    bool m_IsFriend;
    UserState m_State;
    Texture2D* m_Image;

    // The default texts, not a friend, offline, a new 32 x 32 texture.
    static void Construct(UserProfile* self);
    static void Construct(UserProfile* self, Managed::String* name, Managed::String* id, bool isFriend, UserState state,
                          Texture2D* image);
    static UserProfile* New(Managed::String* name, Managed::String* id, bool isFriend, UserState state,
                            Texture2D* image);

    // Identifier, user name, friend flag and state.
    virtual Managed::String* ToString();

    virtual Managed::String* get_userName() { return m_UserName; }

    virtual Managed::String* get_id() { return m_ID; }

    virtual bool get_isFriend() { return m_IsFriend; }

    virtual UserState get_state() { return m_State; }

    Texture2D* get_image() const { return m_Image; }

    void SetUserName(Managed::String* name) { m_UserName = name; }

    void SetUserID(Managed::String* id) { m_ID = id; }

    void SetImage(Texture2D* image) { m_Image = image; }
};

class LocalUser : public UserProfile
{
public:
    Managed::ArrayOf<IUserProfile*>* m_Friends;
    bool m_Authenticated;
    bool m_Underage;

    static void Construct(LocalUser* self);
    static LocalUser* New();

    // Authenticates through the active platform.
    virtual void Authenticate(Managed::Delegate* callback);

    virtual bool get_authenticated() { return m_Authenticated; }

    Managed::ArrayOf<IUserProfile*>* get_friends() const { return m_Friends; }

    bool get_underage() const { return m_Underage; }

    void SetFriends(Managed::ArrayOf<IUserProfile*>* friends) { m_Friends = friends; }

    void SetAuthenticated(bool value) { m_Authenticated = value; }

    void SetUnderage(bool value) { m_Underage = value; }
};

class Achievement : public Managed::ScriptObject
{
public:
    bool m_Completed;
    bool m_Hidden;
    Managed::DateTime m_LastReportedDate;
    Managed::String* id;
    double percentCompleted;

    static void Construct(Achievement* self, Managed::String* id, double percentCompleted, bool completed, bool hidden,
                          Managed::DateTime lastReportedDate);
    // Not completed, not hidden, reported at the smallest date.
    static void Construct(Achievement* self, Managed::String* id, double percent);
    static void Construct(Achievement* self);
    static Achievement* New(Managed::String* id, double percentCompleted, bool completed, bool hidden,
                            Managed::DateTime lastReportedDate);

    // Identifier, percentage, completed, hidden and last reported date.
    virtual Managed::String* ToString();

    virtual void set_id(Managed::String* value) { id = value; }

    virtual Managed::String* get_id() { return id; }

    virtual double get_percentCompleted() { return percentCompleted; }

    virtual void set_percentCompleted(double value) { percentCompleted = value; }

    virtual bool get_completed() { return m_Completed; }

    virtual bool get_hidden() { return m_Hidden; }

    virtual Managed::DateTime get_lastReportedDate() { return m_LastReportedDate; }
};

class AchievementDescription : public Managed::ScriptObject
{
public:
    Managed::String* m_Title;
    Texture2D* m_Image;
    Managed::String* m_AchievedDescription;
    Managed::String* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    Managed::String* id;

    static void Construct(AchievementDescription* self, Managed::String* id, Managed::String* title, Texture2D* image,
                          Managed::String* achievedDescription, Managed::String* unachievedDescription, bool hidden,
                          int32_t points);
    static AchievementDescription* New(Managed::String* id, Managed::String* title, Texture2D* image,
                                       Managed::String* achievedDescription, Managed::String* unachievedDescription,
                                       bool hidden, int32_t points);

    // Identifier, title, achieved and unachieved descriptions, points and hidden.
    virtual Managed::String* ToString();

    virtual Managed::String* get_id() { return id; }

    virtual void set_id(Managed::String* value) { id = value; }

    virtual Managed::String* get_title() { return m_Title; }

    virtual Managed::String* get_achievedDescription() { return m_AchievedDescription; }

    virtual Managed::String* get_unachievedDescription() { return m_UnachievedDescription; }

    virtual bool get_hidden() { return m_Hidden; }

    virtual int32_t get_points() { return m_Points; }

    Texture2D* get_image() const { return m_Image; }

    void SetImage(Texture2D* image) { m_Image = image; }
};

class Score : public Managed::ScriptObject
{
public:
    Managed::DateTime m_Date;
    Managed::String* m_FormattedValue;
    Managed::String* m_UserID;
    int32_t m_Rank;
    Managed::String* leaderboardID;
    int64_t value;

    static void Construct(Score* self, Managed::String* leaderboardID, int64_t value, Managed::String* userID,
                          Managed::DateTime date, Managed::String* formattedValue, int32_t rank);
    // The default identifier, now, no formatted value, rank -1.
    static void Construct(Score* self, Managed::String* leaderboardID, int64_t value);
    static Score* New(Managed::String* leaderboardID, int64_t value, Managed::String* userID, Managed::DateTime date,
                      Managed::String* formattedValue, int32_t rank);
    static Score* New(Managed::String* leaderboardID, int64_t value);

    // Rank, value, leaderboard identifier, user identifier and date, each after its label.
    virtual Managed::String* ToString();

    virtual Managed::String* get_leaderboardID() { return leaderboardID; }

    virtual void set_leaderboardID(Managed::String* id) { leaderboardID = id; }

    virtual int64_t get_value() { return value; }

    virtual void set_value(int64_t newValue) { value = newValue; }

    Managed::DateTime get_date() const { return m_Date; }

    Managed::String* get_formattedValue() const { return m_FormattedValue; }

    Managed::String* get_userID() const { return m_UserID; }

    int32_t get_rank() const { return m_Rank; }
};

class Leaderboard : public Managed::ScriptObject
{
public:
    bool m_Loading;
    IScore* m_LocalUserScore;
    uint32_t m_MaxRange;
    Managed::ArrayOf<IScore*>* m_Scores;
    Managed::String* m_Title;
    Managed::ArrayOf<Managed::String*>* m_UserIDs;
    Managed::String* id;
    UserScope userScope;
    Range range;
    TimeScope timeScope;

    // Range (1, 10), global, all time, a local score of 0 and no scores or user filter.
    static void Construct(Leaderboard* self);
    static Leaderboard* New();

    // Identifier, title, loading, range start and count, maximum range, score count, scopes and
    // filter count, each after its label.
    virtual Managed::String* ToString();

    virtual Managed::String* get_id() { return id; }

    virtual UserScope get_userScope() { return userScope; }

    virtual Range get_range() { return range; }

    virtual TimeScope get_timeScope() { return timeScope; }

    virtual void set_id(Managed::String* value) { id = value; }

    virtual void set_userScope(UserScope value) { userScope = value; }

    virtual void set_range(Range value) { range = value; }

    virtual void set_timeScope(TimeScope value) { timeScope = value; }

    bool get_loading() const { return m_Loading; }

    IScore* get_localUserScore() const { return m_LocalUserScore; }

    uint32_t get_maxRange() const { return m_MaxRange; }

    Managed::ArrayOf<IScore*>* get_scores() const { return m_Scores; }

    Managed::String* get_title() const { return m_Title; }

    void SetLocalUserScore(IScore* score) { m_LocalUserScore = score; }

    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }

    void SetScores(Managed::ArrayOf<IScore*>* scores) { m_Scores = scores; }

    void SetTitle(Managed::String* title) { m_Title = title; }

    void SetUserFilter(Managed::ArrayOf<Managed::String*>* userIDs) { m_UserIDs = userIDs; }

    // The filter array itself, not a copy.
    Managed::ArrayOf<Managed::String*>* GetUserFilter() { return m_UserIDs; }
};
} // namespace VorlaEngine::SocialPlatforms::Impl
