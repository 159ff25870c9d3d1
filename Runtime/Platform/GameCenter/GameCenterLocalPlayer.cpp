#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kPlaceholderSide = 76;
constexpr int32_t kFormatARGB32 = 5;
} // namespace

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    if (!texture->InitTexture(kPlaceholderSide, kPlaceholderSide, kFormatARGB32, 0, 1, 0))
    {
        DeleteObjectNow(texture);
        return nullptr;
    }
    texture->AfterLoad(4);
    return GetOrCreateScriptingWrapper(texture);
}

GameCenterLocalPlayer& GameCenterLocalPlayer::Get()
{
    static GameCenterLocalPlayer* player = new GameCenterLocalPlayer;
    return *player;
}

// No game service exists on this platform.
GameCenterLocalPlayer::GameCenterLocalPlayer()
    : m_Available(false)
{
}

void GameCenterLocalPlayer::Authenticate()
{
    InvokeGameCenterCallback("AuthenticateCallbackWrapper", IsAuthenticated() ? 1 : 0);
}

bool GameCenterLocalPlayer::IsAuthenticated() const
{
    return m_Available && m_SignedIn;
}

EngineString GameCenterLocalPlayer::GetUserName() const
{
    return EngineString();
}

EngineString GameCenterLocalPlayer::GetUserID() const
{
    return EngineString();
}

bool GameCenterLocalPlayer::IsUnderage() const
{
    return false;
}

ScriptingObjectPtr GameCenterLocalPlayer::GetUserImage()
{
    if (IsAuthenticated() && m_Image != 0)
    {
        return GetScriptingGCHandleTarget(m_Image);
    }
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    if (m_Image != 0)
    {
        FreeScriptingGCHandle(m_Image);
        m_Image = 0;
    }
    if (placeholder != nullptr)
    {
        m_Image = NewScriptingGCHandle(placeholder);
    }
    return placeholder;
}

void GameCenterLocalPlayer::LoadFriends()
{
    // Nobody is signed in without a service: the load fails and the script keeps its list.
    InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
}

void GameCenterLocalPlayer::LoadUsers(ScriptingArrayPtr)
{
    // A users load that reaches no service ends without ClearUsers: the script keeps its list.
    InvokeGameCenterCallback("TriggerUsersCallbackWrapper");
}

std::vector<EngineString> ScriptStringArrayToTexts(ScriptingArrayPtr array)
{
    std::vector<EngineString> texts;
    const int32_t length = GetScriptingArrayLength(array);
    texts.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
    {
        texts.push_back(ScriptingStringToEngineString(GetScriptingArrayElement(array, i)));
    }
    return texts;
}
