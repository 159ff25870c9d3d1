// A scroll view as loaded data drives it: a view with a scroll rect, its content laid out by a
// vertical layout group and a content size fitter over two children, both scrollbars bound, and a
// slider beside it, which only inputs that read its fields drive. The scene is made once per run and
// put back as it was made before every input (its rect transforms' values and the managed state of
// its objects and the toolkit's statics), so no input's outcome depends on an earlier one. The rect
// transforms' sizes, positions and pivots come from the input,
// as do the stored fields of one of the scroll rect, the vertical scrollbar, the slider, the layout group or the fitter
// (read through the binary, swapped or checked read); then fuzz-chosen drags, wheel steps, normalized-position and
// value sets, layout passes and frame steps of any unscaled delta (0, negative, NaN and infinity come up). Expected
// after every step: no crash, no exception escaping, no rect transform value that was a finite number before the step
// turned into a NaN or an infinity, the scrollbars' sizes finite while they were, and the scroll rect's velocity
// finite.
//
// Input: one mode byte (bits 0-1 the read as in FuzzScriptComponents.h; bits 2-4 whose fields are
// read: 0 the scroll rect, 1 the vertical scrollbar, 2 the slider, 3 the layout group, 4 the fitter,
// above 4 none), then sixteen floats of settings (view size, content size, content pivot and anchored
// position, the slider's size, two of the scroll rect's rates, two values for the steps, a child's
// height and two spare), then the field bytes. The last sixteen bytes are also the steps: the low
// three bits the kind, the next four a settings float, the top bit a variant.
#include "FuzzKeptRects.h"
#include "FuzzManagedHeap.h"
#include "FuzzManagedSnapshot.h"
#include "FuzzScriptComponents.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using VorlaEngine::EventSystems::PointerEventData;

constexpr size_t kSettings = 16;
constexpr size_t kFieldsAt = 1 + kSettings * 4;

constexpr float kDefaults[kSettings] = {400, 400, 400, 1000, 0.5f, 1, 0, 0, 160, 0.1f, 0.135f, 0.5f, -0.25f, 40, 0, 1};

float g_UnscaledDelta = 1.0f / 60.0f;

float FuzzUnscaledDeltaTime()
{
    return g_UnscaledDelta;
}

struct ScrollView
{
    GameObject* root = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    VerticalLayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* row = nullptr;
    Scrollbar* horizontal = nullptr;
    Scrollbar* vertical = nullptr;
    RectTransform* verticalHandle = nullptr;
    Slider* slider = nullptr;
    RectTransform* sliderRect = nullptr;
    std::vector<RectTransform*> rects;
    // Every game object and component made, for the kept managed state.
    std::vector<void*> objects;
};

RectTransform* Rect(GameObject* object)
{
    return static_cast<RectTransform*>(object->get_transform());
}

GameObject* NewRectObject(ScrollView& scene, const char* name, GameObject* parent)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->AddComponent<RectTransform>();
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    scene.rects.push_back(Rect(object));
    scene.objects.push_back(object);
    scene.objects.push_back(Rect(object));
    return object;
}

template <class T>
T* Add(ScrollView& scene, GameObject* object)
{
    auto* component = static_cast<T*>(object->AddComponent(VorlaEngine::Object::TypeOf(Managed::ClassOf<T>())));
    scene.objects.push_back(component);
    return component;
}

Scrollbar* NewScrollbar(ScrollView& scene, Scrollbar::Direction direction)
{
    GameObject* object = NewRectObject(scene, "Scrollbar", scene.root);
    Rect(object)->set_sizeDelta(Vector2(20, 400));
    RectTransform* handle = Rect(NewRectObject(scene, "Handle", object));
    auto* bar = Add<Scrollbar>(scene, object);
    bar->set_direction(direction);
    bar->set_handleRect(handle);
    return bar;
}

// The settings an input gives, through the setters a load's values would go through.
void Configure(ScrollView& scene, const float* settings)
{
    scene.view->set_sizeDelta(Vector2(settings[0], settings[1]));
    scene.content->set_sizeDelta(Vector2(settings[2], settings[3]));
    scene.content->set_pivot(Vector2(settings[4], settings[5]));
    scene.content->set_anchoredPosition(Vector2(settings[6], settings[7]));
    scene.row->set_preferredHeight(settings[13]);
    scene.scroll->set_elasticity(settings[9]);
    scene.scroll->set_decelerationRate(settings[10]);
    scene.sliderRect->set_sizeDelta(Vector2(settings[8], 20));
}

