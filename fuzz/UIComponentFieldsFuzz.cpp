// The UI toolkit components' stored fields from arbitrary bytes, as they arrive in scenes and
// downloaded bundles: the event system's settings, the event trigger's entry list (event ids
// outside the enumeration, null entries and callbacks come up), the input modules' axis and button
// names, rates and switches, and the raycasters' event masks, read through the binary, the
// byte-swapped or the type-tree-checked read, then the event system's Update and one event of each
// kind sent to the trigger; the layout groups, the layout element, the fitters and the canvas scaler
// (sizes, counts, ratios and DPIs of any value, enumeration values out of range), then the size
// questions of each layout element and the scaler's update without a canvas; the raw image (texture
// missing, UV rectangles of any value), the graphic raycaster (blocking kinds out of range), the
// mask and the three vertex effects (colours and distances with NaN and infinity), the image (types,
// methods and origins out of range, amounts of any value), then the raycaster's answers without a
// canvas, each effect over a fixed quad, the image's repair after loading and its radial cut of a
// quad; the text with its font settings (sizes outside 0..300, missing fonts), then their repair
// after loading, which leaves the three sizes within 0..300; the button, the toggle and the toggle
// group with the selectable's navigation, colours, sprites and triggers (modes and transitions out
// of range, multipliers and fades NaN or huge, links and groups to objects not there), then a
// sequence of pointer, move, submit and selection events chosen by the last bytes, after each of
// which no group without switch-off has two members on; the slider (ranges, values and directions
// of any value, fill and handle rects not there) through the same events, drags and sets, after
// each of which a finite range keeps its value inside it; the scrollbar (values, sizes and step
// counts of any value) through the same, after which a finite value lies in 0..1; the scroll rect
// (rates, sensitivities and links of any value) through drags, wheel steps, normalized positions and
// frame steps, after which its velocity and its content's position are finite; the input field
// (content and line types, limits, validations and positions of any value, a label not there)
// through the same events, validation of every character kind and the key commands, after which its
// positions lie within its text. Expected: no crash, no
// read past the data, no exception escaping, no effect output beyond five times its input.
//
// Input: one mode byte (bits 0-1: 0 binary read, 1 swapped read, 2 checked read, 3 checked read of
// bytes in the other byte order; bits 2-7: the component, 0 the event system, 1 the event trigger,
// 2 to 8 the layout components, 9 the standalone module, 10 the touch module, 11 the 3D raycaster,
// 12 the 2D raycaster, 13 the raw image, 14 the graphic raycaster, 15 the mask, 16 the shadow, 17
// the outline, 18 position-as-UV1, 19 the image, 20 the text, 21 the button, 22 the toggle, 23 the
// toggle group, 24 the slider, 25 the scrollbar, 26 the scroll rect, 27 the input field, above 27
// the event system again), for the checked reads
// the tree patches of FuzzTreePatch.h applied to the component's own tree, then the field bytes.
#include "FuzzManagedHeap.h"
#include "FuzzScriptComponents.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/FontData.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"
#include "ScriptAPI/UI/Layout/CanvasScaler.h"
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/PositionAsUV1.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Shadow.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
using namespace VorlaEngine::EventSystems;

// One event of each kind, as the dispatcher sends it: a handler's exception is the dispatcher's.
template <class Handler>
void Send(EventTrigger* trigger, BaseEventData* data)
{
    try
    {
        ExecuteEvents::Execute(reinterpret_cast<Handler*>(trigger), data);
    }
    catch (const Managed::ManagedException&)
    {
    }
}

