/*
 * Carries native calls on the social interfaces over to the managed object that implements them,
 * and registers the interfaces, their enumerations and Range with the managed type system. An
 * interface member hands CallOperation its interface's type slot, a method name, itself and an
 * array of any arguments; CallOperation finds the name among the registered methods and invokes
 * it. Object results are cast, while value results come back boxed and pass through Unboxed. The
 * names used in the calls must match those registered at the bottom, since the two meet only at
 * run time.
 */
#include "ScriptAPI/Engine/SocialPlatforms/SocialInterfaces.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine::SocialPlatforms
{
namespace
{
// The interface's declared method of that name, called on the implementing object.
Managed::Object* CallOperation(Managed::Class* const* interfaceSlot, const char* name, void* target, void* const* args)
{
    // Tested here once for all the interface members, so a null object raises before any lookup.
    if (target == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // The slot is read at call time, not when the caller fetched it, so it has to hold the
    // interface's class by then.
    for (const Managed::Method* method : (*interfaceSlot)->methods)
    {
        // The name alone decides and the first match wins, so two overloads in one interface could
        // not be told apart. ILocalUser and ISocialPlatform can both have an Authenticate because
        // a search covers one interface's methods.
        if (method->name == name)
        {
            return Managed::CallMethod(method, target, args);
        }
    }
    // Reached when no method carries the name, for example after a rename on one side only. No
    // return follows, so the raise must not come back.
    Managed::RaiseInvalidOperation(name);
}

// Copies the value out of its box. A null box gives V{}: false for bool, Global for UserScope,
// Today for TimeScope and (0, 0) for Range. The cast is unchecked, so V has to be the type the
// method is registered to return.
template <class V>
V Unboxed(Managed::Object* boxed)
{
    return boxed ? *static_cast<V*>(Managed::Unbox(boxed)) : V{};
}
} // namespace

// Stores both numbers unchecked; (11, 10) stands for ranks 11 to 20.
void Range::Construct(Range* self, int32_t fromValue, int32_t valueCount)
{
    self->from = fromValue;
    self->count = valueCount;
}

void IAchievement::set_id(Managed::String* value)
{
    // A reference argument goes into the array as the object pointer itself, not as the address of
    // a variable holding it.
    void* args[] = {value};
    CallOperation(Managed::TypeSlot<IAchievement>(), "set_id", this, args);
}

Managed::String* ILeaderboard::get_id()
{
    return reinterpret_cast<Managed::String*>(
        CallOperation(Managed::TypeSlot<ILeaderboard>(), "get_id", this, nullptr));
}

UserScope ILeaderboard::get_userScope()
{
    return Unboxed<UserScope>(CallOperation(Managed::TypeSlot<ILeaderboard>(), "get_userScope", this, nullptr));
}

Range ILeaderboard::get_range()
{
    return Unboxed<Range>(CallOperation(Managed::TypeSlot<ILeaderboard>(), "get_range", this, nullptr));
}

TimeScope ILeaderboard::get_timeScope()
{
    return Unboxed<TimeScope>(CallOperation(Managed::TypeSlot<ILeaderboard>(), "get_timeScope", this, nullptr));
}

void ILocalUser::Authenticate(Managed::Delegate* callback)
{
    void* args[] = {callback};
    CallOperation(Managed::TypeSlot<ILocalUser>(), "Authenticate", this, args);
}

bool ILocalUser::get_authenticated()
{
    return Unboxed<bool>(CallOperation(Managed::TypeSlot<ILocalUser>(), "get_authenticated", this, nullptr));
}

ILocalUser* ISocialPlatform::get_localUser()
{
    return reinterpret_cast<ILocalUser*>(
        CallOperation(Managed::TypeSlot<ISocialPlatform>(), "get_localUser", this, nullptr));
}

IAchievement* ISocialPlatform::CreateAchievement()
{
    return reinterpret_cast<IAchievement*>(
        CallOperation(Managed::TypeSlot<ISocialPlatform>(), "CreateAchievement", this, nullptr));
}

void ISocialPlatform::Authenticate(ILocalUser* user, Managed::Delegate* callback)
{
    // The array has no names or types, so its order must follow the parameter list registered for
    // this method: user, then callback.
    void* args[] = {user, callback};
    CallOperation(Managed::TypeSlot<ISocialPlatform>(), "Authenticate", this, args);
}

void ISocialPlatform::LoadFriends(ILocalUser* user, Managed::Delegate* callback)
{
    void* args[] = {user, callback};
    CallOperation(Managed::TypeSlot<ISocialPlatform>(), "LoadFriends", this, args);
}

namespace
{
Detail::EnumMember<UserState> s_UserStateMembers[] = {
    {"Online", UserState::Online},
    {"OnlineAndAway", UserState::OnlineAndAway},
    {"OnlineAndBusy", UserState::OnlineAndBusy},
    {"Offline", UserState::Offline},
    {"Playing", UserState::Playing},
};

Detail::EnumMember<UserScope> s_UserScopeMembers[] = {
    {"Global", UserScope::Global},
    {"FriendsOnly", UserScope::FriendsOnly},
};

Detail::EnumMember<TimeScope> s_TimeScopeMembers[] = {
    {"Today", TimeScope::Today},
    {"Week", TimeScope::Week},
    {"AllTime", TimeScope::AllTime},
};

// Statics of one file are initialised from top to bottom, so the member tables above are ready
// when these registrations read them.
Managed::Class* const s_UserState = Detail::RegisterEnum(kSocialNamespace, "UserState", s_UserStateMembers);
Managed::Class* const s_UserScope = Detail::RegisterEnum(kSocialNamespace, "UserScope", s_UserScopeMembers);
Managed::Class* const s_TimeScope = Detail::RegisterEnum(kSocialNamespace, "TimeScope", s_TimeScopeMembers);

Managed::Class* const s_Range = Managed::ClassBuilder<Range>(kEngineImage, kSocialNamespace, "Range")
                                    .Field<&Range::from>("from")
                                    .Field<&Range::count>("count")
                                    .Constructor<&Range::Construct>()
                                    .Register();

Managed::Class* const s_IUserProfile =
    Managed::ClassBuilder<IUserProfile>(kEngineImage, kSocialNamespace, "IUserProfile").Interface().Register();

Managed::Class* const s_IAchievementDescription =
    Managed::ClassBuilder<IAchievementDescription>(kEngineImage, kSocialNamespace, "IAchievementDescription")
        .Interface()
        .Register();

Managed::Class* const s_IScore =
    Managed::ClassBuilder<IScore>(kEngineImage, kSocialNamespace, "IScore").Interface().Register();

Managed::Class* const s_IAchievement =
    Managed::ClassBuilder<IAchievement>(kEngineImage, kSocialNamespace, "IAchievement")
        .Interface()
        .AbstractMethod<void(Managed::String*)>("set_id")
        .Register();

Managed::Class* const s_ILeaderboard =
    Managed::ClassBuilder<ILeaderboard>(kEngineImage, kSocialNamespace, "ILeaderboard")
        .Interface()
        .AbstractMethod<Managed::String*()>("get_id")
        .AbstractMethod<UserScope()>("get_userScope")
        .AbstractMethod<Range()>("get_range")
        .AbstractMethod<TimeScope()>("get_timeScope")
        .Register();

// Placed after IUserProfile's registration, so the interface it implements is registered first.
Managed::Class* const s_ILocalUser = Managed::ClassBuilder<ILocalUser>(kEngineImage, kSocialNamespace, "ILocalUser")
                                         .Interface()
                                         .Implements<IUserProfile>()
                                         .AbstractMethod<void(Managed::Delegate*)>("Authenticate")
                                         .AbstractMethod<bool()>("get_authenticated")
                                         .Register();

Managed::Class* const s_ISocialPlatform =
    Managed::ClassBuilder<ISocialPlatform>(kEngineImage, kSocialNamespace, "ISocialPlatform")
        .Interface()
        .AbstractMethod<ILocalUser*()>("get_localUser")
        .AbstractMethod<IAchievement*()>("CreateAchievement")
        .AbstractMethod<void(ILocalUser*, Managed::Delegate*)>("Authenticate")
        .AbstractMethod<void(ILocalUser*, Managed::Delegate*)>("LoadFriends")
        .Register();
} // namespace
} // namespace VorlaEngine::SocialPlatforms
