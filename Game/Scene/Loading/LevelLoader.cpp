/*
 * Holds the loader's shared level state and the code that starts loads, sets the loading-screen
 * text, disables triggers and copies components. Construct and Start both make sure the static
 * lists exist, and Start publishes Instance, which SetLoadingScreenText and DisableTriggers read.
 * LoadDropIn and LoadTextAsset only start coroutines that carry out the load. During static
 * initialisation the campaign gets its entry points through SceneLinks, and the class is
 * registered with the managed runtime.
 */
#include "Game/Scene/Loading/LevelLoader.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Transform.h"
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
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// A null name becomes an empty string, so callers can concatenate the result without a check.
std::string NameOf(Managed::String* name)
{
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}

Managed::ArrayOf<Game::LevelStyle>* NewCampaignStyles()
{
    using S = Game::LevelStyle;
    // The order is the array's index order: 0 is Tropics and 5 is Storm. The count 6 appears again
    // in the allocation and the loop, so a change to this list must change both.
    const S styles[] = {S::Tropics, S::Desert, S::Swamp, S::Autumn, S::Snowy, S::Storm};
    auto* array = reinterpret_cast<Managed::ArrayOf<S>*>(Managed::NewArray(Managed::ClassOf<S>(), 6));
    for (int32_t i = 0; i < 6; ++i)
    {
        (*array)[i] = styles[i];
    }
    return array;
}

// Each static is created only while it is null, so a second loader keeps the lists already in use.
// It is called from both Construct and Start, and fills the statics again after a reset has set
// them to null.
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

} // namespace

void LevelLoader::Construct(LevelLoader* self)
{
    // The default is set in the registered constructor.
    self->MinimumLoadScreenTime = 2.5f;
    EnsureStatics();
}

void LevelLoader::Start()
{
    // Until this runs the campaign's LoadDropIn link returns false. A loader that starts later
    // takes over as Instance.
    Instance = this;
    EnsureStatics();
}

void LevelLoader::LoadDropIn()
{
    // The asset is tested before its name is read; without one the log line is just the prefix.
    // The coroutine is started in either case.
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

// Does nothing without a loader or a text component, so it can be called before the loader has
// started.
void LevelLoader::SetLoadingScreenText(Managed::String* name, bool appendQuotationMarks)
{
    if (!Object::op_Implicit(Instance) || !Object::op_Implicit(Instance->LoadScreenText))
    {
        return;
    }
    // A null name shows the prefix alone, or the prefix with an empty pair of quotation marks when
    // these are requested.
    const std::string text = NameOf(name);
    Instance->LoadScreenText->set_text(
        Managed::NewString(SceneNames::kLoadingScreenPrefix +
                           (appendQuotationMarks ? SceneNames::kQuoteOpen + text + SceneNames::kQuoteClose : text)));
}

void LevelLoader::DisableTriggers()
{
    // Raises an error when the loader or its container is missing, where SetLoadingScreenText
    // returns quietly.
    if (!Object::op_Implicit(Instance) || !Object::op_Implicit(Instance->LevelContainer))
    {
        Managed::RaiseNullReference();
    }
    Managed::ArrayOf<VorlaEngine::Collider2D*>* colliders =
        Instance->LevelContainer->get_gameObject()->GetComponentsInChildren<VorlaEngine::Collider2D>();
    // A null array is treated as empty.
    for (int32_t i = 0; colliders != nullptr && i < colliders->Length(); ++i)
    {
        VorlaEngine::Collider2D* collider = (*colliders)[i];
        // Only trigger colliders are switched off; solid ones keep working. The components stay on
        // their objects.
        if (collider->get_isTrigger())
        {
            collider->set_enabled(false);
        }
    }
}

// Adds a component of the original's class to the destination and copies the public instance
// fields over byte by byte. The copy is shallow: a reference field ends up pointing at the same
// object in both components. Null arguments raise an error, and null is returned when the
// component can't be added.
VorlaEngine::Component* LevelLoader::CopyComponent(VorlaEngine::Component* original, GameObject* destination)
{
    if (original == nullptr || destination == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // Taken from the object itself, not from the parameter's type, so fields of the derived script
    // class are included.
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
            // The access level is a value within the masked bits, not a single flag, so it is
            // compared for equality after masking.
            if (field->IsStatic() || (field->flags & Managed::kFieldAccessMask) != Managed::kFieldPublic)
            {
                continue;
            }
            const Managed::Class* fieldType = field->GetClass();
            // References are copied as one pointer. Value types and enums are stored inline and
            // need their own size, worked out below.
            int32_t size = int32_t(sizeof(void*));
            if (fieldType != nullptr && (fieldType->valueType || fieldType->isEnum))
            {
                // An enum takes the size of its underlying type, so one backed by a 32-bit integer
                // copies 4 bytes. Using the pointer size for it would overwrite whatever follows
                // the field. If the underlying class is unknown, 4 bytes are assumed.
                const Managed::Class* value = fieldType->isEnum ? fieldType->elementClass : fieldType;
                size = value != nullptr ? value->valueSize : int32_t(sizeof(int32_t));
            }
            // One offset serves both objects because they are of the same class.
            std::memcpy(reinterpret_cast<char*>(copy) + field->offset,
                        reinterpret_cast<const char*>(original) + field->offset, size_t(size));
        }
    }
    return copy;
}

// Null while no level is current, so callers must be ready for that.
Managed::String* LevelLoader::CurrentLevelName()
{
    return LevelCurrent != nullptr ? LevelCurrent->Name : nullptr;
}

namespace
{
using L = LevelLoader;

// Puts these statics back to their initial values. The lists and the style array stay null until
// the next EnsureStatics creates them.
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
        // The false result tells the campaign that no loader was there to take the level. In that
        // case neither the level nor the campaign index is changed.
        if (!Object::op_Implicit(L::Instance))
        {
            return false;
        }
        // Must be set before LoadDropIn, which reads the field for its log line.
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

// Storage behind the enum's registered members below, which refer to it by position: 0 is
// LevelEditor, 1 is Ingame.
ObjectState s_States[] = {ObjectState::LevelEditor, ObjectState::Ingame};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_ObjectState = Managed::ClassBuilder<ObjectState>(kGameImage, "Game.Scene", "ObjectState")
                                          .StaticField<ObjectState>("LevelEditor", &s_States[0], kMember)
                                          .StaticField<ObjectState>("Ingame", &s_States[1], kMember)
                                          .Register();

// DeferSortDuringLoad, s_SortPending, s_Building and CurrentLevelName have no entry in this table,
// so a lookup by name through the class won't find them. CurrentLevelName reaches the campaign
// through SceneLinks instead.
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
