/*
 * Sets up the game's components on one object and hosts two coroutines there: a delayed song stop
 * and the screenshot of a custom level. Start has to run first, because the static starters need
 * Instance and start nothing while it is null. The screenshot reads its pixels while the level is
 * being tested, holds them until the editor is back, and only then scales, encodes and writes
 * them.
 */
#include "Game/SpriteBatch/Shell/XNAGame.h"

#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/TextureScale.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Files/ApplicationFolders.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>

namespace Game
{
XNAGame* XNAGame::Instance = nullptr;

bool XNAGame::get_IsMobile()
{
    // A desktop build behaves as the phone while the scene's camera simulates one.
    if (const auto simulating = GetSceneLinks().SimulatingMobile; simulating != nullptr && simulating())
    {
        // The camera's answer wins over the stored preference, which is not read in this case.
        return true;
    }
    // A stored 0 means desktop; other values count as mobile.
    return VorlaEngine::PlayerPrefs::GetInt(Managed::InternString(kIsMobileKey), 1) != 0;
}

void XNAGame::Start()
{
    VorlaEngine::Application::set_targetFrameRate(kTargetFrameRate);
    // Set before the components are added, so code they run while being added already finds it.
    Instance = this;
    VorlaEngine::GameObject* object = get_gameObject();
    object->AddComponent<MKMain>();
    object->AddComponent<InputManager>();
}

void XNAGame::QuietlyStopSong(VorlaEngine::AudioSource* source)
{
    // Without an Instance the request is dropped silently and the source plays on.
    if (Instance != nullptr)
    {
        Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(StopSongAfterDelay(source).ToObject()));
    }
}

Managed::Coroutine XNAGame::StopSongAfterDelay(VorlaEngine::AudioSource* source)
{
    auto* wait = VorlaEngine::WaitForSeconds::New(1.0f);
    co_yield wait;
    // A null source still waits out the second and logs the line; it skips just the Stop.
    if (source != nullptr)
    {
        source->Stop();
    }
    VorlaEngine::Debug::Log(Managed::NewString("XNAGame: song stopped"));
}

int32_t XNAGame::ScreenshotWidth(int32_t screenWidth, int32_t screenHeight)
{
    // The fraction is cut off, not rounded: 1920 x 1080 gives 1.7778 x 512 = 910.2, so 910. The
    // height must not be 0, which the screenshot coroutine checks before it calls.
    return int32_t(float(screenWidth) / float(screenHeight) * float(kScreenshotHeight));
}

bool XNAGame::ScreenshotPath(const std::string& customFolder, Managed::String* name, std::string& path)
{
    // The null test comes first because the rule reads the name's characters.
    if (name == nullptr || customFolder.empty() ||
        !LevelNameRule::Accepts(std::u16string_view(name->Chars(), size_t(name->m_Length)),
                                MKLevelEditor::IllegalChars))
    {
        return false;
    }
    // The join goes into a local, so the caller's path changes only on success. A level named Cave
    // gives the file _Cave.jpg.
    FileString joined;
    const std::string file = kScreenshotSeparator + Managed::ToUtf8(name) + kScreenshotExtension;
    if (!JoinConfinedPath(customFolder.c_str(), file.c_str(), joined))
    {
        return false;
    }
    path.assign(joined.c_str(), joined.size());
    return true;
}

namespace
{
void Log(const std::string& text)
{
    VorlaEngine::Debug::Log(Managed::NewString(text));
}

VorlaEngine::WaitForEndOfFrame* EndOfFrame()
{
    return reinterpret_cast<VorlaEngine::WaitForEndOfFrame*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
}

// An empty result means the folder is not known yet; ScreenshotPath refuses it, so nothing is
// written to a stray place.
std::string CustomFolder()
{
    return MKMain::Instance != nullptr && MKMain::Instance->ApplicationCustomPath != nullptr
               ? Managed::ToUtf8(MKMain::Instance->ApplicationCustomPath)
               : std::string();
}
} // namespace

void XNAGame::CustomLevelScreenshot(Managed::String* name)
{
    if (Instance == nullptr)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("XNAGame: no game behaviour to take the screenshot on"));
        return;
    }
    Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(customLevelScreenshot(name).ToObject()));
}

