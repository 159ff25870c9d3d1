// The news feed's display: the text work on its own, the panel route on a UI canvas the test builds,
// and the tweet object made from a prefab the test builds, its picture served by the TLS listener.
#include "Game/Scene/Services/NewsText.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/TwitterAPI.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/Tweet.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Platform/HttpConnection.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::Tweet;
using Game::Scene::TwitterAPI;
using Game::Scene::TwitterData;
namespace N = Game::Scene::ServiceNames;
namespace NewsText = Game::Scene::NewsText;

// Goes through a managed string to turn UTF-8 into UTF-16, then copies the characters into a
// string that does not depend on the managed one.
std::u16string U(const std::string& text)
{
    return std::u16string(Managed::StringView(Managed::NewString(text)));
}

std::string Utf8(std::u16string_view text)
{
    return Managed::ToUtf8(Managed::NewString(text));
}

// Gives null its own text, so that a missing string cannot pass for an empty one in a comparison.
std::string Text(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

TEST(NewsText, WrappingBreaksOnlyAfterSeparatorsAndTheOverflowingWordStartsTheNextLine)
{
    // Every glyph one unit wide.
    const NewsText::Measure measure = [](std::u16string_view text)
    {
        return float(text.size());
    };

    struct Case
    {
        const char* what;
        const char* message;
        float width;
        const char* wrapped;
    };

    // A text that reaches the width exactly already breaks: "2015-" measures 5 against a width of
    // 5 and moves to a new line. A line may also run past the width, as "2015-03-" does with 8
    // units there, because a word that overflowed starts its line whatever its size.
    const Case cases[] = {
        {"fits", "one two", 20, "one two"},
        {"the overflowing word and the next that alone fit form a line", "aaa bbb ccc ddd eee", 8,
         "aaa \nbbb ccc \nddd eee"},
        {"a date separator ends a word", "2015-03-05", 5, "\n2015-03-\n05"},
        {"a first word wider than the panel", "abcdefghij k", 5, "\nabcdefghij k"},
        {"never inside a word", "abcdefghijkl", 3, "\nabcdefghijkl"},
        {"the end of the text ends the last word", "ab cdef", 5, "ab \ncdef"},
        {"empty", "", 5, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8(NewsText::Wrap(U(c.message), c.width, measure)), c.wrapped);
    }
}

TEST(NewsText, LinksAreMarkedWhereTheyStartAndOnlyWebAddressesAreKept)
{
    EXPECT_EQ(Utf8(NewsText::MarkEveryLink(u"a https://x.y b https://x.y", u"https://x.y")),
              "a [https://x.y] b [https://x.y]");
    // An empty link would match at each position of the text, so it has to leave the message as it
    // was.
    EXPECT_EQ(Utf8(NewsText::MarkEveryLink(u"a b", u"")), "a b");

    // MarkFirstLink edits the string it is given and returns whether it found a link start. The
    // plain address comes first in this text, yet the secure one gets the brackets.
    std::u16string both = u"see http://a.b and https://c.d now";
    EXPECT_TRUE(NewsText::MarkFirstLink(both));
    EXPECT_EQ(Utf8(both), "see http://a.b and [https://c.d] now") << "the secure start is looked for first";
    std::u16string none = u"levels.example/n0";
    EXPECT_FALSE(NewsText::MarkFirstLink(none));
    EXPECT_EQ(Utf8(none), "levels.example/n0");

    for (const char* kept : {"https://ex.am/ple", "http://ex.am", "HTTPS://ex.am/?q=1"})
    {
        EXPECT_TRUE(NewsText::IsKeptLink(U(kept))) << kept;
    }
    // These cover the ways to be refused: no text, another scheme, no scheme, nothing after the
    // scheme, a blank inside, and a character outside ASCII.
    for (const char* cleared : {"", "javascript:alert(1)", "levels.example/n0", "file:///etc/passwd", "https://",
                                "https://a b", "https://ex.am/\xC3\xA9"})
    {
        EXPECT_FALSE(NewsText::IsKeptLink(U(cleared))) << cleared;
    }
}

// The URL opener and the sound sink are plain function pointers that cannot carry a test object,
// so their records are globals. SetUp empties them before each test.
std::vector<std::string> g_Opened;

bool RecordOpened(const char* address)
{
    g_Opened.emplace_back(address);
    return true;
}

std::vector<std::pair<VorlaEngine::AudioClip*, float>> g_Played;

void RecordSound(VorlaEngine::AudioClip* clip, float volume)
{
    g_Played.emplace_back(clip, volume);
}

// The result is an address to compare, not an object. It must not be dereferenced, which holds as
// long as RecordSound is the sink.
VorlaEngine::AudioClip* FakeClip(uintptr_t tag)
{
    return reinterpret_cast<VorlaEngine::AudioClip*>(tag);
}

// A 2 x 3 PNG picture.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08\x06\x00"
    "\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x30\x18\x00"
    "\xa1\x79\x0b\xf5\x4d\xc4\x9a\x07\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

// Gives each test a fresh scene with a feed, while the HTTPS listener and its folder are shared by
// the whole suite. SetUp replaces process-wide hooks (window rectangle, connection provider, URL
// opener, sound sink), so a hook added there needs its counterpart in TearDown.
class NewsDisplay : public SpriteBatchScene
{
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        s_Folder = std::filesystem::temp_directory_path() / ("vorla-news-display-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_Folder);
        s_Server = new LoopbackHttpsServer(s_Folder.string());
    }

    static void TearDownTestSuite()
    {
        // The listener goes before the folder it was given. The error code overload below keeps a
        // failed removal from throwing out of the teardown.
        delete s_Server;
        s_Server = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    }

    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // The shell's own start-up would go on to its menus, which this scene has no fonts for.
        m_Main->set_enabled(false);
        // The cameras map to the harness's 1280 x 720 screen, as the view's surface would make them.
        m_WindowRect = GetRenderManager().GetWindowRect();
        SetRenderManagerWindowRect(0, 0, g_ScreenWidth, g_ScreenHeight);
        // The listener outlives the single test, so requests counted in an earlier one would upset
        // the exact counts checked later.
        s_Server->ClearRequests();
        // The listener's certificate comes from its own test authority. The delegate has to be
        // told of it before it becomes the provider, or the picture requests would fail on the TLS
        // handshake.
        m_Connections.SetCertificateAuthorityFile(s_Server->GetAuthorityFile().c_str());
        SetHttpConnectionProvider(&m_Connections);
        GameTesting::UsePlatformCode(8);
        g_Opened.clear();
        SetUrlOpener(&RecordOpened);
        g_Played.clear();
        Game::MenuSounds::SetSink(&RecordSound);
        // Two different tags, so that a recorded sound can be told to be the move or the click.
        Game::AudioManager::sndMenuMove = FakeClip(0x10);
        Game::AudioManager::sndMenuClick = FakeClip(0x20);
        TwitterAPI::instance = nullptr;
        // The news settings stay absent, so the feed's own search sends nothing.
        m_Feed = NewFeed();
    }

    void TearDown() override
    {
        GetInputManager()->SetSimulateMouseWithTouches(true);
        SetRenderManagerWindowRect(int(m_WindowRect.x), int(m_WindowRect.y), int(m_WindowRect.width),
                                   int(m_WindowRect.height));
        SetUrlOpener(nullptr);
        Game::MenuSounds::SetSink(nullptr);
        // These statics outlive the scene. Left set, they would hand the next test a fake clip or
        // an object from a scene that has been torn down.
        Game::AudioManager::sndMenuMove = nullptr;
        Game::AudioManager::sndMenuClick = nullptr;
        Game::MKMain::MKMainMenu = nullptr;
        Game::MKHUD::CurrentMessageBox = nullptr;
        GetUserDefaults().Remove(N::kNewsPictureTimeoutSetting);
        // Runs the queued releases while the connection provider is still set and the scene still
        // stands.
        DrainMainThreadReleases();
        SetHttpConnectionProvider(nullptr);
        SpriteBatchScene::TearDown();
    }

    TwitterAPI* NewFeed()
    {
        Vorla::GameObject& object = NewGameObjectWithComponents("News", true, 0, "Transform", nullptr);
        return AddScript<TwitterAPI>(object);
    }

    static VorlaEngine::GameObject* Script(Vorla::GameObject& object)
    {
        return ScriptOf<VorlaEngine::GameObject>(&object);
    }

    // The component list ends at the first null, so passing null as the component makes a child
    // with its transform alone. SetParent is told not to keep the world position, which leaves the
    // child at its local defaults under the parent.
    VorlaEngine::GameObject* NewChild(const char* name, VorlaEngine::GameObject* parent, const char* component,
                                      const char* transform = "Transform")
    {
        VorlaEngine::GameObject* child =
            Script(NewGameObjectWithComponents(name, true, 0, transform, component, nullptr));
        child->get_transform()->SetParent(parent->get_transform(), false);
        return child;
    }

    // The menu's canvas with a panel anchored at 70 to 90 % across and a text on it, set on the feed.
    void BuildPanel()
    {
        m_Canvas = Script(NewGameObjectWithComponents("Menu Canvas", true, 0, "RectTransform", "Canvas", nullptr));
        VorlaEngine::GameObject* panel = NewChild("News Panel", m_Canvas, nullptr, "RectTransform");
        m_Panel = static_cast<VorlaEngine::RectTransform*>(panel->get_transform());
        // With a zero size delta the anchors alone set the size. In a parent 1280 units wide the
        // panel runs from 896 to 1152, so it is 256 wide.
        m_Panel->set_anchorMin(Vector2(0.7f, 0.8f));
        m_Panel->set_anchorMax(Vector2(0.9f, 0.9f));
        m_Panel->set_sizeDelta(Vector2(0.0f, 0.0f));
        VorlaEngine::GameObject* text = NewChild("News Text", panel, nullptr, "RectTransform");
        m_Text = text->AddComponent<VorlaEngine::UI::Text>();
        // Rich text on and the component off are the opposite of what showing a message must leave
        // behind, so the tests can see both change.
        m_Text->set_supportRichText(true);
        m_Text->set_enabled(false);
        m_Feed->Panel = m_Panel;
        m_Feed->Text = m_Text;
        // Called by hand once the panel and the text are set, so the panel has its resting scale
        // before a frame has run.
        m_Feed->Awake();
    }

    // The tweet prefab: a frame twice as wide as the object, an avatar, four text meshes, a box
    // collider and the tweet component. It is a live object here, so its own tweet wakes too; the
    // statics are put back after it.
    VorlaEngine::GameObject* BuildPrefab(bool withMessage = true)
    {
        VorlaEngine::GameObject* root =
            Script(NewGameObjectWithComponents("Tweet Prefab", true, 0, "Transform", "BoxCollider", nullptr));
        NewChild(Tweet::kFrameChild, root, "MeshRenderer")->get_transform()->set_localScale(Vector3(2.0f, 1.0f, 1.0f));
        VorlaEngine::GameObject* avatar = NewChild(Tweet::kAvatarChild, root, "MeshRenderer");
        // The avatar starts with a known material, which the picture test needs in order to see
        // whether the texture was replaced.
        avatar->GetComponent<VorlaEngine::Renderer>()->set_material((*m_Materials)[0]);
        for (const char* name : {Tweet::kNameChild, Tweet::kHandleChild, Tweet::kMessageChild, Tweet::kDateChild})
        {
            // Leaving out the message child gives the incomplete prefab that the missing-part test
            // needs. The comparison goes through std::string because comparing two char pointers
            // would compare addresses.
            if (withMessage || std::string(name) != Tweet::kMessageChild)
            {
                NewChild(name, root, "TextMesh");
            }
        }
        root->AddComponent<Tweet>();
        Tweet::ResetStatics();
        m_Feed->TweetPrefab = root;
        return root;
    }

    // An empty picture address is the default, so a test that passes none expects no request to
    // the listener.
    static TwitterData* Record(const std::string& message, const std::string& link, const std::string& picture = "")
    {
        TwitterData* data = TwitterData::New();
        data->tweetText = Managed::NewString(message);
        data->URL = Managed::NewString(link);
        data->name = Managed::NewString("Vorla Games");
        data->screenName = Managed::NewString("vorlagames");
        data->date = Managed::NewString("Thu Mar 05 10:00:00 +0000 2015");
        data->profileImageUrl = Managed::NewString(picture);
        return data;
    }

    void Show(TwitterData* data)
    {
        // ShowTweet may return no routine, and then there is nothing to start. Callers on the
        // panel route check the text straight after this, without running a frame.
        if (Managed::Object* routine = m_Feed->ShowTweet(data).ToObject())
        {
            m_Feed->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
        }
    }

    // Frames with the transfers moving on, until the tweet has woken or `seconds` of frames ran; the
    // frames' time that took.
    double RunUntilTweet(double seconds)
    {
        // Time is counted in frames of a sixtieth of a second, not by the clock: 5 seconds allow
        // 300 frames. Tweet::Exists must be false on entry or the loop ends at once with 0.
        // Running out of frames returns the full limit, so callers check Tweet::Exists afterwards.
        int32_t frame = 0;
        for (; frame < int32_t(seconds * 60.0) && !Tweet::Exists; ++frame)
        {
            // The transfers move first, then the web streams pick up what arrived, and then the
            // frame lets the waiting coroutine see it.
            m_Connections.Pump(2);
            UpdateAllWebStreams();
            RunFrames(1);
        }
        return frame / 60.0;
    }

    // How far the panel's right edge sits inside its parent's right edge.
    float Inset() { return -m_Panel->get_offsetMax().x; }

    float ParentWidth() { return static_cast<VorlaEngine::RectTransform*>(m_Panel->get_parent())->get_rect().width(); }

    float PanelScale() { return m_Panel->get_localScale().x; }

    static inline std::filesystem::path s_Folder;
    static inline LoopbackHttpsServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
    Rectf m_WindowRect;
    TwitterAPI* m_Feed = nullptr;
    VorlaEngine::GameObject* m_Canvas = nullptr;
    VorlaEngine::RectTransform* m_Panel = nullptr;
    VorlaEngine::UI::Text* m_Text = nullptr;
};

