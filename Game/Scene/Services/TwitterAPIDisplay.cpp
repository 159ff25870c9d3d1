// The news feed's display: the sliding panel of the scene menus and the tweet object of the
// sprite-batch main menu.
#include "Game/Scene/Services/NewsText.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/TweetPrefab.h"
#include "Game/Scene/Services/TwitterAPI.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Drawing/TextSize.h"
#include "Game/SpriteBatch/Shell/Menus/Tweet.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Web/Bindings/WWWBindingSupport.h"
#include "Runtime/Web/WWW.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/UI/Text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Game::Scene
{
namespace
{
namespace N = ServiceNames;
using Managed::String;
using VorlaEngine::Vector3;

constexpr float kSlideSeconds = 0.5f;
constexpr float kScaleSeconds = 0.25f;
// The share of the prefab's width the message may fill.
constexpr float kMessageWidthShare = 0.7f;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// A null string becomes an empty one, because records read from an answer may hold null members
// and the text helpers here work on real strings.
std::u16string Units(String* text)
{
    return text != nullptr ? std::u16string(Managed::StringView(text)) : std::u16string();
}

// Starts `routine` on `owner`; a routine without an object behind it starts nothing.
void Run(VorlaEngine::MonoBehaviour* owner, Managed::Coroutine routine)
{
    if (Managed::Object* object = routine.ToObject())
    {
        owner->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(object));
    }
}

// The record's link when it is one the opener takes, else empty.
String* KeptLink(String* link)
{
    // A refused link turns into an empty string, not null, so later length tests on it need no
    // null case.
    return NewsText::IsKeptLink(Units(link)) ? link : Managed::NewString("");
}

// An absent setting gives the default silently, while an unusable one gives the same default with
// a warning, so a typing mistake shows up in the log.
float PictureTimeout()
{
    const EngineString text = GetStringSetting(N::kNewsPictureTimeoutSetting);
    if (text.empty())
    {
        return N::kNewsPictureTimeoutSeconds;
    }
    float seconds = 0.0f;
    const char* end = text.c_str() + text.size();
    const auto [at, error] = std::from_chars(text.c_str(), end, seconds);
    // The whole text must be a number: "2.5" gives 2.5, but "10s" stops before the end and is
    // refused. from_chars also reads "inf" and "nan", so the result is tested for being finite; an
    // endless limit would never stop a stalled download.
    if (error != std::errc() || at != end || !std::isfinite(seconds) || seconds <= 0.0f)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString(std::string("TwitterAPI: the setting \"") +
                                                          N::kNewsPictureTimeoutSetting +
                                                          "\" must be a positive number of seconds"));
        return N::kNewsPictureTimeoutSeconds;
    }
    return seconds;
}

// A PNG or JPEG file by its first bytes; anything else would come out as the error image.
bool IsPictureFile(Managed::ArrayOf<uint8_t>* bytes)
{
    // The PNG test reads the fourth byte, so shorter arrays are refused before an element is
    // touched.
    if (bytes == nullptr || bytes->Length() < 4)
    {
        return false;
    }
    const uint8_t* b = bytes->Elements();
    const bool png = b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    const bool jpeg = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    return png || jpeg;
}

VorlaEngine::Transform* Child(VorlaEngine::Transform* parent, const char* name)
{
    return parent->Find(Managed::NewString(name));
}

// The first named child or component the prefab lacks, or null when it is complete.
const char* MissingPrefabPart(VorlaEngine::GameObject* prefab)
{
    // The checks cover what ShowTweet later uses without testing: the Tweet component, the frame,
    // a Renderer on the avatar and a TextMesh on each of the four text children. The frame only
    // has to exist, since just its scale is read. A new child used in ShowTweet needs a check here
    // too.
    if (!VorlaEngine::Object::op_Implicit(prefab))
    {
        return "prefab";
    }
    VorlaEngine::Transform* root = prefab->get_transform();
    if (prefab->GetComponent<Game::Tweet>() == nullptr)
    {
        return "Tweet component";
    }
    if (Child(root, Game::Tweet::kFrameChild) == nullptr)
    {
        return Game::Tweet::kFrameChild;
    }
    VorlaEngine::Transform* avatar = Child(root, Game::Tweet::kAvatarChild);
    if (avatar == nullptr || avatar->GetComponent<VorlaEngine::Renderer>() == nullptr)
    {
        return Game::Tweet::kAvatarChild;
    }
    for (const char* name :
         {Game::Tweet::kNameChild, Game::Tweet::kHandleChild, Game::Tweet::kMessageChild, Game::Tweet::kDateChild})
    {
        VorlaEngine::Transform* child = Child(root, name);
        if (child == nullptr || child->GetComponent<VorlaEngine::TextMesh>() == nullptr)
        {
            return name;
        }
    }
    return nullptr;
}

