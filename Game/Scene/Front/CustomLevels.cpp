/*
 * Lists the level files of two folders on a scrolling screen, and starts a level, deletes a
 * workshop copy or opens its workshop link. A refresh gathers the names, tags each with a marker
 * for its folder, sorts them, waits for the canvas and clones one template entry per name. The
 * entries then carry the state: loading reads the name from the label and the folder from whether
 * the fourth child is active. Names become paths in `LevelPath`, and a refused name reaches no
 * file. Deleting takes two calls in order: one remembers the name, the next removes the files.
 */
#include "Game/Scene/Front/CustomLevels.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelRecords.h"
#include "Game/Scene/Services/Steam2.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;

CustomLevels* CustomLevels::Instance = nullptr;

namespace
{
constexpr const char* kLoadingLog = "CustomLevels: loading ";
constexpr const char* kLoadedLog = "CustomLevels: loaded ";
constexpr const char* kWorkshopDeleteLog = "CustomLevels: deleted the workshop copy of ";
constexpr const char* kRefusedLog = "CustomLevels: refused level name: ";

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Both results come without a trailing slash from the workshop branch's trimming, or with the own
// folder's name as it stands; callers add the separator themselves.
std::string Folder(bool isWorkshop)
{
    std::string folder = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/";
    if (isWorkshop)
    {
        folder += Game::StorageNames::kSubscribedFolder;
        // `AddNames` appends one slash to build the prefix it cuts off. A slash left here would
        // double it, and the prefix might then no longer match the listed paths.
        if (!folder.empty() && folder.back() == '/')
        {
            folder.pop_back();
        }
        return folder;
    }
    return folder + Game::StorageNames::kSingleFolder;
}

// A folder's level names with their marker; the folder comes off as a prefix and the extension as a
// suffix only.
void AddNames(bool isWorkshop, std::vector<std::u16string>& names)
{
    const std::string folder = Folder(isWorkshop);
    // Creating the folder first lets the listing run even when no level has been stored there yet.
    Managed::DirectoryCreate(Managed::NewString(folder));
    Managed::ArrayOf<Managed::String*>* files = Managed::DirectoryGetFiles(
        Managed::NewString(folder), Managed::NewString(Game::StorageNames::kLevelSearchPattern));
    const std::u16string prefix(Managed::StringView(Managed::NewString(folder + "/")));
    const std::u16string suffix(Managed::StringView(Managed::NewString(Game::StorageNames::kLevelExtension)));
    for (int32_t i = 0; files != nullptr && i < files->Length(); ++i)
    {
        std::u16string name(Managed::StringView((*files)[i]));
        // The size check comes first because the subtraction is unsigned: a name shorter than the
        // extension would wrap to a huge position and make `compare` throw.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            name.erase(name.size() - suffix.size());
        }
        if (name.compare(0, prefix.size(), prefix) == 0)
        {
            name.erase(0, prefix.size());
        }
        // The marker is appended last, after both cuts, so it is the final character of every
        // listed name. A file `Cave` in the workshop folder ends up as `Cave` plus
        // `kWorkshopMarker`. `refresh` relies on this when it reads `back()` and drops one
        // character.
        name.push_back(isWorkshop ? CustomLevels::kWorkshopMarker : CustomLevels::kOwnMarker);
        names.push_back(std::move(name));
    }
}

// Returns null for a missing entry, for one with fewer than two children and for a second child
// without a text component, so callers test only the result.
VorlaEngine::UI::Text* NameTextOf(VorlaEngine::Transform* entry)
{
    if (entry == nullptr || entry->get_childCount() < 2)
    {
        return nullptr;
    }
    return entry->GetChild(1)->GetComponent<VorlaEngine::UI::Text>();
}

// An entry with too few children is left alone, so a template without the workshop children still
// works. The entry itself must not be null.
void SetChildActive(VorlaEngine::Transform* entry, int32_t index, bool active)
{
    if (entry->get_childCount() > index)
    {
        entry->GetChild(index)->get_gameObject()->SetActive(active);
    }
}
} // namespace

// `refresh` walks the entry list without a null check, so the list has to exist before `Start`
// runs.
void CustomLevels::Construct(CustomLevels* self)
{
    self->LevelEntries = Managed::NewList<GameObject*>();
    self->strDeleteLevelName = Managed::NewString("");
}