TEST_F(NewsDisplay, ThePanelShowsThePlainMessageWithItsFirstLinkBracketed)
{
    BuildPanel();
    // The prefab is there so that the last check means something: the feed could make a tweet, and
    // must not while it has a text.
    BuildPrefab();
    EXPECT_FLOAT_EQ(PanelScale(), 0.95f) << "the resting scale";

    struct Case
    {
        const char* what;
        bool mobile;
        const char* message;
        const char* link;
        const char* shown;
        const char* kept;
    };

    // The shown text and the kept link are judged apart. In the row without a link start the
    // record's link is a web address, but the message has nowhere to bracket it, so the click
    // target is cleared. In the script row the message does hold a web address, yet the record's
    // bad link leaves the text unmarked and nothing to open.
    const Case cases[] = {
        {"a link in the middle", false, "Look at this https://ex.am/ple now", "https://ex.am/ple",
         "Look at this [https://ex.am/ple] now", "https://ex.am/ple"},
        {"a link at the end", false, "New levels http://ex.am/n", "http://ex.am/n", "New levels [http://ex.am/n]",
         "http://ex.am/n"},
        {"no link start in the text", false, "Levels at levels.example/n0", "https://levels.example/n0",
         "Levels at levels.example/n0", ""},
        {"markup is shown as it is", false, "<color=red>x</color> https://a.b", "https://a.b",
         "<color=red>x</color> [https://a.b]", "https://a.b"},
        {"a script link is cleared", false, "Click javascript:alert(1) https://a.b", "javascript:alert(1)",
         "Click javascript:alert(1) https://a.b", ""},
        {"the mobile prefix", true, "Hello https://a.b", "https://a.b", "News: Hello [https://a.b]", "https://a.b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The preference is written for both values, so the mobile row cannot leak its prefix into
        // a later one.
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), c.mobile ? 1 : 0);
        g_Opened.clear();
        Show(Record(c.message, c.link));
        EXPECT_TRUE(m_Text->get_enabled());
        // With rich text left on, the color tags of the markup row would be applied instead of
        // shown.
        EXPECT_FALSE(m_Text->get_supportRichText());
        EXPECT_EQ(Text(m_Text->get_text()), c.shown);
        EXPECT_EQ(Text(m_Feed->URL), c.kept);
        // The click arrives through the interface, as the event system would send it, and without
        // event data. Where the kept link is empty it must open nothing.
        reinterpret_cast<VorlaEngine::EventSystems::IPointerClickHandler*>(m_Feed)->OnPointerClick(nullptr);
        EXPECT_EQ(g_Opened, (*c.kept ? std::vector<std::string>{c.kept} : std::vector<std::string>{}));
    }
    RunFrames(2);
    EXPECT_FALSE(Tweet::Exists) << "with the text set the prefab is never instantiated";
}