// The child and its TextMesh are used unchecked, so MissingPrefabPart must have passed for the
// prefab first. Rich text goes off before the text is set, so downloaded markup is never applied.
VorlaEngine::TextMesh* PlainTextMesh(VorlaEngine::Transform* root, const char* name, String* text)
{
    auto* mesh = Child(root, name)->GetComponent<VorlaEngine::TextMesh>();
    mesh->set_richText(false);
    mesh->set_text(text);
    return mesh;
}
} // namespace

namespace
{
// Its constructor stores a function in the scene links, through which a holder object can be given
// a feed without its caller knowing TwitterAPI. The constant below runs it during static
// initialisation.
struct NewsFeedLink
{
    NewsFeedLink()
    {
        Game::GetSceneLinks().AddNewsFeed =
            [](VorlaEngine::GameObject* holder, VorlaEngine::Font* font, VorlaEngine::Material* fontMaterial)
        {
            VorlaEngine::GameObject* prefab = BuildTweetPrefab(font, fontMaterial);
            // Only `TweetPrefab` is filled in here, not `Panel` or `Text`. Setting it after
            // AddComponent is early enough for Awake, which looks at `Panel` alone.
            if (TwitterAPI* feed = holder->AddComponent<TwitterAPI>())
            {
                feed->TweetPrefab = prefab;
            }
        };
    }
};

const NewsFeedLink s_NewsFeedLink;
} // namespace

void TwitterAPI::Awake()
{
    // A feed without a panel is allowed. With one, this is the scale that mouseOverScale starts
    // from on enter and returns to on exit.
    if (VorlaEngine::Object::op_Implicit(Panel))
    {
        Panel->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * TextScale);
    }
}

