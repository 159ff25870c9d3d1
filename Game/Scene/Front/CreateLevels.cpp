/*
 * Runs the screen that lists the levels in the own-levels folder and lets one be chosen, opened in
 * the editor or deleted, or a new one be named. The folder is the source of truth: a refresh reads
 * it again, rebuilds the rows from a template and finds the chosen row by comparing its name with
 * `strLoadLevelName`, which the load, delete and button code also use. Typed text comes from a
 * dialog or the device keyboard and meets in `NewLevel`, which strips it, numbers it and passes it
 * to the editor. The first refresh is delayed by a coroutine; later ones run at once.
 */
#include "Game/Scene/Front/CreateLevels.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Services/Steam2.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Button;

// Null until `Start` has run, so code that may come earlier has to test it.
CreateLevels* CreateLevels::Instance = nullptr;

namespace
{
constexpr const char* kNewLevelLog = "CreateLevels: new level ";
constexpr const char* kEmptyNameLog = "CreateLevels: the typed name keeps no character, no level made";
constexpr const char* kKeyboardCancelLog = "CreateLevels: the keyboard was cancelled";
constexpr const char* kDeleteFailedLog = "CreateLevels: could not delete ";
constexpr const char* kKeyboardPrompt = "Level name";
// The campaign's name characters.
constexpr const char16_t* kAllowed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_!'";
// Far more numbered copies of one name than a folder holds.
constexpr int32_t kMaxNumber = 100000;

// Goes through a managed string to turn UTF-8 into UTF-16, then copies the characters, so the
// result does not depend on that string staying alive.
std::u16string U16(const std::string& text)
{
    return std::u16string(Managed::StringView(Managed::NewString(text)));
}

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// The path has no slash at its end; callers add their own before a file name.
std::string OwnFolder()
{
    return Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/" +
           Game::StorageNames::kSingleFolder;
}

// A name that `OwnLevelPath` refuses counts as not existing. `CheckForExistingFilename` therefore
// hands a refused name back unchanged, and the path check in `NewLevel` is what stops it.
bool OwnLevelExists(const std::u16string& name)
{
    std::string path;
    return LevelEditor2::OwnLevelPath(Managed::NewString(name), path) && Managed::FileExists(Managed::NewString(path));
}

// Walks to the third child's first child. The counts are tested first, so an entry built
// differently gives null instead of an index outside its children.
VorlaEngine::UI::Text* NameTextOf(VorlaEngine::Transform* entry)
{
    if (entry == nullptr || entry->get_childCount() < 3 || entry->GetChild(2)->get_childCount() < 1)
    {
        return nullptr;
    }
    return entry->GetChild(2)->GetChild(0)->GetComponent<VorlaEngine::UI::Text>();
}

// The list's height is in the units of its scaled canvas, so the screen's is taken in them too: in
// pixels, a list that fits a small screen would scroll.
float ScreenHeightInCanvasUnits(VorlaEngine::Component* inside)
{
    const float pixels = float(VorlaEngine::Screen::get_height());
    auto* canvas = inside->GetComponentInParent<VorlaEngine::Canvas>();
    // Without a canvas above, one unit is taken as one pixel. With a factor of 2, a screen 1080
    // pixels high is 540 units, and a factor of zero skips the division.
    const float factor = Object::op_Implicit(canvas) ? canvas->get_scaleFactor() : 1.0f;
    return factor > 0.0f ? pixels / factor : pixels;
}
} // namespace

// Makes the lists and strings that later code uses without a null test, such as
// `LevelEntries->Count()` in the refresh and `PublishedList->Count()` in the button code.
void CreateLevels::Construct(CreateLevels* self)
{
    self->UnselectedTextColor = VorlaEngine::Color(0.19607843f, 0.19607843f, 0.19607843f, 1.0f);
    self->LevelEntries = Managed::NewList<GameObject*>();
    self->strLoadLevelName = Managed::NewString("");
    self->ChildrenAnchors = Managed::NewList<VorlaEngine::Vector4>();
    self->PublishedList = Managed::NewList<Managed::String*>();
    self->test = Managed::NewString(std::u16string_view(kAllowed));
}