TEST_F(NewsDisplay, ThePanelSlidesFromOutsideTheRightEdgeToItsInsetInHalfASecond)
{
    BuildPanel();
    const float width = m_Panel->get_rect().width();
    // The resting gap is a tenth of the parent's width, 128 for a parent of 1280. It is written as
    // a subtraction because the loop below compares floats exactly and 0.1f times the width could
    // differ in the last bit.
    const float target = ParentWidth() - 0.9f * ParentWidth();
    ASSERT_GT(width, 0.0f);
    m_Feed->ShowTweetMobile(Record("Hello", ""));
    EXPECT_FLOAT_EQ(Inset(), -width) << "its left edge on the parent's right edge";
    EXPECT_FLOAT_EQ(m_Panel->get_offsetMin().x, 0.0f);

    std::vector<float> insets;
    double elapsed = 0.0;
    // Ends on exact equality, so the slide has to finish by setting the target itself, not by
    // coming close to it. The one-second limit inside turns a miss into a failure instead of an
    // endless loop.
    while (insets.empty() || insets.back() != target)
    {
        ASSERT_LT(elapsed, 1.0) << "still sliding";
        RunFrames(1);
        elapsed += 1.0 / 60.0;
        insets.push_back(Inset());
    }
    // The first frame draws the start again; from then on equal steps.
    const float step = (target + width) / 30.0f;
    // Starts at 2 to pass over the repeated start, and stops before the last entry, whose step is
    // cut short at the target.
    for (size_t i = 2; i + 1 < insets.size(); ++i)
    {
        EXPECT_NEAR(insets[i] - insets[i - 1], step, 0.05f) << i;
        EXPECT_LT(insets[i], target) << i;
    }
    EXPECT_GT(elapsed, 0.5);
    EXPECT_LT(elapsed, 0.5 + 3.0 / 60.0) << "ends on the first frames after half a second";
    // A few more frames show that the panel stays at rest after it has arrived.
    RunFrames(5);
    EXPECT_EQ(Inset(), target);
}

