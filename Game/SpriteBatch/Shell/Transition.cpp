/*
 * Hides the change between game states behind a moving quad and loads or copies the level to be
 * played next. The switch coroutines share one path: BeginCover takes the static IsTransitioning
 * flag, CloseStep moves the quad in, the state changes behind it, and OpenStep moves it out and
 * releases the flag. One switch runs at a time, and a second request is refused and ends at once.
 * Levels come from the asset bundle or from a file by way of LocateLevel, ReadLevel and
 * FinishLoad, and EnterLevel hands them to MKIngame or returns to a menu with a message box. Start
 * prepares the quad; without one the switches still run on their timers.
 */
#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Core/Files/ApplicationFolders.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Game
{
Transition* Transition::Instance = nullptr;
// Acts as the lock for all switches: BeginCover raises it and OpenStep lowers it at the end. It is
// static, so it also holds between several Transition objects.
bool Transition::IsTransitioning = false;
VorlaEngine::Vector2 Transition::vecInterLevelOffset;
// A coroutine has no return value, so LoadLevelAsync leaves its level here. The coroutine that
// steps it takes the pointer and clears it.
Level* Transition::levelAsync = nullptr;

namespace
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

Managed::Object* EndOfFrame()
{
    return Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>());
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Lowers the letters A to Z and leaves other bytes alone. The multi-byte characters of UTF-8 text
// thus stay intact and the result does not depend on the locale.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Turns off the menu lists that exist. With false the main list is passed as null and skipped, for
// a caller that has dealt with it already.
void SetMenusInactive(bool includingMainList)
{
    MKMainMenu* menu = MKMain::MKMainMenu;
    if (menu == nullptr)
    {
        return;
    }
    MenuSystem* lists[] = {includingMainList ? menu->MainMenu : nullptr, menu->SPCampaignMenu, menu->menuCustomLevels,
                           menu->menuSpecialLevels};
    for (MenuSystem* list : lists)
    {
        if (list != nullptr)
        {
            list->set_Active(false);
        }
    }
}

// The whole file, or false when it is missing, too large or cannot be read.
bool ReadFileText(const std::string& path, std::string& text)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        return false;
    }
    // A file past the reader's limit is refused before any of it is read.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > Managed::XmlLimits().maxBytes)
    {
        Log("Transition: " + path + " is too large for a level");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Gives null when no bundle is loaded, which LoadLevel treats like a level that is not in the
// bundle.
VorlaEngine::TextAsset* BundleText(const std::string& name)
{
    AssetStreamer* streamer = AssetStreamer::Instance;
    if (streamer == nullptr || streamer->Assets == nullptr)
    {
        return nullptr;
    }
    return streamer->Assets->LoadAsset<VorlaEngine::TextAsset>(Managed::NewString(name));
}
} // namespace

// Sets the starting values: closing and opening take one second each, and no request is recorded
// yet.
void Transition::Construct(Transition* self)
{
    self->TransitionLength = 1.0f;
    self->bLevelRetrieved = false;
    self->bCloning = false;
    self->RequestedPath = nullptr;
    self->RequestedName = nullptr;
    self->RequestedResourcePath = false;
}

Transition* Transition::New()
{
    auto* transition = reinterpret_cast<Transition*>(Managed::NewObject(Managed::ClassOf<Transition>()));
    Construct(transition);
    return transition;
}

