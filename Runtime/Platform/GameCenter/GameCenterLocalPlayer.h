#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <vector>

// The local player of the game service, a process-wide object made on first use. On this platform
// no game service is present: the player is never available, so signing in answers "not
// authenticated" at once, the names are empty and the friends load answers a failure at once.
// Every answer reaches GameCenterPlatform's static methods on the main thread.
class GameCenterLocalPlayer
{
public:
    static GameCenterLocalPlayer& Get();

    GameCenterLocalPlayer(const GameCenterLocalPlayer&) = delete;
    GameCenterLocalPlayer& operator=(const GameCenterLocalPlayer&) = delete;

    bool IsAvailable() const { return m_Available; }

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

    bool m_Available = false;
    bool m_SignedIn = false;
    // The only cached player image; a collector handle, since native memory is not scanned.
    ScriptingGCHandle m_Image = 0;
};

// A new script Texture2D of 76 x 76 ARGB32 pixels without mip maps; its pixels are not written.
ScriptingObjectPtr CreatePlaceholderUserImage();

// The UTF-8 texts of a script string array, in order: a null element gives the empty text, a null
// array no texts.
std::vector<EngineString> ScriptStringArrayToTexts(ScriptingArrayPtr array);
