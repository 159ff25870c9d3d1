/*
 * Passes a link to the system browser after filtering it, logging the attempt and dropping what
 * the allowed-hosts setting does not admit. Both Open overloads end in RemoteOpen: one passes its
 * argument straight on, the other starts a coroutine that takes the link from the webpage field.
 * OpenWorkshopLevelIcon stands apart from that path and only writes a log line.
 */
#include "Game/Scene/Front/OpenWebpage.h"

#include "Game/Scene/Front/NewsFile.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game::Scene
{
namespace
{
void Say(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}
} // namespace

void OpenWebpage::RemoteOpen(Managed::String* webpage)
{
    if (webpage == nullptr)
    {
        return;
    }
    // The filtered text is what gets logged, checked and opened, so the check and the browser see
    // the same characters.
    const std::u16string link = NewsFile::FilterLink(Managed::StringView(webpage));
    Managed::String* managed = Managed::NewString(std::u16string_view(link));
    Say(kOpeningLog + Managed::ToUtf8(managed));
    if (int32_t(VorlaEngine::Application::get_platform()) == kNoBrowserPlatform)
    {
        Say(kNoBrowserLog);
        return;
    }
    // Kept in a local because the string_view below points into its buffer and needs it alive for
    // the whole check.
    const EngineString allowed = GetStringSetting(NewsFile::kAllowedHostsSetting);
    if (!NewsFile::IsAllowedLink(link, std::string_view(allowed.c_str())))
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString(kRefusedLog + Managed::ToUtf8(managed)));
        return;
    }
    VorlaEngine::Application::OpenURL(managed);
}

void OpenWebpage::Open(Managed::String* page)
{
    RemoteOpen(page);
}

void OpenWebpage::Open()
{
    // A null routine object starts nothing.
    if (Managed::Object* routine = open().ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

Managed::Coroutine OpenWebpage::open()
{
    RemoteOpen(webpage);
    // The link has already been handed over by now; the yield also makes this function a
    // coroutine.
    co_yield nullptr;
}

void OpenWebpage::OpenWorkshopLevelIcon(Managed::String* path)
{
    if (path == nullptr)
    {
        return;
    }
    Say(kWorkshopLog + Managed::ToUtf8(Game::Campaign::Strip(path)));
}

namespace
{
using W = OpenWebpage;

// Open is overloaded, so each registration needs a cast to say which one it means.
Managed::Class* const s_OpenWebpage = Managed::ClassBuilder<W>(kGameImage, "Game.Scene", "OpenWebpage")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&W::webpage>("webpage")
                                          .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                          .Method<&W::RemoteOpen>("RemoteOpen")
                                          .Method<static_cast<void (W::*)(Managed::String*)>(&W::Open)>("Open")
                                          .Method<static_cast<void (W::*)()>(&W::Open)>("Open")
                                          .Method<&W::open>("open", Managed::kMethodPrivate)
                                          .Method<&W::OpenWorkshopLevelIcon>("OpenWorkshopLevelIcon")
                                          .Register();
} // namespace
} // namespace Game::Scene
