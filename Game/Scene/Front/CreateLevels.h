#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <string>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class RectTransform;
class Sprite;
struct TouchScreenKeyboard;

namespace UI
{
class Button;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class DialogBox;
class DisableScrolling;
class LevelEditor2;

// The screen of the user's own custom levels: the list of the own-levels folder, the chosen level
// opened in the editor or deleted, and a new level named and created. Every name reaching a file
// passes the level-name rule first.
class CreateLevels : public VorlaEngine::MonoBehaviour
{
public:
    static CreateLevels* Instance;
    LevelEditor2* Editor;
    VorlaEngine::Canvas* MainMenu;
    // The scrolled content holding the entries.
    VorlaEngine::RectTransform* ScrollRect;
    // One entry: its third child's first child is the name text; it holds the entry's button.
    VorlaEngine::RectTransform* LevelEntryTemplate;
    // The block above the entries.
    VorlaEngine::RectTransform* OffsetRect;
    // Shown only while a level is chosen.
    Managed::ArrayOf<VorlaEngine::UI::Button*>* EditAndDeleteButtons;
    VorlaEngine::UI::Button* UploadButton;
    VorlaEngine::UI::Button* UnpublishButton;
    VorlaEngine::Color SelectedButtonColor;
    VorlaEngine::Color UnselectedButtonColor;
    VorlaEngine::Color UnselectedTextColor;
    Managed::ArrayOf<VorlaEngine::GameObject*>* ScrollChildren;
    Game::Scene::DialogBox* DeleteDialog;
    // The list's scroll limiter, told after each refresh.
    Game::Scene::DisableScrolling* DisableScrolling;
    Game::Scene::DialogBox* DialogBox;
    VorlaEngine::Sprite* SteamActionSprite;
    Managed::List<VorlaEngine::GameObject*>* LevelEntries;
    Managed::String* strLoadLevelName;
    VorlaEngine::UI::Button* ActiveButton;
    Managed::List<VorlaEngine::Vector4>* ChildrenAnchors;
    VorlaEngine::TouchScreenKeyboard* Keyboard;
    bool bInitSetupDone;
    Managed::List<Managed::String*>* PublishedList;
    // The characters a level name may keep.
    Managed::String* test;

    static void Construct(CreateLevels* self);

    void Start();
    void Update();
    // Shows the screen with a fresh list; the editor's quit comes back here.
    void Activate();
    void RefreshLevelList();
    void ResetPos();
    void SetLoadLevelName(VorlaEngine::UI::Text* text);
    void SetActiveLevelButton(VorlaEngine::UI::Button* b);
    void SetEditButtonsVisibility(bool enable);
    void StartCapturingText();
    void ConfirmTextEntry();
    void CancelTextEntry();
    // A new level of the typed name, stripped and numbered when taken; an empty or refused name
    // creates nothing and the screen stays.
    void NewLevel(Managed::String* text);
    void LoadLevel(VorlaEngine::UI::Text* t);
    void LoadChosenLevel();
    void DeleteLevel();
    void OpenWorkshopLink(VorlaEngine::UI::Text* t);
    void SetWorkshopButtonVisibility(VorlaEngine::GameObject* entry, bool visible);
    void SteamUpload();
    void SteamUnpublish();
    void RefreshWorkshopIcons();
    void SetChildrenParents(bool toDefault);

    // Only the characters of `test`, in order.
    Managed::String* Strip(Managed::String* s) const;
    // The name itself when no level of it exists, else the name numbered "NAME (n)" with the first
    // free n from 2.
    static Managed::String* CheckForExistingFilename(Managed::String* s);
    // The names of the own levels: each file name less its folder and extension, in the name order
    // of the level loader.
    static Managed::List<Managed::String*>* OwnLevelNames();

    Managed::Coroutine delayRefreshLevelList();

private:
    void refreshLevelList();
    void SetLoadLevelName(Managed::String* name);
    void OpenEditor();
};
} // namespace Game::Scene
