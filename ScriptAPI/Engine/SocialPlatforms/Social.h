#pragma once

#include "ScriptAPI/Engine/SocialPlatforms/SocialInterfaces.h"

// VorlaEngine.Social and VorlaEngine.SocialPlatforms.ActivePlatform: the scripts' way to the one
// social platform, GameCenterPlatform, made on first use and kept for the run.
namespace VorlaEngine
{
struct Social
{
    static SocialPlatforms::ISocialPlatform* get_Active();
    static SocialPlatforms::ILocalUser* get_localUser();
    static SocialPlatforms::IAchievement* CreateAchievement();
};
} // namespace VorlaEngine

namespace VorlaEngine::SocialPlatforms
{
struct ActivePlatform
{
    static ISocialPlatform* _active;

    static ISocialPlatform* get_Instance();
    static ISocialPlatform* SelectSocialPlatform();
};
} // namespace VorlaEngine::SocialPlatforms
