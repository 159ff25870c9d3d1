/*
 * Plays the built game scene frame by frame for tests and restores the harness's screen and touch
 * globals afterwards. The load helpers hand a level to LevelLoader and then step frames through
 * RunFrames, which lets the platform advance touches before each harness frame, until the loader's
 * flag drops. Finger keeps the held fingers in a list of this file and sends them along with the
 * changed one, so calls depend on those before them. Console reports go to a second list while the
 * hook is set. SceneDigest folds the resulting scene into one number that two runs can compare.
 */
#include "Game/Scene/Testing/ScenePlayFixture.h"

#include "Game/Scene/Front/Logo.h"
#include "Game/Scene/Front/ScriptedSession.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelRecords.h"
#include "Game/Scene/Loading/SceneTags.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Platform/PlatformEventSink.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace SceneTesting
{
namespace
{
std::vector<std::string> g_RecordedLines;

// The argument list is copied because formatting consumes it, and the caller may still need its
// own. A report longer than 2047 characters is cut to fit the buffer, so LinesWith cannot find
// text beyond that point. Returning false is what keeps the report from the console.
bool RecordLine(int, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    g_RecordedLines.emplace_back(line);
    return false;
}
} // namespace

void RecordConsoleLines()
{
    g_RecordedLines.clear();
    SetConsoleHook(&RecordLine);
}

// The recorded lines stay readable after this; the next RecordConsoleLines drops them.
void StopRecordingConsoleLines()
{
    SetConsoleHook(nullptr);
}

const std::vector<std::string>& RecordedLines()
{
    return g_RecordedLines;
}

size_t LinesWith(const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : g_RecordedLines)
    {
        // A line counts once however often it holds the part, and an empty part matches every
        // line.
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

namespace
{
using Game::Scene::LevelLoader;

// The address serves as the view's identity, not the value: the touch policy is registered under
// it, the touches sent by Finger carry it, and TearDown clears the policy with it.
const char g_FingerView = 0;
// The fingers now down, one entry per id, with the y already measured from the top. Finger takes
// the previous position from here.
std::vector<PlatformTouch> g_Fingers;

// Each byte is xored in before the multiply, so the order of the bytes counts as well as their
// values. Overflow wraps, as unsigned arithmetic does.
void MixBytes(uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
}

// Parent first, then the children in their order, so moving a child among its siblings changes the
// hash. Positions go in as raw bytes: two runs match when the floats are identical, not merely
// close.
void MixTree(uint64_t& hash, VorlaEngine::Transform* transform)
{
    const std::string name = Managed::ToUtf8(transform->get_name());
    MixBytes(hash, name.data(), name.size());
    const VorlaEngine::Vector3 at = transform->get_position();
    MixBytes(hash, &at, sizeof(at));
    const bool active = transform->get_gameObject()->get_activeInHierarchy();
    MixBytes(hash, &active, sizeof(active));
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        MixTree(hash, transform->GetChild(i));
    }
}
} // namespace

void ScenePlayFixture::SetUp()
{
    // A finger left over from an earlier test would be sent along as stationary with this test's
    // first touch.
    g_Fingers.clear();
    ResetTouchPool();
    SetTouchViewPolicy(&g_FingerView, TouchesInMainView);
    GameHarness::SetUp();
    // The loader and the campaign publish themselves when they start.
    RunFrames(1);
}

void ScenePlayFixture::TearDown()
{
    g_Fingers.clear();
    ResetTouchPool();
    ClearTouchViewPolicy(&g_FingerView);
    GameHarness::TearDown();
    // The scene's world-unit scale goes with its bodies; tests on other fixtures see the factor 1.
    SetPhysics2DWorldScale(1.0f);
    // These are the defaults of ScreenSettings. The screen is static, so a size chosen by one
    // fixture would otherwise carry into the next.
    GameTesting::HarnessScreen::width = 1280;
    GameTesting::HarnessScreen::height = 720;
    GameTesting::HarnessScreen::dpi = 0.0f;
    SetRenderManagerWindowRect(0, 0, 1280, 720);
}

void ScenePlayFixture::BeforeBuildingScene()
{
    GameTesting::HarnessScreen::width = m_Screen.width;
    GameTesting::HarnessScreen::height = m_Screen.height;
    GameTesting::HarnessScreen::dpi = m_Screen.dpi;
    // What the view reports after making its surface: the cameras' aspect follows the window.
    SetRenderManagerWindowRect(0, 0, m_Screen.width, m_Screen.height);
}

void ScenePlayFixture::BuildScene()
{
    if (TagManager* tags = GetTagManager())
    {
        Game::Scene::AddSceneTagsAndSortingLayers(*tags);
    }
    Game::BootstrapSceneSettings font;
    Game::Scene::GameSceneSettings settings;
    if (Game::FindStoredGameFont(font))
    {
        settings.font = font.defaultFont;
    }
    try
    {
        m_Scene = Game::Scene::BuildGameScene(settings);
        if (!m_KeepLogo)
        {
            DismissLogo();
        }
    }
    catch (const Managed::ManagedException& error)
    {
        // FAIL returns from this function alone. When BuildGameScene itself throws, m_Scene is not
        // assigned, so its pointers must not be counted on afterwards.
        FAIL() << "the game scene raised " << Managed::GetExceptionMessage(error.GetObject()) << "\n"
               << Managed::GetExceptionStackTrace(error.GetObject());
    }
}

// Puts the logo into its finished state without playing it. The menu's raycaster is switched on
// here because the disabled logo will not get to it.
void ScenePlayFixture::DismissLogo()
{
    Game::Scene::Logo* logo = m_Scene.logo;
    if (logo == nullptr)
    {
        return;
    }
    if (logo->Canvas != nullptr)
    {
        logo->Canvas->set_enabled(false);
    }
    logo->done = true;
    logo->set_enabled(false);
    if (logo->MainMenuRC != nullptr)
    {
        logo->MainMenuRC->set_enabled(true);
    }
}

// The engine object is made first and then given its script-side wrapper, which is what
// LoadTextAsset takes.
VorlaEngine::TextAsset* ScenePlayFixture::MakeTextAsset(const std::string& name, const std::string& text)
{
    auto* asset = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    asset->SetName(name.c_str());
    asset->SetScript(EngineString(text.c_str(), text.size()));
    return reinterpret_cast<VorlaEngine::TextAsset*>(GetOrCreateScriptingWrapper(asset));
}

Game::Level* ScenePlayFixture::ReadLevel(const std::string& text)
{
    try
    {
        return Game::Scene::ReadLevelRecords(text);
    }
    catch (const Managed::ManagedException& error)
    {
        // The failure is not fatal, so the test goes on and the caller has to check for null.
        ADD_FAILURE() << Managed::GetExceptionMessage(error.GetObject());
        return nullptr;
    }
}

std::string ScenePlayFixture::AuthoredLevelText(const std::string& relativePath)
{
    // Binary mode keeps the file's bytes, line endings included. A file that fails to open gives
    // an iterator already at its end, hence the empty text.
    std::ifstream file(std::string(VORLA_LEVEL_DATA_DIR) + "/" + relativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ScenePlayFixture::RunFrames(int32_t count, double dt)
{
    for (int32_t i = 0; i < count; ++i)
    {
        GetPlatformEventSink().UpdateInput();
        // One frame at a time, so that the input step comes before each frame and not once before
        // the whole run.
        GameHarness::RunFrames(1, dt);
    }
}

bool ScenePlayFixture::RunUntilLoaded(int32_t maxFrames, int32_t minimum)
{
    for (int32_t i = 0; i < maxFrames; ++i)
    {
        // The minimum covers a load that raises its flag some frames after it was asked for;
        // checked at once, it would look finished. With the defaults the first check comes after 4
        // frames, and the return below checks again after the last one.
        if (i >= minimum && !LevelLoader::bLoadingLevel)
        {
            return true;
        }
        RunFrames(1);
    }
    return !LevelLoader::bLoadingLevel;
}

bool ScenePlayFixture::LoadText(const std::string& name, const std::string& text, int32_t maxFrames)
{
    LevelLoader::Instance->LoadTextAsset(MakeTextAsset(name, text));
    return RunUntilLoaded(maxFrames);
}

bool ScenePlayFixture::LoadRecord(Game::Level* level, int32_t maxFrames)
{
    LevelLoader::LoadLevel(level);
    return RunUntilLoaded(maxFrames);
}

// Tries up to ten times with a frame between tries: a start that is neither made nor refused means
// the session is not ready yet. A refusal ends the tries at once with the session's message.
bool ScenePlayFixture::LoadCampaignLevel(int32_t number, int32_t maxFrames)
{
    std::string message;
    for (int32_t i = 0; i < 10; ++i)
    {
        const auto result = Game::Scene::ScriptedSession::StartCampaignLevel(number, message);
        if (result == Game::Scene::ScriptedSession::StartResult::Started)
        {
            return RunUntilLoaded(maxFrames);
        }
        if (result == Game::Scene::ScriptedSession::StartResult::Refused)
        {
            ADD_FAILURE() << "campaign level " << number << ": " << message;
            return false;
        }
        RunFrames(1);
    }
    ADD_FAILURE() << "campaign level " << number << " never became ready to start";
    return false;
}

void ScenePlayFixture::Finger(int64_t id, Phase phase, float x, float y)
{
    const float width = float(GameTesting::HarnessScreen::width);
    const float height = float(GameTesting::HarnessScreen::height);
    PlatformTouch touch;
    auto held = std::find_if(g_Fingers.begin(), g_Fingers.end(), [&](const PlatformTouch& t) { return t.id == id; });
    touch.id = id;
    touch.x = x;
    // The platform measures from the view's top left.
    touch.y = height - y;
    // The stored positions are already flipped. On a screen 720 high, a finger begun at y = 100 is
    // stored as 620; moved to y = 150 it is sent with y = 570 and previous y = 620. A new finger
    // has its own position as the previous one.
    touch.previousX = held != g_Fingers.end() ? held->x : touch.x;
    touch.previousY = held != g_Fingers.end() ? held->y : touch.y;
    touch.phase = int32_t(phase);
    touch.timestamp = GetTimeManager() != nullptr ? GetTimeManager()->GetRealtime() : 0.0;
    touch.renderingWidth = width;
    touch.renderingHeight = height;
    touch.view = &g_FingerView;
    touch.viewX = touch.x;
    touch.viewY = touch.y;
    touch.viewPreviousX = touch.previousX;
    touch.viewPreviousY = touch.previousY;
    touch.viewWidth = width;
    touch.viewHeight = height;
    if (held != g_Fingers.end())
    {
        // The old entry goes before the list is copied, or the same id would be sent twice. The
        // iterator must not be used after this.
        g_Fingers.erase(held);
    }
    // The other held fingers go along as stationary: sent with the phase they were last given, a
    // began finger would begin again and end the record following it.
    std::vector<PlatformTouch> all = g_Fingers;
    for (PlatformTouch& other : all)
    {
        other.phase = int32_t(Phase::Stationary);
    }
    all.push_back(touch);
    PlatformTouchEventKind kind = kPlatformTouchesMoved;
    switch (phase)
    {
        case Phase::Began:
            kind = kPlatformTouchesBegan;
            break;
        case Phase::Ended:
            kind = kPlatformTouchesEnded;
            break;
        case Phase::Canceled:
            kind = kPlatformTouchesCancelled;
            break;
        case Phase::Moved:
        case Phase::Stationary:
            break;
    }
    GetPlatformEventSink().TouchesChanged(kind, all.data(), all.size());
    // A lifted or cancelled finger is forgotten, so a later touch with the same id starts afresh.
    if (phase != Phase::Ended && phase != Phase::Canceled)
    {
        g_Fingers.push_back(touch);
    }
}

uint64_t ScenePlayFixture::SceneDigest() const
{
    uint64_t hash = 1469598103934665603ull;
    const LevelLoader* loader = LevelLoader::Instance;
    if (loader != nullptr && VorlaEngine::Object::op_Implicit(loader->LevelContainer))
    {
        MixTree(hash, loader->LevelContainer);
    }
    for (VorlaEngine::Canvas* canvas :
         {m_Scene.mainMenu, m_Scene.campaignCanvas, m_Scene.loadScreen, m_Scene.reload, m_Scene.ingame, m_Scene.paused})
    {
        // A missing or destroyed canvas counts as one that is off, so each canvas adds its byte
        // and the later ones keep their place in the hash.
        const bool on = VorlaEngine::Object::op_Implicit(canvas) && canvas->get_enabled();
        MixBytes(hash, &on, sizeof(on));
    }
    const bool flags[] = {LevelLoader::bLoadingLevel, LevelLoader::bConsolidating};
    MixBytes(hash, flags, sizeof(flags));
    return hash;
}
} // namespace SceneTesting
