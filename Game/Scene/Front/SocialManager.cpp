/*
 * Start publishes the instance, reads the stored rating and sets off two independent jobs: a
 * sign-in whose result comes back through ProcessAuthentication, and, for a player with no stored
 * rating, the RateWatch coroutine that leads to ShowRatePrompt. RateGame is what stores the
 * rating. The flag bRated joins the two sides: RateWatch reads it after its waits, so a rating
 * made meanwhile suppresses the prompt.
 */
#include "Game/Scene/Front/SocialManager.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>
#include <string_view>

namespace Game::Scene
{
SocialManager* SocialManager::Instance = nullptr;

namespace
{
namespace N = ServiceNames;
using VorlaEngine::Object;

constexpr float kRatePromptDelay = 300.0f;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// A missing editor or canvas counts as not shown.
bool EditorCanvasShown()
{
    LevelEditor2* editor = LevelEditor2::Instance;
    // The order matters: the editor and its canvas are tested before the enabled flag is read
    // through them.
    return Object::op_Implicit(editor) && Object::op_Implicit(editor->Canvas) && editor->Canvas->get_enabled();
}

// An Action<bool> calling the manager's ProcessAuthentication.
Managed::Delegate* AuthenticationCallback(SocialManager* manager)
{
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<bool>()});
    for (const Managed::Method* method : Managed::ClassOf<SocialManager>()->methods)
    {
        // The match is by the name registered with the class builder at the end of the file, so
        // renaming it in one place leaves the sign-in with a null callback.
        if (method->name == "ProcessAuthentication")
        {
            return Managed::NewDelegate(action, manager->AsObject(), method);
        }
    }
    return nullptr;
}

bool IsStorePageAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    // The scheme has 8 characters, so an address of exactly 8 is the bare scheme and is refused.
    if (address.substr(0, kScheme.size()) != kScheme || address.size() == kScheme.size())
    {
        return false;
    }
    for (char c : address)
    {
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative where char is
        // signed and being refused as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
        {
            return false;
        }
    }
    return true;
}
} // namespace

void SocialManager::Construct(SocialManager* self)
{
    self->RatePromptDelay = kRatePromptDelay;
    self->GameCenterSignedIn = false;
    self->bRated = false;
}

void SocialManager::Start()
{
    // Set before the coroutine and the sign-in start, so code they reach already finds the
    // manager.
    Instance = this;
    // A missing key reads as 0, not rated; a stored value other than 0 counts as rated.
    const int32_t rated = VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(N::kRatedKey), 0);
    bRated = rated != 0;
    if (rated == 0)
    {
        if (Managed::Object* routine = RateWatch().ToObject())
        {
            StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
        }
    }
    // Signing in does not depend on the rating, and is skipped when the platform gives no local
    // user.
    if (VorlaEngine::SocialPlatforms::ILocalUser* user = VorlaEngine::Social::get_localUser())
    {
        user->Authenticate(AuthenticationCallback(this));
    }
}

void SocialManager::ProcessAuthentication(bool success)
{
    GameCenterSignedIn = success;
    Log(std::string(N::kSignedInLog) + (success ? "True" : "False"));
}

Managed::Coroutine SocialManager::RateWatch()
{
    // 300 seconds by default, five minutes; the wait follows the engine's time scale, so it stands
    // still while that is 0.
    co_yield VorlaEngine::WaitForSeconds::New(RatePromptDelay);
    while (LevelLoader::LevelCurrent != nullptr)
    {
        co_yield nullptr;
    }
    while (EditorCanvasShown())
    {
        co_yield nullptr;
    }
    // Tested after the waits, not before, because RateGame may have run during them.
    if (!bRated)
    {
        ShowRatePrompt();
    }
    // Set even if no dialog was found, and kept in memory alone: a player who was asked but did
    // not rate is asked again in a later run.
    bRated = true;
}

void SocialManager::ShowRatePrompt()
{
    // The box hides by turning its object off, so the search takes inactive children too.
    Managed::ArrayOf<DialogBox*>* boxes = get_gameObject()->GetComponentsInChildren<DialogBox>(true);
    // Takes the first box found, so a further DialogBox placed earlier among the children would be
    // shown in its stead.
    DialogBox* box = boxes != nullptr && boxes->Length() > 0 ? (*boxes)[0] : nullptr;
    if (!Object::op_Implicit(box))
    {
        Log(N::kNoRateDialogLog);
        return;
    }
    box->Show(Managed::NewString(""));
}

void SocialManager::RateGame()
{
    // The three outcomes differ in what is logged or opened; the rating is recorded after each of
    // them.
    const EngineString address = GetStringSetting(N::kStorePageAddressSetting);
    if (address.empty())
    {
        Log(N::kNoStorePageLog);
    }
    else if (!IsStorePageAddress(std::string_view(address)))
    {
        Log(N::kStorePageRefusedLog);
    }
    else
    {
        VorlaEngine::Application::OpenURL(Managed::NewString(address.c_str()));
    }
    bRated = true;
    VorlaEngine::PlayerPrefs::SetInt(Managed::NewString(N::kRatedKey), 1);
    // Writes the preferences out at once, so the rating does not depend on a later orderly exit.
    VorlaEngine::PlayerPrefs::Save();
}

namespace
{
using S = SocialManager;

const GameStaticsReset s_Reset([] { S::Instance = nullptr; });

Managed::Class* const s_SocialManager = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SocialManager")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<S*>("Instance", &S::Instance)
                                            .Field<&S::RatePromptDelay>("RatePromptDelay")
                                            .Field<&S::GameCenterSignedIn>("GameCenterSignedIn")
                                            .Field<&S::bRated>("bRated")
                                            .Constructor<&S::Construct>()
                                            .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&S::ProcessAuthentication>("ProcessAuthentication")
                                            .Method<&S::RateWatch>("RateWatch")
                                            .Method<&S::ShowRatePrompt>("ShowRatePrompt")
                                            .Method<&S::RateGame>("RateGame")
                                            .Register();
} // namespace
} // namespace Game::Scene
