/*
 * Runs an in-game file dialog. CreateOpenSaveFileBox copies the window from a prefab, and Start
 * lists the first folder through Refresh, which fills a drive list and a file list by FillList.
 * Each row is an OpenSaveObj whose clicks drive the selection, the name field, the navigation and
 * the final answer. ActionDone or ActionCancel sets ReturnPath and then IsDone; the opener waits
 * for IsDone and calls Resolve, which hands over the path and destroys the window.
 * UploadCustomCritter is such an opener.
 */
#include "Game/Scene/Front/OpenSaveFileBox.h"

#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/SpriteBatch/Records/GameImage.h"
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
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <string>
#include <utility>

namespace Game::Scene
{
namespace
{
using Managed::String;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using Edge = VorlaEngine::RectTransform::Edge;

// Uses the engine's own conversion in place of a comparison with null; callers pass unset
// references straight in.
bool Live(const Object* object)
{
    return Object::op_Implicit(object);
}

// A null string reads as empty text, so callers can append the result without a test.
std::string Utf8(String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

std::string Replaced(std::string text, char from, char to)
{
    for (char& c : text)
    {
        if (c == from)
        {
            c = to;
        }
    }
    return text;
}

// A null array gives an empty vector, as the test sits in the loop condition.
std::vector<std::string> Strings(Managed::ArrayOf<String*>* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; array != nullptr && i < array->Length(); ++i)
    {
        texts.push_back(Utf8((*array)[i]));
    }
    return texts;
}

// A row's text: the entry without the folder and without separators.
std::string RowText(const std::string& entry, const std::string& folder)
{
    // With the folder "C:/Data", the entry "C:/Data/Maps" is cut to "/Maps" and then loses its
    // separator, leaving "Maps".
    std::string text = entry;
    if (!folder.empty())
    {
        for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        {
            text.erase(at, folder.size());
        }
    }
    std::string kept;
    for (char c : text)
    {
        // The listing joins with a forward slash here, so both separators go.
        if (c != '\\' && c != '/')
        {
            kept += c;
        }
    }
    return kept;
}

// In a row, child 0 is the selection mark and child 1 the icon. A row with too few children gives
// null, which the callers test.
VorlaEngine::UI::Image* ChildImage(GameObject* row, int32_t index)
{
    VorlaEngine::Transform* transform = row->get_transform();
    if (transform->get_childCount() <= index)
    {
        return nullptr;
    }
    return transform->GetChild(index)->get_gameObject()->GetComponent<VorlaEngine::UI::Image>();
}

RectTransform* RectOf(VorlaEngine::Component* component)
{
    return static_cast<RectTransform*>(component->get_transform());
}

// Without a parent this is 0, so FillList never finds its list shorter than the parent.
float ParentHeight(RectTransform* rect)
{
    auto* parent = static_cast<RectTransform*>(rect->get_parent());
    return parent != nullptr ? parent->get_rect().height() : 0.0f;
}

float ParentWidth(RectTransform* rect)
{
    auto* parent = static_cast<RectTransform*>(rect->get_parent());
    return parent != nullptr ? parent->get_rect().width() : 0.0f;
}

void Select(OpenSaveObj* row, bool on)
{
    // A selection slot can still hold a row that a later FillList destroyed; this test makes
    // unmarking it a no-op.
    if (!Live(row))
    {
        return;
    }
    if (VorlaEngine::UI::Image* mark = ChildImage(row->get_gameObject(), 0))
    {
        mark->set_enabled(on);
    }
}
} // namespace

void OpenSaveFileBox::Construct(OpenSaveFileBox* self)
{
    self->ReturnPath = Managed::NewString("");
    self->IsDone = false;
    self->CurrentAction = OpenSaveType::Open;
    self->Path = Managed::NewString("");
    // A default of one pattern; CreateOpenSaveFileBox replaces the whole array with the caller's.
    self->Extensions = reinterpret_cast<Managed::ArrayOf<String*>*>(Managed::NewArray(Managed::ClassOf<String>(), 1));
    (*self->Extensions)[0] = Managed::NewString(kDefaultPattern);
    self->FontSize = 12;
    self->DoubleClickTime = 0.33f;
    // Differs from the FontSize of 12, so the first Update of OpenSaveFileBoxSettings applies the
    // size.
    self->oldFontSize = 0;
    // Indexed by a row's Tree: 0 for the drives, 1 for the folder's contents.
    self->SelectedObjs = reinterpret_cast<Managed::ArrayOf<OpenSaveObj*>*>(
        Managed::NewArray(Managed::ClassOf<OpenSaveObj>(), kSelectionSlots));
    self->NavigationList = Managed::NewList<String*>();
    // The place of the shown folder in NavigationList. When it equals the count, the next
    // successful Refresh appends its folder; that holds here, with 0 and an empty list.
    self->iCurrentNav = 0;
    self->dirUp = nullptr;
}

// Gives null when the prefab, its copy or the component is missing, so callers must test the
// result. Without a live canvas the window stays where Instantiate put it.
OpenSaveFileBox* OpenSaveFileBox::CreateOpenSaveFileBox(OpenSaveType type, VorlaEngine::Canvas* canvas, String* prompt,
                                                        String* startPath, Managed::ArrayOf<String*>* extensions)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (!Live(prefabs) || !Live(prefabs->OpenSaveFileBox))
    {
        VorlaEngine::Debug::LogError(Managed::NewString("OpenSaveFileBox: the level prefabs hold no file box"));
        return nullptr;
    }
    auto* window = Object::Instantiate<GameObject>(prefabs->OpenSaveFileBox);
    if (!Live(window))
    {
        return nullptr;
    }
    auto* rect = static_cast<RectTransform*>(window->get_transform());
    if (Live(canvas))
    {
        rect->SetParent(canvas->get_transform(), true);
    }
    // SetParent above keeps the world placement, which can leave an odd local scale and offset
    // under the canvas; both are reset once the parent is set.
    rect->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
    rect->set_anchoredPosition(VorlaEngine::Vector2(0.0f, 0.0f));
    auto* box = window->GetComponent<OpenSaveFileBox>();
    if (box == nullptr)
    {
        return nullptr;
    }
    // Set in the same call that makes the copy, because the window's Start reads CurrentAction and
    // Path and lists with Extensions.
    box->CurrentAction = type;
    box->Path = startPath;
    box->Extensions = extensions;
    if (Live(box->DialogPromptText))
    {
        box->DialogPromptText->set_text(prompt);
    }
    window->SetActive(true);
    return box;
}

