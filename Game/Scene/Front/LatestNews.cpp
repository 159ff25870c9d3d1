/*
 * A coroutine started with the component polls a web request once per frame, checks the text it
 * brings back and fills three fields with the date, a pair of texts and a pair of links. Both
 * pairs are indexed by platform, desktop first and mobile second. The fields are set only after
 * the checks on the answer have passed, so until then the pointer handlers find no link and do
 * nothing. Enter and exit merely set a direction, which the per-frame update turns into a clamped
 * change of size. Registration at the end exposes the class and its handlers to the managed
 * runtime.
 */
#include "Game/Scene/Front/LatestNews.h"

#include "Game/Scene/Front/NewsFile.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/NumberParsing.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/PathOperations.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Web/Bindings/WWWBindingSupport.h"
#include "Runtime/Web/WWW.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Text.h"

#include <string>
#include <vector>

namespace Game::Scene
{
namespace
{
using Managed::String;

void Say(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Null becomes an empty string, so log lines can be built from entries that are not set.
std::string Utf8(String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Index 0 takes the first string and index 1 the second, the order PlatformEntry counts on.
Managed::ArrayOf<String*>* Pair(const std::u16string& first, const std::u16string& second)
{
    auto* pair = reinterpret_cast<Managed::ArrayOf<String*>*>(Managed::NewArray(Managed::ClassOf<String>(), 2));
    (*pair)[0] = Managed::NewString(std::u16string_view(first));
    (*pair)[1] = Managed::NewString(std::u16string_view(second));
    return pair;
}

// The index into both News and URL: 1 on a mobile platform, 0 on any other.
int32_t PlatformEntry()
{
    return VorlaEngine::Application::get_isMobilePlatform() ? 1 : 0;
}

// The tests run from left to right, so a null array, one too short for i or a null entry is
// rejected before anything is read through it. An empty string counts as not set.
bool IsSet(Managed::ArrayOf<String*>* entries, int32_t i)
{
    return entries != nullptr && entries->Length() > i && (*entries)[i] != nullptr && (*entries)[i]->m_Length > 0;
}
} // namespace

void LatestNews::Construct(LatestNews* self)
{
    self->Rect = nullptr;
    self->Text = nullptr;
    self->MaxScale = 1.1f;
    self->scale = 1.0f;
    self->ScaleSpeed = 0.2f;
    // The direction of the size change: 1 grows, -1 shrinks, and 0 holds until the first pointer
    // event that finds a link.
    self->scaleMod = 0.0f;
    self->Date = nullptr;
    self->News = nullptr;
    self->URL = nullptr;
    self->strPermissible = Managed::NewString(NewsFile::kPermissible);
}

void LatestNews::Start()
{
    // A Rect that is already assigned is kept; otherwise the object's own transform is used, which
    // has to be a RectTransform for this cast to hold.
    if (Rect == nullptr)
    {
        Rect = static_cast<VorlaEngine::RectTransform*>(get_transform());
    }
    if (Managed::Object* routine = LoadNews().ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

void LatestNews::Update()
{
    // With the constructor's values a full growth from 1.0 to 1.1 at 0.2 per second takes half a
    // second. The clamp ends the movement at either limit, so scaleMod can stay at 1 or -1
    // afterwards.
    scale =
        VorlaEngine::Mathf::Clamp(scale + ScaleSpeed * VorlaEngine::Time::get_deltaTime() * scaleMod, 1.0f, MaxScale);
    if (Rect != nullptr)
    {
        Rect->set_localScale(VorlaEngine::Vector3(scale, scale, scale));
    }
}

Managed::Coroutine LatestNews::LoadNews()
{
    const EngineString setting = GetStringSetting(NewsFile::kAddressSetting);
    const std::string address(setting.c_str());
    // An unset address ends the routine silently, while a refused one below leaves a warning that
    // names the setting but not its value.
    if (address.empty())
    {
        co_return;
    }
    if (!NewsFile::IsRequestAddress(address))
    {
        VorlaEngine::Debug::LogWarning(
            Managed::NewString(std::string(kRefusedAddressLog) + " (setting \"" + NewsFile::kAddressSetting + "\")"));
        co_return;
    }
    // Real time keeps running when the game's time scale is zero, so a paused game cannot stretch
    // the wait.
    const float t0 = VorlaEngine::Time::get_realtimeSinceStartup();
    auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
    VorlaEngine::WWW::Construct(www, Managed::NewString(address));
    const char* failure = nullptr;
    while (!www->get_isDone())
    {
        // Checking the bytes received so far abandons an oversized answer while it is still
        // arriving. Exactly kMaxBytes is still accepted.
        if (GetLiveWWW(reinterpret_cast<ScriptingObjectPtr>(www)).GetPartialSize() > NewsFile::kMaxBytes)
        {
            failure = "the answer is larger than 64 KiB";
            break;
        }
        if (VorlaEngine::Time::get_realtimeSinceStartup() - t0 >= kWaitSeconds)
        {
            failure = "no answer within 3 s";
            break;
        }
        // Hands control back until the next frame; without it the loop would block the game while
        // it waits.
        co_yield nullptr;
    }
    String* body = nullptr;
    if (failure == nullptr)
    {
        // The size is checked again on the finished answer, because the last bytes can arrive
        // after the loop's final look at the partial size.
        Managed::ArrayOf<uint8_t>* bytes = www->get_bytes();
        if (String* error = www->get_error(); error != nullptr && error->m_Length > 0)
        {
            failure = "the request failed";
        }
        else if (bytes == nullptr || size_t(bytes->Length()) > NewsFile::kMaxBytes)
        {
            failure = "the answer is larger than 64 KiB";
        }
        else
        {
            body = www->get_text();
        }
    }
    // Each way out of the loop reaches this call, so the request is released on failure too. The
    // text has to be fetched before it.
    www->Dispose();
    if (failure != nullptr || body == nullptr)
    {
        Say(std::string(kFailedLog) + (failure != nullptr ? failure : "no text"));
        co_return;
    }

    const std::vector<std::u16string> lines =
        NewsFile::KeptLines(Managed::StringView(body), Managed::StringView(Managed::EnvironmentNewLine()),
                            Managed::StringView(strPermissible));
    // The indices 0 to 6 read below depend on this check. Further lines are tolerated: they are
    // logged but not otherwise used.
    if (lines.size() < NewsFile::kContentLines)
    {
        Say(std::string(kFailedLog) + "the news file holds fewer than 7 lines");
        co_return;
    }
    int32_t month = 0;
    int32_t day = 0;
    int32_t year = 0;
    try
    {
        // The file gives the month first, then the day and the year, whereas IsValidDate and
        // DateText take the year first.
        month = Managed::ParseInt16(Managed::NewString(std::u16string_view(lines[0])));
        day = Managed::ParseInt16(Managed::NewString(std::u16string_view(lines[1])));
        year = Managed::ParseInt16(Managed::NewString(std::u16string_view(lines[2])));
    }
    catch (const Managed::ManagedException&)
    {
        VorlaEngine::Debug::LogError(Managed::NewString(std::string(kBadDateLog) + "a date line is not a number"));
        co_return;
    }
    if (!NewsFile::IsValidDate(year, month, day))
    {
        VorlaEngine::Debug::LogError(Managed::NewString(std::string(kBadDateLog) + std::to_string(year) + "-" +
                                                        std::to_string(month) + "-" + std::to_string(day)));
        co_return;
    }
    Date = Managed::NewString(NewsFile::DateText(year, month, day));
    News = Pair(lines[3], lines[4]);
    URL = Pair(lines[5], lines[6]);
    Say(kLinksLog + Utf8((*URL)[0]) + kLineSeparator + Utf8((*URL)[1]));
    const int32_t entry = PlatformEntry();
    if (Text != nullptr)
    {
        // Markup in the downloaded text is then shown as plain characters instead of being
        // applied.
        Text->set_supportRichText(false);
        Text->set_text((*News)[entry]);
    }
    std::string all = kLinesLog;
    for (const std::u16string& line : lines)
    {
        all += Managed::ToUtf8(Managed::NewString(std::u16string_view(line))) + kLineSeparator;
    }
    Say(all);
    // An OpenWebpage on the same object is optional; if present, it receives this platform's link
    // as well.
    if (OpenWebpage* page = get_gameObject()->GetComponent<OpenWebpage>())
    {
        page->webpage = Game::Campaign::Strip((*URL)[entry]);
    }
}

// Growth under the pointer needs a desktop platform and a loaded link. A pointer already resting
// on the item when the link arrives has no effect until it enters again.
bool LatestNews::HasDesktopLink()
{
    return !VorlaEngine::Application::get_isMobilePlatform() && IsSet(URL, 0);
}

void LatestNews::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    if (HasDesktopLink())
    {
        scaleMod = 1.0f;
    }
}

void LatestNews::OnPointerExit(VorlaEngine::EventSystems::PointerEventData*)
{
    if (HasDesktopLink())
    {
        scaleMod = -1.0f;
    }
}

void LatestNews::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    const int32_t i = PlatformEntry();
    if (!IsSet(URL, i))
    {
        return;
    }
    // The sound is optional: without a SoundManager the link still opens.
    if (SoundManager::Instance != nullptr)
    {
        SoundManager::Instance->PlayOnce(Managed::InternString(SceneNames::kClickSound), 1.0f);
    }
    OpenWebpage::RemoteOpen((*URL)[i]);
    Say(kClickLog + std::to_string(i) + " " + Utf8((*URL)[i]));
}

// A null string is tested as an empty one, against the same permissible characters that LoadNews
// passes to KeptLines.
bool LatestNews::OnlyWhiteSpace(String* str)
{
    return NewsFile::OnlyWhiteSpace(str != nullptr ? Managed::StringView(str) : std::u16string_view(),
                                    Managed::StringView(strPermissible));
}

namespace
{
using N = LatestNews;

// This static initializer registers the class at program start. The three pointer interfaces go
// together with the virtual handler methods listed below them, and Date, News and URL are marked
// as not serialized because each load fills them anew.
Managed::Class* const s_LatestNews = Managed::ClassBuilder<N>(kGameImage, "Game.Scene", "LatestNews")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&N::Rect>("Rect")
                                         .Field<&N::Text>("Text")
                                         .Field<&N::MaxScale>("MaxScale")
                                         .Field<&N::scale>("scale", Managed::kFieldPrivate)
                                         .Field<&N::ScaleSpeed>("ScaleSpeed")
                                         .Field<&N::scaleMod>("scaleMod", Managed::kFieldPrivate)
                                         .Field<&N::Date>("Date", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
                                         .Field<&N::News>("News", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
                                         .Field<&N::URL>("URL", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
                                         .Field<&N::strPermissible>("strPermissible", Managed::kFieldPrivate)
                                         .Constructor<&N::Construct>()
                                         .Implements<VorlaEngine::EventSystems::IPointerEnterHandler>()
                                         .Implements<VorlaEngine::EventSystems::IPointerExitHandler>()
                                         .Implements<VorlaEngine::EventSystems::IPointerClickHandler>()
                                         .Method<&N::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&N::Update>("Update", Managed::kMethodPrivate)
                                         .Method<&N::LoadNews>("LoadNews", Managed::kMethodPrivate)
                                         .Method<&N::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
                                         .Method<&N::OnPointerExit>("OnPointerExit", Managed::kMethodVirtual)
                                         .Method<&N::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
                                         .Method<&N::OnlyWhiteSpace>("OnlyWhiteSpace", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game::Scene