void DriveTrigger(EventTrigger* trigger)
{
    PointerEventData* pointer = PointerEventData::New(nullptr);
    AxisEventData* axis = AxisEventData::New(nullptr);
    BaseEventData* plain = BaseEventData::New(nullptr);
    Send<IPointerEnterHandler>(trigger, pointer);
    Send<IPointerExitHandler>(trigger, pointer);
    Send<IPointerDownHandler>(trigger, pointer);
    Send<IPointerUpHandler>(trigger, pointer);
    Send<IPointerClickHandler>(trigger, pointer);
    Send<IInitializePotentialDragHandler>(trigger, pointer);
    Send<IBeginDragHandler>(trigger, pointer);
    Send<IDragHandler>(trigger, pointer);
    Send<IEndDragHandler>(trigger, pointer);
    Send<IDropHandler>(trigger, pointer);
    Send<IScrollHandler>(trigger, pointer);
    Send<IUpdateSelectedHandler>(trigger, plain);
    Send<ISelectHandler>(trigger, plain);
    Send<IDeselectHandler>(trigger, plain);
    Send<IMoveHandler>(trigger, axis);
    Send<ISubmitHandler>(trigger, plain);
    Send<ICancelHandler>(trigger, plain);
}

// A layout element's answers as a group asks them; a component without a game object has none to
// lay out, so the walk itself is the tests' matter.
template <class T>
void AskSizes(T* element)
{
    volatile float sum = element->get_minWidth() + element->get_preferredWidth() + element->get_flexibleWidth() +
                         element->get_minHeight() + element->get_preferredHeight() + element->get_flexibleHeight() +
                         float(element->get_layoutPriority());
    (void)sum;
}

template <class T>
T* ReadComponent(uint8_t mode, const uint8_t* data, size_t size)
{
    T* component = NewFuzzComponent<T>();
    ReadFuzzComponentFields(component, mode, data, size, 1);
    return component;
}

// The layout components: true when `kind` named one.
bool ReadLayoutComponent(uint32_t kind, uint8_t mode, const uint8_t* data, size_t size)
{
    using namespace VorlaEngine::UI;
    switch (kind)
    {
        case 2:
            AskSizes(ReadComponent<HorizontalLayoutGroup>(mode, data, size));
            return true;
        case 3:
            AskSizes(ReadComponent<VerticalLayoutGroup>(mode, data, size));
            return true;
        case 4:
            AskSizes(ReadComponent<GridLayoutGroup>(mode, data, size));
            return true;
        case 5:
            AskSizes(ReadComponent<LayoutElement>(mode, data, size));
            return true;
        case 6:
            ReadComponent<ContentSizeFitter>(mode, data, size);
            return true;
        case 7:
            ReadComponent<AspectRatioFitter>(mode, data, size);
            return true;
        case 8:
        {
            CanvasScaler* scaler = ReadComponent<CanvasScaler>(mode, data, size);
            scaler->m_Canvas = nullptr;
            scaler->Handle();
            return true;
        }
        default:
            return false;
    }
}

// The effects' work over one quad. A component without a game object is not active, so the shadow
// step is reached directly.
struct ShadowStep : VorlaEngine::UI::Shadow
{
    using Shadow::ApplyShadow;
};

Managed::List<VorlaEngine::UIVertex>* Quad()
{
    auto* verts = Managed::NewList<VorlaEngine::UIVertex>();
    for (int i = 0; i < 4; ++i)
    {
        VorlaEngine::UIVertex vertex = VorlaEngine::UIVertex::simpleVert;
        vertex.position = VorlaEngine::Vector3(float(i & 2), float((i + 1) & 2), 0.0f);
        verts->Add(vertex);
    }
    return verts;
}

void ShadowQuad(VorlaEngine::UI::Shadow* shadow, int copies)
{
    Managed::List<VorlaEngine::UIVertex>* verts = Quad();
    const VorlaEngine::Color32 color(shadow->get_effectColor());
    const VorlaEngine::Vector2 distance = shadow->get_effectDistance();
    for (int i = 0; i < copies; ++i)
    {
        (shadow->*(&ShadowStep::ApplyShadow))(verts, color, i * 4, (i + 1) * 4, distance.x, -distance.y);
    }
    if (verts->Count() != 4 * (copies + 1))
    {
        std::abort();
    }
}