void OpenSaveFileBox::Awake()
{
    ReturnPath = Managed::NewString("");
}

void OpenSaveFileBox::Start()
{
    if (Live(ActionButton))
    {
        if (auto* caption = ActionButton->GetComponentInChildren<VorlaEngine::UI::Text>())
        {
            caption->set_text(Managed::NewString(CurrentAction == OpenSaveType::Save ? kSaveCaption : kOpenCaption));
        }
    }
    // The first listing: if it succeeds, its folder becomes entry 0 of the history.
    Refresh(Path);
}

// Shows a folder in both lists and tells whether it could be read. This is the one place that
// appends to the history, and only when iCurrentNav equals the count: GoTo arranges for that,
// while ChangeDir moves inside the list and so adds nothing.
bool OpenSaveFileBox::Refresh(String* path)
{
    if (path == nullptr || path->m_Length == 0)
    {
        // Replaces the local path, so the data folder itself lands in Path and in the history.
        path = VorlaEngine::Application::get_dataPath();
    }
    // Everything is listed before anything changes, so a folder that cannot be read leaves the
    // window as it was.
    std::vector<std::string> drives;
    std::vector<std::string> entries;
    size_t folders = 0;
    try
    {
        drives = Strings(Managed::DirectoryGetLogicalDrives());
        entries = Strings(Managed::DirectoryGetDirectories(path));
        // Folders come first and files are appended, so this count is the border: with 3 folders
        // and 5 files, entries 0 to 2 are folders and 3 to 7 files.
        folders = entries.size();
        for (int32_t i = 0; Extensions != nullptr && i < Extensions->Length(); ++i)
        {
            for (std::string& file : Strings(Managed::DirectoryGetFiles(path, (*Extensions)[i])))
            {
                entries.push_back(std::move(file));
            }
        }
    }
    catch (const Managed::ManagedException&)
    {
        ShowUnreadable(path);
        // False makes GoTo and ChangeDir put their history index back.
        return false;
    }

    if (Live(FileTemplate))
    {
        // Copies take over the template's active state, so it is on only while rows are made.
        FileTemplate->SetActive(true);
    }
    if (Inputs != nullptr && Inputs->Length() >= 2)
    {
        // Field 0 shows the folder, field 1 the file name. The folder is shown with backslashes,
        // "C:/Data" as "C:\Data", while Path keeps the separators it came with.
        if (Live((*Inputs)[0]))
        {
            (*Inputs)[0]->set_text(Managed::NewString(Replaced(Utf8(path), '/', '\\')));
        }
        if (Live((*Inputs)[1]))
        {
            (*Inputs)[1]->set_text(Managed::NewString(""));
        }
    }
    if (iCurrentNav == NavigationList->Count())
    {
        NavigationList->Add(path);
    }
    // Drives all count as folders, hence the full size as the border.
    FillList(DirectoryVertLayout, DirectoryScrollRect, drives, drives.size(), 0);
    // Must be set between the two fills, as the second cuts Path out of the entries. With the old
    // folder "C:/Data" still in place, "C:/Data/Maps/a.png" would be shown as "Mapsa.png".
    Path = path;
    FillList(FilesVertLayout, FilesScrollRect, entries, folders, 1);
    if (Live(FileTemplate))
    {
        FileTemplate->SetActive(false);
    }
    return true;
}

