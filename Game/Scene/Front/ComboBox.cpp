/*
 * Runs a drop-down list whose rows are cloned from its own text part. Start leads through Refresh
 * to the refresh coroutine, which finds the parts by their place in the hierarchy, rebuilds one
 * row per entry and leaves the list closed. Click opens and closes it, a click on a row comes back
 * through SetIndex, and Update starts a wait that closes the list when the mouse is released
 * elsewhere. A row's place among its siblings is its entry index, and IsOpen, CurrentIndex and
 * didUpdate tie these paths together. Closing after a changed choice starts TargetCoroutine on
 * TargetBehavior.
 */
#include "Game/Scene/Front/ComboBox.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using Edge = VorlaEngine::RectTransform::Edge;

namespace
{
// The engine's own test, false for a destroyed object as well as for null, so a plain pointer
// check is no substitute.
bool Live(const Object* object)
{
    return Object::op_Implicit(object);
}

// Child `index` of `parent` as a rect transform; null when there is none.
RectTransform* ChildRect(VorlaEngine::Transform* parent, int32_t index)
{
    if (!Live(parent) || index < 0 || index >= parent->get_childCount())
    {
        return nullptr;
    }
    return dynamic_cast<RectTransform*>(parent->GetChild(index));
}

int32_t EntryCount(const Managed::ArrayOf<Managed::String*>* entries)
{
    return entries != nullptr ? entries->Length() : 0;
}

void Warn(const std::string& text)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString(text));
}
} // namespace

// Either part may be missing, in which case just the other is coloured.
void ComboBoxItem::Highlight(bool lit)
{
    if (Live(Font))
    {
        Font->set_color(lit ? cFontSel : cFontUnsel);
    }
    if (Live(Background))
    {
        Background->set_color(lit ? cBackSel : cBackUnsel);
    }
}

// Clears the whole list first so that one row is lit at a time. Leaving a row is not handled, so
// the last one entered stays lit.
void ComboBoxItem::OnPointerEnter(VorlaEngine::EventSystems::PointerEventData*)
{
    if (Live(Parent))
    {
        Parent->ResetHighlights();
    }
    Highlight(true);
}

void ComboBoxItem::OnPointerClick(VorlaEngine::EventSystems::PointerEventData*)
{
    if (!Live(Parent))
    {
        return;
    }
    // The sibling index equals the entry index because refresh puts the rows in the column in
    // entry order and takes the old ones out first. The text is read from the row's label, and is
    // null without one.
    Parent->SetIndex(get_transform()->GetSiblingIndex(), Live(Font) ? Font->get_text() : nullptr);
    if (Live(Parent->AudioSource))
    {
        Parent->AudioSource->Play();
    }
}

// Entries is not created here; EntryCount reads null as empty and refresh then supplies a
// placeholder.
void ComboBox::Construct(ComboBox* self)
{
    self->MaxVisibleItems = 99;
    self->CurrentString = Managed::NewString("");
    self->UnselectedBackgroundColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->UnselectedFontColor = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    self->SelectedBackgroundColor = VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    self->SelectedFontColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->Values = Managed::NewList<Managed::Object*>();
    self->Items = Managed::NewList<ComboBoxItem*>();
}

void ComboBox::Start()
{
    // Set before Refresh, because the coroutine checks this canvas to decide whether to wait.
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    Refresh(CurrentIndex);
}

void ComboBox::Refresh(int32_t setIndex)
{
    const int32_t index = setIndex;
    // The coroutine is started by its registered name, so that name must stay "refresh", and its
    // one argument has to travel as a boxed object.
    StartCoroutine(Managed::InternString("refresh"), Managed::Box(Managed::ClassOf<int32_t>(), &index));
}

void ComboBox::Click()
{
    IsOpen = !IsOpen;
    Set(IsOpen);
}

