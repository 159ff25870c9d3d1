/*
 * Shows a spinning sprite while a file operation of the desktop service runs, and removes it
 * afterwards. Create copies the service's prefab, Awake caches the components the setters and
 * Update need, and Track starts the coroutine that polls SteamMgr for the operation's token. The
 * coroutine ends when the token is gone or TimeLimit has passed, and either way destroys the
 * wheel's game object, so a caller must not hold on to a wheel it tracks.
 */
#include "Game/SpriteBatch/Shell/Editor/LoadingWheel.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game
{
float LoadingWheel::TimeLimit = 60.0f;

void LoadingWheel::Construct(LoadingWheel* self)
{
    self->SpinSpeed = 180.0f;
    self->onFailure = nullptr;
}

LoadingWheel* LoadingWheel::Create()
{
    VorlaEngine::GameObject* prefab = SteamMgr::get_Instance()->get_LoadingWheel();
    if (prefab == nullptr)
    {
        return nullptr;
    }
    auto* copy = VorlaEngine::Object::Instantiate(prefab);
    if (copy == nullptr)
    {
        return nullptr;
    }
    copy->SetActive(true);
    return copy->GetComponent<LoadingWheel>();
}

LoadingWheel* LoadingWheel::Create(VorlaEngine::Vector3 position, float pixels, VorlaEngine::Color color)
{
    // Null when there is no prefab or the copy failed; the caller must check, as this overload
    // does.
    LoadingWheel* wheel = Create();
    if (wheel != nullptr)
    {
        wheel->SetColor(color);
        wheel->SetPositionAndSize(position, pixels);
    }
    return wheel;
}

// Awake fills spriteRenderer, so a colour given before that is dropped without notice.
void LoadingWheel::SetColor(VorlaEngine::Color color)
{
    if (spriteRenderer != nullptr)
    {
        spriteRenderer->set_color(color);
    }
}

void LoadingWheel::SetPositionAndSize(VorlaEngine::Vector3 position, float pixels)
{
    if (trans == nullptr)
    {
        return;
    }
    trans->set_position(position);
    // A wheel asked for at 64 pixels gets 64 / 128 = 0.5 on each axis.
    const float scale = pixels / kArtPixels;
    trans->set_localScale(VorlaEngine::Vector3(scale, scale, scale));
}

void LoadingWheel::Awake()
{
    trans = get_transform();
    spriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
}

void LoadingWheel::Update()
{
    if (trans != nullptr)
    {
        // Scaling by the frame time keeps the speed independent of the frame rate: 180 degrees per
        // second is one turn in two seconds.
        trans->Rotate(VorlaEngine::Vector3(0.0f, 0.0f, 1.0f), SpinSpeed * VorlaEngine::Time::get_deltaTime());
    }
}

Managed::Coroutine LoadingWheel::TrackSteamFileWriting(Managed::String* levelNameWithCloudPath, bool isDeleting)
{
    // The token is made from the lower-case path, with a null path treated as empty; onFailure
    // still gets the path as it was passed in.
    Managed::String* lower = Managed::StringToLowerInvariant(
        levelNameWithCloudPath != nullptr ? levelNameWithCloudPath : Managed::NewString(""));
    VorlaEngine::Debug::Log(Managed::NewString("LoadingWheel: waiting for " + Managed::ToUtf8(lower)));
    Token* token = Token::New(lower, isDeleting);
    co_yield nullptr;
    float waited = 0.0f;
    while (SteamMgr::HasToken(token))
    {
        // Time is added only after the first yield, and the limit is compared with the sum of
        // frame times, so a wheel can overrun it by part of a frame.
        waited += VorlaEngine::Time::get_deltaTime();
        if (waited >= TimeLimit)
        {
            // The token goes before the handler is called, so the handler runs with the operation
            // already forgotten.
            SteamMgr::RemoveToken(token);
            VorlaEngine::Debug::LogWarning(Managed::NewString("LoadingWheel: the service never finished with " +
                                                              Managed::ToUtf8(lower) + "; giving up"));
            if (onFailure != nullptr)
            {
                onFailure(levelNameWithCloudPath, isDeleting);
            }
            break;
        }
        co_yield nullptr;
    }
    VorlaEngine::Object::Destroy(get_gameObject());
}

void LoadingWheel::Track(Managed::String* levelNameWithCloudPath, bool isDeleting, FailureHandler failed)
{
    // Set before the coroutine starts, because the coroutine reads the field when it gives up. The
    // field holds one handler, so a wheel should follow one operation.
    onFailure = failed;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(
        TrackSteamFileWriting(levelNameWithCloudPath, isDeleting).ToObject()));
}

void LoadingWheel::ResetStatics()
{
    TimeLimit = 60.0f;
}

namespace
{
using W = LoadingWheel;

Managed::Class* const s_LoadingWheel = Managed::ClassBuilder<W>(kGameImage, "Game", "LoadingWheel")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&W::SpinSpeed>("SpinSpeed")
                                           .Field<&W::spriteRenderer>("spriteRenderer", Managed::kFieldPrivate)
                                           .Field<&W::trans>("trans", Managed::kFieldPrivate)
                                           .Constructor<&W::Construct>()
                                           .Method<&W::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                           .Register();

const GameStaticsReset s_LoadingWheelReset(&LoadingWheel::ResetStatics);
} // namespace
} // namespace Game