void Build(ScrollView& scene, const float* settings)
{
    scene.root = NewRectObject(scene, "Root", nullptr);
    GameObject* view = NewRectObject(scene, "View", scene.root);
    scene.view = Rect(view);
    GameObject* content = NewRectObject(scene, "Content", view);
    scene.content = Rect(content);
    scene.group = Add<VerticalLayoutGroup>(scene, content);
    scene.fitter = Add<ContentSizeFitter>(scene, content);
    scene.fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 2; ++i)
    {
        GameObject* child = NewRectObject(scene, "Row", content);
        LayoutElement* element = Add<LayoutElement>(scene, child);
        element->set_preferredHeight(40.0f);
        if (i == 1)
        {
            scene.row = element;
        }
    }
    scene.scroll = Add<ScrollRect>(scene, view);
    scene.scroll->set_content(scene.content);
    scene.horizontal = NewScrollbar(scene, Scrollbar::Direction::LeftToRight);
    scene.vertical = NewScrollbar(scene, Scrollbar::Direction::BottomToTop);
    scene.verticalHandle = scene.vertical->m_HandleRect;
    scene.scroll->set_horizontalScrollbar(scene.horizontal);
    scene.scroll->set_verticalScrollbar(scene.vertical);
    GameObject* slider = NewRectObject(scene, "Slider", scene.root);
    scene.sliderRect = Rect(slider);
    GameObject* fillArea = NewRectObject(scene, "Fill Area", slider);
    GameObject* fill = NewRectObject(scene, "Fill", fillArea);
    GameObject* handleArea = NewRectObject(scene, "Handle Area", slider);
    GameObject* handle = NewRectObject(scene, "Handle", handleArea);
    scene.slider = Add<Slider>(scene, slider);
    scene.slider->set_fillRect(Rect(fill));
    scene.slider->set_handleRect(Rect(handle));
    Configure(scene, settings);
}

// The scene as every input starts from it, kept when it was made. The layout group's padding keeps
// its sides in a native record, which the kept managed state does not reach.
ScrollView g_Scene;
KeptRectTransforms g_Rects;
ManagedStateSnapshot g_Managed;
int32_t g_Padding[4] = {};

void KeepPadding(const ScrollView& scene)
{
    RectOffset* padding = scene.group->m_Padding;
    g_Padding[0] = padding->get_left();
    g_Padding[1] = padding->get_right();
    g_Padding[2] = padding->get_top();
    g_Padding[3] = padding->get_bottom();
}

void RestorePadding(const ScrollView& scene)
{
    RectOffset* padding = scene.group->m_Padding;
    padding->set_left(g_Padding[0]);
    padding->set_right(g_Padding[1]);
    padding->set_top(g_Padding[2]);
    padding->set_bottom(g_Padding[3]);
}

// The stored fields of the chosen component; its links to the scene are put back afterwards, as a
// load resolves them to objects of its own file.
void ReadChosen(ScrollView& scene, uint8_t mode, const uint8_t* data, size_t size)
{
    if (size <= kFieldsAt)
    {
        return;
    }
    switch ((mode >> 2) & 7)
    {
        case 0:
            ReadFuzzComponentFields(scene.scroll, mode, data, size, kFieldsAt);
            scene.scroll->set_content(scene.content);
            scene.scroll->set_horizontalScrollbar(scene.horizontal);
            scene.scroll->set_verticalScrollbar(scene.vertical);
            break;
        case 1:
            ReadFuzzComponentFields(scene.vertical, mode, data, size, kFieldsAt);
            scene.vertical->set_handleRect(scene.vertical->m_HandleRect != nullptr ? scene.verticalHandle : nullptr);
            scene.scroll->set_verticalScrollbar(scene.vertical);
            break;
        case 2:
        {
            RectTransform* fill = scene.slider->m_FillRect;
            RectTransform* handle = scene.slider->m_HandleRect;
            ReadFuzzComponentFields(scene.slider, mode, data, size, kFieldsAt);
            scene.slider->set_fillRect(scene.slider->m_FillRect != nullptr ? fill : nullptr);
            scene.slider->set_handleRect(scene.slider->m_HandleRect != nullptr ? handle : nullptr);
            break;
        }
        case 3:
            ReadFuzzComponentFields(scene.group, mode, data, size, kFieldsAt);
            break;
        case 4:
            ReadFuzzComponentFields(scene.fitter, mode, data, size, kFieldsAt);
            break;
        default:
            break;
    }
}