// Valid indexes run from 0 to count - 1: with three entries 2 passes and 3 is refused with a
// warning. While Entries is null every index is refused.
bool ComboBox::AcceptsIndex(int32_t i) const
{
    const int32_t count = EntryCount(Entries);
    if (i >= 0 && i < count)
    {
        return true;
    }
    char text[160];
    std::snprintf(text, sizeof text, FrontNames::kComboBoxBadIndex, int(i), int(count));
    Warn(text);
    return false;
}

// The choice made by clicking a row. A refused index changes nothing, so the list stays as it was.
void ComboBox::SetIndex(int32_t i, Managed::String* text)
{
    if (!AcceptsIndex(i))
    {
        return;
    }
    if (i != CurrentIndex)
    {
        // Choosing the current entry again leaves the flag alone, so that alone starts no
        // TargetCoroutine.
        didUpdate = true;
    }
    CurrentIndex = i;
    CurrentString = text;
    if (Live(MasterText))
    {
        MasterText->set_text(text);
    }
    // A row can be clicked only while the list is open, so the toggle closes it. Index and text
    // are stored before this because Set may start TargetCoroutine, which can then read the new
    // choice.
    IsOpen = !IsOpen;
    Set(IsOpen);
}

// Records the number alone: the shown text, CurrentString and the open state stay as they are. A
// changed index is remembered in didUpdate and acted on at the next close.
void ComboBox::SetIndex(int32_t i)
{
    if (!AcceptsIndex(i))
    {
        return;
    }
    if (i != CurrentIndex)
    {
        didUpdate = true;
    }
    CurrentIndex = i;
}

void ComboBox::ResetHighlights()
{
    if (!Live(rtDropdown))
    {
        return;
    }
    // With true, inactive rows are included too.
    auto* rows = rtDropdown->get_gameObject()->GetComponentsInChildren<ComboBoxItem>(true);
    for (int32_t k = 0; rows != nullptr && k < rows->Length(); ++k)
    {
        (*rows)[k]->Highlight(false);
    }
}

// Shows or hides the list but does not write IsOpen, so callers set that first. Without the
// dropdown or graphics part it does nothing.
void ComboBox::Set(bool open)
{
    if (!Live(rtDropdown) || !Live(rtGraphics))
    {
        return;
    }
    rtDropdown->get_gameObject()->SetActive(open);
    if (open)
    {
        ResetHighlights();
        // An index outside the column gives null here, and then no row is lit.
        if (RectTransform* row = ChildRect(rtVertArea, CurrentIndex))
        {
            if (auto* item = row->GetComponent<ComboBoxItem>())
            {
                item->Highlight(true);
            }
        }
        if (Live(rtCanvas))
        {
            // Moved directly under the canvas, the open list is drawn after the canvas's earlier
            // children instead of beneath them; true keeps it in the same place on screen.
            rtGraphics->SetParent(rtCanvas, true);
        }
        return;
    }
    if (Live(rtHome))
    {
        // FindParts looks for the graphics as the first child of this object, so they have to be
        // back home before the next refresh.
        rtGraphics->SetParent(rtHome, true);
    }
    // The flag is cleared only when the coroutine is really started. With no target or an empty
    // name, the change stays pending for a later close.
    if (didUpdate && Live(TargetBehavior) && TargetCoroutine != nullptr && TargetCoroutine->m_Length > 0)
    {
        TargetBehavior->StartCoroutine(TargetCoroutine);
        didUpdate = false;
    }
}

void ComboBox::Update()
{
    if (IsOpen && VorlaEngine::Input::GetMouseButtonDown(0))
    {
        // Closing is decided at the release, not the press, so that a row under the pointer can
        // still receive its click.
        StartCoroutine(Managed::InternString("waitForMouseUp"));
    }
}

