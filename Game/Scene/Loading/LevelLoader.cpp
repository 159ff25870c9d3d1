#include "Game/Scene/Loading/LevelLoader.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/EdgeConsolidator.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;

LevelLoader* LevelLoader::Instance = nullptr;
int32_t LevelLoader::iCampaignLevelIndex = -1;
Game::Level* LevelLoader::LevelCurrent = nullptr;
Managed::List<LevelObject2*>* LevelLoader::ListAllObjects = nullptr;
VorlaEngine::Camera* LevelLoader::PostProcessingCam = nullptr;
Managed::List<GameObject*>* LevelLoader::goSortList = nullptr;
bool LevelLoader::bLoadingLevel = false;
Managed::ArrayOf<Game::LevelStyle>* LevelLoader::CampaignStyles = nullptr;
bool LevelLoader::bConsolidating = false;
bool LevelLoader::DeferSortDuringLoad = true;
bool LevelLoader::s_SortPending = false;

bool LevelLoader::s_Building = false;

namespace
{
// Set by a consolidation that raised; the load that started it fails.
bool s_ConsolidationFailed = false;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

std::string NameOf(Managed::String* name)
{
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}

// The message of an error raised by a load step, for the log.
std::string CurrentErrorText()
{
    try
    {
        throw;
    }
    catch (const Managed::ManagedException& error)
    {
        return Managed::GetExceptionMessage(error.GetObject());
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

VorlaEngine::WaitForSeconds* WaitSeconds(float seconds)
{
    auto* wait = reinterpret_cast<VorlaEngine::WaitForSeconds*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForSeconds>()));
    VorlaEngine::WaitForSeconds::Construct(wait, seconds);
    return wait;
}

Managed::ArrayOf<Game::LevelStyle>* NewCampaignStyles()
{
    using S = Game::LevelStyle;
    const S styles[] = {S::Tropics, S::Desert, S::Swamp, S::Autumn, S::Snowy, S::Storm};
    auto* array = reinterpret_cast<Managed::ArrayOf<S>*>(Managed::NewArray(Managed::ClassOf<S>(), 6));
    for (int32_t i = 0; i < 6; ++i)
    {
        (*array)[i] = styles[i];
    }
    return array;
}

void EnsureStatics()
{
    if (LevelLoader::CampaignStyles == nullptr)
    {
        LevelLoader::CampaignStyles = NewCampaignStyles();
    }
    if (LevelLoader::ListAllObjects == nullptr)
    {
        LevelLoader::ListAllObjects = Managed::NewList<LevelObject2*>();
    }
    if (LevelLoader::goSortList == nullptr)
    {
        LevelLoader::goSortList = Managed::NewList<GameObject*>();
    }
}

// The pause as it was before a load paused the game, put back.
void RestorePause(bool pausedBefore)
{
    PauseIngame* pause = PauseIngame::Instance;
    if (Object::op_Implicit(pause) && pause->IsPaused != pausedBefore)
    {
        pause->ManualPause();
    }
}

// A load that cannot go on: its half-built level goes, nothing is current, the pause is as before.
void AbandonLoad(Game::Level* level, bool pausedBefore)
{
    LevelLoader* loader = LevelLoader::Instance;
    if (Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer))
    {
        Object::Destroy(loader->LevelContainer->get_gameObject());
        loader->LevelContainer = nullptr;
    }
    LevelLoader::s_Building = false;
    LevelLoader::LevelCurrent = nullptr;
    LevelLoader::bConsolidating = false;
    LevelLoader::bLoadingLevel = false;
    RestorePause(pausedBefore);
    LevelLoader::FailToLoad(level != nullptr ? level->Name : nullptr);
}