bool Finite(Vector2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Which of each rect transform's values were finite, to compare after a step.
struct RectState
{
    bool position;
    bool size;
    bool anchorMin;
    bool anchorMax;
};

void Snapshot(const ScrollView& scene, std::vector<RectState>& states)
{
    states.clear();
    for (RectTransform* rect : scene.rects)
    {
        states.push_back({Finite(rect->get_anchoredPosition()), Finite(rect->get_sizeDelta()),
                          Finite(rect->get_anchorMin()), Finite(rect->get_anchorMax())});
    }
}

void CheckAfterStep(const ScrollView& scene, const std::vector<RectState>& before, bool sizesFinite[2])
{
    for (size_t i = 0; i < scene.rects.size(); ++i)
    {
        RectTransform* rect = scene.rects[i];
        if ((before[i].position && !Finite(rect->get_anchoredPosition())) ||
            (before[i].size && !Finite(rect->get_sizeDelta())) ||
            (before[i].anchorMin && !Finite(rect->get_anchorMin())) ||
            (before[i].anchorMax && !Finite(rect->get_anchorMax())))
        {
            std::abort();
        }
    }
    const Scrollbar* bars[2] = {scene.horizontal, scene.vertical};
    for (int i = 0; i < 2; ++i)
    {
        if (sizesFinite[i] && !std::isfinite(bars[i]->m_Size))
        {
            std::abort();
        }
    }
    if (!Finite(scene.scroll->get_velocity()))
    {
        std::abort();
    }
}

void Step(ScrollView& scene, Slider* slider, uint8_t byte, const float* settings, PointerEventData* pointer)
{
    const float value = settings[(byte >> 3) & 15];
    const bool flag = (byte & 0x80) != 0;
    switch (byte & 7)
    {
        case 0:
            pointer->set_position(Vector2(value, -value));
            scene.scroll->OnInitializePotentialDrag(pointer);
            scene.scroll->OnBeginDrag(pointer);
            break;
        case 1:
            pointer->set_position(pointer->get_position() + Vector2(value * 0.5f, value));
            scene.scroll->OnDrag(pointer);
            break;
        case 2:
            scene.scroll->OnEndDrag(pointer);
            break;
        case 3:
            pointer->set_scrollDelta(Vector2(flag ? value : 0.0f, value));
            scene.scroll->OnScroll(pointer);
            break;
        case 4:
            if (flag)
            {
                scene.scroll->set_verticalNormalizedPosition(value);
            }
            else
            {
                scene.scroll->set_horizontalNormalizedPosition(value);
            }
            break;
        case 5:
            g_UnscaledDelta = flag ? value : 1.0f / 60.0f;
            scene.scroll->LateUpdate();
            break;
        case 6:
            if (flag || slider == nullptr)
            {
                scene.vertical->set_value(value);
            }
            else
            {
                slider->set_value(value);
                pointer->set_position(Vector2(value, value));
                slider->OnDrag(pointer);
            }
            break;
        default:
            LayoutRebuilder::ForceRebuildLayoutImmediate(scene.content);
            break;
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
    StartFuzzScriptObjects();
    Managed::RegisterInternalCall("VorlaEngine.Time::get_unscaledDeltaTime()",
                                  reinterpret_cast<Managed::InternalCallFunction>(&FuzzUnscaledDeltaTime));
    FuzzComponentTree<ScrollRect>();
    FuzzComponentTree<Scrollbar>();
    FuzzComponentTree<Slider>();
    FuzzComponentTree<VerticalLayoutGroup>();
    FuzzComponentTree<ContentSizeFitter>();
    ResetUIStatics();
    Build(g_Scene, kDefaults);
    g_Rects.Take(g_Scene.rects);
    g_Managed.Take({Managed::FindImage(kEngineImage), Managed::FindImage(kUIImage)}, g_Scene.objects);
    KeepPadding(g_Scene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(256);
    if (size == 0)
    {
        return 0;
    }
    g_Rects.Restore();
    g_Managed.Restore();
    RestorePadding(g_Scene);
    float settings[kSettings];
    std::copy(std::begin(kDefaults), std::end(kDefaults), settings);
    for (size_t i = 0; i < kSettings && 1 + (i + 1) * 4 <= size; ++i)
    {
        settings[i] = FuzzFloatAt(data + 1 + i * 4);
    }
    ScrollView& scene = g_Scene;
    Configure(scene, settings);
    ReadChosen(scene, data[0], data, size);
    Slider* slider = ((data[0] >> 2) & 7) == 2 ? scene.slider : nullptr;
    PointerEventData* pointer = PointerEventData::New(nullptr);
    pointer->set_button(PointerEventData::InputButton::Left);
    const size_t steps = size - 1 < 16 ? size - 1 : 16;
    // Layout passes with no other step between lay out the same sizes again, and runs of one byte
    // (common in mutated inputs) made up to sixteen of them, the costliest step: past the second of
    // a run they are skipped.
    int layoutRun = 0;
    static std::vector<RectState> before;
    for (size_t i = size - steps; i < size; ++i)
    {
        layoutRun = (data[i] & 7) == 7 ? layoutRun + 1 : 0;
        if (layoutRun > 2)
        {
            continue;
        }
        Snapshot(scene, before);
        bool sizesFinite[2] = {std::isfinite(scene.horizontal->m_Size), std::isfinite(scene.vertical->m_Size)};
        Step(scene, slider, data[i], settings, pointer);
        CheckAfterStep(scene, before, sizesFinite);
    }
    g_UnscaledDelta = 1.0f / 60.0f;
    return 0;
}