// Parts are found by child position, not by name. Under this object, child 0 is the graphics; its
// child 0 is the dropdown, which holds the column, and its child 1 is the clickable area, with the
// button at 0 and the text at 1. Reordering children in the scene breaks this.
bool ComboBox::FindParts()
{
    AudioSource = GetComponentInChildren<VorlaEngine::AudioSource>();
    auto* canvas = GetComponentInParent<VorlaEngine::Canvas>();
    rtCanvas = Live(canvas) ? dynamic_cast<RectTransform*>(canvas->get_transform()) : nullptr;
    rtHome = dynamic_cast<RectTransform*>(get_transform());
    // ChildRect accepts a null parent, so one missing part simply makes all those below it null.
    rtGraphics = ChildRect(rtHome, 0);
    rtDropdown = ChildRect(rtGraphics, 0);
    rtVertArea = ChildRect(rtDropdown, 0);
    rtClickableArea = ChildRect(rtGraphics, 1);
    rtDownButton = ChildRect(rtClickableArea, 0);
    rtText = ChildRect(rtClickableArea, 1);
    MasterText = Live(rtText) ? rtText->GetComponentInChildren<VorlaEngine::UI::Text>() : nullptr;

    // Parents stand before their children, so the error names the highest missing part: without
    // the clickable area it reports rtClickableArea, not rtText. AudioSource and rtCanvas are left
    // out because the code works without them.
    const struct
    {
        const char* name;
        const Object* part;
    } parts[] = {{"rtHome", rtHome},
                 {"rtGraphics", rtGraphics},
                 {"rtDropdown", rtDropdown},
                 {"rtVertArea", rtVertArea},
                 {"rtClickableArea", rtClickableArea},
                 {"rtDownButton", rtDownButton},
                 {"rtText", rtText},
                 {"MasterText", MasterText}};

    for (const auto& p : parts)
    {
        if (!Live(p.part))
        {
            char text[160];
            std::snprintf(text, sizeof text, FrontNames::kComboBoxMissingPart, p.name);
            VorlaEngine::Debug::LogError(Managed::NewString(text));
            return false;
        }
    }
    return true;
}