void CustomLevels::Awake()
{
    Instance = this;
    rectParent = static_cast<RectTransform*>(get_transform());
}

void CustomLevels::Start()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(refresh().ToObject()));
}

void CustomLevels::Refresh()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(refresh().ToObject()));
}

void CustomLevels::RecursiveRefresh()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(recursiveRefresh().ToObject()));
}

// Calls `Refresh` once and finishes without yielding; nothing here repeats.
Managed::Coroutine CustomLevels::recursiveRefresh()
{
    Refresh();
    co_return;
}

// Puts the panel's top edge back on its parent's top edge while keeping its present height, which
// scrolls the list to the start. The refresh that follows sets the height anew from the number of
// levels.
void CustomLevels::ResetPos()
{
    if (Object::op_Implicit(ScrollPanel))
    {
        ScrollPanel->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0.0f, ScrollPanel->get_rect().height());
    }
    Refresh();
}

// The one place where a name becomes a path, shared by loading, deleting and the workshop link. A
// null name is checked as an empty one. Callers use `path` only after a true result.
bool CustomLevels::LevelPath(Managed::String* name, bool isWorkshop, const char* extension, std::string& path)
{
    const std::u16string_view view = name != nullptr ? Managed::StringView(name) : std::u16string_view{};
    if (!Game::LevelNameRule::LevelFilePath(Folder(isWorkshop), view, Game::MKLevelEditor::IllegalChars, extension,
                                            path))
    {
        Log(std::string(kRefusedLog) + (name != nullptr ? Managed::ToUtf8(name) : ""));
        return false;
    }
    return true;
}

Managed::List<Managed::String*>* CustomLevels::ListedNames()
{
    std::vector<std::u16string> names;
    AddNames(false, names);
    AddNames(true, names);
    // The markers take part in the comparison, so a `Cave` in both folders stays as two distinct
    // entries. The comparison must stay strictly less than zero, because `std::sort` needs equal
    // names to compare false.
    std::sort(names.begin(), names.end(),
              [](const std::u16string& a, const std::u16string& b) { return LevelLoader::CompareNames(a, b) < 0; });
    auto* list = Managed::NewList<Managed::String*>();
    for (const std::u16string& name : names)
    {
        list->Add(Managed::NewString(std::u16string_view(name)));
    }
    return list;
}