// The level of a text, read with the checked reader; null with the failure reported under `name`.
Game::Level* ReadLevel(VorlaEngine::TextAsset* asset, Managed::String* name)
{
    std::string text;
    std::string error;
    try
    {
        text = Managed::ToUtf8(asset->get_text());
        Game::Level* level = Game::Level::ReadText(text);
        if (level != nullptr && level->ListAllObjects == nullptr)
        {
            error = "the level has no object list";
            level = nullptr;
        }
        if (level != nullptr)
        {
            return level;
        }
    }
    catch (...)
    {
        error = CurrentErrorText();
    }
    if (!error.empty())
    {
        Log(SceneNames::kLoadErrorLog + error);
    }
    LevelLoader::FailToLoad(name);
    return nullptr;
}
} // namespace

void LevelLoader::Construct(LevelLoader* self)
{
    self->MinimumLoadScreenTime = 2.5f;
    EnsureStatics();
}

void LevelLoader::Start()
{
    Instance = this;
    EnsureStatics();
}

void LevelLoader::LoadDropIn()
{
    Log(SceneNames::kDropInLog + (Object::op_Implicit(DropInLevel) ? NameOf(DropInLevel->get_name()) : std::string()));
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadDropIn().ToObject()));
}

void LevelLoader::LoadTextAsset(VorlaEngine::TextAsset* ta)
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadTextAsset(ta).ToObject()));
}

void LevelLoader::SetPrevCanvas(VorlaEngine::Canvas* c)
{
    canvasPrev = c;
}

void LevelLoader::SetCampaignLevelIndex(int32_t i)
{
    iCampaignLevelIndex = i;
}

Managed::Coroutine LevelLoader::loadDropIn()
{
    co_yield WaitSeconds(VorlaEngine::Time::get_deltaTime() * 2.0f);
    if (!Object::op_Implicit(DropInLevel))
    {
        FailToLoad(Managed::NewString(SceneNames::kMissingLevel));
        co_return;
    }
    while (MenuTransition::IsTransitioning || CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    if (Game::Level* level = ReadLevel(DropInLevel, DropInLevel->get_name()))
    {
        LoadLevel(level);
    }
}

Managed::Coroutine LevelLoader::loadTextAsset(VorlaEngine::TextAsset* ta)
{
    if (!Object::op_Implicit(ta))
    {
        FailToLoad(Managed::NewString(SceneNames::kMissingLevel));
        co_return;
    }
    while (MenuTransition::IsTransitioning || CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    if (Game::Level* level = ReadLevel(ta, ta->get_name()))
    {
        LoadLevel(level);
    }
}

void LevelLoader::LoadLevel(Game::Level* level)
{
    if (bLoadingLevel)
    {
        Log(SceneNames::kLoadRefusedLog + (level != nullptr ? NameOf(level->Name) : std::string()));
        return;
    }
    if (!Object::op_Implicit(Instance))
    {
        Managed::RaiseNullReference();
    }
    Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadLevel(level).ToObject()));
}

