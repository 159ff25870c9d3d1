/*
 * Runs one modal text entry at a time through shared state: callers register what to suspend and
 * who to notify, then call Show, which blocks the other canvases and opens the overlay. While the
 * overlay's canvas is enabled, Update watches the keys and the on-screen keyboard and ends in
 * Complete. Complete stores the text, undoes the blocking, sends the message and closes the
 * overlay. The registrations and the receiver last for one showing, so they have to be given again
 * before the next.
 */
#include "Game/Scene/Front/TextEntry.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::Object;

TextEntry* TextEntry::Instance = nullptr;

namespace
{
constexpr int32_t kReturnKey = 13;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kKeypadEnterKey = 271;

VorlaEngine::UI::GraphicRaycaster* RaycasterOf(VorlaEngine::Canvas* canvas)
{
    return canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>();
}
} // namespace

void TextEntry::Construct(TextEntry* self)
{
    self->OtherCanvases = Managed::NewList<VorlaEngine::Canvas*>();
    self->OtherBehaviors = Managed::NewList<VorlaEngine::MonoBehaviour*>();
}

void TextEntry::Start()
{
    Instance = this;
    myCanvas = GetComponent<VorlaEngine::Canvas>();
    // The input field may sit anywhere below this object; the methods that use it test for its
    // absence.
    myInput = GetComponentInChildren<VorlaEngine::UI::InputField>();
}

// Only collects the behaviour; Show switches it off and Complete switches it on. A behaviour added
// twice is merely set twice.
void TextEntry::SuspendWhenShown(VorlaEngine::MonoBehaviour* mb)
{
    OtherBehaviors->Add(mb);
}

// There is a single receiver, so a later call replaces an earlier one. The names are those of
// methods on the receiver's object, and a null or empty name means no message for that outcome.
void TextEntry::ResolveWith(VorlaEngine::MonoBehaviour* mb, Managed::String* methodName,
                            Managed::String* cancelMethodName)
{
    rtsObject = mb;
    rtsMethodName = methodName;
    rtsCancelName = cancelMethodName;
}

void TextEntry::Show(Managed::String* text)
{
    if (Object::op_Implicit(myInput))
    {
        myInput->set_text(text);
        VorlaEngine::Transform* field = myInput->get_transform();
        // Child 1 is the second child, hence the test for more than one. Its label is set directly
        // as well, so the new text does not wait for the field to refresh it.
        if (field->get_childCount() > 1)
        {
            if (auto* shown = field->GetChild(1)->GetComponent<VorlaEngine::UI::Text>())
            {
                shown->set_text(text);
            }
        }
        // Passing true extends the selection to the end of the text instead of just moving the
        // caret there.
        myInput->MoveTextEnd(true);
        myInput->ActivateInputField();
    }

    OtherCanvases->Clear();
    auto* canvases = Object::FindObjectsOfType<VorlaEngine::Canvas>();
    for (int32_t k = 0; canvases != nullptr && k < canvases->Length(); ++k)
    {
        VorlaEngine::Canvas* canvas = (*canvases)[k];
        // The overlay's own canvas has to be left out, or its raycaster would go off too and the
        // prompt could not be touched.
        if (!Object::op_Implicit(canvas) || !canvas->get_enabled() || Object::CompareBaseObjects(canvas, myCanvas))
        {
            continue;
        }
        // Only raycasters this overlay switched off are switched on again at the close; one the
        // canvas had off stays off.
        VorlaEngine::UI::GraphicRaycaster* raycaster = RaycasterOf(canvas);
        // The canvas is noted before its raycaster goes off, and that list is what Complete works
        // from.
        if (Object::op_Implicit(raycaster) && raycaster->get_enabled())
        {
            OtherCanvases->Add(canvas);
            raycaster->set_enabled(false);
        }
    }

    if (Object::op_Implicit(myCanvas))
    {
        // This flag is what makes Update start listening for the keys.
        myCanvas->set_enabled(true);
    }
    for (int32_t k = 0; k < OtherBehaviors->Count(); ++k)
    {
        if (Object::op_Implicit((*OtherBehaviors)[k]))
        {
            (*OtherBehaviors)[k]->set_enabled(false);
        }
    }
    using VorlaEngine::EventSystems::EventSystem;
    if (Object::op_Implicit(EventSystem::get_current()) && Object::op_Implicit(myInput))
    {
        // Selecting the field in the event system sends typed keys to it and takes them from the
        // control selected before.
        EventSystem::get_current()->SetSelectedGameObject(myInput->get_gameObject());
    }
}

