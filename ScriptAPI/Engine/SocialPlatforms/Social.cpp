/*
 * Gives scripts one entry point to the social platform. The Social functions hold no state and
 * forward to the platform object that ActivePlatform keeps in a static pointer. That object is
 * created by the first call that needs it and reused afterwards.
 */
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"

namespace VorlaEngine
{
SocialPlatforms::ISocialPlatform* Social::get_Active()
{
    return SocialPlatforms::ActivePlatform::get_Instance();
}

// Goes through get_Active, so this may be the call that creates the platform.
SocialPlatforms::ILocalUser* Social::get_localUser()
{
    return get_Active()->get_localUser();
}

SocialPlatforms::IAchievement* Social::CreateAchievement()
{
    return get_Active()->CreateAchievement();
}
} // namespace VorlaEngine

namespace VorlaEngine::SocialPlatforms
{
// Null means that no platform has been selected yet; get_Instance fills it.
ISocialPlatform* ActivePlatform::_active = nullptr;

ISocialPlatform* ActivePlatform::get_Instance()
{
    if (_active == nullptr)
    {
        _active = SelectSocialPlatform();
    }
    return _active;
}

// Makes a new platform object on each call and does not touch _active. Callers who want the shared
// one go through get_Instance.
ISocialPlatform* ActivePlatform::SelectSocialPlatform()
{
    // The cast keeps the address as it is: an interface reference is the object's own pointer seen
    // as another type.
    return reinterpret_cast<ISocialPlatform*>(GameCenter::GameCenterPlatform::New());
}

namespace
{
Managed::Class* const s_Social = Managed::ClassBuilder<Social>(kEngineImage, "VorlaEngine", "Social")
                                     .StaticClass()
                                     .Method<&Social::get_Active>("get_Active")
                                     .Method<&Social::get_localUser>("get_localUser")
                                     .Method<&Social::CreateAchievement>("CreateAchievement")
                                     .Register();

// _active is registered by its address, so the runtime's static field and the C++ variable are the
// same storage.
Managed::Class* const s_ActivePlatform =
    Managed::ClassBuilder<ActivePlatform>(kEngineImage, kSocialNamespace, "ActivePlatform")
        .StaticClass()
        .StaticField<ISocialPlatform*>("_active", &ActivePlatform::_active, Managed::kFieldPrivate)
        .Method<&ActivePlatform::get_Instance>("get_Instance")
        .Method<&ActivePlatform::SelectSocialPlatform>("SelectSocialPlatform", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine::SocialPlatforms