Managed::Coroutine LevelLoader::loadLevel(Game::Level* level)
{
    bLoadingLevel = true;
    LevelCurrent = level;
    // The pause as the player has it until the load pauses the game itself: a failure before then
    // leaves it alone.
    const auto pausedNow = []
    {
        return Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
    };
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        if (level != nullptr)
        {
            Log(std::string(SceneNames::kLoadErrorLog) + "the level has no object list");
        }
        AbandonLoad(level, pausedNow());
        co_return;
    }
    while (MenuTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    const float stamp = VorlaEngine::Time::get_time();
    co_yield nullptr;

    if (Object::op_Implicit(Instance) && Object::op_Implicit(Instance->LevelContainer))
    {
        Object::Destroy(Instance->LevelContainer->get_gameObject());
    }
    co_yield nullptr;

    bool failed = false;
    bool loadScreen = false;
    try
    {
        BuildLevel(level);
        loadScreen = Object::op_Implicit(Instance->LoadScreenCanvas) && Instance->LoadScreenCanvas->get_enabled();
        if (!Object::op_Implicit(PauseIngame::Instance))
        {
            Managed::RaiseNullReference();
        }
    }
    catch (...)
    {
        Log(SceneNames::kLoadErrorLog + CurrentErrorText());
        failed = true;
    }
    if (failed)
    {
        AbandonLoad(level, pausedNow());
        co_return;
    }
    // A game paused before the load stays paused; one that was not is paused while the load ends, and
    // the end of the load puts back the state from here.
    const bool pausedBefore = pausedNow();
    if (!pausedBefore)
    {
        PauseIngame::Instance->ManualPause();
    }

    if (loadScreen)
    {
        co_yield nullptr;
    }
    bConsolidating = true;
    s_ConsolidationFailed = false;
    Instance->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(ConsolidateLSOColliders().ToObject()));
    while (bConsolidating)
    {
        co_yield nullptr;
    }
    if (s_ConsolidationFailed)
    {
        AbandonLoad(level, pausedBefore);
        co_return;
    }
    if (loadScreen)
    {
        const float now = VorlaEngine::Time::get_time();
        if (now - stamp < Instance->MinimumLoadScreenTime)
        {
            co_yield WaitSeconds(stamp + Instance->MinimumLoadScreenTime - now);
        }
        if (!Object::op_Implicit(CamTransition::Instance))
        {
            AbandonLoad(level, pausedBefore);
            co_return;
        }
        CamTransition::Instance->Fling(Instance->LoadScreenCanvas);
        while (CamTransition::IsTransitioning)
        {
            co_yield nullptr;
        }
    }

    RestorePause(pausedBefore);
    co_yield WaitSeconds(0.1f);

    if (Object::op_Implicit(CamMobile::Instance) && Object::op_Implicit(CamMobile::Instance->Camera))
    {
        CamMobile::Instance->Camera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);
    }
    if (Object::op_Implicit(Instance->UI_Ingame))
    {
        Instance->UI_Ingame->set_enabled(true);
    }
    bLoadingLevel = false;
}

void LevelLoader::FailToLoad(Managed::String* levelname)
{
    const std::string name = NameOf(levelname);
    if (LevelLoader* loader = Instance; Object::op_Implicit(loader))
    {
        if (Object::op_Implicit(loader->LoadScreenCanvas))
        {
            loader->LoadScreenCanvas->set_enabled(false);
        }
        if (Object::op_Implicit(loader->ReloadCanvas))
        {
            loader->ReloadCanvas->set_enabled(false);
        }
        VorlaEngine::Canvas* back =
            Object::op_Implicit(loader->canvasPrev) ? loader->canvasPrev : loader->MainMenuCanvas;
        if (Object::op_Implicit(back))
        {
            back->set_enabled(true);
        }
    }
    if (Object::op_Implicit(DialogBox::DefaultDialogBox))
    {
        DialogBox::DefaultDialogBox->Show(Managed::NewString(SceneNames::kFailToLoadDialog + name));
    }
    VorlaEngine::Debug::LogError(Managed::NewString(SceneNames::kFailToLoadLog + name));
}

void LevelLoader::SetLoadingScreenText(Managed::String* name, bool appendQuotationMarks)
{
    if (!Object::op_Implicit(Instance) || !Object::op_Implicit(Instance->LoadScreenText))
    {
        return;
    }
    const std::string text = NameOf(name);
    Instance->LoadScreenText->set_text(
        Managed::NewString(SceneNames::kLoadingScreenPrefix +
                           (appendQuotationMarks ? SceneNames::kQuoteOpen + text + SceneNames::kQuoteClose : text)));
}

ObjectState LevelLoader::CheckState(VorlaEngine::MonoBehaviour* mb)
{
    if (LevelCurrent == nullptr)
    {
        return ObjectState::LevelEditor;
    }
    LevelEditor2* editor = LevelEditor2::Instance;
    if (!Object::op_Implicit(editor) || !Object::op_Implicit(editor->Container))
    {
        return ObjectState::Ingame;
    }
    Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* found =
        editor->Container->GetComponentsInChildren<VorlaEngine::MonoBehaviour>();
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        if ((*found)[i] == mb)
        {
            return ObjectState::LevelEditor;
        }
    }
    return ObjectState::Ingame;
}