Managed::Coroutine ComboBox::refresh(int32_t setIndex)
{
    if (!FindParts())
    {
        co_return;
    }
    if (EntryCount(Entries) == 0)
    {
        // Guarantees at least one entry, so index 0 is valid as the last fallback at the end.
        Entries = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::ClassOf<Managed::String>(), 1));
        (*Entries)[0] = Managed::NewString(FrontNames::kComboBoxPlaceholder);
    }
    // Looks again each frame until the canvas is enabled; without a canvas it goes straight on.
    while (Live(Canvas) && !Canvas->get_enabled())
    {
        co_yield nullptr;
    }
    // Parts found before the wait may have been destroyed during it.
    if (!Live(rtDropdown) || !Live(rtVertArea) || !Live(rtText))
    {
        co_return;
    }
    // Active while the rows are built, because GetComponentInChildren passes over inactive objects
    // and would miss the rows' labels and images.
    rtDropdown->get_gameObject()->SetActive(true);

    // Old rows leave the column at once: the engine destroys them only at the frame's end, and the
    // rows are found by their place in it.
    for (int32_t k = rtVertArea->get_childCount() - 1; k >= 0; --k)
    {
        GameObject* old = rtVertArea->GetChild(k)->get_gameObject();
        old->SetActive(false);
        old->get_transform()->SetParent(nullptr, true);
        Object::Destroy(old);
    }

    const float h = rtText->get_rect().height();
    const int32_t n = Entries->Length();
    // The list hangs one text height below the top, right under the face. With h 30, 12 entries
    // and MaxVisibleItems 5, the dropdown is 150 high and the column inside it 360.
    rtDropdown->SetInsetAndSizeFromParentEdge(Edge::Top, h, h * float(std::min(n, MaxVisibleItems)));
    rtVertArea->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, h * float(n));

    // The list still refers to the rows just destroyed.
    Items->Clear();
    GameObject* templateObject = rtText->get_gameObject();
    for (int32_t k = 0; k < n; ++k)
    {
        // The face's text object is the template, so rows take their look and height from it.
        auto* row = static_cast<GameObject*>(Object::Instantiate(templateObject,
                                                                 templateObject->get_transform()->get_position(),
                                                                 templateObject->get_transform()->get_rotation()));
        if (!Live(row))
        {
            continue;
        }
        row->get_transform()->SetParent(rtVertArea, true);
        // Undoes any scale the clone picked up when it was moved with its world placement kept.
        row->get_transform()->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
        auto* text = row->GetComponentInChildren<VorlaEngine::UI::Text>();
        Managed::String* entry = (*Entries)[k];
        if (Live(text))
        {
            text->set_text(entry);
        }
        const std::string name = entry != nullptr ? Managed::ToUtf8(entry) : std::string();
        row->set_name(Managed::NewString(FrontNames::kComboBoxRowPrefix + name));

        auto* item = row->AddComponent<ComboBoxItem>();
        if (item == nullptr)
        {
            continue;
        }
        // Colours are copied into the row, so changing them on the box later shows only after
        // another refresh.
        item->cFontSel = SelectedFontColor;
        item->cFontUnsel = UnselectedFontColor;
        item->cBackSel = SelectedBackgroundColor;
        item->cBackUnsel = UnselectedBackgroundColor;
        item->Font = text;
        Items->Add(item);
        auto* image = row->GetComponentInChildren<VorlaEngine::UI::Image>();
        if (Live(image))
        {
            image->set_enabled(true);
        }
        item->Background = image;
        item->Parent = this;
        // CurrentIndex still holds the value from before this refresh, as setIndex is stored at
        // the end. Opening the list lights the row again from the new value.
        if (k == CurrentIndex)
        {
            if (Live(image))
            {
                image->set_color(SelectedBackgroundColor);
            }
            if (Live(text))
            {
                text->set_color(SelectedFontColor);
            }
        }
    }

    ScrollRect = GetComponentInChildren<VorlaEngine::UI::ScrollRect>();
    // Scrolling is needed only when entries outnumber the visible rows; an equal count hides the
    // bar.
    if (MaxVisibleItems < n)
    {
        if (Live(Scrollbar))
        {
            Scrollbar->get_gameObject()->SetActive(true);
            if (auto* bar = dynamic_cast<RectTransform*>(Scrollbar->get_transform()))
            {
                // Pinned to the right edge and made as wide as the down button, so the two line
                // up.
                bar->SetInsetAndSizeFromParentEdge(Edge::Right, 0.0f,
                                                   Live(rtDownButton) ? rtDownButton->get_rect().width() : 0.0f);
            }
        }
        if (Live(ScrollRect))
        {
            ScrollRect->set_enabled(true);
        }
    }
    else
    {
        if (Live(Scrollbar))
        {
            Scrollbar->get_gameObject()->SetActive(false);
        }
        if (Live(ScrollRect))
        {
            ScrollRect->set_enabled(false);
        }
    }
    rtDropdown->get_gameObject()->SetActive(false);

    if (setIndex < 0 || setIndex >= n)
    {
        char text[160];
        std::snprintf(text, sizeof text, FrontNames::kComboBoxBadIndex, int(setIndex), int(n));
        Warn(text);
        // A bad request keeps the current choice if it is still valid, else takes the first entry.
        // With three entries, a request for 7 gives 2 when CurrentIndex is 2, and 0 when it is 5.
        setIndex = CurrentIndex >= 0 && CurrentIndex < n ? CurrentIndex : 0;
    }
    // didUpdate is not touched, so filling the list does not count as a choice and starts no
    // TargetCoroutine.
    CurrentIndex = setIndex;
    CurrentString = (*Entries)[setIndex];
    MasterText->set_text(CurrentString);
}

Managed::Coroutine ComboBox::waitForMouseUp()
{
    while (!VorlaEngine::Input::GetMouseButtonUp(0))
    {
        co_yield nullptr;
    }
    const VorlaEngine::Vector3 mouse = VorlaEngine::Input::get_mousePosition();
    const VorlaEngine::Vector2 point(mouse.x, mouse.y);
    // Without a camera instance null is passed, which the engine takes to mean that rects are
    // already in screen space.
    VorlaEngine::Camera* camera = Live(CamMobile::Instance) ? CamMobile::Instance->Camera : nullptr;
    using VorlaEngine::RectTransformUtility;
    const bool inList =
        Live(rtDropdown) && RectTransformUtility::RectangleContainsScreenPoint(rtDropdown, point, camera);
    // A release on the face is left to Click; closing here as well would make its toggle open the
    // list again.
    const bool onFace =
        Live(rtClickableArea) && RectTransformUtility::RectangleContainsScreenPoint(rtClickableArea, point, camera);
    // A row's choice may have closed the list already; closing twice would open it again.
    if (!inList && !onFace && IsOpen)
    {
        IsOpen = false;
        // This close also starts TargetCoroutine if a changed index is still pending.
        Set(false);
    }
}

