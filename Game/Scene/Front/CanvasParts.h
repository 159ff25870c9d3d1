#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/ManagedTypes.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace VorlaEngine
{
class Canvas;
class Font;
class Object;
class GameObject;
class RectTransform;
enum class TextAnchor : int32_t;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class Image;
class Text;
} // namespace VorlaEngine::UI

namespace VorlaEngine::Events
{
struct ArgumentCache;
enum class PersistentListenerMode : int32_t;
} // namespace VorlaEngine::Events

// The parts the front end's canvases are made of in code.
namespace Game::Scene
{
// A rect object under `parent` spanning the anchors' box grown by `offsetMin` and `offsetMax`.
VorlaEngine::RectTransform* NewRect(const char* name, VorlaEngine::GameObject* parent, VorlaEngine::Vector2 anchorMin,
                                    VorlaEngine::Vector2 anchorMax,
                                    VorlaEngine::Vector2 offsetMin = VorlaEngine::Vector2(0.0f, 0.0f),
                                    VorlaEngine::Vector2 offsetMax = VorlaEngine::Vector2(0.0f, 0.0f));
VorlaEngine::RectTransform* NewStretched(const char* name, VorlaEngine::GameObject* parent);
VorlaEngine::UI::Image* AddImage(VorlaEngine::RectTransform* rect, const VorlaEngine::Color& color);
VorlaEngine::UI::Text* AddLabel(VorlaEngine::RectTransform* rect, VorlaEngine::Font* font, int32_t size,
                                VorlaEngine::TextAnchor anchor, const VorlaEngine::Color& color, const char* text = "");
// Overlay canvases draw in the order they were made, later ones over earlier ones. Each is laid out
// in design units and scaled to the screen (`AddScreenScaler`).
VorlaEngine::Canvas* NewOverlayCanvas(const char* name);
// The front end is laid out for a 1280 x 720 screen, the design frame of the levels. The scaler keeps
// that whole frame on any screen: the canvas is at least 1280 wide and 720 high in its own units, and
// grows along the screen's longer side, as the play camera's view does.
inline constexpr float kDesignWidth = 1280.0f;
inline constexpr float kDesignHeight = 720.0f;
void AddScreenScaler(VorlaEngine::GameObject* canvasObject);
const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name);
// A stored call of the button's click, as a scene holds it: `method` of `target`, with no argument or
// with the one cached constant the mode names.
VorlaEngine::Events::ArgumentCache* OnClick(VorlaEngine::UI::Button* button, VorlaEngine::Object* target,
                                            const char* method, VorlaEngine::Events::PersistentListenerMode mode);
// The click calls `method` of `target` with the text `value`.
void OnClickString(VorlaEngine::UI::Button* button, VorlaEngine::Object* target, const char* method, const char* value);

// A managed array holding `items` in their order, as a scene's reference lists.
template <typename T>
Managed::ArrayOf<T*>* NewArrayOf(const std::vector<T*>& items)
{
    auto* array =
        reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), int32_t(items.size())));
    for (size_t k = 0; k < items.size(); ++k)
    {
        (*array)[int32_t(k)] = items[k];
    }
    return array;
}
} // namespace Game::Scene