// Rebuilds one list from scratch: sizes it, drops the old rows and copies the template once per
// entry. The tree value goes into each row, where it later picks the selection slot and the way a
// double click navigates.
void OpenSaveFileBox::FillList(VorlaEngine::UI::VerticalLayoutGroup* list, VorlaEngine::UI::ScrollRect* scroll,
                               const std::vector<std::string>& entries, size_t folders, int32_t tree)
{
    if (!Live(list) || !Live(FileTemplate))
    {
        return;
    }
    RectTransform* listRect = RectOf(list);
    const float h = static_cast<RectTransform*>(FileTemplate->get_transform())->get_rect().height();
    // The template gives the row height: 8 entries of 20 make 160. In a parent 300 high that fits,
    // so the branch below turns scrolling off and gives the list its parent's width.
    const float height = h * float(entries.size());
    listRect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, height);
    if (height < ParentHeight(listRect))
    {
        if (Live(scroll))
        {
            scroll->set_enabled(false);
            if (Live(scroll->get_verticalScrollbar()))
            {
                scroll->get_verticalScrollbar()->get_gameObject()->SetActive(false);
            }
        }
        listRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, ParentWidth(listRect));
    }
    VorlaEngine::Transform* listTransform = listRect;
    // Old rows leave the list at once: the engine destroys them only at the frame's end.
    for (int32_t k = listTransform->get_childCount() - 1; k >= 0; --k)
    {
        // Counting down keeps the remaining indices valid, since taking a child out shifts those
        // after it.
        GameObject* old = listTransform->GetChild(k)->get_gameObject();
        old->SetActive(false);
        old->get_transform()->SetParent(nullptr, true);
        Object::Destroy(old);
    }
    const std::string folder = tree == 0 ? std::string() : Utf8(Path);
    for (size_t k = 0; k < entries.size(); ++k)
    {
        auto* row = Object::Instantiate<GameObject>(FileTemplate);
        if (!Live(row))
        {
            continue;
        }
        const bool isFolder = k < folders;
        const std::string text = tree == 0 ? entries[k] : RowText(entries[k], folder);
        if (auto* label = row->GetComponentInChildren<VorlaEngine::UI::Text>())
        {
            // Has to be set before the row's Start, which copies the label into Root, the name a
            // click works with.
            label->set_text(Managed::NewString(text));
        }
        row->get_transform()->SetParent(listTransform, false);
        row->get_transform()->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
        if (VorlaEngine::UI::Image* icon = ChildImage(row, 1))
        {
            icon->set_sprite(isFolder ? DirSprite : FileSprite);
        }
        if (VorlaEngine::UI::Image* mark = ChildImage(row, 0))
        {
            // A new row starts unmarked, whatever the template shows.
            mark->set_enabled(false);
        }
        if (auto* obj = row->GetComponent<OpenSaveObj>())
        {
            obj->ObjType = isFolder ? FileObjType::Directory : FileObjType::File;
            obj->Tree = tree;
            // Set directly, so the search upwards in OpenSaveObj::Start is only a fallback.
            obj->Parent = this;
        }
    }
}