VorlaEngine::Enumerator XNAGame::customLevelScreenshot(Managed::String* name)
{
    // This copy serves the messages. A null name becomes empty text here and is refused later by
    // ScreenshotPath, after the capture.
    const std::string levelName = name != nullptr ? Managed::ToUtf8(name) : std::string();
    Log("XNAGame: waiting to take the screenshot of \"" + levelName + "\"");
    // Looks once per frame and has no time limit: the coroutine stays alive until a level is in
    // test with no transition running.
    for (;;)
    {
        co_yield EndOfFrame();
        if (MKMain::get_GameState() == GameState::Preview && !Transition::IsTransitioning)
        {
            break;
        }
    }
    co_yield VorlaEngine::WaitForSeconds::New(0.25f);
    // The timed wait may resume before a frame is drawn, so this second wait puts the pixel read
    // after drawing.
    co_yield EndOfFrame();

    // Read after the waits, so that the size belongs to the frame being captured.
    const int32_t screenWidth = VorlaEngine::Screen::get_width();
    const int32_t screenHeight = VorlaEngine::Screen::get_height();
    if (screenWidth < 1 || screenHeight < 1)
    {
        VorlaEngine::Debug::LogWarning(
            Managed::NewString("XNAGame: the screen has no pixels to capture for \"" + levelName + "\""));
        co_return;
    }
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, screenWidth, screenHeight);
    // Taken now at full size, because the tested level is no longer on screen once the editor is
    // back.
    texture->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(screenWidth), float(screenHeight)), 0, 0);

    // Looks once a second, again without a limit, and holds the full-size texture meanwhile.
    while (MKMain::get_GameState() != GameState::LevelEditor)
    {
        co_yield VorlaEngine::WaitForSeconds::New(1.0f);
    }

    const int32_t width = ScreenshotWidth(screenWidth, screenHeight);
    Log("XNAGame: back in the editor, scaling the screenshot of \"" + levelName + "\"");
    Log("XNAGame: screenshot width " + std::to_string(width));
    TextureScale::ThreadedScale(texture, width, kScreenshotHeight, true);
    if (texture->get_width() != width || texture->get_height() != kScreenshotHeight)
    {
        // The scaling refused and reported; a screenshot of the wrong size is never written.
        co_return;
    }

    std::string filename;
    if (!ScreenshotPath(CustomFolder(), name, filename))
    {
        VorlaEngine::Debug::LogWarning(
            Managed::NewString("XNAGame: \"" + levelName + "\" does not name a screenshot file; none is written"));
        co_return;
    }
    Managed::ArrayOf<uint8_t>* jpeg = texture->EncodeToJPG(kScreenshotQuality);
    // A failed encoding skips the write and ends in the same message as a failed write. The length
    // is passed explicitly because JPEG data contains zero bytes, which would otherwise end the
    // string early.
    const bool written = jpeg != nullptr && StorageHandler::WriteFileReplacing(
                                                filename, std::string(reinterpret_cast<const char*>(jpeg->Elements()),
                                                                      size_t(jpeg->Length())));
    if (written)
    {
        Log("XNAGame: wrote the screenshot of \"" + levelName + "\"");
    }
    else
    {
        Log("XNAGame: the screenshot of \"" + levelName + "\" could not be written; the old one is kept");
    }
}

namespace
{
// Hands over ResetStatics, so a reset clears Instance and the static starters refuse until Start
// runs again.
const GameStaticsReset s_XNAGameReset(&XNAGame::ResetStatics);
Managed::Class* const s_XNAGame =
    Managed::ClassBuilder<XNAGame>(kGameImage, "Game", "XNAGame")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<XNAGame*>("Instance", &XNAGame::Instance)
        .Method<&XNAGame::get_IsMobile>("get_IsMobile")
        .Field<&XNAGame::width>("width", Managed::kFieldPrivate)
        .Constructor<&XNAGame::Construct>()
        .Method<&XNAGame::Start>("Start", Managed::kMethodPrivate)
        .Method<&XNAGame::QuietlyStopSong>("QuietlyStopSong")
        .Method<&XNAGame::StopSongAfterDelay>("StopSongAfterDelay", Managed::kMethodPrivate)
        .Method<&XNAGame::CustomLevelScreenshot>("CustomLevelScreenshot")
        .Method<&XNAGame::customLevelScreenshot>("customLevelScreenshot", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game