TEST_F(NewsDisplay, HoverAnimationsQueueOnDesktopAndEnteringStartsNoneOnAPhone)
{
    BuildPanel();
    auto* enter = reinterpret_cast<VorlaEngine::EventSystems::IPointerEnterHandler*>(m_Feed);
    auto* exit = reinterpret_cast<VorlaEngine::EventSystems::IPointerExitHandler*>(m_Feed);

    GameTesting::UsePlatformCode(2); // a desktop player
    enter->OnPointerEnter(nullptr);
    // One frame leaves the grow barely begun when the pointer leaves, so the shrink has to wait
    // its turn.
    RunFrames(1);
    exit->OnPointerExit(nullptr);
    std::vector<float> scales{PanelScale()};
    for (int32_t i = 0; i < 40; ++i)
    {
        RunFrames(1);
        scales.push_back(PanelScale());
    }
    // The scales must rise up to the first largest value and fall from there on. A shrink that cut
    // in early would leave the peak below 1, and two animations running at once would break the
    // order.
    const auto top = std::max_element(scales.begin(), scales.end());
    EXPECT_FLOAT_EQ(*top, 1.0f) << "the grow ran to its end before the shrink began";
    EXPECT_TRUE(std::is_sorted(scales.begin(), top + 1));
    EXPECT_TRUE(std::is_sorted(top, scales.end(), std::greater<float>()));
    EXPECT_FLOAT_EQ(scales.back(), 0.95f);
    EXPECT_FALSE(m_Feed->bRunning);

    GameTesting::UsePlatformCode(8);
    enter->OnPointerEnter(nullptr);
    RunFrames(3);
    EXPECT_FALSE(m_Feed->bRunning);
    EXPECT_FLOAT_EQ(PanelScale(), 0.95f);
    exit->OnPointerExit(nullptr);
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f) << "leaving jumps to full size";
    // 16 frames are about 0.267 seconds, just over the quarter second that the shrink may take.
    RunFrames(16);
    EXPECT_FLOAT_EQ(PanelScale(), 0.95f) << "and shrinks back within a quarter second";
    EXPECT_FALSE(m_Feed->bRunning);
}