void TextEntry::Complete(bool isCanceled)
{
    if (!isCanceled && Object::op_Implicit(myInput))
    {
        // Stored before the message goes out, because the receiver reads it while handling that
        // message. A cancelled entry leaves the earlier text in place.
        Text = myInput->get_text();
    }
    for (int32_t k = 0; k < OtherCanvases->Count(); ++k)
    {
        VorlaEngine::Canvas* canvas = (*OtherCanvases)[k];
        // A canvas may have been destroyed while the prompt was open, so it is tested again here.
        if (Object::op_Implicit(canvas))
        {
            if (VorlaEngine::UI::GraphicRaycaster* raycaster = RaycasterOf(canvas))
            {
                raycaster->set_enabled(true);
            }
        }
    }
    // Unlike the raycasters, no earlier state is kept for these: a listed behaviour that still
    // exists ends up enabled.
    for (int32_t k = 0; k < OtherBehaviors->Count(); ++k)
    {
        if (Object::op_Implicit((*OtherBehaviors)[k]))
        {
            (*OtherBehaviors)[k]->set_enabled(true);
        }
    }
    OtherBehaviors->Clear();

    if (Object::op_Implicit(rtsObject))
    {
        // The receiver gets one message at most, the confirming or the cancelling one.
        Managed::String* name = isCanceled ? rtsCancelName : rtsMethodName;
        if (name != nullptr && name->m_Length > 0)
        {
            rtsObject->SendMessage(name);
        }
        // Forgetting the receiver makes a further Complete silent until ResolveWith is called
        // again.
        rtsObject = nullptr;
        rtsMethodName = Managed::NewString("");
        rtsCancelName = Managed::NewString("");
    }
    // The closed field lets the keyboard go, so later typing cannot reach a hidden prompt.
    if (Object::op_Implicit(myInput) && myInput->get_isFocused())
    {
        myInput->DeactivateInputField();
    }
    if (Object::op_Implicit(myCanvas))
    {
        // Closing comes last; from here on Update ignores the keys until the next Show.
        myCanvas->set_enabled(false);
    }
}

void TextEntry::Update()
{
    if (!Object::op_Implicit(myCanvas) || !myCanvas->get_enabled())
    {
        // Without this reset, a focus remembered from the last entry would make the first
        // unfocused frame of the next one look like the keyboard closing, and end it at once.
        inputWasFocused = false;
        return;
    }
    // The on-screen keyboard takes Return and Escape for itself: its closing, done or cancelled,
    // ends the entry as those keys do.
    const bool focused = Object::op_Implicit(myInput) && myInput->get_isFocused();
    // True for the one frame in which the focus is lost: focused last frame and not now. A field
    // that has not yet received the focus does not count, nor does a platform without an on-screen
    // keyboard.
    const bool keyboardClosed = VorlaEngine::TouchScreenKeyboard::get_isSupported() && inputWasFocused && !focused;
    // Updated before the return below, so one closing is reported once.
    inputWasFocused = focused;
    if (keyboardClosed)
    {
        Complete(myInput->get_wasCanceled());
        return;
    }
    if (VorlaEngine::Input::GetKeyDownInt(kKeypadEnterKey) || VorlaEngine::Input::GetKeyDownInt(kReturnKey))
    {
        Complete(false);
    }
    // If Escape goes down in the same frame as Enter, this second call finds the receiver already
    // cleared and sends no cancel message.
    if (VorlaEngine::Input::GetKeyDownInt(kEscapeKey))
    {
        Complete(true);
    }
}

namespace
{
using T = TextEntry;

Managed::Class* const s_TextEntry = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TextEntry")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<T*>("Instance", &T::Instance)
                                        .Field<&T::Text>("Text")
                                        .Field<&T::myCanvas>("myCanvas", Managed::kFieldPrivate)
                                        .Field<&T::myInput>("myInput", Managed::kFieldPrivate)
                                        .Field<&T::OtherCanvases>("OtherCanvases", Managed::kFieldPrivate)
                                        .Field<&T::OtherBehaviors>("OtherBehaviors", Managed::kFieldPrivate)
                                        .Field<&T::rtsObject>("rtsObject", Managed::kFieldPrivate)
                                        .Field<&T::rtsMethodName>("rtsMethodName", Managed::kFieldPrivate)
                                        .Field<&T::rtsCancelName>("rtsCancelName", Managed::kFieldPrivate)
                                        .Constructor<&T::Construct>()
                                        .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&T::SuspendWhenShown>("SuspendWhenShown")
                                        .Method<&T::Show>("Show")
                                        .Method<&T::ResolveWith>("ResolveWith")
                                        .Method<&T::Complete>("Complete")
                                        .Register();
} // namespace
} // namespace Game::Scene
