#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Opens web links in the system's browser, for the news line and menu buttons. A link comes from
// outside (the news file), so only its address characters are kept and only an https link to a host
// of the setting NewsFile::kAllowedHostsSetting is handed to the browser; any other is logged and
// dropped.
class OpenWebpage : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kOpeningLog = "OpenWebpage: ";
    static constexpr const char* kNoBrowserLog = "OpenWebpage: this platform opens no links";
    static constexpr const char* kRefusedLog = "OpenWebpage: not an allowed https link, dropped: ";
    static constexpr const char* kWorkshopLog = "OpenWebpage: workshop level icon ";
    // The platform that opens no links.
    static constexpr int32_t kNoBrowserPlatform = 13;

    // The link Open() opens.
    Managed::String* webpage;

    void Start() {}

    void Update() {}

    static void RemoteOpen(Managed::String* webpage);
    void Open(Managed::String* webpage);
    void Open();
    Managed::Coroutine open();
    // Only logs the path, stripped to level-name characters.
    static void OpenWorkshopLevelIcon(Managed::String* path);
};
} // namespace Game::Scene