TEST_F(NewsDisplay, WithoutATextThePrefabIsFilledAndNoPanelMoves)
{
    BuildPanel();
    // The feed picks its route by whether it has a text. The panel stays set, so the check on its
    // offset proves that the prefab route leaves it alone.
    m_Feed->Text = nullptr;
    const Vector2 before = m_Panel->get_offsetMax();
    BuildPrefab();
    Show(Record("Look at https://ex.am/ple now", "https://ex.am/ple"));
    RunFrames(3);
    ASSERT_TRUE(Tweet::Exists);
    Tweet* tweet = Tweet::Instance;
    EXPECT_EQ(Text(tweet->URL), "https://ex.am/ple");
    VorlaEngine::Transform* root = tweet->get_transform();
    // Looks the child up by name under the new tweet and reads its text mesh. It holds the first
    // tweet's transform, so it must not be used once the second record is shown below.
    const auto text = [&](const char* child)
    {
        return Text(root->Find(Managed::NewString(child))->GetComponent<VorlaEngine::TextMesh>()->get_text());
    };
    EXPECT_EQ(text(Tweet::kNameChild), "Vorla Games");
    EXPECT_EQ(text(Tweet::kHandleChild), "@vorlagames");
    // Searches for the bracketed link instead of comparing the whole message, since wrapping may
    // have put line breaks into it.
    EXPECT_NE(text(Tweet::kMessageChild).find("[https://ex.am/ple]"), std::string::npos) << text(Tweet::kMessageChild);
    EXPECT_EQ(text(Tweet::kDateChild), "Thu Mar 05 10:00:00 +0000 2015");
    EXPECT_EQ(m_Panel->get_offsetMax().x, before.x);
    EXPECT_FALSE(m_Text->get_enabled());
    EXPECT_EQ(s_Server->GetRequestCount(), 0u) << "no picture address, no request";

    // A record whose link is no web address leaves the tweet without one.
    Show(Record("Run javascript:alert(1)", "javascript:alert(1)"));
    RunFrames(2);
    // Reads the instance again because the second record may have put another tweet in place of
    // the one held above.
    EXPECT_EQ(Text(Tweet::Instance->URL), "");
}

