#pragma once

#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Canvas;
class Font;
class GameObject;
class Sprite;
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;
class Credits;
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

// The text entry overlay, off until `TextEntry::Show`: a dimmed screen that takes every touch and the
// input field whose second child is the visible text.
TextEntry* BuildTextEntryCanvas(VorlaEngine::Font* font);

// The file open and save window as the level prefabs hold it, under `holder`: the prompt, history
// and up buttons, the path field, the drive and folder lists, the file-name field, the action and
// cancel buttons, the row template and the (hidden) message box.
VorlaEngine::GameObject* BuildOpenSaveFileBox(VorlaEngine::GameObject* holder, VorlaEngine::Font* font,
                                              VorlaEngine::Sprite* fileSprite, VorlaEngine::Sprite* folderSprite);
} // namespace Game::Scene
