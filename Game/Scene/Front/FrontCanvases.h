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
class Sprite;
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

namespace Managed
{
struct Class;
struct Object;
} // namespace Managed

namespace Game::Scene
{
class CamTransition;
class ComboBox;
class CreateLevels;
class Credits;
class DialogBox;
class SocialManager;
class CustomLevels;
class LevelEditor2;
class OptionsNavigation;
class LevelLoader;
class TextEntry;
class TwitterAPI;

// The front end's widgets described in code, as the scene holds them.

// The UI button on `button` calls the method `name` of `klass` on `target` when clicked; refused with
// false when there is no such button or method.
bool AddClickListener(VorlaEngine::GameObject* button, Managed::Object* target, Managed::Class* klass,
                      const char* name);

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

// The news panel of the main menu `menu`: a strip against the canvas's right edge, waiting just outside
// it until the feed slides it in, with the message text off until a message comes and the feed on the
// strip itself, so its pointer handlers see the strip. The canvas gets a raycaster when it has none.
// The feed fetches nothing while the news settings are absent.
TwitterAPI* BuildNewsPanel(VorlaEngine::Canvas* menu, VorlaEngine::Font* font);

// The rate dialog's two controls under its box: "Rate" (the manager's `RateGame`, then the box
// closes) and "Later" (the box closes, nothing is stored). The dialog's canvas gets a raycaster so
// they take touches.
void AddRateDialogControls(DialogBox* box, SocialManager* manager, VorlaEngine::Font* font);
// The file open and save window as the level prefabs hold it, under `holder`: the prompt, history
// and up buttons, the path field, the drive and folder lists, the file-name field, the action and
// cancel buttons, the row template and the (hidden) message box.
VorlaEngine::GameObject* BuildOpenSaveFileBox(VorlaEngine::GameObject* holder, VorlaEngine::Font* font,
                                              VorlaEngine::Sprite* fileSprite, VorlaEngine::Sprite* folderSprite);
// The level editor's canvas, off until the custom level screen opens the editor: the editing area
// with its letterbox bars, the toolbar (drag handle, chosen object's picture, palette and style
// buttons), the palette grid whose first child is the button template, the edit panel with its seven
// buttons, the trash can with its pointer triggers, the hover text and the tooltip texts. The editor
// is off while its canvas is hidden (`RestartLevelEditor` on the canvas switches it).
LevelEditor2* BuildLevelEditorCanvas(VorlaEngine::Font* font);

// The custom level screen, off until shown: the scrolled list with its offset block (new, open and
// delete buttons) and the entry template, whose button chooses the entry's level. It opens `editor`
// and is where the editor returns.
CreateLevels* BuildCreateLevelsCanvas(VorlaEngine::Font* font, LevelEditor2* editor);

// The custom level browser, off until shown: the scrolled panel with its offset block and the levels
// panel laying out the entries, and the entry template (its button starts the level; its workshop
// mark and delete button show for workshop copies).
CustomLevels* BuildCustomLevelsCanvas(VorlaEngine::Font* font);
// A custom level's entry leaves the browser for the load screen as a campaign level's button does:
// the loader goes back to the browser after a failure, the load screen shows beneath, the browser is
// flung away, and the browser's start waits for that transition.
void AddCustomLevelStart(CustomLevels* browser, LevelLoader* loader, CamTransition* transition,
                         VorlaEngine::Canvas* loadScreen);

// The main menu's "Level editor" and "Custom levels" buttons: each hides the menu and shows its screen.
void AddCustomLevelEntries(VorlaEngine::Canvas* mainMenu, VorlaEngine::Font* font, CreateLevels* createLevels,
                           CustomLevels* customLevels);
} // namespace Game::Scene