TEST_F(NewsDisplay, APrefabMissingAPartMakesNothingAndSaysWhat)
{
    BuildPrefab(false);
    const std::string logged = CaptureReports(
        [&]
        {
            Show(Record("Hello", ""));
            RunFrames(2);
        });
    // The first count shows that a single report was made, and the second that this one report
    // names the message child as the missing part.
    EXPECT_EQ(CountOccurrences(logged, N::kNewsPrefabMissingLog), 1u) << logged;
    EXPECT_EQ(CountOccurrences(logged, std::string(N::kNewsPrefabMissingLog) + Tweet::kMessageChild), 1u);
    EXPECT_FALSE(Tweet::Exists);
}

TEST_F(NewsDisplay, ThePictureComesOnlyFromASecureAddressWithinItsLimits)
{
    LoopbackHttpServer::Route picture;
    picture.body = kPicture;
    picture.contentType = "image/png";
    s_Server->Serve("/avatar.png", picture);
    LoopbackHttpServer::Route huge;
    // The body begins with the same picture bytes as the good route and goes on for 2,097,152 zero
    // bytes, sent in chunks of 65,536. What sets it apart is its size, not a broken start.
    huge.body = kPicture + std::string(2 << 20, '\0');
    huge.chunkSize = 64 << 10;
    s_Server->Serve("/huge.png", huge);
    LoopbackHttpServer::Route silent;
    silent.body = kPicture;
    // A gate at 0 holds the answer back from its first byte, so the request arrives but nothing is
    // sent until the gate opens.
    silent.gateAt = 0;
    s_Server->Serve("/silent.png", silent);
    LoopbackHttpServer::Route text;
    text.body = "not a picture";
    s_Server->Serve("/text.png", text);

    // Reads the texture from the live instance at each call, because the cases below each make a
    // new tweet.
    const auto avatarTexture = []
    {
        return Tweet::Instance->get_transform()
            ->Find(Managed::NewString(Tweet::kAvatarChild))
            ->GetComponent<VorlaEngine::Renderer>()
            ->get_material()
            ->get_mainTexture();
    };

    struct Case
    {
        const char* what;
        std::string address;
        size_t requests;
        bool shown;
        double seconds;
    };

    // The seconds are the limit for waiting, not the time expected. The silent listener gets 11 so
    // that the 10-second wait can run out first and the tweet still appear within the limit.
    const Case cases[] = {
        {"a picture", s_Server->URL("/avatar.png"), 1, true, 5},
        {"an http address is not requested", "http://127.0.0.1:" + std::to_string(s_Server->GetPort()) + "/a.png", 0,
         false, 1},
        {"a listener that never answers", s_Server->URL("/silent.png"), 1, false, 11},
        {"a 2 MiB picture", s_Server->URL("/huge.png"), 1, false, 5},
        {"an answer that is no picture", s_Server->URL("/text.png"), 1, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new prefab for each case also resets the tweet statics, which RunUntilTweet needs to
        // find cleared.
        BuildPrefab();
        s_Server->ClearRequests();
        Show(Record("Hello", "", c.address));
        const double waited = RunUntilTweet(c.seconds);
        ASSERT_TRUE(Tweet::Exists) << "the tweet shows, with or without its picture";
        if (c.seconds > 10)
        {
            EXPECT_GE(waited, 10.0) << "the picture is waited for 10 s";
        }
        EXPECT_EQ(s_Server->GetRequestCount(), c.requests);
        VorlaEngine::Texture* shown = avatarTexture();
        if (c.shown)
        {
            // The size of 2 x 3 identifies the served picture, so a placeholder texture would not
            // pass for it.
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->get_width(), 2);
            EXPECT_EQ(shown->get_height(), 3);
        }
        else
        {
            EXPECT_TRUE(shown == nullptr || shown->get_width() != 2) << "the prefab's own texture stays";
        }
    }
    // Lets the held answer go now that the cases are done, so the listener is not left with it
    // when the suite ends.
    s_Server->OpenGate("/silent.png");
}