// After loading the fill settings are usable, and a radial cut by them keeps the quad finite.
void RepairAndCut(VorlaEngine::UI::Image* image)
{
    using VorlaEngine::UI::Image;
    image->OnAfterDeserialize();
    const int32_t origin = image->get_fillOrigin();
    const bool bar = image->get_fillMethod() == Image::FillMethod::Horizontal ||
                     image->get_fillMethod() == Image::FillMethod::Vertical;
    const float amount = image->get_fillAmount();
    if (origin < 0 || origin > 3 || (bar && origin > 1) || !(amount >= 0.0f && amount <= 1.0f))
    {
        std::abort();
    }
    auto* xy = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), 4));
    auto* uv = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), 4));
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        Managed::ArrayAt<VorlaEngine::Vector2>(xy, i) = VorlaEngine::Vector2(corners[i][0], corners[i][1]);
        Managed::ArrayAt<VorlaEngine::Vector2>(uv, i) = VorlaEngine::Vector2(corners[i][0], corners[i][1]);
    }
    Image::RadialCut(xy, uv, amount, image->get_fillClockwise(), origin);
    for (int32_t i = 0; i < 4; ++i)
    {
        const VorlaEngine::Vector2 p = Managed::ArrayAt<VorlaEngine::Vector2>(xy, i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
        {
            std::abort();
        }
    }
}

// The graphics' components: true when `kind` named one.
bool ReadGraphicComponent(uint32_t kind, uint8_t mode, const uint8_t* data, size_t size)
{
    using namespace VorlaEngine::UI;
    switch (kind)
    {
        case 13:
        {
            RawImage* image = ReadComponent<RawImage>(mode, data, size);
            volatile float sum = image->get_uvRect().xMax() + image->get_uvRect().yMax();
            (void)sum;
            return true;
        }
        case 14:
        {
            GraphicRaycaster* raycaster = ReadComponent<GraphicRaycaster>(mode, data, size);
            volatile int64_t priorities =
                int64_t(raycaster->get_sortOrderPriority()) + int64_t(raycaster->get_renderOrderPriority());
            (void)priorities;
            auto* results = Managed::NewList<RaycastResult>();
            raycaster->Raycast(PointerEventData::New(nullptr), results);
            if (results->Count() != 0 || raycaster->get_eventCamera() != nullptr)
            {
                std::abort();
            }
            return true;
        }
        case 15:
        {
            Mask* mask = ReadComponent<Mask>(mode, data, size);
            if (mask->MaskEnabled())
            {
                std::abort();
            }
            return true;
        }
        case 16:
            ShadowQuad(ReadComponent<Shadow>(mode, data, size), 1);
            return true;
        case 17:
            ShadowQuad(ReadComponent<Outline>(mode, data, size), 4);
            return true;
        case 18:
        {
            PositionAsUV1* effect = ReadComponent<PositionAsUV1>(mode, data, size);
            effect->ModifyVertices(Quad());
            return true;
        }
        case 19:
            RepairAndCut(ReadComponent<Image>(mode, data, size));
            return true;
        case 20:
        {
            Text* text = ReadComponent<Text>(mode, data, size);
            // The load calls the record's hook; a record the bytes left out is none to repair.
            if (FontData* fontData = text->m_FontData)
            {
                fontData->OnAfterDeserialize();
                const int32_t sizes[] = {fontData->get_fontSize(), fontData->get_minSize(), fontData->get_maxSize()};
                for (int32_t value : sizes)
                {
                    if (value < 0 || value > FontData::kMaxFontSize)
                    {
                        std::abort();
                    }
                }
                volatile int32_t pivot = int32_t(Text::GetTextAnchorPivot(fontData->get_alignment()).x);
                (void)pivot;
            }
            return true;
        }
        default:
            return false;
    }
}

// No group that refuses switching off has two members on.
void CheckGroup(VorlaEngine::UI::ToggleGroup* group)
{
    if (group == nullptr || group->get_allowSwitchOff() || group->m_Toggles == nullptr)
    {
        return;
    }
    int on = 0;
    for (int32_t i = 0; i < group->m_Toggles->Count(); ++i)
    {
        VorlaEngine::UI::Toggle* member = (*group->m_Toggles)[i];
        on += member != nullptr && member->get_isOn() ? 1 : 0;
    }
    if (on > 1)
    {
        std::abort();
    }
}