void CreateLevels::Start()
{
    Instance = this;
}

// On the first call the refresh has merely been scheduled when the canvas comes on, so the rows
// follow about two frames later. On later calls they are rebuilt before the canvas is shown.
void CreateLevels::Activate()
{
    RefreshLevelList();
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(true);
    }
}

// `bInitSetupDone` is set inside `refreshLevelList`, not here, so two calls made before the first
// rebuild start two coroutines. That does no more than rebuild twice, since the second run
// destroys the rows of the first.
void CreateLevels::RefreshLevelList()
{
    if (bInitSetupDone)
    {
        refreshLevelList();
        return;
    }
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(delayRefreshLevelList().ToObject()));
}

Managed::Coroutine CreateLevels::delayRefreshLevelList()
{
    // The rebuild measures the rects of the template and the block above it, which the layout may
    // not have settled in the screen's first frame. Two frame ends are let pass before measuring.
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* wait = reinterpret_cast<VorlaEngine::WaitForEndOfFrame*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
        co_yield wait;
    }
    refreshLevelList();
}

Managed::List<Managed::String*>* CreateLevels::OwnLevelNames()
{
    const std::string folder = OwnFolder();
    // Creating the folder first means that a player who has not saved a level yet gets an empty
    // list, since listing a missing folder would fail.
    Managed::DirectoryCreate(Managed::NewString(folder));
    Managed::ArrayOf<Managed::String*>* files = Managed::DirectoryGetFiles(
        Managed::NewString(folder), Managed::NewString(Game::StorageNames::kLevelSearchPattern));
    // The folder comes off as a prefix and the extension as a suffix only, so "a.lvl.b.lvl" lists as
    // "a.lvl.b".
    const std::u16string prefix = U16(folder + "/");
    const std::u16string suffix = U16(Game::StorageNames::kLevelExtension);
    std::vector<std::u16string> names;
    for (int32_t i = 0; files != nullptr && i < files->Length(); ++i)
    {
        std::u16string name(Managed::StringView((*files)[i]));
        // The size test comes first because `name.size() - suffix.size()` is unsigned and would
        // wrap round for a name shorter than the extension.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            name.erase(name.size() - suffix.size());
        }
        // No size test is needed here: `compare` from position 0 cuts its count to the text's
        // length, so a shorter text just compares unequal and keeps all its characters.
        if (name.compare(0, prefix.size(), prefix) == 0)
        {
            name.erase(0, prefix.size());
        }
        names.push_back(std::move(name));
    }
    // The comparison is strict, as `std::sort` requires: two names that compare equal must give
    // false both ways round.
    std::sort(names.begin(), names.end(),
              [](const std::u16string& a, const std::u16string& b) { return LevelLoader::CompareNames(a, b) < 0; });
    auto* list = Managed::NewList<Managed::String*>();
    for (const std::u16string& name : names)
    {
        list->Add(Managed::NewString(std::u16string_view(name)));
    }
    return list;
}