// Rebuilds the list over several frames. The names are read before the wait, so a file added
// during it appears only with the next refresh.
Managed::Coroutine CustomLevels::refresh()
{
    using Edge = RectTransform::Edge;
    if (!Object::op_Implicit(Template))
    {
        co_return;
    }
    // The template has to be active while it is measured and cloned; it is switched off again
    // after the last clone.
    Template->get_gameObject()->SetActive(true);
    Managed::List<Managed::String*>* names = ListedNames();
    for (int32_t i = 0; i < LevelEntries->Count(); ++i)
    {
        // An entry may already have been destroyed elsewhere, so each is tested before `Destroy`.
        // The list is cleared afterwards so that no later refresh meets the old entries.
        if (Object::op_Implicit((*LevelEntries)[i]))
        {
            Object::Destroy((*LevelEntries)[i]);
        }
    }
    LevelEntries->Clear();
    auto* canvas = GetComponentInParent<VorlaEngine::Canvas>();
    // The template's height is the row height, so the sizes below make sense only once it is above
    // zero. Until then, and while the canvas is off, the coroutine tries again each frame.
    while (!Object::op_Implicit(canvas) || !canvas->get_enabled() || Template->get_rect().height() <= 0.0f)
    {
        co_yield nullptr;
        // The object can be destroyed while the coroutine is suspended, so the template is tested
        // again before the loop condition reads its height.
        if (!Object::op_Implicit(Template))
        {
            co_return;
        }
    }
    co_yield nullptr;
    // With a row height of 40, five names and an offset of 100, `l` is 200: the scroll panel
    // becomes 300 high, and the levels panel starts 100 below the top with a height of 200.
    const float l = Template->get_rect().height() * float(names->Count());
    const float offset = Object::op_Implicit(OffsetRect) ? OffsetRect->get_rect().height() : 0.0f;
    for (int32_t i = 0; ScrollChildren != nullptr && i < ScrollChildren->Length(); ++i)
    {
        (*ScrollChildren)[i]->SetParent(rectParent, true);
    }
    // The scroll children hang under `rectParent` during the resize and return to the panel
    // afterwards. Both moves keep their world position, so changing the panel's size does not
    // shift or stretch them.
    if (Object::op_Implicit(ScrollPanel))
    {
        ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, offset + l);
    }
    for (int32_t i = 0; ScrollChildren != nullptr && i < ScrollChildren->Length(); ++i)
    {
        (*ScrollChildren)[i]->SetParent(ScrollPanel, true);
    }
    if (Object::op_Implicit(LevelsPanel))
    {
        LevelsPanel->SetInsetAndSizeFromParentEdge(Edge::Top, offset, l);
    }
    for (int32_t k = 0; k < names->Count(); ++k)
    {
        // Never empty, since `AddNames` puts a marker on each name; `size() - 1` and `back()`
        // below depend on that.
        const std::u16string listed(Managed::StringView((*names)[k]));
        GameObject* entry = Object::Instantiate<GameObject>(Template->get_gameObject());
        auto* rect = static_cast<RectTransform*>(entry->get_transform());
        if (VorlaEngine::UI::Text* label = NameTextOf(rect))
        {
            // A file's name is shown as it stands.
            label->set_supportRichText(false);
            label->set_text(Managed::NewString(std::u16string_view(listed).substr(0, listed.size() - 1)));
        }
        if (auto* button = entry->GetComponent<VorlaEngine::UI::Button>())
        {
            button->set_interactable(true);
        }
        const bool workshop = listed.back() == kWorkshopMarker;
        // More than decoration: `LoadLevel` later reads the fourth child's active state to choose
        // the folder, so this must agree with the marker.
        SetChildActive(rect, 3, workshop);
        SetChildActive(rect, 4, workshop);
        rect->SetParent(LevelsPanel, true);
        // Moving the entry with its world placement kept can change its local scale under a scaled
        // canvas, so the scale is set back to one.
        rect->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
        LevelEntries->Add(entry);
    }
    // With no names the coroutine ends here, which leaves the template active and the scroll
    // limiter's count as it was.
    if (names->Count() == 0)
    {
        co_return;
    }
    Template->get_gameObject()->SetActive(false);
    // One wheel step a level.
    if (auto* limiter = GetComponent<DisableScrolling>())
    {
        limiter->TickCount = names->Count();
    }
}

void CustomLevels::LoadLevel(RectTransform* entry)
{
    VorlaEngine::UI::Text* label = NameTextOf(entry);
    if (label == nullptr)
    {
        return;
    }
    // The label holds the name without its marker, which is the form `LevelPath` needs.
    Managed::String* name = label->get_text();
    LevelLoader::SetLoadingScreenText(name, true);
    // An entry with fewer than four children counts as an own level. The test covers the whole
    // hierarchy, so the entry's parents must be active too for a workshop level to be recognised.
    const bool isWorkshop =
        entry->get_childCount() > 3 && entry->GetChild(3)->get_gameObject()->get_activeInHierarchy();
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadLevel(name, isWorkshop).ToObject()));
}

Managed::Coroutine CustomLevels::loadLevel(Managed::String* levelName, bool isWorkshop)
{
    // Waits for a camera transition to begin and then for it to end, so the level is not swapped
    // in mid-move. The caller has to see that a transition starts; one already under way passes
    // the first loop at once.
    while (!CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    while (CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    std::string path;
    if (!LevelPath(levelName, isWorkshop, Game::StorageNames::kLevelExtension, path))
    {
        LevelLoader::FailToLoad(levelName);
        co_return;
    }
    Log(std::string(kLoadingLog) + path);
    // Stays null if the file is missing, cannot be read or is rejected by the reader, so all three
    // cases meet in the one failure branch below.
    Game::Level* level = nullptr;
    FileString text;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) && ReadStringFromFile(text, path.c_str()))
    {
        // The checked reader, as every stored level is read.
        try
        {
            level = ReadLevelRecords(std::string_view(text.data(), text.size()));
        }
        catch (const Managed::ManagedException& failure)
        {
            Log(path + ": " + Managed::GetExceptionMessage(failure.GetObject()));
        }
    }
    Log(std::string(kLoadedLog) + path);
    if (level == nullptr)
    {
        LevelLoader::FailToLoad(levelName);
        co_return;
    }
    // Set before the hand-over, so the loader already sees the flag when it receives the level.
    level->IsFromLevelEditor = true;
    LevelLoader::LoadLevel(level);
}