void LevelLoader::DisableTriggers()
{
    if (!Object::op_Implicit(Instance) || !Object::op_Implicit(Instance->LevelContainer))
    {
        Managed::RaiseNullReference();
    }
    Managed::ArrayOf<VorlaEngine::Collider2D*>* colliders =
        Instance->LevelContainer->get_gameObject()->GetComponentsInChildren<VorlaEngine::Collider2D>();
    for (int32_t i = 0; colliders != nullptr && i < colliders->Length(); ++i)
    {
        VorlaEngine::Collider2D* collider = (*colliders)[i];
        if (collider->get_isTrigger())
        {
            collider->set_enabled(false);
        }
    }
}

VorlaEngine::Component* LevelLoader::CopyComponent(VorlaEngine::Component* original, GameObject* destination)
{
    if (original == nullptr || destination == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Managed::Class* type = Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(original));
    VorlaEngine::Component* copy = destination->AddComponent(Object::TypeOf(type));
    if (copy == nullptr)
    {
        return nullptr;
    }
    // Public instance fields of the type and the script classes it derives from, as the runtime's
    // field reflection lists them.
    for (const Managed::Class* klass = type; klass != nullptr; klass = klass->parent)
    {
        for (const Managed::Field* field : klass->fields)
        {
            if (field->IsStatic() || (field->flags & Managed::kFieldAccessMask) != Managed::kFieldPublic)
            {
                continue;
            }
            const Managed::Class* fieldType = field->GetClass();
            int32_t size = int32_t(sizeof(void*));
            if (fieldType != nullptr && (fieldType->valueType || fieldType->isEnum))
            {
                const Managed::Class* value = fieldType->isEnum ? fieldType->elementClass : fieldType;
                size = value != nullptr ? value->valueSize : int32_t(sizeof(int32_t));
            }
            std::memcpy(reinterpret_cast<char*>(copy) + field->offset,
                        reinterpret_cast<const char*>(original) + field->offset, size_t(size));
        }
    }
    return copy;
}

Managed::Coroutine LevelLoader::ConsolidateLSOColliders()
{
    bConsolidating = true;
    GameObject* object = nullptr;
    try
    {
        object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(SceneNames::kConsolidationObject));
        object->set_tag(Managed::NewString(SceneNames::kConsolidationTag));
        object->set_layer(SceneNames::kSolidLayer);
        auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
        if (body != nullptr)
        {
            body->set_isKinematic(true);
            body->set_mass(1.0f);
        }
        Grab(object);
        object->AddComponent<EdgeConsolidator>();
    }
    catch (...)
    {
        // An error here (a scene whose tag manager lacks the tag) would leave the load waiting for
        // ever: the load sees it and fails instead, and the object made so far goes.
        Log(SceneNames::kLoadErrorLog + CurrentErrorText());
        if (Object::op_Implicit(object))
        {
            Object::Destroy(object);
        }
        s_ConsolidationFailed = true;
    }
    bConsolidating = false;
    co_return;
}

Managed::String* LevelLoader::CurrentLevelName()
{
    return LevelCurrent != nullptr ? LevelCurrent->Name : nullptr;
}

