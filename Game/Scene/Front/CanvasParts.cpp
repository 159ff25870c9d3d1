/*
 * Builds user interface objects from code: a rect object first, then the image, label, canvas or
 * scaler components put on it. NewRect is the base that NewStretched and NewOverlayCanvas call,
 * while AddImage and AddLabel add to the object of a rect made earlier. Button clicks are stored
 * on the button's event as a target and a method name, and OnClickString fills the argument cache
 * that OnClick hands back. The functions keep no state of their own.
 */
#include "Game/Scene/Front/CanvasParts.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Events/PersistentCall.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/CanvasScaler.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::Text;

// A rect object under `parent` spanning the anchors' box grown by `offsetMin` and `offsetMax`.
RectTransform* NewRect(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
                       Vector2 offsetMax)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->AddComponent<RectTransform>();
    // Fetched only after the RectTransform is added, because the cast is unchecked and needs the
    // object's transform to be of that type.
    auto* rect = static_cast<RectTransform*>(object->get_transform());
    if (parent != nullptr)
    {
        // With false the rect keeps its local values under the new parent instead of its world
        // placement.
        rect->SetParent(parent->get_transform(), false);
    }
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
    // Offsets are distances from the anchors, so the anchors are set first.
    rect->set_offsetMin(offsetMin);
    rect->set_offsetMax(offsetMax);
    return rect;
}

RectTransform* NewStretched(const char* name, GameObject* parent)
{
    return NewRect(name, parent, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
}

Image* AddImage(RectTransform* rect, const Color& color)
{
    Image* image = rect->get_gameObject()->AddComponent<Image>();
    if (image != nullptr)
    {
        image->set_color(color);
    }
    return image;
}

Text* AddLabel(RectTransform* rect, VorlaEngine::Font* font, int32_t size, VorlaEngine::TextAnchor anchor,
               const Color& color, const char* text)
{
    Text* label = rect->get_gameObject()->AddComponent<Text>();
    if (label == nullptr)
    {
        return nullptr;
    }
    // Without a font the label keeps the one the component came with.
    if (font != nullptr)
    {
        label->set_font(font);
    }
    label->set_fontSize(size);
    label->set_alignment(anchor);
    label->set_color(color);
    label->set_text(Managed::NewString(text));
    return label;
}

// Overlay canvases draw in the order they were made, later ones over earlier ones.
VorlaEngine::Canvas* NewOverlayCanvas(const char* name)
{
    RectTransform* rect = NewRect(name, nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    GameObject* object = rect->get_gameObject();
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
    object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    // Comes after the canvas is added and its mode set, since the scaler takes effect within this
    // call.
    AddScreenScaler(object);
    return canvas;
}

void AddScreenScaler(GameObject* canvasObject)
{
    using VorlaEngine::UI::CanvasScaler;
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    if (scaler == nullptr)
    {
        return;
    }
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(Vector2(kDesignWidth, kDesignHeight));
    // Expand uses the smaller of the two screen ratios. On 2400 x 1080 they are 1.875 and 1.5, so
    // the scale is 1.5 and the canvas measures 1600 x 720 units.
    scaler->set_screenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    // The policy applies at once, so a canvas made after the first frame is laid out scaled before
    // it is first drawn.
    scaler->Handle();
}

// Stops at the first match, so an overloaded name yields just one of its methods; null when no
// name matches.
const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

VorlaEngine::Events::ArgumentCache* OnClick(VorlaEngine::UI::Button* button, VorlaEngine::Object* target,
                                            const char* method, VorlaEngine::Events::PersistentListenerMode mode)
{
    using namespace VorlaEngine::Events;
    auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(Managed::ClassOf<PersistentCall>()));
    PersistentCall::Construct(call);
    call->m_Target = target;
    call->m_MethodName = Managed::NewString(method);
    call->m_Mode = mode;
    call->m_CallState = VorlaEventCallState::RuntimeOnly;
    VorlaEventBase* event = button->get_onClick();
    event->m_PersistentCalls->m_Calls->Add(call);
    // Makes the event rebuild its runtime calls from the stored list, which has just grown by one.
    event->DirtyPersistentCalls();
    return call->m_Arguments;
}

void OnClickString(VorlaEngine::UI::Button* button, VorlaEngine::Object* target, const char* method, const char* value)
{
    OnClick(button, target, method, VorlaEngine::Events::PersistentListenerMode::String)->m_StringArgument =
        Managed::NewString(value);
}
} // namespace Game::Scene