// Up to sixteen events from the input's last bytes: the low three bits the kind, the next two the
// pointer button or the move direction.
void DriveControl(VorlaEngine::UI::Selectable* control, VorlaEngine::UI::ToggleGroup* group, const uint8_t* data,
                  size_t size)
{
    using namespace VorlaEngine::UI;
    const size_t count = size < 16 ? size : 16;
    for (size_t i = size - count; i < size; ++i)
    {
        const uint8_t byte = data[i];
        PointerEventData* pointer = PointerEventData::New(nullptr);
        pointer->set_button(PointerEventData::InputButton((byte >> 3) % 3));
        AxisEventData* axis = AxisEventData::New(nullptr);
        axis->set_moveDir(MoveDirection((byte >> 3) % 5));
        try
        {
            switch (byte & 7)
            {
                case 0:
                    ExecuteEvents::Execute(reinterpret_cast<IPointerDownHandler*>(control), pointer);
                    break;
                case 1:
                    ExecuteEvents::Execute(reinterpret_cast<IPointerUpHandler*>(control), pointer);
                    break;
                case 2:
                    ExecuteEvents::Execute(reinterpret_cast<IPointerEnterHandler*>(control), pointer);
                    ExecuteEvents::Execute(reinterpret_cast<IPointerExitHandler*>(control), pointer);
                    break;
                case 3:
                    ExecuteEvents::Execute(reinterpret_cast<IPointerClickHandler*>(control), pointer);
                    break;
                case 4:
                    ExecuteEvents::Execute(reinterpret_cast<ISubmitHandler*>(control), BaseEventData::New(nullptr));
                    break;
                case 5:
                    ExecuteEvents::Execute(reinterpret_cast<IMoveHandler*>(control), axis);
                    break;
                case 6:
                    control->DoStateTransition(Selectable::SelectionState(byte >> 3), (byte & 8) != 0);
                    control->InstantClearState();
                    break;
                default:
                    ExecuteEvents::Execute(reinterpret_cast<ISelectHandler*>(control), BaseEventData::New(nullptr));
                    ExecuteEvents::Execute(reinterpret_cast<IDeselectHandler*>(control), BaseEventData::New(nullptr));
                    break;
            }
        }
        catch (const Managed::ManagedException&)
        {
        }
        CheckGroup(group);
    }
}