namespace
{
using L = LevelLoader;

const GameStaticsReset s_Reset(
    []
    {
        L::Instance = nullptr;
        L::iCampaignLevelIndex = -1;
        L::LevelCurrent = nullptr;
        L::ListAllObjects = nullptr;
        L::PostProcessingCam = nullptr;
        L::goSortList = nullptr;
        L::bLoadingLevel = false;
        L::CampaignStyles = nullptr;
        L::bConsolidating = false;
        L::DeferSortDuringLoad = true;
        L::s_Building = false;
    });

// The campaign's calls into the loader.
const bool s_Linked = []
{
    SceneLinks& links = GetSceneLinks();
    links.LoadDropIn = [](VorlaEngine::TextAsset* level, int32_t campaignIndex)
    {
        if (!Object::op_Implicit(L::Instance))
        {
            return false;
        }
        L::Instance->DropInLevel = level;
        L::Instance->LoadDropIn();
        L::SetCampaignLevelIndex(campaignIndex);
        return true;
    };
    links.FailToLoad = &L::FailToLoad;
    links.SetLoadingScreenText = &L::SetLoadingScreenText;
    links.CurrentLevelName = &L::CurrentLevelName;
    return true;
}();

ObjectState s_States[] = {ObjectState::LevelEditor, ObjectState::Ingame};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_ObjectState = Managed::ClassBuilder<ObjectState>(kGameImage, "Game.Scene", "ObjectState")
                                          .StaticField<ObjectState>("LevelEditor", &s_States[0], kMember)
                                          .StaticField<ObjectState>("Ingame", &s_States[1], kMember)
                                          .Register();

Managed::Class* const s_LevelLoader =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelLoader")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<L*>("Instance", &L::Instance)
        .Field<&L::ScreenshotCam>("ScreenshotCam")
        .Field<&L::UI_Ingame>("UI_Ingame")
        .Field<&L::UI_Paused>("UI_Paused")
        .Field<&L::DropInLevel>("DropInLevel")
        .Field<&L::LevelContainer>("LevelContainer")
        .Field<&L::MainMenuCanvas>("MainMenuCanvas")
        .Field<&L::CampaignCanvas>("CampaignCanvas")
        .Field<&L::LoadScreenCanvas>("LoadScreenCanvas")
        .Field<&L::ReloadCanvas>("ReloadCanvas")
        .Field<&L::LoadScreenText>("LoadScreenText")
        .Field<&L::MinimumLoadScreenTime>("MinimumLoadScreenTime")
        .Field<&L::Screenshotter>("Screenshotter")
        .Field<&L::canvasPrev>("canvasPrev")
        .Field<&L::LevelNext>("LevelNext")
        .StaticField<int32_t>("iCampaignLevelIndex", &L::iCampaignLevelIndex)
        .StaticField<Game::Level*>("LevelCurrent", &L::LevelCurrent)
        .StaticField<Managed::List<LevelObject2*>*>("ListAllObjects", &L::ListAllObjects)
        .StaticField<VorlaEngine::Camera*>("PostProcessingCam", &L::PostProcessingCam)
        .StaticField<Managed::List<GameObject*>*>("goSortList", &L::goSortList)
        .Field<&L::BlackBackground>("BlackBackground")
        .StaticField<bool>("bLoadingLevel", &L::bLoadingLevel)
        .StaticField<Managed::ArrayOf<Game::LevelStyle>*>("CampaignStyles", &L::CampaignStyles)
        .StaticField<bool>("bConsolidating", &L::bConsolidating)
        .Constructor<&L::Construct>()
        .Method<&L::Start>("Start", Managed::kMethodPrivate)
        .Method<&L::Update>("Update", Managed::kMethodPrivate)
        .Method<&L::LoadDropIn>("LoadDropIn")
        .Method<&L::LoadTextAsset>("LoadTextAsset")
        .Method<&L::SetPrevCanvas>("SetPrevCanvas")
        .Method<&L::SetCampaignLevelIndex>("SetCampaignLevelIndex")
        .Method<&L::LoadLevel>("LoadLevel")
        .Method<&L::loadLevel>("loadLevel")
        .Method<&L::Grab>("Grab")
        .Method<&L::SortObjects>("SortObjects")
        .Method<&L::FailToLoad>("FailToLoad")
        .Method<&L::SetLoadingScreenText>("SetLoadingScreenText")
        .Method<&L::CheckState>("CheckState")
        .Method<&L::DisableTriggers>("DisableTriggers")
        .Method<&L::CopyComponent>("CopyComponent")
        .Method<&L::ConsolidateLSOColliders>("ConsolidateLSOColliders")
        .Method<&L::Center>("Center")
        .Method<&L::IsHorizontal>("IsHorizontal")
        .Method<&L::YConnect>("YConnect")
        .Method<&L::XConnect>("XConnect")
        .Method<&L::FindConnectors>("FindConnectors")
        .Method<&L::Overlap>("Overlap")
        .Method<&L::Combine>("Combine")
        .Method<&L::addPoints>("addPoints")
        .Register();
} // namespace
} // namespace Game::Scene