// The text's parent object is what gets shown, and CloseMessageBox hides the same object. A text
// without a parent is filled in but nothing is switched on.
void OpenSaveFileBox::ShowUnreadable(String* path)
{
    if (!Live(MessageBoxText))
    {
        return;
    }
    MessageBoxText->set_text(Managed::NewString(std::string(kUnreadablePrefix) + Utf8(path) + kUnreadableSuffix));
    if (VorlaEngine::Transform* parent = MessageBoxText->get_transform()->get_parent())
    {
        parent->get_gameObject()->SetActive(true);
    }
}

void OpenSaveFileBox::CloseMessageBox()
{
    if (Live(MessageBoxText))
    {
        if (VorlaEngine::Transform* parent = MessageBoxText->get_transform()->get_parent())
        {
            parent->get_gameObject()->SetActive(false);
        }
    }
}

void OpenSaveFileBox::Update()
{
    // Escape leaves the window as its Cancel does.
    constexpr int32_t kEscapeKey = 27;
    if (!IsDone && VorlaEngine::Input::GetKeyDownInt(kEscapeKey))
    {
        ActionCancel();
        // The cancel has already deactivated the window, so the rest of the frame's work is
        // skipped.
        return;
    }
    // The action button follows the name field on each frame and works only while a name is there.
    // With Open the field takes no typing, so the name has to come from a click on a file row.
    VorlaEngine::UI::InputField* name = Inputs != nullptr && Inputs->Length() >= 2 ? (*Inputs)[1] : nullptr;
    if (Live(ActionButton))
    {
        String* text = Live(name) ? name->get_text() : nullptr;
        ActionButton->set_interactable(text != nullptr && text->m_Length > 0);
    }
    if (Live(name))
    {
        name->set_interactable(CurrentAction == OpenSaveType::Save);
    }
    // Looked up from Path on each frame, so dirUp follows each change of folder without Refresh
    // having to set it. A parent that cannot be read counts as none and turns the Up button off.
    if (Path != nullptr && Path->m_Length > 0)
    {
        try
        {
            dirUp = Managed::DirectoryGetParent(Path);
        }
        catch (const Managed::ManagedException&)
        {
            dirUp = nullptr;
        }
        if (Live(UpButton))
        {
            UpButton->set_interactable(dirUp != nullptr);
        }
    }
    // Mouse buttons 3 and 4 step back and forward through the history.
    if (VorlaEngine::Input::GetMouseButtonDown(3))
    {
        ChangeDir(-1);
    }
    else if (VorlaEngine::Input::GetMouseButtonDown(4))
    {
        ChangeDir(1);
    }
}

// Expects -1 or 1, the two values the range checks cover. With three entries and index 2, a step
// forward is refused and a step back shows entry 1.
void OpenSaveFileBox::ChangeDir(int32_t i)
{
    if (i == -1 && iCurrentNav < 1)
    {
        return;
    }
    if (i == 1 && iCurrentNav >= NavigationList->Count() - 1)
    {
        return;
    }
    // Moved before Refresh, which compares the index with the count; the new index is below the
    // count, so the history is left alone. An unreadable folder takes the move back.
    iCurrentNav += i;
    if (!Refresh((*NavigationList)[iCurrentNav]))
    {
        iCurrentNav -= i;
    }
}

// Drops the entries from iCurrentNav upwards, so that index becomes the next free place.
void OpenSaveFileBox::TrimNavList()
{
    while (NavigationList->Count() > iCurrentNav)
    {
        NavigationList->RemoveAt(NavigationList->Count() - 1);
    }
}