// A coroutine, since the picture may take many frames to arrive. With `Text` set it ends without
// waiting and fetches no picture. `data` is used unchecked and its `URL` is overwritten, so it
// must be a real record.
Managed::Coroutine TwitterAPI::ShowTweet(TwitterData* data)
{
    Log(N::kNewsShowLog + Managed::ToUtf8(data->ToString()));
    // Filtering here, before the two ways part, means that the panel and the tweet object both get
    // a link that has passed the same test.
    data->URL = KeptLink(data->URL);
    if (VorlaEngine::Object::op_Implicit(Text))
    {
        ShowTweetMobile(data);
        co_return;
    }

    // Checked before the picture is fetched: without a whole prefab there is nothing to show it on.
    if (const char* missing = MissingPrefabPart(TweetPrefab))
    {
        Log(std::string(N::kNewsPrefabMissingLog) + missing);
        co_return;
    }
    VorlaEngine::Texture* picture = nullptr;
    const std::u16string address = Units(data->profileImageUrl);
    // rfind from position 0 matches only at the start of the address, so an https address in the
    // middle of other text does not count. The general link rules must hold as well.
    if (address.rfind(N::kNewsLinkStartSecure, 0) == 0 && NewsText::IsKeptLink(address))
    {
        auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
        VorlaEngine::WWW::Construct(www, data->profileImageUrl);
        const float limit = PictureTimeout();
        float waited = 0.0f;
        const char* refusal = nullptr;
        // Looks at the download once per frame. The size received so far is tested as it grows, so
        // an oversized picture is given up before it has all arrived. The waiting time is a sum of
        // frame times: with a limit of 10 the download is refused on the first frame where the sum
        // reaches 10.
        while (refusal == nullptr && !www->get_isDone())
        {
            if (GetLiveWWW(reinterpret_cast<ScriptingObjectPtr>(www)).GetPartialSize() > N::kNewsPictureMaxBytes)
            {
                refusal = "larger than 1 MiB";
                break;
            }
            if (waited >= limit)
            {
                refusal = "timed out";
                break;
            }
            co_yield nullptr;
            waited += VorlaEngine::Time::get_deltaTime();
        }
        if (refusal == nullptr)
        {
            // The order matters: a failed download is ruled out before its bytes are judged, and
            // the texture is asked for only once the bytes look like a picture. The size is tested
            // again because a download can finish between two looks of the loop.
            String* error = www->get_error();
            Managed::ArrayOf<uint8_t>* bytes = www->get_bytes();
            if (error != nullptr && error->m_Length > 0)
            {
                refusal = "the download failed";
            }
            else if (bytes == nullptr || size_t(bytes->Length()) > N::kNewsPictureMaxBytes)
            {
                refusal = "larger than 1 MiB";
            }
            else if (!IsPictureFile(bytes))
            {
                refusal = "not a PNG or JPEG picture";
            }
            else
            {
                picture = reinterpret_cast<VorlaEngine::Texture*>(www->get_texture());
            }
        }
        // Reached after success, refusal and timeout alike. The error, the bytes and the texture
        // are all fetched before it, as the request is not used afterwards.
        www->Dispose();
        if (refusal != nullptr)
        {
            Log(std::string(N::kNewsPictureSkippedLog) + refusal);
        }
    }
    else if (!address.empty())
    {
        // Only an address that is present but refused is logged; a record without one shows
        // without a picture and without a log line.
        Log(std::string(N::kNewsPictureSkippedLog) + "not an https address");
    }

    // The prefab may have gone while the picture came.
    if (const char* missing = MissingPrefabPart(TweetPrefab))
    {
        Log(std::string(N::kNewsPrefabMissingLog) + missing);
        co_return;
    }
    VorlaEngine::GameObject* go = VorlaEngine::Object::Instantiate(TweetPrefab);
    // A template kept inactive in the scene makes an inactive copy; the shown one wakes now.
    go->SetActive(true);
    VorlaEngine::Transform* root = go->get_transform();
    VorlaEngine::Renderer* avatar = Child(root, Game::Tweet::kAvatarChild)->GetComponent<VorlaEngine::Renderer>();
    // Without a picture the avatar keeps the material and texture of the prefab.
    if (picture != nullptr && avatar->get_material() != nullptr)
    {
        avatar->get_material()->set_mainTexture(picture);
    }
    PlainTextMesh(root, Game::Tweet::kNameChild, data->name);
    PlainTextMesh(root, Game::Tweet::kHandleChild,
                  Managed::NewString(std::u16string(N::kNewsHandlePrefix) + Units(data->screenName)));
    VorlaEngine::TextMesh* message = PlainTextMesh(root, Game::Tweet::kMessageChild, data->tweetText);
    PlainTextMesh(root, Game::Tweet::kDateChild, data->date);

    // The width available to the message in scene units: a root scale of 2 and a frame scale of 5
    // give 2 * 5 * 0.7 = 7.
    const float panelWidth =
        root->get_localScale().x * Child(root, Game::Tweet::kFrameChild)->get_localScale().x * kMessageWidthShare;
    Game::TextSize* measurer = Game::TextSize::New(message);
    go->GetComponent<Game::Tweet>()->URL = data->URL;
    // Wrap asks the measurer, made from the message's own TextMesh, how wide each piece would be.
    // Links are marked only afterwards, so the widths come from the text without marks.
    std::u16string wrapped = NewsText::Wrap(Units(data->tweetText), panelWidth,
                                            [measurer](std::u16string_view text)
                                            { return measurer->GetTextWidth(Managed::NewString(text)); });
    wrapped = NewsText::MarkEveryLink(wrapped, Units(data->URL));
    message->set_text(Managed::NewString(wrapped));
}