namespace
{
using C = ComboBox;
using I = ComboBoxItem;

// The two pointer interfaces are what let the event system deliver enter and click to a row.
Managed::Class* const s_ComboBoxItem = Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "ComboBoxItem")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&I::cFontSel>("cFontSel")
                                           .Field<&I::cFontUnsel>("cFontUnsel")
                                           .Field<&I::cBackSel>("cBackSel")
                                           .Field<&I::cBackUnsel>("cBackUnsel")
                                           .Field<&I::Background>("Background")
                                           .Field<&I::Font>("Font")
                                           .Field<&I::Parent>("Parent")
                                           .Implements<VorlaEngine::EventSystems::IPointerEnterHandler>()
                                           .Implements<VorlaEngine::EventSystems::IPointerClickHandler>()
                                           .Method<&I::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&I::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&I::Highlight>("Highlight")
                                           .Method<&I::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
                                           .Method<&I::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
                                           .Register();

// StartCoroutine finds refresh and waitForMouseUp by the names given here, so these strings must
// match the ones used above. SetIndex is registered twice, each with a cast that picks its
// overload.
Managed::Class* const s_ComboBox =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ComboBox")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&C::CurrentIndex>("CurrentIndex")
        .Field<&C::MaxVisibleItems>("MaxVisibleItems")
        .Field<&C::CurrentString>("CurrentString")
        .Field<&C::UnselectedBackgroundColor>("UnselectedBackgroundColor")
        .Field<&C::UnselectedFontColor>("UnselectedFontColor")
        .Field<&C::SelectedBackgroundColor>("SelectedBackgroundColor")
        .Field<&C::SelectedFontColor>("SelectedFontColor")
        .Field<&C::Entries>("Entries")
        .Field<&C::Values>("Values")
        .Field<&C::Items>("Items")
        .Field<&C::Scrollbar>("Scrollbar")
        .Field<&C::ScrollRect>("ScrollRect")
        .Field<&C::TargetBehavior>("TargetBehavior")
        .Field<&C::TargetCoroutine>("TargetCoroutine")
        .Field<&C::IsOpen>("IsOpen")
        .Field<&C::rtCanvas>("rtCanvas")
        .Field<&C::rtDownButton>("rtDownButton")
        .Field<&C::rtHome>("rtHome")
        .Field<&C::rtGraphics>("rtGraphics")
        .Field<&C::rtDropdown>("rtDropdown")
        .Field<&C::rtVertArea>("rtVertArea")
        .Field<&C::rtClickableArea>("rtClickableArea")
        .Field<&C::rtText>("rtText")
        .Field<&C::MasterText>("MasterText")
        .Field<&C::AudioSource>("AudioSource")
        .Field<&C::Canvas>("Canvas")
        .Field<&C::didUpdate>("didUpdate", Managed::kFieldPrivate)
        .Constructor<&C::Construct>()
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::Update>("Update", Managed::kMethodPrivate)
        .Method<&C::Refresh>("Refresh")
        .Method<&C::Click>("Click")
        .Method<&C::Set>("Set")
        .Method<static_cast<void (C::*)(int32_t, Managed::String*)>(&C::SetIndex)>("SetIndex")
        .Method<static_cast<void (C::*)(int32_t)>(&C::SetIndex)>("SetIndex")
        .Method<&C::ResetHighlights>("ResetHighlights")
        .Method<&C::refresh>("refresh", Managed::kMethodPrivate)
        .Method<&C::waitForMouseUp>("waitForMouseUp", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