// Opens a folder as a new history entry and forgets the ones ahead. In [A, B, C] at index 0, going
// to D moves the index to 1, trims the list to [A] and has Refresh append D, giving [A, D].
bool OpenSaveFileBox::GoTo(String* path)
{
    const int32_t before = iCurrentNav;
    // The list is trimmed before it is known whether the folder can be read, so all of it is
    // copied first and put back on failure, along with the index.
    std::vector<String*> kept;
    for (int32_t k = 0; k < NavigationList->Count(); ++k)
    {
        kept.push_back((*NavigationList)[k]);
    }
    iCurrentNav += 1;
    TrimNavList();
    if (Refresh(path))
    {
        return true;
    }
    iCurrentNav = before;
    NavigationList->Clear();
    for (String* entry : kept)
    {
        NavigationList->Add(entry);
    }
    return false;
}

void OpenSaveFileBox::DirUp()
{
    // Holds what the last Update found; null, as at the top of a drive, makes this do nothing.
    if (dirUp != nullptr)
    {
        GoTo(dirUp->get_FullName());
    }
}

// Joins with a backslash whatever Path uses: "C:/Data" and "bat.png" give "C:/Data\bat.png", which
// Resolve(true) turns into "C:/Data/bat.png".
void OpenSaveFileBox::ActionDone()
{
    std::string path = Utf8(Path);
    if (path.empty() || path.back() != '\\')
    {
        path += '\\';
    }
    VorlaEngine::UI::InputField* name = Inputs != nullptr && Inputs->Length() >= 2 ? (*Inputs)[1] : nullptr;
    ReturnPath = Managed::NewString(path + (Live(name) ? Utf8(name->get_text()) : std::string()));
    // Set after ReturnPath, as it is the sign that the answer can be read. The window is only
    // hidden here; it has to live on until the opener calls Resolve.
    IsDone = true;
    get_gameObject()->SetActive(false);
}

// Ends the dialog through the same fields as ActionDone, so an opener needs one wait for both
// outcomes.
void OpenSaveFileBox::ActionCancel()
{
    ReturnPath = Managed::NewString("");
    IsDone = true;
    get_gameObject()->SetActive(false);
}

// To be called once, after IsDone, and the box is not to be used afterwards. The engine destroys
// the object only at the end of the frame, so ReturnPath can still be read below.
String* OpenSaveFileBox::Resolve(bool replaceBackslash)
{
    Object::Destroy(get_gameObject());
    if (!replaceBackslash)
    {
        return ReturnPath;
    }
    return Managed::NewString(Replaced(Utf8(ReturnPath), '\\', '/'));
}

void OpenSaveObj::Construct(OpenSaveObj* self)
{
    self->Parent = nullptr;
    self->ObjType = FileObjType::File;
    self->Tree = 0;
    self->Root = nullptr;
    // Far enough back that the first click is not taken for a double one: at time 0.1 the gap is
    // 999.1.
    self->LastClickTime = -999.0f;
}

// Runs from the engine or, if a click comes first, from OnPointerClick; running it again does no
// harm to a Parent already set.
void OpenSaveObj::Start()
{
    if (!Live(Parent))
    {
        Parent = GetComponentInParent<OpenSaveFileBox>();
    }
    if (auto* label = GetComponentInChildren<VorlaEngine::UI::Text>())
    {
        Root = label->get_text();
    }
}

// Handles single and double clicks alike: the row is first selected, then the time since its last
// click decides whether to act on it. A Tree without a selection slot is ignored.
void OpenSaveObj::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    OpenSaveFileBox* box = Parent;
    if (!Live(box) || Tree < 0 || Tree >= box->SelectedObjs->Length())
    {
        return;
    }
    if (Root == nullptr)
    {
        Start();
    }
    // A reference into the array, so the assignment below fills the slot. Each list has its own
    // slot, so choosing a drive leaves the mark in the file list.
    OpenSaveObj*& selected = (*box->SelectedObjs)[Tree];
    if (selected != nullptr)
    {
        Select(selected, false);
    }
    selected = this;
    Select(this, true);
    // Tree also serves as the field index: rows of the file list write to field 1, while drives
    // are kept out of field 0, which shows the folder. Only a file row puts its Root there. This
    // must come before the double click is handled, as ActionDone reads the field.
    if (Tree > 0 && box->Inputs != nullptr && box->Inputs->Length() > Tree && Live((*box->Inputs)[Tree]))
    {
        (*box->Inputs)[Tree]->set_text(ObjType == FileObjType::Directory ? Managed::NewString("") : Root);
    }
    const float now = VorlaEngine::Time::get_time();
    // Kept per row, so clicks on two rows do not pair up. With a limit of 0.33, clicks at 10.0 and
    // 10.2 make a double click, those at 10.0 and 10.5 do not.
    const float gap = now - LastClickTime;
    LastClickTime = now;
    if (gap > box->DoubleClickTime)
    {
        return;
    }
    if (ObjType == FileObjType::File)
    {
        box->ActionDone();
        return;
    }
    if (Tree == 1)
    {
        // Root is a bare name in this list, so it is joined to the shown folder: "C:/Data" and
        // "Maps" give "C:/Data/Maps".
        const std::string path = Utf8(box->Path);
        const bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
        box->GoTo(Managed::NewString(path + (separated ? "" : "/") + Utf8(Root)));
    }
    else
    {
        // Drive rows keep their text uncut, so Root is already a full path.
        box->GoTo(Root);
    }
}

