#include "Game/SpriteBatch/Shell/XNAGame.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/GameStatics.h"
#include "Game/SpriteBatch/InputManager.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game
{
XNAGame* XNAGame::Instance = nullptr;

bool XNAGame::get_IsMobile()
{
    return VorlaEngine::PlayerPrefs::GetInt(Managed::InternString(kIsMobileKey), 1) != 0;
}

void XNAGame::Start()
{
    VorlaEngine::Application::set_targetFrameRate(kTargetFrameRate);
    Instance = this;
    VorlaEngine::GameObject* object = get_gameObject();
    object->AddComponent<MKMain>();
    object->AddComponent<InputManager>();
}

void XNAGame::QuietlyStopSong(VorlaEngine::AudioSource* source)
{
    if (Instance != nullptr)
    {
        Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(StopSongAfterDelay(source).ToObject()));
    }
}

Managed::Coroutine XNAGame::StopSongAfterDelay(VorlaEngine::AudioSource* source)
{
    auto* wait = reinterpret_cast<VorlaEngine::WaitForSeconds*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForSeconds>()));
    VorlaEngine::WaitForSeconds::Construct(wait, 1.0f);
    co_yield wait;
    if (source != nullptr)
    {
        source->Stop();
    }
    VorlaEngine::Debug::Log(Managed::NewString("XNAGame: song stopped"));
}

namespace
{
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
        .Register();
} // namespace
} // namespace Game
