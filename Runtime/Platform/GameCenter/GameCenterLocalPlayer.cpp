/*
 * Signs the local player in, loads friends, users and photos through the game-service backend, and
 * reports the outcomes to the script side. Sign-in asks the backend, stores a photo or placeholder
 * in m_Image and queues its answer last. A friends load fetches identifiers first and then joins
 * the users load, which goes from players to records, photos and the closing trigger. Handlers
 * pass work that makes script objects to RunOnGameCenterMainThread, while plain numeric answers go
 * straight into the callback queue.
 */
#include "Runtime/Platform/GameCenter/GameCenterLocalPlayer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Platform/GameCenter/GameCenterRecords.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

#include <memory>
#include <utility>

namespace
{
constexpr int32_t kPlaceholderSide = 76;
constexpr int32_t kFormatARGB32 = 5;

ScriptingStringPtr ProfileText(const EngineString& text)
{
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

// The end of a friends or users load: friends answer in a later frame with the outcome, users
// without an argument.
void PlayerWrapper::TriggerCallback(bool friends, bool loaded)
{
    if (friends)
    {
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", loaded ? 1 : 0);
    }
    else
    {
        // `loaded` has no effect on this branch. Both branches only queue, so a backend handler
        // may call this from any thread.
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    }
}

// One record per player at once, then the photos from "5.0" on, each counted by this load alone,
// so that overlapping loads each end once.
void PlayerWrapper::ProcessUsers(const std::vector<GameServicePlayer>& players, bool friends)
{
    const int32_t count = static_cast<int32_t>(players.size());
    // The list is cleared with the new count before the first record arrives; the record indices
    // then run from 0 to count - 1.
    InvokeGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", count);
    const bool photos = IsSystemVersionAtLeast("5.0");
    // Shared because the photo handlers outlive this function and all count on the same number. It
    // needs no atomic: the increments run on the main thread only.
    auto finished = std::make_shared<int32_t>(0);
    for (int32_t i = 0; i < count; ++i)
    {
        GcUserProfileData record{};
        record.userName = ProfileText(players[size_t(i)].alias);
        record.userID = ProfileText(players[size_t(i)].playerID);
        record.isFriend = players[size_t(i)].isFriend ? 1 : 0;
        // Without a photo load no image would follow later, so the record carries a placeholder
        // from the start.
        record.image = photos ? nullptr : CreatePlaceholderUserImage();
        InvokeGameCenterCallback(friends ? "SetFriends" : "SetUser", &record, i);
        if (photos && GetGameServiceBackend() != nullptr)
        {
            GetGameServiceBackend()->LoadPhoto(
                players[size_t(i)].playerID,
                [friends, i, count, finished](GameServiceError error, std::vector<uint8_t> png)
                {
                    RunOnGameCenterMainThread(
                        [=, png = std::move(png)]
                        {
                            // The index ties the photo to its record, since photos may arrive in
                            // any order.
                            InvokeGameCenterCallbackWithObject(friends ? "SetFriendImage" : "SetUserImage",
                                                               PlayerPhotoToTexture(png, error.has_value()), i);
                            // A failed photo counts as well. With three players whose photos end
                            // in the order 2, 0, 1, the counter goes 1, 2, 3 and the trigger fires
                            // once, on the third.
                            if (++*finished == count)
                            {
                                TriggerCallback(friends);
                            }
                        });
                });
        }
    }
    // In these cases no photo handler will bring the counter to `count`, so the load has to be
    // ended here.
    if (count == 0 || !photos)
    {
        TriggerCallback(friends);
    }
}

void PlayerWrapper::LoadUsers(std::vector<EngineString> identifiers, bool friends)
{
    // Nothing is asked of the backend for an empty list. The trigger keeps its default outcome, so
    // a friends load that found no identifiers answers 1.
    if (identifiers.empty() || GetGameServiceBackend() == nullptr)
    {
        TriggerCallback(friends);
        return;
    }
    GetGameServiceBackend()->LoadPlayers(identifiers,
                                         [friends](GameServiceError error, std::vector<GameServicePlayer> players)
                                         {
                                             if (error)
                                             {
                                                 // A failed load keeps the script's list; a failed friends load reports
                                                 // the failure.
                                                 TriggerCallback(friends, !friends);
                                                 return;
                                             }
                                             // Unlike the trigger above, ProcessUsers makes script
                                             // strings and calls script methods at once, so it
                                             // must move to the main thread.
                                             RunOnGameCenterMainThread([players = std::move(players), friends]
                                                                       { ProcessUsers(players, friends); });
                                         });
}

// Needs an installed backend and does not test for one; GameCenterLocalPlayer::LoadFriends has
// made sure of it through IsAuthenticated.
void PlayerWrapper::LoadFriends()
{
    GetGameServiceBackend()->LoadFriendIDs(
        [](GameServiceError error, std::vector<EngineString> identifiers)
        {
            if (error)
            {
                TriggerCallback(true, false);
                return;
            }
            LoadUsers(std::move(identifiers), true);
        });
}

bool IsSystemVersionAtLeast(const char* version)
{
    return SystemVersionAtLeast(VorlaSystemVersion(), version);
}

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    if (!texture->InitTexture(kPlaceholderSide, kPlaceholderSide, kFormatARGB32, 0, 1, 0))
    {
        // No wrapper refers to the texture yet, so it has to be deleted here when its pixels
        // cannot be set up.
        DeleteObjectNow(texture);
        return nullptr;
    }
    texture->AfterLoad(4);
    return GetOrCreateScriptingWrapper(texture);
}

// Decodes into a fresh placeholder, so the result is null only when that placeholder could not be
// made.
ScriptingObjectPtr ImageToTexture(const std::vector<uint8_t>& png)
{
    ScriptingObjectPtr object = CreatePlaceholderUserImage();
    auto* texture = static_cast<Texture2D*>(object != nullptr ? GetScriptingObjectCachedPtr(object) : nullptr);
    if (texture != nullptr && !png.empty())
    {
        // The decoder takes the image's own size.
        texture->LoadImage(png.data(), png.size(), false, false);
    }
    return object;
}

ScriptingObjectPtr PlayerPhotoToTexture(const std::vector<uint8_t>& png, bool failed)
{
    // An error that still brings bytes is decoded like a success. A success without bytes ends as
    // a placeholder too, through ImageToTexture.
    if (failed && png.empty())
    {
        return CreatePlaceholderUserImage();
    }
    return ImageToTexture(png);
}

GameCenterLocalPlayer& GameCenterLocalPlayer::Get()
{
    // Never deleted, so the `this` held by backend handlers stays valid however late they answer.
    static GameCenterLocalPlayer* player = new GameCenterLocalPlayer;
    return *player;
}

GameCenterLocalPlayer::GameCenterLocalPlayer() = default;

bool GameCenterLocalPlayer::IsAvailable() const
{
    return GetGameServiceBackend() != nullptr && IsSystemVersionAtLeast("4.1");
}

// The two early answers are invoked directly; those after the backend's reply are queued and reach
// the script in a drain.
void GameCenterLocalPlayer::Authenticate()
{
    if (!IsAvailable())
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (IsAuthenticated())
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    GetGameServiceBackend()->Authenticate(
        [this]
        {
            // The handler receives no outcome, so the backend is asked again whether the player is
            // signed in.
            if (!GetGameServiceBackend()->IsAuthenticated())
            {
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (!IsSystemVersionAtLeast("5.0"))
            {
                RunOnGameCenterMainThread(
                    [this]
                    {
                        SetImage(CreatePlaceholderUserImage());
                        QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                    });
                return;
            }
            GetGameServiceBackend()->LoadPhoto(EngineString(),
                                               [this](GameServiceError error, std::vector<uint8_t> png)
                                               {
                                                   RunOnGameCenterMainThread(
                                                       [this, failed = error.has_value(), png = std::move(png)]
                                                       {
                                                           // The image is stored before the answer is queued,
                                                           // so a script that asks for it in the callback finds
                                                           // it. A failed photo does not fail the sign-in: a
                                                           // placeholder is stored and the answer is still 1.
                                                           SetImage(PlayerPhotoToTexture(png, failed));
                                                           QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                                                       });
                                               });
        });
}

bool GameCenterLocalPlayer::IsAuthenticated() const
{
    // Availability is tested first, which keeps the backend pointer from being followed when it is
    // null. The other getters rely on the same order.
    return IsAvailable() && GetGameServiceBackend()->IsAuthenticated();
}

EngineString GameCenterLocalPlayer::GetUserName() const
{
    return IsAvailable() ? GetGameServiceBackend()->GetAlias() : EngineString();
}

EngineString GameCenterLocalPlayer::GetUserID() const
{
    return IsAvailable() ? GetGameServiceBackend()->GetPlayerID() : EngineString();
}

bool GameCenterLocalPlayer::IsUnderage() const
{
    return IsAvailable() && GetGameServiceBackend()->IsUnderage();
}

// Frees the previous handle first, as it would otherwise keep the old image alive. Zero means no
// handle, and a null image just empties the cache.
void GameCenterLocalPlayer::SetImage(ScriptingObjectPtr image)
{
    if (m_Image != 0)
    {
        FreeScriptingGCHandle(m_Image);
        m_Image = 0;
    }
    if (image != nullptr)
    {
        m_Image = NewScriptingGCHandle(image);
    }
}

ScriptingObjectPtr GameCenterLocalPlayer::GetUserImage()
{
    if (IsAuthenticated() && m_Image != 0)
    {
        return GetScriptingGCHandleTarget(m_Image);
    }
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    // For a signed-in player without an image, this placeholder is what later calls return. While
    // signed out, the next call replaces it with another. A failed creation leaves the cache empty
    // and returns null.
    SetImage(placeholder);
    return placeholder;
}

void GameCenterLocalPlayer::LoadFriends()
{
    if (!IsAuthenticated())
    {
        InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
        return;
    }
    PlayerWrapper::LoadFriends();
}

void GameCenterLocalPlayer::LoadUsers(ScriptingArrayPtr identifiers)
{
    PlayerWrapper::LoadUsers(ScriptStringArrayToTexts(identifiers), false);
}

// Order and duplicates are kept, and an empty result makes PlayerWrapper::LoadUsers trigger
// without asking the backend.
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
