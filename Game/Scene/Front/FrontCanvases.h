#pragma once

#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <string_view>

namespace Managed
{
struct Class;
struct Method;
} // namespace Managed

namespace VorlaEngine
{
class Canvas;
class Font;
class GameObject;
class RectTransform;
struct Color;
enum class TextAnchor : int32_t;

namespace UI
{
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;
class Credits;
class TextEntry;

// The front end's widgets described in code, as the scene holds them.

// The pieces the screens are made of.
namespace FrontWidgets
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
// Overlay canvases draw in the order they were made, later ones over earlier ones.
VorlaEngine::Canvas* NewOverlayCanvas(const char* name);
// The class's own method of that name (the first), for a control's action; null when it has none.
const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name);
} // namespace FrontWidgets

// A combo box of `size` (the face; the list opens below it) centred at `position` inside `parent`:
// the visible parts with the list area (its row column, vertical scrollbar and scroll rect) and the
// face (arrow and text area, whose label is the template of every row, and the button that opens
// the list). Its entries are the owner's to fill before the box starts.
ComboBox* BuildComboBox(VorlaEngine::GameObject* parent, VorlaEngine::Font* font, VorlaEngine::Vector2 position,
                        VorlaEngine::Vector2 size);

// The credits canvas, off until `Credits::Begin`: a dark screen with the scroll area over it, the
// panel that moves, and the line template.
Credits* BuildCreditsCanvas(VorlaEngine::Font* font);

// The text entry overlay, off until `TextEntry::Show`: a dimmed screen that takes every touch and the
// input field whose second child is the visible text.
TextEntry* BuildTextEntryCanvas(VorlaEngine::Font* font);
} // namespace Game::Scene