// Starts a coroutine on whichever object can host it: this one if it has its native part, else
// MKMain's instance.
void Transition::Run(Managed::Coroutine routine)
{
    Managed::Object* enumerator = routine.ToObject();
    if (enumerator == nullptr)
    {
        return;
    }
    if (m_CachedPtr != nullptr)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
    else if (MKMain::Instance != nullptr && MKMain::Instance->m_CachedPtr != nullptr)
    {
        MKMain::Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
    else
    {
        // Outside any scene nothing runs coroutines: the first step still records the request and
        // takes the cover, which is all that screens built without a scene can read.
        Managed::EnumeratorMoveNext(enumerator);
    }
}

// Makes private copies of the quad and its material, works out the two positions between which
// LerpPos moves the quad, and adds a second camera that draws the cover over the game.
void Transition::Start()
{
    Instance = this;
    // A copy is used so that changes to the material at run time do not reach the asset the scene
    // refers to.
    if (MatNextUp != nullptr)
    {
        MatNextUp = VorlaEngine::Object::Instantiate(MatNextUp);
    }
    if (TransitionObj != nullptr)
    {
        TransitionObj = VorlaEngine::Object::Instantiate(TransitionObj);
    }
    // After this early return there is no quad to draw. LerpPos, BeginCover and OpenStep test for
    // null, so the switches keep their timing.
    if (TransitionObj == nullptr)
    {
        Log("Transition: the scene gives no cover quad; switches run without one");
        return;
    }
    // The scene keeps its quad as an inactive template; the copy is the one drawn.
    TransitionObj->SetActive(true);
    TransitionTrans = TransitionObj->get_transform();
    TransitionRenderer = TransitionObj->GetComponent<VorlaEngine::MeshRenderer>();
    if (TransitionRenderer != nullptr)
    {
        TransitionRenderer->set_enabled(false);
        TransitionRenderer->set_material(MatNextUp);
    }
    // The squares are taken in 64 bits so that their sum cannot overflow. A screen of 1920 by 1080
    // gives a scale of about 2203, the length of its diagonal.
    const int64_t w = VorlaEngine::Screen::get_width();
    const int64_t h = VorlaEngine::Screen::get_height();
    const float diagonal = std::sqrt(float(w * w + h * h));
    TransitionTrans->set_localScale(VorlaEngine::Vector3(diagonal, diagonal, diagonal));
    TransitionTrans->set_forward(get_transform()->get_forward());

    VorlaEngine::Camera* mainCamera = MainCamera::Instance != nullptr ? MainCamera::Instance->Camera : nullptr;
    VorlaEngine::Camera* own = get_gameObject()->GetComponent<VorlaEngine::Camera>();
    if (own != nullptr && mainCamera != nullptr)
    {
        const float far = mainCamera->get_farClipPlane();
        // Both points lie on the middle axis of the view. The open position is at the far plane,
        // the closed one nearer by 0.55 of the quad's scale, about 1212 units for a scale of 2203.
        // The scale must therefore be set before this.
        vecDefaultPos = own->ViewportToWorldPoint(VorlaEngine::Vector3(0.5f, 0.5f, far));
        vecFullPos = own->ViewportToWorldPoint(
            VorlaEngine::Vector3(0.5f, 0.5f, far - 0.55f * TransitionTrans->get_localScale().z));
    }
    // The quad starts in the open position, the same place LerpPos gives for 0.
    TransitionTrans->set_position(vecDefaultPos);

    auto* holder =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(holder, Managed::NewString(TransitionNames::kCoverCameraName));
    if (VorlaEngine::Camera* cover = holder->AddComponent<VorlaEngine::Camera>())
    {
        if (mainCamera != nullptr)
        {
            // Copying comes first, since it would overwrite the depth, mask and clear flags set
            // below.
            cover->CopyFrom(mainCamera);
        }
        // Drawn after cameras of lower depth. Clearing depth alone keeps the picture already drawn
        // and lets the quad cover it.
        cover->set_depth(1.0f);
        cover->set_cullingMask(Mask.get_value());
        cover->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
    }
    if (MainCamera::Instance != nullptr && MainCamera::Instance->rtNextUp != nullptr &&
        MainCamera::Instance->rtNextUp->Camera != nullptr)
    {
        MainCamera::Instance->rtNextUp->Camera->set_cullingMask(Mask.get_value());
    }
}

// While a switch runs, the coming-up-next picture is drawn and the offset grows by 16 a second, so
// it is about 8 after half a second. When idle the offset returns to zero and the next switch
// starts from there.
void Transition::Update()
{
    if (IsTransitioning)
    {
        MKIngame::RenderComingUpNext();
        vecInterLevelOffset.x += 16.0f * VorlaEngine::Time::get_deltaTime();
    }
    else
    {
        vecInterLevelOffset = VorlaEngine::Vector2(0.0f, 0.0f);
    }
}

// Places the quad: 0 is the open position and 1 the closed one. Values outside that range are
// clamped, so a caller cannot move it past either end.
void Transition::LerpPos(float t)
{
    if (TransitionTrans == nullptr)
    {
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    TransitionTrans->set_position(vecDefaultPos + (vecFullPos - vecDefaultPos) * t);
}

// Claims the screen for one switch. A caller that gets false has to leave without changing the
// state, since another switch owns the cover. One that gets true has to step OpenStep until it
// returns false, or the flag stays raised and later switches are refused.
bool Transition::BeginCover()
{
    if (IsTransitioning)
    {
        Log(TransitionNames::kRefusedLog);
        return false;
    }
    IsTransitioning = true;
    if (TransitionRenderer != nullptr)
    {
        TransitionRenderer->set_enabled(true);
    }
    return true;
}

bool Transition::CloseStep(float& timer)
{
    if (timer >= TransitionLength)
    {
        return false;
    }
    LerpPos(TransitionLength > 0.0f ? timer / TransitionLength : 1.0f);
    timer += VorlaEngine::Time::get_deltaTime();
    return true;
}

// One frame of opening, counting the timer down. With a length of 1 and frames of 0.25 seconds the
// quad is placed at 1, 0.75, 0.5, 0.25 and 0. At -0.25 the renderer is turned off, the flag is
// released and the result is false.
bool Transition::OpenStep(float& timer)
{
    if (timer < 0.0f)
    {
        if (TransitionRenderer != nullptr)
        {
            TransitionRenderer->set_enabled(false);
        }
        IsTransitioning = false;
        return false;
    }
    // A length of zero would divide by zero, so the quad then goes straight to the open position.
    LerpPos(TransitionLength > 0.0f ? timer / TransitionLength : 0.0f);
    timer -= VorlaEngine::Time::get_deltaTime();
    return true;
}

// Closes and opens the cover without changing any state of its own.
Managed::Coroutine Transition::TransitionFull()
{
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    // Closing usually overshoots, to 1.03 say. Starting again from the exact length keeps the
    // overshoot out of the opening.
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
}

// Switches into the credits or back out of them, depending on the argument. The campaign menu and
// the game state change between closing and opening.
Managed::Coroutine Transition::TransitionCredits(bool alreadyInCredits)
{
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    MenuSystem* campaign = MKMain::MKMainMenu != nullptr ? MKMain::MKMainMenu->SPCampaignMenu : nullptr;
    if (alreadyInCredits)
    {
        if (campaign != nullptr)
        {
            campaign->set_Active(true);
        }
        MKMain::set_GameState(GameState::MainMenu);
        if (MKMain::MKHUD != nullptr)
        {
            // Puts the credits back to their starting place on leaving, so that the next visit
            // does not go on from where this one stopped.
            MKMain::MKHUD->CreditsPos = VorlaEngine::Vector2(0.0f, MKMain::SCREENAREA.height());
        }
    }
    else
    {
        if (campaign != nullptr)
        {
            campaign->set_Active(false);
        }
        MKMain::set_GameState(GameState::Credits);
    }
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
}

// Returns from a custom level to the main menu and turns on the given menu list; null leaves the
// lists as they are.
Managed::Coroutine Transition::TransitionEndCustomLevel(MenuSystem* menuToActivate)
{
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    // Holds the cover for a moment before the state changes behind it.
    co_yield VorlaEngine::WaitForSeconds::New(0.15f);
    MKMain::set_GameState(GameState::MainMenu);
    if (menuToActivate != nullptr)
    {
        menuToActivate->set_Active(true);
    }
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
    // Cleared after the cover has opened, so code running during the switch can still see that
    // this was the level of the week.
    MKMainMenu::IsLevelOfTheWeek = false;
}

void Transition::ShowFileNotFound()
{
    // A report of the load itself, such as a damaged file's, is not replaced.
    const MessageBox* shown = MKHUD::get_CurrentMessageBox();
    // The box is set when none is current, when the current one is hidden, or when it is this same
    // box already. Another box that is visible stays.
    if (shown == nullptr || shown == StorageHandler::mboxFileNotFound || !shown->get_Visible())
    {
        MKHUD::set_CurrentMessageBox(StorageHandler::mboxFileNotFound);
    }
}

// Takes the finished level into play, or goes back when there is none. It runs behind the closed
// cover; the caller opens the cover afterwards in both cases.
void Transition::EnterLevel(Level* level, GameState returnState)
{
    if (level == nullptr)
    {
        // Nothing to play: back to where the switch came from, with the box saying why.
        ShowFileNotFound();
        MKMain::set_GameState(returnState);
        // The callers turned the main list off before loading, so it has to be turned on again or
        // the main menu would come back without it.
        if (returnState == GameState::MainMenu && MKMain::MKMainMenu != nullptr &&
            MKMain::MKMainMenu->MainMenu != nullptr)
        {
            MKMain::MKMainMenu->MainMenu->set_Active(true);
        }
        return;
    }
    // The level has to be in place before Activate starts the play on it.
    MKIngame::LevelCurrent = level;
    MKIngame::Activate();
    StorageHandler::ScheduleSavePlayerProgress();
}

Managed::Coroutine Transition::TransitionWaitForLevelLoad(Level* level)
{
    // With false the state argument is not applied; the current state is passed just to fill it.
    return LevelCopyCover(level, false, MKMain::GameState);
}

Managed::Coroutine Transition::TransitionWaitForLevelLoad(Level* level, GameState switchToState)
{
    return LevelCopyCover(level, true, switchToState);
}

// Plays a copy of the given level, so that changes made while playing do not touch the original.
// With switchState set, the game state changes before the copy is made.
Managed::Coroutine Transition::LevelCopyCover(Level* level, bool switchState, GameState switchToState)
{
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    co_yield EndOfFrame();
    if (switchState)
    {
        MKMain::set_GameState(switchToState);
    }
    SetMenusInactive(true);
    MKIngame::SwitchToNextLevel = false;
    Level* copy = nullptr;
    if (level != nullptr)
    {
        // An exception leaving this coroutine would skip OpenStep and keep IsTransitioning raised.
        // Caught here, the failed copy stays null and EnterLevel goes back to the main menu.
        try
        {
            copy = level->Clone();
        }
        catch (const Managed::ManagedException&)
        {
            Log("Transition: the level could not be copied");
        }
    }
    EnterLevel(copy, GameState::MainMenu);
    co_yield EndOfFrame();
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
}

Managed::Coroutine Transition::TransitionWaitForLevelLoad(Managed::String* levelPath, Managed::String* levelName,
                                                          bool isResourcePath, GameState switchToState)
{
    // Recorded before the cover is claimed, so a request that is refused is recorded too.
    RequestedPath = levelPath;
    RequestedName = levelName;
    RequestedResourcePath = isResourcePath;
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    co_yield EndOfFrame();
    // Real time, which is not affected by the game's time scale; it measures how long the cover
    // has been held below.
    const float started = VorlaEngine::Time::get_realtimeSinceStartup();
    if (MKMain::MKMainMenu != nullptr && MKMain::MKMainMenu->MainMenu != nullptr)
    {
        MKMain::MKMainMenu->MainMenu->set_Active(false);
    }
    MKMain::set_GameState(switchToState);
    // False because the main list was turned off just above; this handles the campaign, custom and
    // special lists.
    SetMenusInactive(false);
    MKIngame::SwitchToNextLevel = false;
    Level* level = nullptr;
    if (isResourcePath)
    {
        levelAsync = nullptr;
        Managed::Coroutine load = LoadLevelAsync(levelPath, levelName, isResourcePath);
        // The load is stepped here rather than started beside this coroutine, so its end is seen in
        // the frame it happens and a refused load cannot leave this one waiting for ever.
        Managed::Object* loader = load.ToObject();
        while (Managed::EnumeratorMoveNext(loader))
        {
            co_yield EndOfFrame();
        }
        // The level is taken over and the static cleared, so that it does not hold on to the level
        // after the switch.
        level = levelAsync;
        levelAsync = nullptr;
    }
    else
    {
        // A level file is read in one go within this frame, behind the closed cover.
        level = LoadLevel(levelPath, levelName, isResourcePath);
    }
    EnterLevel(level, GameState::MainMenu);
    co_yield VorlaEngine::WaitForSeconds::New(0.1f);
    const float waited = VorlaEngine::Time::get_realtimeSinceStartup() - started;
    // Keeps the cover closed for at least half a second, so that a quick load does not flicker. If
    // 0.2 seconds have passed, 0.3 more are waited; after 0.8 seconds there is no extra wait.
    if (waited < 0.5f)
    {
        co_yield VorlaEngine::WaitForSeconds::New(0.5f - waited);
    }
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
}

// Starts a test play of the editor's level on a copy of it. If there is no copy, the game returns
// to the editor with the file-not-found box.
Managed::Coroutine Transition::TransitionLevelEditorPreview(Level* level)
{
    if (!BeginCover())
    {
        co_return;
    }
    float timer = 0.0f;
    while (CloseStep(timer))
    {
        co_yield EndOfFrame();
    }
    Log("Transition: test play of the editor's level");
    // Raised before the copying starts, because CloneLevelEditorLevel lowers it at its end and the
    // loop below waits for that.
    bCloning = true;
    Run(CloneLevelEditorLevel(level));
    while (bCloning)
    {
        co_yield EndOfFrame();
    }
    if (MKIngame::LevelCurrent != nullptr)
    {
        MKMain::set_GameState(GameState::Preview);
        MKIngame::Activate();
    }
    else
    {
        ShowFileNotFound();
        MKMain::set_GameState(GameState::LevelEditor);
    }
    timer = TransitionLength;
    while (OpenStep(timer))
    {
        co_yield EndOfFrame();
    }
}

// Makes the copy for TransitionLevelEditorPreview and leaves it in MKIngame::LevelCurrent. A level
// that is null or cannot be copied leaves null there, which the preview tests for.
Managed::Coroutine Transition::CloneLevelEditorLevel(Level* level)
{
    Log("Transition: copying the editor's level");
    MKIngame::LevelCurrent = Level::New();
    Level* copy = nullptr;
    if (level != nullptr)
    {
        try
        {
            copy = level->Clone();
        }
        catch (const Managed::ManagedException&)
        {
            Log("Transition: the editor's level could not be copied");
        }
    }
    MKIngame::LevelCurrent = copy;
    Log("Transition: copied the level " + (copy != nullptr ? Utf8(copy->Name) : std::string("(none)")));
    co_yield EndOfFrame();
    // Lowered as the last step, after LevelCurrent has its final value, since this is the signal
    // the preview waits for.
    bCloning = false;
}

// Turns folder and name into two places to look: first inside the level sub folder, then directly
// in the given folder. False means that the name or the path was refused; the location is then
// left untouched, because it is filled at the very end.
bool Transition::LocateLevel(Managed::String* levelPath, Managed::String* levelName, bool isResourcePath,
                             LevelLocation& location)
{
    if (levelName == nullptr || !LevelNameRule::Accepts(Managed::StringView(levelName), u""))
    {
        Log("Transition: \"" + Utf8(levelName) + "\" is no level name");
        return false;
    }
    std::string path = Utf8(levelPath);
    std::string name = Managed::ToUtf8(levelName);
    if (path.empty() || path.back() != TransitionNames::kSeparator[0])
    {
        path += TransitionNames::kSeparator;
    }
    LevelLocation found;
    // Tested before the path is lowered, as the marker is compared in its own spelling.
    found.special = path.find(TransitionNames::kSpecialMarker) != std::string::npos;
    // File names get the extension when it is absent, so a name works with or without it. Bundle
    // names are used as given.
    if (!isResourcePath && name.find(TransitionNames::kLevelExtension) == std::string::npos)
    {
        name += TransitionNames::kLevelExtension;
    }
    // Bundle assets are looked up by lower-case names. Since the path is lowered here, the shared
    // marker below has to be lowered as well, or it could not match if it holds capitals.
    if (isResourcePath)
    {
        path = Lower(path);
        name = Lower(name);
    }
    found.shared = path.find(isResourcePath ? Lower(TransitionNames::kSharedMarker) : TransitionNames::kSharedMarker) !=
                   std::string::npos;
    // The name has passed the rule; the join still refuses a folder text that climbs out.
    FileString primary;
    FileString fallback;
    if (!JoinConfinedPath(path.c_str(), (std::string(TransitionNames::kLevelSubFolder) + name).c_str(), primary) ||
        !JoinConfinedPath(path.c_str(), name.c_str(), fallback))
    {
        Log("Transition: \"" + name + "\" leaves the level folder");
        return false;
    }
    // For a bundle the joined paths serve as a check and the asset name is put together from the
    // plain texts. The sub folder is lowered along with it; the fallback needs no lowering, since
    // both its parts already are. For a file the joined path itself is used.
    found.primary =
        isResourcePath ? Lower(path + TransitionNames::kLevelSubFolder + name) : std::string(primary.c_str());
    found.fallback = isResourcePath ? path + name : std::string(fallback.c_str());
    location = std::move(found);
    return true;
}

// Parses a level document. Text that is not one gives null and a log line rather than an
// exception, which in a coroutine would leave the cover closed.
Level* Transition::ReadLevel(const std::string& text, const std::string& where)
{
    try
    {
        return Level::ReadText(text);
    }
    catch (const Managed::ManagedException& e)
    {
        Log("Transition: " + where + " is not a level document: " + Managed::GetExceptionMessage(e.GetObject()));
        return nullptr;
    }
}

// Marks a level by the folder it came from. The marks are set here but not cleared, so a mark that
// the document itself carries stays. Null is accepted, and callers need not test for it.
void Transition::FinishLoad(Level* level, const LevelLocation& location)
{
    if (level == nullptr)
    {
        return;
    }
    if (location.special)
    {
        level->SpecialLevel = true;
    }
    if (location.shared)
    {
        level->WorkshopItem = true;
    }
}

// Loads a level at once, from the bundle or from a file, and gives null when there is none. The
// player is then told by a message box, so callers have no need to report it themselves.
Level* Transition::LoadLevel(Managed::String* levelPath, Managed::String* levelName, bool isResourcePath)
{
    LevelLocation location;
    Level* level = nullptr;
    if (LocateLevel(levelPath, levelName, isResourcePath, location))
    {
        if (isResourcePath)
        {
            Log("Transition: loading the level " + location.primary + " from the bundle");
            VorlaEngine::TextAsset* asset = BundleText(location.primary);
            if (asset == nullptr)
            {
                // The second name is tried when the first gives no asset; an asset that is found
                // but cannot be parsed does not lead here.
                Log("Transition: no " + location.primary + " in the bundle; trying " + location.fallback);
                asset = BundleText(location.fallback);
            }
            Log(std::string("Transition: level asset ") + (asset != nullptr ? "found" : "not found"));
            if (asset != nullptr)
            {
                level = ReadLevel(Utf8(asset->get_text()), location.primary);
            }
        }
        else
        {
            std::error_code error;
            // An error while testing the first path counts as not existing, and so leads to the
            // fallback.
            const std::string& path =
                std::filesystem::exists(location.primary, error) ? location.primary : location.fallback;
            Log("Transition: loading the level file " + path);
            std::string text;
            if (ReadFileText(path, text))
            {
                level = ReadLevel(text, path);
                if (level == nullptr)
                {
                    // A file that exists but cannot be parsed gets its own report and returns
                    // here, ahead of the file-not-found box. EnterLevel later calls
                    // ShowFileNotFound for the null level, which leaves this report alone while it
                    // is visible.
                    StorageHandler::ShowReport(StorageHandler::mboxFileCorrupted,
                                               "The level file " + std::filesystem::path(path).filename().string() +
                                                   " is damaged and cannot be played. The file is left as it was.");
                    return nullptr;
                }
            }
        }
    }
    if (level == nullptr)
    {
        ShowFileNotFound();
    }
    FinishLoad(level, location);
    return level;
}

// Loads a level over several frames and leaves it in levelAsync, which is null until the end and
// stays null on failure. Level files are handed to LoadLevel and finish in the first step.
Managed::Coroutine Transition::LoadLevelAsync(Managed::String* levelPath, Managed::String* levelName,
                                              bool isResourcePath)
{
    levelAsync = nullptr;
    if (!isResourcePath)
    {
        levelAsync = LoadLevel(levelPath, levelName, false);
        co_return;
    }
    LevelLocation location;
    Level* level = nullptr;
    AssetStreamer* streamer = AssetStreamer::Instance;
    if (LocateLevel(levelPath, levelName, true, location) && streamer != nullptr && streamer->Assets != nullptr)
    {
        Log("Transition: loading the level " + location.primary + " from the bundle in the background");
        VorlaEngine::AssetBundle* bundle = streamer->Assets;
        VorlaEngine::TextAsset* asset = nullptr;
        // Tries the sub folder first and then the plain folder, stopping at the first asset found.
        // The pointers stay valid across the yields because location lives in the coroutine's
        // frame.
        for (const std::string* name : {&location.primary, &location.fallback})
        {
            Managed::String* assetName = Managed::NewString(*name);
            if (!bundle->Contains(assetName))
            {
                Log("Transition: no " + *name + " in the bundle");
                continue;
            }
            VorlaEngine::AssetBundleRequest* request = bundle->LoadAssetAsync<VorlaEngine::TextAsset>(assetName);
            while (request != nullptr && !request->get_isDone())
            {
                // TransitionWaitForLevelLoad steps this coroutine itself and waits for the end of
                // the frame between steps, so there the request is looked at once a frame.
                co_yield nullptr;
            }
            asset = request != nullptr ? static_cast<VorlaEngine::TextAsset*>(VorlaEngine::Object::CastTo(
                                             request->get_asset(), Managed::ClassOf<VorlaEngine::TextAsset>()))
                                       : nullptr;
            if (asset != nullptr)
            {
                break;
            }
        }
        Log(std::string("Transition: level asset ") + (asset != nullptr ? "found" : "not found"));
        if (asset != nullptr)
        {
            level = ReadLevel(Utf8(asset->get_text()), location.primary);
        }
    }
    if (level == nullptr)
    {
        ShowFileNotFound();
    }
    FinishLoad(level, location);
    // Stored after the marks are set, so whoever reads levelAsync gets a finished level.
    levelAsync = level;
}

namespace
{
// Puts the static members back to the values they are defined with above. A static added to the
// class belongs here too, or it would keep its old value, perhaps a pointer to an object that is
// gone.
void ResetTransitionStatics()
{
    Transition::Instance = nullptr;
    Transition::IsTransitioning = false;
    Transition::vecInterLevelOffset = VorlaEngine::Vector2();
    Transition::levelAsync = nullptr;
}

// Hands the function over during static initialisation, so no other code in here has to call it.
const GameStaticsReset s_TransitionReset(&ResetTransitionStatics);

using T = Transition;

// Registers the class with the managed runtime as it is initialised. Fields and methods are known
// there by the strings, so renaming a C++ member does not change its name for the runtime, while
// changing a string does. Start and Update are registered for the engine to find, although no code
// here calls them.
Managed::Class* const s_Transition =
    Managed::ClassBuilder<T>(kGameImage, "Game", "Transition")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<bool>("IsTransitioning", &T::IsTransitioning)
        .Field<&T::TransitionObj>("TransitionObj")
        .Field<&T::TransitionTrans>("TransitionTrans", Managed::kFieldPrivate)
        .Field<&T::TransitionRenderer>("TransitionRenderer", Managed::kFieldPrivate)
        .Field<&T::TransitionLength>("TransitionLength")
        .StaticField<T*>("Instance", &T::Instance)
        .Field<&T::Mask>("Mask")
        .Field<&T::MatNextUp>("MatNextUp")
        .Field<&T::vecDefaultPos>("vecDefaultPos", Managed::kFieldPrivate)
        .Field<&T::vecFullPos>("vecFullPos", Managed::kFieldPrivate)
        .StaticField<VorlaEngine::Vector2>("vecInterLevelOffset", &T::vecInterLevelOffset)
        .Field<&T::bLevelRetrieved>("bLevelRetrieved", Managed::kFieldPrivate)
        .StaticField<Level*>("levelAsync", &T::levelAsync)
        .Field<&T::bCloning>("bCloning", Managed::kFieldPrivate)
        .Field<&T::RequestedPath>("RequestedPath", Managed::kFieldPrivate)
        .Field<&T::RequestedName>("RequestedName", Managed::kFieldPrivate)
        .Field<&T::RequestedResourcePath>("RequestedResourcePath", Managed::kFieldPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::Start>("Start", Managed::kMethodPrivate)
        .Method<&T::Update>("Update", Managed::kMethodPrivate)
        .Method<&T::LerpPos>("LerpPos")
        .Method<&T::TransitionFull>("TransitionFull")
        .Method<&T::TransitionCredits>("TransitionCredits")
        .Method<&T::TransitionEndCustomLevel>("TransitionEndCustomLevel")
        .Method<&T::TransitionLevelEditorPreview>("TransitionLevelEditorPreview")
        .Method<&T::CloneLevelEditorLevel>("CloneLevelEditorLevel")
        .Method<&T::LoadLevelAsync>("LoadLevelAsync")
        .Method<&T::LoadLevel>("LoadLevel")
        .Register();
} // namespace
} // namespace Game
