#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <vector>

// The local player of the game service, a process-wide object made on first use. It is available
// when a game-service backend is installed and the system is at least "4.1"; otherwise signing in
// answers "not authenticated" at once, the names are empty and the friends load answers a failure
// at once. Every answer reaches GameCenterPlatform's static methods on the main thread.
class GameCenterLocalPlayer
{
public:
    static GameCenterLocalPlayer& Get();

    GameCenterLocalPlayer(const GameCenterLocalPlayer&) = delete;
    GameCenterLocalPlayer& operator=(const GameCenterLocalPlayer&) = delete;

    // A backend is installed and the system is at least "4.1".
    bool IsAvailable() const;

    // Calls AuthenticateCallbackWrapper before it returns when the service is missing (0) or the
    // player is signed in already (1).
    void Authenticate();
    bool IsAuthenticated() const;
    EngineString GetUserName() const;
    EngineString GetUserID() const;
    bool IsUnderage() const;
    // The signed-in player's photo; otherwise a new placeholder on every call.
    ScriptingObjectPtr GetUserImage();
    void LoadFriends();
    // `identifiers` is a script string array (may be null).
    void LoadUsers(ScriptingArrayPtr identifiers);

private:
    GameCenterLocalPlayer();
    void SetImage(ScriptingObjectPtr image);

    // The only cached player image; a collector handle, since native memory is not scanned.
    ScriptingGCHandle m_Image = 0;
};

struct GameServicePlayer;

// The friends and users loads, in their steps: identifiers, players, one record per player, photos,
// the trigger. `friends` picks the friends answers (ClearFriends...) over the users ones.
class PlayerWrapper
{
public:
    static void LoadFriends();
    static void LoadUsers(std::vector<EngineString> identifiers, bool friends);
    static void ProcessUsers(const std::vector<GameServicePlayer>& players, bool friends);
    // A failed friends load answers 0 and keeps the script's list; a users load keeps it too.
    static void TriggerCallback(bool friends, bool loaded = true);
};

// A new script Texture2D of 76 x 76 ARGB32 pixels without mip maps; its pixels are not written.
ScriptingObjectPtr CreatePlaceholderUserImage();
// A new texture with the PNG or JPEG image loaded at its own size; bytes that are no image give the
// texture loader's error image, as a script's LoadImage does; no bytes leave the placeholder.
ScriptingObjectPtr ImageToTexture(const std::vector<uint8_t>& png);
// The photo's texture; a failed load without bytes gives a placeholder.
ScriptingObjectPtr PlayerPhotoToTexture(const std::vector<uint8_t>& png, bool failed);

// The UTF-8 texts of a script string array, in order: a null element gives the empty text, a null
// array no texts.
std::vector<EngineString> ScriptStringArrayToTexts(ScriptingArrayPtr array);