void CustomLevels::SetDeleteLevelName(VorlaEngine::UI::Text* text)
{
    strDeleteLevelName = Object::op_Implicit(text) ? text->get_text() : Managed::NewString("");
}

void CustomLevels::DeleteWorkshopLevel()
{
    std::string level;
    std::string shot;
    // Both paths are worked out before anything is deleted, so a refused name removes neither
    // file. The folder argument is fixed to the workshop's, so an own level of the same name is
    // not touched.
    if (LevelPath(strDeleteLevelName, true, Game::StorageNames::kLevelExtension, level) &&
        LevelPath(strDeleteLevelName, true, Game::StorageNames::kCompanionExtension, shot))
    {
        for (const std::string& path : {level, shot})
        {
            // Each file is checked by itself, so a level without its companion file is still
            // deleted.
            if (Managed::FileExists(Managed::NewString(path)))
            {
                Managed::FileDelete(Managed::NewString(path));
            }
        }
        Log(std::string(kWorkshopDeleteLog) + Managed::ToUtf8(strDeleteLevelName));
    }
    // The remembered name is dropped and the list rebuilt even after a refusal, so a second call
    // does not act on the same choice again.
    strDeleteLevelName = Managed::NewString("");
    Refresh();
}

void CustomLevels::OpenWorkshopLink(VorlaEngine::UI::Text* t)
{
    Steam2* steam = Steam2::Instance;
    // Nothing happens unless the Steam component exists and is enabled.
    if (!Object::op_Implicit(t) || !Object::op_Implicit(steam) || !steam->get_enabled())
    {
        return;
    }
    Managed::String* name = t->get_text();
    std::string path;
    // An empty or refused name names no file.
    if (name != nullptr && name->m_Length > 0 && LevelPath(name, true, Game::StorageNames::kLevelExtension, path))
    {
        OpenWebpage::OpenWorkshopLevelIcon(Managed::NewString(path));
    }
}

namespace
{
using C = CustomLevels;

// Registers a callback that clears the static pointer when the game's statics are reset.
const GameStaticsReset s_Reset([] { C::Instance = nullptr; });

// Runs during static initialization. A new field or method must be listed here to become part of
// the managed class; `ListedNames` and `LevelPath` are not listed and serve C++ callers.
Managed::Class* const s_CustomLevels = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CustomLevels")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Constructor<&C::Construct>()
                                           .StaticField<C*>("Instance", &C::Instance)
                                           .Field<&C::Template>("Template")
                                           .Field<&C::ScrollChildren>("ScrollChildren")
                                           .Field<&C::OffsetRect>("OffsetRect")
                                           .Field<&C::ScrollPanel>("ScrollPanel")
                                           .Field<&C::LevelsPanel>("LevelsPanel")
                                           .Field<&C::LevelEntries>("LevelEntries")
                                           .Field<&C::rectParent>("rectParent", Managed::kFieldPrivate)
                                           .Field<&C::strDeleteLevelName>("strDeleteLevelName", Managed::kFieldPrivate)
                                           .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&C::Refresh>("Refresh")
                                           .Method<&C::RecursiveRefresh>("RecursiveRefresh")
                                           .Method<&C::ResetPos>("ResetPos")
                                           .Method<&C::LoadLevel>("LoadLevel")
                                           .Method<&C::SetDeleteLevelName>("SetDeleteLevelName")
                                           .Method<&C::DeleteWorkshopLevel>("DeleteWorkshopLevel")
                                           .Method<&C::OpenWorkshopLink>("OpenWorkshopLink")
                                           .Method<&C::refresh>("refresh", Managed::kMethodPrivate)
                                           .Method<&C::recursiveRefresh>("recursiveRefresh", Managed::kMethodPrivate)
                                           .Method<&C::loadLevel>("loadLevel", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