// The controls: true when `kind` named one.
bool ReadControl(uint32_t kind, uint8_t mode, const uint8_t* data, size_t size)
{
    using namespace VorlaEngine::UI;
    switch (kind)
    {
        case 21:
            DriveControl(ReadComponent<Button>(mode, data, size), nullptr, data, size);
            return true;
        case 22:
        {
            Toggle* toggle = ReadComponent<Toggle>(mode, data, size);
            DriveControl(toggle, toggle->m_Group, data, size);
            return true;
        }
        case 23:
        {
            ToggleGroup* group = ReadComponent<ToggleGroup>(mode, data, size);
            Toggle* members[3];
            for (Toggle*& member : members)
            {
                member = NewFuzzComponent<Toggle>();
                member->m_Group = group;
                group->RegisterToggle(member);
            }
            members[0]->set_isOn(true);
            for (Toggle* member : members)
            {
                DriveControl(member, group, data, size);
            }
            try
            {
                group->NotifyToggleOn(NewFuzzComponent<Toggle>());
            }
            catch (const Managed::ManagedException&)
            {
            }
            group->SetAllTogglesOff();
            CheckGroup(group);
            return true;
        }
        case 24:
        {
            Slider* slider = ReadComponent<Slider>(mode, data, size);
            DriveControl(slider, nullptr, data, size);
            const float wanted = size >= 5 ? FuzzFloatAt(data + size - 5) : 0.5f;
            PointerEventData* drag = PointerEventData::New(nullptr);
            drag->set_position(VorlaEngine::Vector2(wanted, -wanted));
            try
            {
                slider->OnInitializePotentialDrag(drag);
                slider->OnDrag(drag);
                slider->set_normalizedValue(wanted);
                slider->Set(wanted);
                slider->SetDirection(Slider::Direction(int32_t(size) % 5), true);
                slider->UpdateVisuals();
            }
            catch (const Managed::ManagedException&)
            {
            }
            const float lo = slider->get_minValue();
            const float hi = slider->get_maxValue();
            const float value = slider->get_value();
            if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi && std::isfinite(wanted) &&
                !slider->get_wholeNumbers() && (value < lo || value > hi))
            {
                std::abort();
            }
            return true;
        }
        case 25:
        {
            Scrollbar* scrollbar = ReadComponent<Scrollbar>(mode, data, size);
            DriveControl(scrollbar, nullptr, data, size);
            const float wanted = size >= 5 ? FuzzFloatAt(data + size - 5) : 0.5f;
            PointerEventData* drag = PointerEventData::New(nullptr);
            drag->set_position(VorlaEngine::Vector2(wanted, -wanted));
            try
            {
                scrollbar->OnInitializePotentialDrag(drag);
                scrollbar->OnBeginDrag(drag);
                scrollbar->OnDrag(drag);
                scrollbar->set_size(wanted);
                scrollbar->set_numberOfSteps(int32_t(size) - 100);
                scrollbar->Set(wanted);
                scrollbar->SetDirection(Scrollbar::Direction(int32_t(size) % 5), true);
                scrollbar->UpdateVisuals();
            }
            catch (const Managed::ManagedException&)
            {
            }
            const float value = scrollbar->get_value();
            if (std::isfinite(wanted) && (value < 0.0f || value > 1.0f))
            {
                std::abort();
            }
            const float handleSize = scrollbar->get_size();
            if (std::isfinite(wanted) && (handleSize < 0.0f || handleSize > 1.0f))
            {
                std::abort();
            }
            return true;
        }
        case 26:
        {
            ScrollRect* scroll = ReadComponent<ScrollRect>(mode, data, size);
            const float wanted = size >= 5 ? FuzzFloatAt(data + size - 5) : 0.5f;
            PointerEventData* drag = PointerEventData::New(nullptr);
            drag->set_position(VorlaEngine::Vector2(wanted, -wanted));
            drag->set_scrollDelta(VorlaEngine::Vector2(-wanted, wanted));
            try
            {
                scroll->OnInitializePotentialDrag(drag);
                scroll->OnBeginDrag(drag);
                scroll->OnDrag(drag);
                scroll->LateUpdate();
                scroll->OnEndDrag(drag);
                scroll->OnScroll(drag);
                scroll->set_normalizedPosition(VorlaEngine::Vector2(wanted, 1.0f - wanted));
                scroll->set_velocity(VorlaEngine::Vector2(wanted, wanted));
                scroll->LateUpdate();
                scroll->LateUpdate();
            }
            catch (const Managed::ManagedException&)
            {
            }
            const VorlaEngine::Vector2 velocity = scroll->get_velocity();
            if (std::isfinite(wanted) && !(std::isfinite(velocity.x) && std::isfinite(velocity.y)))
            {
                std::abort();
            }
            return true;
        }
        case 27:
        {
            InputField* field = ReadComponent<InputField>(mode, data, size);
            DriveControl(field, nullptr, data, size);
            try
            {
                const char16_t probes[] = {u'a', u'Z', u'5', u'-', u'.', u' ', u'\'', u'@', u'+', u'\u00E9', 0};
                for (char16_t probe : probes)
                {
                    field->Validate(field->get_text(), int32_t(size % 7) - 2, probe);
                }
                field->EnforceContentType();
                field->set_caretPosition(int32_t(size) - 50);
                field->set_caretSelectPos(int32_t(size));
                field->MoveLeft(true, true);
                field->MoveRight(false, true);
                field->Backspace();
                field->ForwardSpace();
                field->UpdateLabel();
            }
            catch (const Managed::ManagedException&)
            {
            }
            const int32_t length = field->get_text()->m_Length;
            if (field->m_CaretPosition < 0 || field->m_CaretPosition > length || field->m_CaretSelectPosition < 0 ||
                field->m_CaretSelectPosition > length)
            {
                std::abort();
            }
            return true;
        }
        default:
            return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    if (!StartFuzzScriptDomain())
    {
        return 1;
    }
    FuzzComponentTree<EventSystem>();
    FuzzComponentTree<EventTrigger>();
    FuzzComponentTree<StandaloneInputModule>();
    FuzzComponentTree<TouchInputModule>();
    FuzzComponentTree<PhysicsRaycaster>();
    FuzzComponentTree<Physics2DRaycaster>();
    FuzzComponentTree<VorlaEngine::UI::HorizontalLayoutGroup>();
    FuzzComponentTree<VorlaEngine::UI::VerticalLayoutGroup>();
    FuzzComponentTree<VorlaEngine::UI::GridLayoutGroup>();
    FuzzComponentTree<VorlaEngine::UI::LayoutElement>();
    FuzzComponentTree<VorlaEngine::UI::ContentSizeFitter>();
    FuzzComponentTree<VorlaEngine::UI::AspectRatioFitter>();
    FuzzComponentTree<VorlaEngine::UI::CanvasScaler>();
    FuzzComponentTree<VorlaEngine::UI::RawImage>();
    FuzzComponentTree<VorlaEngine::UI::GraphicRaycaster>();
    FuzzComponentTree<VorlaEngine::UI::Mask>();
    FuzzComponentTree<VorlaEngine::UI::Shadow>();
    FuzzComponentTree<VorlaEngine::UI::Outline>();
    FuzzComponentTree<VorlaEngine::UI::PositionAsUV1>();
    FuzzComponentTree<VorlaEngine::UI::Image>();
    FuzzComponentTree<VorlaEngine::UI::Text>();
    FuzzComponentTree<VorlaEngine::UI::Button>();
    FuzzComponentTree<VorlaEngine::UI::Toggle>();
    FuzzComponentTree<VorlaEngine::UI::ToggleGroup>();
    FuzzComponentTree<VorlaEngine::UI::Slider>();
    FuzzComponentTree<VorlaEngine::UI::Scrollbar>();
    FuzzComponentTree<VorlaEngine::UI::ScrollRect>();
    FuzzComponentTree<VorlaEngine::UI::InputField>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    VorlaEngine::UI::ResetUIStatics();
    const uint32_t kind = uint32_t(mode >> 2);
    if (ReadLayoutComponent(kind, mode, data, size) || ReadGraphicComponent(kind, mode, data, size) ||
        ReadControl(kind, mode, data, size))
    {
        return 0;
    }
    switch (kind)
    {
        case 1:
        {
            EventTrigger* trigger = NewFuzzComponent<EventTrigger>();
            ReadFuzzComponentFields(trigger, mode, data, size, 1);
            DriveTrigger(trigger);
            return 0;
        }
        case 9:
            ReadFuzzComponentFields(NewFuzzComponent<StandaloneInputModule>(), mode, data, size, 1);
            return 0;
        case 10:
            ReadFuzzComponentFields(NewFuzzComponent<TouchInputModule>(), mode, data, size, 1);
            return 0;
        case 11:
            ReadFuzzComponentFields(NewFuzzComponent<PhysicsRaycaster>(), mode, data, size, 1);
            return 0;
        case 12:
            ReadFuzzComponentFields(NewFuzzComponent<Physics2DRaycaster>(), mode, data, size, 1);
            return 0;
        default:
            break;
    }
    EventSystem* system = NewFuzzComponent<EventSystem>();
    ReadFuzzComponentFields(system, mode, data, size, 1);
    // Current, with the module list it was made with: its game object is not there to refill it.
    EventSystem::set_current(system);
    try
    {
        system->Update();
        system->SetSelectedGameObject(system->get_firstSelectedGameObject());
        system->SetSelectedGameObject(nullptr);
    }
    catch (const Managed::ManagedException&)
    {
        // The selection events reach no handler without a scene; nothing else raises here.
    }
    return 0;
}