void OpenSaveFileBoxSettings::Update()
{
    // Looked up again whenever the reference is not live, so it may be left unset.
    if (!Live(Filebox))
    {
        Filebox = GetComponent<OpenSaveFileBox>();
        if (!Live(Filebox))
        {
            return;
        }
    }
    if (Filebox->FontSize != Filebox->oldFontSize)
    {
        // Passing true takes in inactive texts. A hidden row template below this object thus gets
        // the size as well and hands it on to rows copied later.
        auto* texts = get_gameObject()->GetComponentsInChildren<VorlaEngine::UI::Text>(true);
        for (int32_t i = 0; texts != nullptr && i < texts->Length(); ++i)
        {
            (*texts)[i]->set_fontSize(Filebox->FontSize);
        }
    }
    Filebox->oldFontSize = Filebox->FontSize;
}

void UploadCustomCritter::Init()
{
    auto* patterns = reinterpret_cast<Managed::ArrayOf<String*>*>(Managed::NewArray(Managed::ClassOf<String>(), 1));
    (*patterns)[0] = Managed::NewString(kPattern);
    OpenSaveFileBox* box = OpenSaveFileBox::CreateOpenSaveFileBox(
        OpenSaveType::Open, GetComponentInParent<VorlaEngine::Canvas>(), Managed::NewString(kPrompt),
        VorlaEngine::Application::get_dataPath(), patterns);
    // The box could not be made, so there is nothing to wait for.
    if (box == nullptr)
    {
        return;
    }
    if (Managed::Object* routine = init(box).ToObject())
    {
        // The routine runs on this component and not on the box, whose object is deactivated when
        // the dialog ends.
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

Managed::Coroutine UploadCustomCritter::init(OpenSaveFileBox* box)
{
    // Checks once per frame until ActionDone or ActionCancel sets IsDone.
    while (!box->IsDone)
    {
        co_yield nullptr;
    }
    // Destroys the window, so box is not touched after this.
    String* path = box->Resolve(true);
    VorlaEngine::Debug::Log(Managed::NewString(kChosenLog + Utf8(path)));
    // The path is logged in either case; one of length zero is also logged as a cancelled choice.
    if (path == nullptr || path->m_Length == 0)
    {
        VorlaEngine::Debug::Log(Managed::NewString(kCancelledLog));
    }
}

namespace
{
// Registers an enum with one literal static field per member. The builder gets the address of each
// value, so the loop takes the pairs by reference and the arrays passed in are statics.
template <class E, size_t N>
Managed::Class* RegisterEnum(const char* name, std::pair<const char*, E> (&members)[N])
{
    Managed::ClassBuilder<E> builder(kGameImage, "Game.Scene", name);
    for (auto& member : members)
    {
        builder.template StaticField<E>(member.first, &member.second, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

std::pair<const char*, OpenSaveType> s_OpenSaveTypes[] = {{"Open", OpenSaveType::Open}, {"Save", OpenSaveType::Save}};
std::pair<const char*, FileObjType> s_FileObjTypes[] = {{"File", FileObjType::File},
                                                        {"Directory", FileObjType::Directory}};
// Statics of one source file are initialised in the order they are written, so both enums are
// registered before the classes below that have fields of these types.
Managed::Class* const s_OpenSaveType = RegisterEnum("OpenSaveType", s_OpenSaveTypes);
Managed::Class* const s_FileObjType = RegisterEnum("FileObjType", s_FileObjTypes);

using B = OpenSaveFileBox;

// SelectedObjs, NavigationList and dirUp are marked as not serialized: they are working state that
// Construct sets up and the running dialog fills.
Managed::Class* const s_OpenSaveFileBox =
    Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "OpenSaveFileBox")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&B::ReturnPath>("ReturnPath")
        .Field<&B::IsDone>("IsDone")
        .Field<&B::CurrentAction>("CurrentAction")
        .Field<&B::Path>("Path")
        .Field<&B::Extensions>("Extensions")
        .Field<&B::FontSize>("FontSize")
        .Field<&B::DoubleClickTime>("DoubleClickTime")
        .Field<&B::DialogPromptText>("DialogPromptText")
        .Field<&B::FileSprite>("FileSprite")
        .Field<&B::DirSprite>("DirSprite")
        .Field<&B::oldFontSize>("oldFontSize")
        .Field<&B::FileTemplate>("FileTemplate")
        .Field<&B::DirectoryScrollRect>("DirectoryScrollRect")
        .Field<&B::DirectoryVertLayout>("DirectoryVertLayout")
        .Field<&B::FilesScrollRect>("FilesScrollRect")
        .Field<&B::FilesVertLayout>("FilesVertLayout")
        .Field<&B::Inputs>("Inputs")
        .Field<&B::ActionButton>("ActionButton")
        .Field<&B::BackButton>("BackButton")
        .Field<&B::ForwardButton>("ForwardButton")
        .Field<&B::UpButton>("UpButton")
        .Field<&B::MessageBoxText>("MessageBoxText")
        .Field<&B::SelectedObjs>("SelectedObjs", Managed::kFieldNotSerialized)
        .Field<&B::NavigationList>("NavigationList", Managed::kFieldNotSerialized)
        .Field<&B::iCurrentNav>("iCurrentNav", Managed::kFieldPrivate)
        .Field<&B::dirUp>("dirUp", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Constructor<&B::Construct>()
        .Method<&B::CreateOpenSaveFileBox>("CreateOpenSaveFileBox")
        .Method<&B::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&B::Start>("Start", Managed::kMethodPrivate)
        .Method<&B::Update>("Update", Managed::kMethodPrivate)
        .Method<&B::Refresh>("Refresh")
        .Method<&B::ChangeDir>("ChangeDir")
        .Method<&B::DirUp>("DirUp")
        .Method<&B::TrimNavList>("TrimNavList")
        .Method<&B::ActionDone>("ActionDone")
        .Method<&B::ActionCancel>("ActionCancel")
        .Method<&B::Resolve>("Resolve")
        .Method<&B::Back>("Back")
        .Method<&B::Forward>("Forward")
        .Method<&B::CloseMessageBox>("CloseMessageBox")
        .Register();

using R = OpenSaveObj;

// The click interface is what lets the event system call OnPointerClick on a row.
Managed::Class* const s_OpenSaveObj = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "OpenSaveObj")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&R::Parent>("Parent")
                                          .Field<&R::ObjType>("ObjType")
                                          .Field<&R::Tree>("Tree")
                                          .Field<&R::Root>("Root")
                                          .Field<&R::LastClickTime>("LastClickTime")
                                          .Constructor<&R::Construct>()
                                          .Implements<VorlaEngine::EventSystems::IPointerClickHandler>()
                                          .Method<&R::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&R::Update>("Update", Managed::kMethodPrivate)
                                          .Method<&R::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
                                          .Register();

using S = OpenSaveFileBoxSettings;

Managed::Class* const s_Settings = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "OpenSaveFileBoxSettings")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&S::Filebox>("Filebox")
                                       .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                       .Register();

using U = UploadCustomCritter;

// Init and init are two methods told apart by case: the public one opens the box, the private one
// is the coroutine that waits for it.
Managed::Class* const s_Upload = Managed::ClassBuilder<U>(kGameImage, "Game.Scene", "UploadCustomCritter")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .Method<&U::Start>("Start", Managed::kMethodPrivate)
                                     .Method<&U::Update>("Update", Managed::kMethodPrivate)
                                     .Method<&U::Init>("Init")
                                     .Method<&U::init>("init", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace Game::Scene