void TwitterAPI::ShowTweetMobile(TwitterData* data)
{
    // Runs on every platform when `Text` is set; the mobile flag is only passed on to the
    // composing of the text.
    Text->set_enabled(true);
    // Downloaded text must not restyle or hide the menu.
    Text->set_supportRichText(false);
    const NewsText::PanelText shown =
        NewsText::ComposePanelText(Units(data->tweetText), Units(data->URL), Game::XNAGame::get_IsMobile());
    // The link is kept from the same result as the text, so a click opens the one that belongs to
    // the message on show.
    URL = Managed::NewString(shown.link);
    Text->set_text(Managed::NewString(shown.text));
    Log(N::kNewsPanelLog + Managed::ToUtf8(Text->get_text()));
    SlideIn();
}

void TwitterAPI::SlideIn()
{
    if (!VorlaEngine::Object::op_Implicit(Panel))
    {
        return;
    }
    const float x = Panel->get_anchorMax().x;
    VorlaEngine::Transform* parent = Panel->get_parent();
    float w = 0.0f;
    if (parent != nullptr && Managed::IsInstanceOf(parent->AsObject(), Managed::ClassOf<VorlaEngine::RectTransform>()))
    {
        w = static_cast<VorlaEngine::RectTransform*>(parent)->get_rect().width();
    }
    // The distance from the parent's right edge to the panel's right anchor: with an anchor of 0.9
    // in a parent 1000 wide it is 1000 - 900 = 100. Without a RectTransform as parent the width
    // stays 0, and so does the offset.
    Run(this, slideIn(w - x * w));
}

Managed::Coroutine TwitterAPI::slideIn(float xOffset)
{
    using Edge = VorlaEngine::RectTransform::Edge;
    // Each placing call sets the size as well, so the width is read once and passed back
    // unchanged. A panel 300 wide starts at an inset of -300, with its left edge on the parent's
    // right edge.
    const float width = Panel->get_rect().width();
    const float start = -width;
    Panel->SetInsetAndSizeFromParentEdge(Edge::Right, start, width);
    co_yield nullptr;
    float f = 0.0f;
    while (f <= kSlideSeconds)
    {
        Panel->SetInsetAndSizeFromParentEdge(Edge::Right, VorlaEngine::Mathf::Lerp(start, xOffset, f / kSlideSeconds),
                                             width);
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
    }
    // The loop ends on the first frame past 0.5 s, so its last position may fall short of the
    // target.
    Panel->SetInsetAndSizeFromParentEdge(Edge::Right, xOffset, width);
}

Managed::Coroutine TwitterAPI::mouseOverScale(float inScale, float outScale)
{
    // `bRunning` works as a lock held across frames. When the pointer enters and leaves quickly,
    // the shrinking waits here until the growing is done, so the two never write the scale in
    // turn. Coroutines resume one at a time, so no other one can slip in between this test and the
    // next line.
    while (bRunning)
    {
        co_yield nullptr;
    }
    bRunning = true;
    const Vector3 one(1.0f, 1.0f, 1.0f);
    float f = 0.0f;
    while (f <= kScaleSeconds)
    {
        Panel->set_localScale(Vector3::Lerp(one * inScale, one * outScale, f / kScaleSeconds));
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
    }
    // Sets the end scale exactly, as the loop may stop short of it, and only then lets a waiting
    // animation start.
    Panel->set_localScale(one * outScale);
    bRunning = false;
}

void TwitterAPI::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    // Touch platforms have no hovering pointer, so the panel does not grow there.
    if (!VorlaEngine::Application::get_isMobilePlatform())
    {
        Run(this, mouseOverScale(TextScale, 1.0f));
    }
}

void TwitterAPI::OnPointerExit(VorlaEngine::EventSystems::PointerEventData*)
{
    Run(this, mouseOverScale(1.0f, TextScale));
}

void TwitterAPI::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    ClickURLMobile();
}

// The same two animations as the pointer events, picked by `stopping` and without a platform test:
// true shrinks the panel from 1 to `TextScale`, false grows it.
void TwitterAPI::MouseOver(bool stopping)
{
    if (stopping)
    {
        Run(this, mouseOverScale(1.0f, TextScale));
    }
    else
    {
        Run(this, mouseOverScale(TextScale, 1.0f));
    }
}

void TwitterAPI::ClickURLMobile()
{
    // After a message without a kept link `URL` is empty, and a click does nothing.
    if (URL != nullptr && URL->m_Length > 0)
    {
        VorlaEngine::Application::OpenURL(URL);
    }
}
} // namespace Game::Scene