// Rebuilds the list in a fixed order: read the folder, size the content, drop the old rows, then
// clone one row per name. Without the template, the content or the block above, it stops after
// reading the folder and leaves the rows as they are, but the first-time delay is already spent.
void CreateLevels::refreshLevelList()
{
    using Edge = RectTransform::Edge;
    bInitSetupDone = true;
    Managed::List<Managed::String*>* names = OwnLevelNames();
    if (!Object::op_Implicit(LevelEntryTemplate) || !Object::op_Implicit(ScrollRect) ||
        !Object::op_Implicit(OffsetRect))
    {
        return;
    }
    const float e = LevelEntryTemplate->get_rect().height();
    auto* own = static_cast<RectTransform*>(get_transform());
    // These objects are moved out of the content while it changes size and put back afterwards, so
    // that the resize does not shift or stretch them as its children.
    for (int32_t i = 0; ScrollChildren != nullptr && i < ScrollChildren->Length(); ++i)
    {
        (*ScrollChildren)[i]->get_transform()->SetParent(own, true);
    }
    // The height is the block above plus one row per name and one spare row. With a block of 100,
    // rows of 40 and 5 names it is 100 + 40 * 6 = 340.
    const float h = OffsetRect->get_rect().height() + e * float(names->Count() + 1);
    ScrollRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
    ScrollRect->SetInsetAndSizeFromParentEdge(Edge::Top, -OffsetRect->get_anchoredPosition().y, h);
    if (auto* scroll = GetComponentInChildren<VorlaEngine::UI::ScrollRect>())
    {
        // Scrolling is on just while the content is taller than the screen. Content of 340 units
        // on a screen of 540 units leaves it off.
        scroll->set_enabled(h > ScreenHeightInCanvasUnits(this));
    }
    for (int32_t i = 0; ScrollChildren != nullptr && i < ScrollChildren->Length(); ++i)
    {
        (*ScrollChildren)[i]->get_transform()->SetParent(ScrollRect, true);
    }
    // The old rows must be gone from `LevelEntries` before new ones are added, or
    // `SetActiveLevelButton` would go on recolouring rows that are being destroyed.
    for (int32_t i = 0; i < LevelEntries->Count(); ++i)
    {
        if (Object::op_Implicit((*LevelEntries)[i]))
        {
            Object::Destroy((*LevelEntries)[i]);
        }
    }
    LevelEntries->Clear();
    // The edit buttons start hidden and come back in the loop below if the chosen name is still in
    // the folder. After a delete no row matches, so they stay hidden.
    SetEditButtonsVisibility(false);
    ActiveButton = nullptr;
    GameObject* entryTemplate = LevelEntryTemplate->get_gameObject();
    // A clone copies the active state of its source, so the template is switched on for the loop
    // and off again after it. Cloning it while off would give invisible rows.
    entryTemplate->SetActive(true);
    const std::string chosen = Managed::ToUtf8(strLoadLevelName);
    for (int32_t k = 0; k < names->Count(); ++k)
    {
        GameObject* entry = Object::Instantiate<GameObject>(entryTemplate);
        auto* rect = static_cast<RectTransform*>(entry->get_transform());
        rect->SetParent(LevelEntryTemplate->get_parent(), false);
        if (VorlaEngine::UI::Text* label = NameTextOf(rect))
        {
            // A file's name is shown as it stands.
            label->set_supportRichText(false);
            label->set_text((*names)[k]);
        }
        if (Managed::ToUtf8((*names)[k]) == chosen)
        {
            // This row is not in `LevelEntries` yet, so the call resets the earlier rows and then
            // colours this one. Rows cloned later keep the template's own colours.
            SetActiveLevelButton(entry->GetComponentInChildren<Button>());
            SetEditButtonsVisibility(true);
        }
        const Vector2 at = rect->get_anchoredPosition();
        // Row k sits k row heights below the template's place. With the template at y -120 and
        // rows of 40, row 0 is at -120 and row 2 at -200.
        rect->set_anchoredPosition(Vector2(at.x, at.y - e * float(k)));
        LevelEntries->Add(entry);
    }
    entryTemplate->SetActive(false);
    if (Object::op_Implicit(DisableScrolling))
    {
        DisableScrolling->Adjust();
    }
    VorlaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(ScrollRect);
}

// Puts the content back to its top edge without changing its height. Before the first refresh
// there is no list to move, so the call does nothing.
void CreateLevels::ResetPos()
{
    if (bInitSetupDone && Object::op_Implicit(ScrollRect))
    {
        ScrollRect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0.0f, ScrollRect->get_rect().height());
    }
}