TEST_F(NewsDisplay, TheTweetShowsWithTheMainMenuAndGrowsAndOpensItsLinkUnderThePointer)
{
    VorlaEngine::GameObject* prefab = BuildPrefab();
    // The prefab is inactive while its collider gets a new size and is switched on again
    // afterwards. The statics are then reset once more, so that the prefab's own tweet is not
    // taken for the shown one.
    prefab->SetActive(false);
    auto* box = static_cast<BoxCollider*>(NativeOf(prefab->GetComponent<VorlaEngine::Collider>()));
    ASSERT_NE(box, nullptr);
    // The object's resting scale is 160 (320 design pixels on a 1280-pixel screen over a frame twice
    // its width), which makes this box 320 x 100 world units.
    box->SetSize(Vector3f(2.0f, 0.625f, 1.0f));
    prefab->SetActive(true);
    Tweet::ResetStatics();

    auto* menu = NewScript<Game::MKMainMenu>();
    menu->MainMenu = Game::MenuSystem::New(4);
    // The tweet's visibility follows this list, so it starts inactive to show the hidden state
    // first.
    menu->MainMenu->set_Active(false);
    Game::MKMain::MKMainMenu = menu;
    Show(Record("Hello https://ex.am/ple", "https://ex.am/ple"));
    RunFrames(2);
    ASSERT_TRUE(Tweet::Exists);
    Tweet* tweet = Tweet::Instance;
    EXPECT_FLOAT_EQ(tweet->Scale.x, 160.0f) << "320 design pixels over a frame twice the object's width";
    EXPECT_FLOAT_EQ(tweet->Scale.z, 1.0f);
    const Vector3 centre = m_MainCamera->Camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 100.0f));
    EXPECT_FLOAT_EQ(tweet->get_transform()->get_position().x, centre.x + 2000.0f) << "placed off screen";
    EXPECT_FLOAT_EQ(tweet->Depth, centre.z);

    // Six renderers are the frame, the avatar and the four text meshes. The count is checked as
    // well because an empty array would pass the loop.
    const auto shown = [&]
    {
        for (int32_t i = 0; i < tweet->Renderers->Length(); ++i)
        {
            if (!(*tweet->Renderers)[i]->get_enabled())
            {
                return false;
            }
        }
        return tweet->Renderers->Length() == 6;
    };
    EXPECT_FALSE(shown()) << "hidden while the list is not active";

    // As the main menu places it: in the middle of the screen.
    tweet->get_transform()->set_position(centre);
    // The rectangle is worked out from the current position, so it has to be made again after the
    // move. Around the screen's middle at 640, 360 a box of 320 x 100 starts at 640 - 160 = 480
    // and 360 - 50 = 310.
    tweet->GenerateRect();
    EXPECT_EQ(tweet->Rect, Rect(480.0f, 310.0f, 320.0f, 100.0f));
    // The menu's slide is added to this resting position. Without it the next frame would put the
    // tweet back off screen.
    tweet->posDefault = centre;

    menu->MainMenu->set_Active(true);
    menu->MainMenu->TransitionOffset.x = 40.0f;
    RunFrames(1);
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(tweet->get_transform()->get_position().x, centre.x + 40.0f) << "follows the menu's slide";
    menu->MainMenu->TransitionOffset.x = 0.0f;

    auto* messageBox = NewScript<Game::MessageBox>();
    messageBox->visible = true;
    Game::MKHUD::CurrentMessageBox = messageBox;
    RunFrames(1);
    EXPECT_FALSE(shown()) << "a message box hides it";
    Game::MKHUD::CurrentMessageBox = nullptr;
    RunFrames(1);
    EXPECT_TRUE(shown());

    // A desktop mouse, its left button its own; the pointer over the middle: one move sound, growth to its largest,
    // then one more on leaving.
    GetInputManager()->SetSimulateMouseWithTouches(false);
    m_Input.PointerTo(FramesRun(), 640.0f, 360.0f);
    // A full second gives the growth time to reach its limit. The scale is then 160 + 16 = 176,
    // and one sound in 60 frames shows that hovering does not repeat it.
    RunFrames(60);
    EXPECT_FLOAT_EQ(tweet->growth, tweet->MaxGrowth);
    EXPECT_FLOAT_EQ(tweet->get_transform()->get_localScale().x, tweet->Scale.x + 16.0f);
    ASSERT_EQ(g_Played.size(), 1u);
    EXPECT_EQ(g_Played[0].first, Game::AudioManager::sndMenuMove);
    EXPECT_FLOAT_EQ(g_Played[0].second, 0.5f);

    // Press and release lie three frames apart within the five that run, so both are seen. The
    // single entry in the opened list shows that one click opens the link once.
    m_Input.KeyDown(FramesRun(), kMouseButton0).KeyUp(FramesRun() + 3, kMouseButton0);
    RunFrames(5);
    ASSERT_EQ(g_Played.size(), 2u);
    EXPECT_EQ(g_Played[1].first, Game::AudioManager::sndMenuClick);
    EXPECT_EQ(g_Opened, std::vector<std::string>{"https://ex.am/ple"});

    // The point 100, 100 lies outside the rectangle that spans 480 to 800 across and 310 to 410
    // down, so the pointer counts as having left.
    m_Input.PointerTo(FramesRun(), 100.0f, 100.0f);
    RunFrames(60);
    EXPECT_FLOAT_EQ(tweet->growth, 0.0f);
    EXPECT_FLOAT_EQ(tweet->get_transform()->get_localScale().x, tweet->Scale.x);
    ASSERT_EQ(g_Played.size(), 3u);
    EXPECT_EQ(g_Played[2].first, Game::AudioManager::sndMenuMove);
}

