#pragma once

#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Canvas;
class Font;
class GameObject;
class MonoBehaviour;

namespace Audio
{
class AudioMixer;
}

namespace UI
{
class Button;
}
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;
class Credits;
class OptionsNavigation;
class TextEntry;

// The front end's widgets described in code, as the scene holds them.

// A combo box of `size` (the face; the list opens below it) centred at `position` inside `parent`:
// the visible parts with the list area (its row column, vertical scrollbar and scroll rect) and the
// face (arrow and text area, whose label is the template of every row, and the button that opens
// the list). Its entries are the owner's to fill before the box starts.
ComboBox* BuildComboBox(VorlaEngine::GameObject* parent, VorlaEngine::Font* font, VorlaEngine::Vector2 position,
                        VorlaEngine::Vector2 size);

// The credits canvas, off until `Credits::Begin`: a dark screen with the scroll area over it, the
// panel that moves, and the line template.
Credits* BuildCreditsCanvas(VorlaEngine::Font* font);

// The options screen on a canvas of its own, off until opened from `mainMenu`: the effects, music and
// voice volumes (0 to 10), the aim sensitivity, the invert and swearing switches, the two sound tests,
// the critter picture box and the way back. `Options2` sits on the canvas's object, its volumes set in
// decibels on `mixer`; no display boxes, as on the phone.
OptionsNavigation* BuildOptionsCanvas(VorlaEngine::Font* font, VorlaEngine::Canvas* mainMenu,
                                      VorlaEngine::Audio::AudioMixer* mixer);

// Calls `method` (no arguments) of `target` on every click of `button`.
void AddClick(VorlaEngine::UI::Button* button, VorlaEngine::MonoBehaviour* target, const char* method);

// The text entry overlay, off until `TextEntry::Show`: a dimmed screen that takes every touch and the
// input field whose second child is the visible text.
TextEntry* BuildTextEntryCanvas(VorlaEngine::Font* font);
} // namespace Game::Scene