void CreateLevels::SetLoadLevelName(VorlaEngine::UI::Text* text)
{
    SetLoadLevelName(Object::op_Implicit(text) ? text->get_text() : Managed::NewString(""));
}

// The name is stored before the buttons are updated, because the unpublish button is shown by
// comparing `strLoadLevelName` with the published names.
void CreateLevels::SetLoadLevelName(Managed::String* name)
{
    strLoadLevelName = name;
    SetEditButtonsVisibility(true);
}

// Works in two passes: first the rows in `LevelEntries` all go back to the unselected colours,
// then `b` is painted as selected, so at most one of them looks chosen. A null `b` leaves them all
// unselected.
void CreateLevels::SetActiveLevelButton(Button* b)
{
    // The entries' buttons stand for the buttons of the level-button tag.
    for (int32_t i = 0; i < LevelEntries->Count(); ++i)
    {
        GameObject* entry = (*LevelEntries)[i];
        Button* button = Object::op_Implicit(entry) ? entry->GetComponentInChildren<Button>() : nullptr;
        if (button == nullptr)
        {
            continue;
        }
        if (auto* image = button->GetComponent<VorlaEngine::UI::Image>())
        {
            image->set_color(UnselectedButtonColor);
        }
        if (auto* label = button->GetComponentInChildren<VorlaEngine::UI::Text>())
        {
            label->set_color(UnselectedTextColor);
        }
    }
    if (!Object::op_Implicit(b))
    {
        return;
    }
    ActiveButton = b;
    if (auto* image = b->GetComponent<VorlaEngine::UI::Image>())
    {
        image->set_color(SelectedButtonColor);
    }
    if (auto* label = b->GetComponentInChildren<VorlaEngine::UI::Text>())
    {
        label->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

void CreateLevels::SetEditButtonsVisibility(bool enable)
{
    for (int32_t i = 0; EditAndDeleteButtons != nullptr && i < EditAndDeleteButtons->Length(); ++i)
    {
        if (Object::op_Implicit((*EditAndDeleteButtons)[i]))
        {
            (*EditAndDeleteButtons)[i]->get_gameObject()->SetActive(enable);
        }
    }
    // Without an enabled `Steam2` the upload and unpublish buttons are left in whatever state they
    // had; they are not hidden here.
    Steam2* steam = Steam2::Instance;
    if (Object::op_Implicit(steam) && steam->get_enabled())
    {
        if (Object::op_Implicit(UploadButton))
        {
            UploadButton->get_gameObject()->SetActive(enable);
        }
        if (Object::op_Implicit(UnpublishButton))
        {
            bool published = false;
            for (int32_t i = 0; i < PublishedList->Count() && !published; ++i)
            {
                // The names are compared as text, since `==` on two managed string pointers would
                // compare the objects and miss equal names. The loop ends at the first match.
                published = Managed::ToUtf8((*PublishedList)[i]) == Managed::ToUtf8(strLoadLevelName);
            }
            UnpublishButton->get_gameObject()->SetActive(enable && published);
        }
    }
}

// Chooses between two ways of typing. In the editor or off mobile, the `TextEntry` dialog is shown
// and answers through `ConfirmTextEntry` or `CancelTextEntry`. On a mobile device the system
// keyboard opens and `Update` watches it.
void CreateLevels::StartCapturingText()
{
    if (!Game::XNAGame::get_IsMobile() || VorlaEngine::Application::get_isEditor() ||
        !VorlaEngine::Application::get_isMobilePlatform())
    {
        auto* entry = Object::FindObjectOfType<TextEntry>();
        if (!Object::op_Implicit(entry))
        {
            return;
        }
        entry->SuspendWhenShown(this);
        // The two methods are passed as names, so these strings have to match the names registered
        // at the end of the file; renaming a method means changing both.
        entry->ResolveWith(this, Managed::NewString("ConfirmTextEntry"), Managed::NewString("CancelTextEntry"));
        entry->Show(Managed::NewString(""));
        return;
    }
    // A keyboard already on screen is left alone, so a second tap does not replace the one that
    // `Update` is watching.
    if (!VorlaEngine::TouchScreenKeyboard::get_visible())
    {
        // The prompt shows as the placeholder only: as the initial text it would start every name.
        Keyboard = VorlaEngine::TouchScreenKeyboard::Open(Managed::NewString(""),
                                                          VorlaEngine::TouchScreenKeyboardType::ASCIICapable, true,
                                                          false, false, false, Managed::NewString(kKeyboardPrompt));
    }
}

// Polls the device keyboard, which is read for its state here instead of calling back. With no
// keyboard held in `Keyboard` there is nothing to do, which is also the case after a name is taken
// or the keyboard cancelled.
void CreateLevels::Update()
{
    if (!VorlaEngine::Application::get_isMobilePlatform() || Keyboard == nullptr)
    {
        return;
    }
    Managed::String* text = Keyboard->get_text();
    if (Keyboard->get_done() && text != nullptr && text->m_Length > 0)
    {
        // The keyboard is dropped before the level is made, so the same finished text is not taken
        // again on the next frame, even if `NewLevel` fails with an exception.
        Keyboard = nullptr;
        NewLevel(text);
    }
    else if (Keyboard->get_wasCanceled())
    {
        Log(kKeyboardCancelLog);
        Keyboard = nullptr;
    }
}

void CreateLevels::ConfirmTextEntry()
{
    auto* entry = Object::FindObjectOfType<TextEntry>();
    if (Object::op_Implicit(entry))
    {
        NewLevel(entry->Text);
    }
}

// Nothing has to be undone on a cancel, as no level is made before the confirmation; the method is
// here because `StartCapturingText` names it.
void CreateLevels::CancelTextEntry() {}

// Tests each UTF-16 unit against `test`, so "Lab #2/x" becomes "Lab 2x". Dots and slashes are not
// in the set given by `Construct`, and a null `test` keeps nothing. A null input gives an empty
// string.
Managed::String* CreateLevels::Strip(Managed::String* s) const
{
    const std::u16string_view allowed = test != nullptr ? Managed::StringView(test) : std::u16string_view{};
    std::u16string kept;
    for (char16_t c : s != nullptr ? Managed::StringView(s) : std::u16string_view{})
    {
        if (allowed.find(c) != std::u16string_view::npos)
        {
            kept.push_back(c);
        }
    }
    return Managed::NewString(std::u16string_view(kept));
}

// If "Lab" and "Lab (2)" exist, "Lab" comes back as "Lab (3)". The brackets are not among the
// allowed characters, so numbering has to come after `Strip`; stripping the result would turn it
// into "Lab 3".
Managed::String* CreateLevels::CheckForExistingFilename(Managed::String* s)
{
    const std::u16string name(s != nullptr ? Managed::StringView(s) : std::u16string_view{});
    if (!OwnLevelExists(name))
    {
        return s;
    }
    // The first free number from 2, so a taken name never comes back.
    for (int32_t n = 2; n < kMaxNumber; ++n)
    {
        const std::u16string numbered = name + u" (" + U16(std::to_string(n)) + u")";
        if (!OwnLevelExists(numbered))
        {
            return Managed::NewString(std::u16string_view(numbered));
        }
    }
    return s;
}

// The order matters: strip, then number, then test the path, then hand over to the editor. An
// empty or refused name returns before `strLoadLevelName` changes, so the earlier choice survives.
void CreateLevels::NewLevel(Managed::String* text)
{
    Managed::String* stripped = Strip(text);
    if (stripped->m_Length == 0)
    {
        Log(kEmptyNameLog);
        return;
    }
    Managed::String* name = CheckForExistingFilename(stripped);
    std::string path;
    // The path itself is not used here; the call is made for its answer on whether the name is
    // accepted.
    if (!LevelEditor2::OwnLevelPath(name, path))
    {
        return;
    }
    Log(std::string(kNewLevelLog) + Managed::ToUtf8(name));
    // Remembering the new name lets the next refresh mark its row as chosen, provided the level's
    // file is in the folder by then.
    strLoadLevelName = name;
    if (!Object::op_Implicit(Editor))
    {
        return;
    }
    Editor->NewLevel(name);
    OpenEditor();
}

// Expects `Editor` to be present, which the three callers test beforehand. They also give the
// editor its level first, so it is turned on with that level and this screen's canvas goes off
// last.
void CreateLevels::OpenEditor()
{
    if (Object::op_Implicit(Editor->Canvas))
    {
        Editor->Canvas->set_enabled(true);
    }
    Editor->TurnOn();
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(false);
    }
}

// Opens the level named by the given text and leaves `strLoadLevelName` as it was;
// `LoadChosenLevel` is the one that goes by the stored choice.
void CreateLevels::LoadLevel(VorlaEngine::UI::Text* t)
{
    if (!Object::op_Implicit(Editor) || !Object::op_Implicit(t))
    {
        return;
    }
    Editor->LoadLevel(t->get_text());
    OpenEditor();
}

void CreateLevels::LoadChosenLevel()
{
    if (!Object::op_Implicit(Editor))
    {
        return;
    }
    Editor->LoadLevel(strLoadLevelName);
    OpenEditor();
}

// Deletes the chosen level and then its companion file of the same name, if there is one. When the
// first delete throws, the companion is left in place and the error is logged. The list is
// refreshed either way, so it shows what is really in the folder.
void CreateLevels::DeleteLevel()
{
    std::string path;
    if (LevelEditor2::OwnLevelPath(strLoadLevelName, path))
    {
        try
        {
            Managed::FileDelete(Managed::NewString(path));
            const std::string shot =
                OwnFolder() + "/" + Managed::ToUtf8(strLoadLevelName) + Game::StorageNames::kCompanionExtension;
            if (Managed::FileExists(Managed::NewString(shot)))
            {
                Managed::FileDelete(Managed::NewString(shot));
            }
        }
        catch (const Managed::ManagedException& error)
        {
            Log(std::string(kDeleteFailedLog) + path + ": " + Managed::GetExceptionMessage(error.GetObject()));
        }
    }
    RefreshLevelList();
}

void CreateLevels::OpenWorkshopLink(VorlaEngine::UI::Text* t)
{
    Steam2* steam = Steam2::Instance;
    if (!Object::op_Implicit(t) || !Object::op_Implicit(steam) || !steam->get_enabled())
    {
        return;
    }
    Managed::String* name = t->get_text();
    std::string path;
    // An empty or refused name names no file.
    if (name != nullptr && name->m_Length > 0 && LevelEditor2::OwnLevelPath(name, path))
    {
        OpenWebpage::OpenWorkshopLevelIcon(Managed::NewString(path));
    }
}

// The button is the second child of the entry's third child, next to the name text that
// `NameTextOf` finds. An entry without that child is left alone.
void CreateLevels::SetWorkshopButtonVisibility(GameObject* entry, bool visible)
{
    if (!Object::op_Implicit(entry))
    {
        return;
    }
    VorlaEngine::Transform* transform = entry->get_transform();
    if (transform->get_childCount() > 2 && transform->GetChild(2)->get_childCount() > 1)
    {
        transform->GetChild(2)->GetChild(1)->get_gameObject()->SetActive(visible);
    }
}

void CreateLevels::SteamUpload()
{
    (void)Steam2::Instance;
}

void CreateLevels::SteamUnpublish()
{
    (void)Steam2::Instance;
}

void CreateLevels::RefreshWorkshopIcons() {}

void CreateLevels::SetChildrenParents(bool) {}

namespace
{
using C = CreateLevels;

// A static outlives the screen it points to, so the reset is given a function that clears it.
const GameStaticsReset s_Reset([] { C::Instance = nullptr; });

// Registers the class while the program's statics are initialised, under the names by which scenes
// and callbacks find its members. `SetLoadLevelName` needs the cast because it is overloaded; the
// form taking a `Text` is registered, and the one taking a string stays internal to the C++ code.
Managed::Class* const s_CreateLevels =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CreateLevels")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Constructor<&C::Construct>()
        .StaticField<C*>("Instance", &C::Instance)
        .Field<&C::Editor>("Editor")
        .Field<&C::MainMenu>("MainMenu")
        .Field<&C::ScrollRect>("ScrollRect")
        .Field<&C::LevelEntryTemplate>("LevelEntryTemplate")
        .Field<&C::OffsetRect>("OffsetRect")
        .Field<&C::EditAndDeleteButtons>("EditAndDeleteButtons")
        .Field<&C::UploadButton>("UploadButton")
        .Field<&C::UnpublishButton>("UnpublishButton")
        .Field<&C::SelectedButtonColor>("SelectedButtonColor")
        .Field<&C::UnselectedButtonColor>("UnselectedButtonColor")
        .Field<&C::UnselectedTextColor>("UnselectedTextColor")
        .Field<&C::ScrollChildren>("ScrollChildren")
        .Field<&C::DeleteDialog>("DeleteDialog")
        .Field<&C::DisableScrolling>("DisableScrolling")
        .Field<&C::DialogBox>("DialogBox")
        .Field<&C::SteamActionSprite>("SteamActionSprite")
        .Field<&C::LevelEntries>("LevelEntries", Managed::kFieldPrivate)
        .Field<&C::strLoadLevelName>("strLoadLevelName", Managed::kFieldPrivate)
        .Field<&C::ActiveButton>("ActiveButton", Managed::kFieldPrivate)
        .Field<&C::ChildrenAnchors>("ChildrenAnchors", Managed::kFieldPrivate)
        .Field<&C::Keyboard>("Keyboard", Managed::kFieldPrivate)
        .Field<&C::bInitSetupDone>("bInitSetupDone", Managed::kFieldPrivate)
        .Field<&C::PublishedList>("PublishedList")
        .Field<&C::test>("test", Managed::kFieldPrivate)
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::Update>("Update", Managed::kMethodPrivate)
        .Method<&C::Activate>("Activate")
        .Method<&C::RefreshLevelList>("RefreshLevelList")
        .Method<&C::ResetPos>("ResetPos")
        .Method<static_cast<void (C::*)(VorlaEngine::UI::Text*)>(&C::SetLoadLevelName)>("SetLoadLevelName")
        .Method<&C::SetActiveLevelButton>("SetActiveLevelButton")
        .Method<&C::SetEditButtonsVisibility>("SetEditButtonsVisibility")
        .Method<&C::StartCapturingText>("StartCapturingText")
        .Method<&C::ConfirmTextEntry>("ConfirmTextEntry")
        .Method<&C::CancelTextEntry>("CancelTextEntry")
        .Method<&C::NewLevel>("NewLevel")
        .Method<&C::LoadLevel>("LoadLevel")
        .Method<&C::LoadChosenLevel>("LoadChosenLevel")
        .Method<&C::DeleteLevel>("DeleteLevel")
        .Method<&C::OpenWorkshopLink>("OpenWorkshopLink")
        .Method<&C::SetWorkshopButtonVisibility>("SetWorkshopButtonVisibility")
        .Method<&C::SteamUpload>("SteamUpload")
        .Method<&C::SteamUnpublish>("SteamUnpublish")
        .Method<&C::RefreshWorkshopIcons>("RefreshWorkshopIcons")
        .Method<&C::SetChildrenParents>("SetChildrenParents")
        .Method<&C::delayRefreshLevelList>("delayRefreshLevelList", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
