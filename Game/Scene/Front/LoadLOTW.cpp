/*
 * Fetches a level over the network from an address kept in the player preferences and hands it to
 * the level loader. Init starts the init coroutine, which waits out a camera transition, checks
 * the address, downloads, parses and then loads. Every way out of the coroutine ends in one
 * LevelLoader::LoadLevel or one Fail.
 */
#include "Game/Scene/Front/LoadLOTW.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/WWW.h"

#include <cctype>

namespace Game::Scene
{
namespace
{
constexpr const char* kScheme = "https://";

void Log(const char* line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

void Fail()
{
    LevelLoader::FailToLoad(Managed::NewString(SceneNames::kWeeklyLevelName));
}
} // namespace

bool LoadLOTW::IsAllowedAddress(const std::string& address)
{
    const std::string scheme(kScheme);
    if (address.size() <= scheme.size())
    {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i)
    {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char holds for non-ASCII bytes on many platforms.
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
        {
            return false;
        }
    }
    return true;
}

Game::Level* LoadLOTW::ReadAnswer(const std::string& answer)
{
    if (answer.empty())
    {
        return nullptr;
    }
    return Game::MKMain::ReadLevelOfTheWeek(answer);
}

void LoadLOTW::Init()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(init().ToObject()));
}

Managed::Coroutine LoadLOTW::init()
{
    LevelLoader::SetLoadingScreenText(Managed::NewString(SceneNames::kWeeklyLevelTitle), false);
    // The download starts after the camera has settled, so its time limit does not run during the
    // transition.
    while (CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    Managed::String* stored = VorlaEngine::PlayerPrefs::GetString(Managed::NewString(Game::MKMain::kLevelOfTheWeekKey),
                                                                  Managed::NewString(""));
    const std::string address = stored != nullptr ? Managed::ToUtf8(stored) : std::string();
    // No address, no request; one that is not https is refused before anything is sent.
    if (address.empty())
    {
        Fail();
        co_return;
    }
    if (!IsAllowedAddress(address))
    {
        Log(SceneNames::kWeeklyLevelSchemeLog);
        Fail();
        co_return;
    }

    // Real time is used so that a scaled or stopped game clock cannot stretch the wait.
    const float started = VorlaEngine::Time::get_realtimeSinceStartup();
    auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
    VorlaEngine::WWW::Construct(www, stored);
    // Ends on completion or after kWait seconds, whichever comes first; a timeout leaves `level`
    // null and so ends in Fail below.
    while (!www->get_isDone() && VorlaEngine::Time::get_realtimeSinceStartup() - started < kWait)
    {
        co_yield nullptr;
    }
    Game::Level* level = nullptr;
    if (www->get_isDone())
    {
        Managed::String* error = www->get_error();
        Managed::ArrayOf<uint8_t>* bytes = www->get_bytes();
        // The size is checked before the bytes are copied, so an oversized answer costs no second
        // buffer.
        if ((error == nullptr || error->m_Length == 0) && bytes != nullptr &&
            size_t(bytes->Length()) <= Game::MKMain::kLevelOfTheWeekMaxBytes)
        {
            // The length is passed explicitly because level data may hold zero bytes, and the copy
            // is made before Dispose releases the request.
            level = ReadAnswer(std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->Length())));
        }
    }
    // The connection goes now, not whenever the collector finds the request.
    www->Dispose();
    if (level != nullptr)
    {
        LevelLoader::LoadLevel(level);
    }
    else
    {
        Log(SceneNames::kWeeklyLevelNoAnswerLog);
        Fail();
    }
}

namespace
{
using L = LoadLOTW;

// Registered with MenuAction as parent and Init as a virtual method, so a caller holding a
// MenuAction reaches this download.
Managed::Class* const s_LoadLOTW = Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LoadLOTW")
                                       .Parent<MenuAction>()
                                       .Method<&L::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&L::Update>("Update", Managed::kMethodPrivate)
                                       .VirtualMethod<&L::Init>("Init")
                                       .Method<&L::init>("init", Managed::kMethodPrivate)
                                       .Register();
} // namespace
} // namespace Game::Scene
