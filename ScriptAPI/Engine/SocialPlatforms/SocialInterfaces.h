#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The interfaces, enumerations and the Range value of VorlaEngine.SocialPlatforms. The interface
// members call the implementing class's method on the object (a managed exception passes through).
namespace Managed
{
struct Delegate;
struct String;
} // namespace Managed

namespace VorlaEngine::SocialPlatforms
{
enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

// Handed to the game service as its player scope.
enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// Handed to the game service as its time scope.
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

// Ranks from `from` (1-based), `count` of them.
struct Range
{
    int32_t from;
    int32_t count;

    static void Construct(Range* self, int32_t fromValue, int32_t valueCount);
};

// Marker interfaces: the element types of the platform's answers.
struct IUserProfile : Managed::Object
{
};

struct IAchievementDescription : Managed::Object
{
};

struct IScore : Managed::Object
{
};

struct IAchievement : Managed::Object
{
    void set_id(Managed::String* value);
};

struct ILeaderboard : Managed::Object
{
    Managed::String* get_id();
    UserScope get_userScope();
    Range get_range();
    TimeScope get_timeScope();
};

struct ILocalUser : IUserProfile
{
    // `callback` is an Action of bool.
    void Authenticate(Managed::Delegate* callback);
    bool get_authenticated();
};

struct ISocialPlatform : Managed::Object
{
    ILocalUser* get_localUser();
    IAchievement* CreateAchievement();
    void Authenticate(ILocalUser* user, Managed::Delegate* callback);
    void LoadFriends(ILocalUser* user, Managed::Delegate* callback);
};

// The scripts' namespace and the social API's texts.
inline constexpr const char* kSocialNamespace = "VorlaEngine.SocialPlatforms";
inline constexpr const char* kImplNamespace = "VorlaEngine.SocialPlatforms.Impl";
inline constexpr const char* kGameCenterNamespace = "VorlaEngine.SocialPlatforms.GameCenter";
} // namespace VorlaEngine::SocialPlatforms