// The feed and template as the game's first scene adds them.
using NewsDisplayAuthored = NewsDisplay;

TEST_F(NewsDisplayAuthored, TheAuthoredTemplateStaysHiddenUntilAResultAndIsThenFilled)
{
    // The link is a function pointer that has to be filled in before the scene can add its feed.
    // The assertion keeps a null one from being called.
    ASSERT_NE(Game::GetSceneLinks().AddNewsFeed, nullptr);
    Vorla::GameObject& holder = NewGameObjectWithComponents("News Feed", true, 0, "Transform", nullptr);
    // The panel and the text are passed as null, which sends the feed down the prefab route.
    Game::GetSceneLinks().AddNewsFeed(Script(holder), nullptr, nullptr);
    TwitterAPI* feed = Script(holder)->GetComponent<TwitterAPI>();
    ASSERT_NE(feed, nullptr);
    ASSERT_NE(feed->TweetPrefab, nullptr);
    EXPECT_FALSE(feed->TweetPrefab->get_activeInHierarchy()) << "a template, not a shown tweet";
    RunFrames(3);
    EXPECT_FALSE(Tweet::Exists);
    EXPECT_EQ(s_Server->GetRequestCount(), 0u) << "no settings, no search";

    // Show works on m_Feed, so the authored feed takes the place of the one SetUp made.
    m_Feed = feed;
    Show(Record("New levels https://ex.am/ple", "https://ex.am/ple"));
    RunFrames(2);
    ASSERT_TRUE(Tweet::Exists);
    Tweet* tweet = Tweet::Instance;
    EXPECT_TRUE(tweet->get_gameObject()->get_activeInHierarchy());
    EXPECT_EQ(tweet->Renderers->Length(), 6);
    // No main menu is set in this test, so the tweet is active as an object while its renderers
    // stay off.
    EXPECT_FALSE((*tweet->Renderers)[0]->get_enabled()) << "hidden without the main menu";
    // The tweet is brought to the middle of the view before it is measured, because the rectangle
    // is made from where it stands.
    tweet->get_transform()->set_position(m_MainCamera->Camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 100.0f)));
    tweet->GenerateRect();
    EXPECT_FLOAT_EQ(tweet->Rect.width(), 320.0f) << "the template is as wide as the preferred width";
    // The width is fixed by the design but the height is not, so it is merely held between zero
    // and the width.
    EXPECT_GT(tweet->Rect.height(), 0.0f);
    EXPECT_LT(tweet->Rect.height(), 320.0f);
}
} // namespace
