#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class Sprite;

namespace EventSystems
{
class PointerEventData;
}

namespace UI
{
class Button;
class InputField;
class ScrollRect;
class Text;
class VerticalLayoutGroup;
} // namespace UI
} // namespace VorlaEngine

namespace Managed
{
struct DirectoryInfoObject;
}

namespace Game::Scene
{
class OpenSaveObj;

enum class OpenSaveType : int32_t
{
    Open = 0,
    Save = 1,
};

enum class FileObjType : int32_t
{
    File = 0,
    Directory = 1,
};

// The desktop file chooser: the machine's drives, the folder's subfolders and files, a path and a
// file-name field, history back, forward and up, and one action button. It only chooses a path and
// hands it back (folder, a backslash, the name); it never opens a file. A folder that cannot be listed
// shows the message box and leaves the window, its lists, `Path` and the history as they were.
class OpenSaveFileBox : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kDefaultPattern = "*.*";
    static constexpr const char* kOpenCaption = "Open";
    static constexpr const char* kSaveCaption = "Save";
    static constexpr const char* kUnreadablePrefix = "The folder ";
    static constexpr const char* kUnreadableSuffix = " cannot be opened.";
    static constexpr int32_t kSelectionSlots = 16;

    Managed::String* ReturnPath;
    bool IsDone;
    OpenSaveType CurrentAction;
    Managed::String* Path;
    Managed::ArrayOf<Managed::String*>* Extensions;
    int32_t FontSize;
    float DoubleClickTime;
    VorlaEngine::UI::Text* DialogPromptText;
    VorlaEngine::Sprite* FileSprite;
    VorlaEngine::Sprite* DirSprite;
    int32_t oldFontSize;
    VorlaEngine::GameObject* FileTemplate;
    VorlaEngine::UI::ScrollRect* DirectoryScrollRect;
    VorlaEngine::UI::VerticalLayoutGroup* DirectoryVertLayout;
    VorlaEngine::UI::ScrollRect* FilesScrollRect;
    VorlaEngine::UI::VerticalLayoutGroup* FilesVertLayout;
    Managed::ArrayOf<VorlaEngine::UI::InputField*>* Inputs;
    VorlaEngine::UI::Button* ActionButton;
    VorlaEngine::UI::Button* BackButton;
    VorlaEngine::UI::Button* ForwardButton;
    VorlaEngine::UI::Button* UpButton;
    VorlaEngine::UI::Text* MessageBoxText;
    Managed::ArrayOf<OpenSaveObj*>* SelectedObjs;
    Managed::List<Managed::String*>* NavigationList;
    int32_t iCurrentNav;
    Managed::DirectoryInfoObject* dirUp;

    static void Construct(OpenSaveFileBox* self);

    // A window made from the level prefabs' file box under `canvas`; the caller waits for `IsDone`,
    // then calls Resolve.
    static OpenSaveFileBox* CreateOpenSaveFileBox(OpenSaveType type, VorlaEngine::Canvas* canvas,
                                                  Managed::String* prompt, Managed::String* startPath,
                                                  Managed::ArrayOf<Managed::String*>* extensions);

    void Awake();
    void Start();
    void Update();
    // Shows `path` (the data folder when empty). False, with the message box shown and nothing
    // changed, when a list cannot be read.
    bool Refresh(Managed::String* path);
    void ChangeDir(int32_t i);
    void DirUp();
    void TrimNavList();
    void ActionDone();
    void ActionCancel();
    Managed::String* Resolve(bool replaceBackslash);

    // The buttons' handlers: ChangeDir(-1), ChangeDir(+1), and hiding the message box.
    void Back() { ChangeDir(-1); }

    void Forward() { ChangeDir(1); }

    void CloseMessageBox();
    // Goes somewhere new: a history entry is added only when the folder can be shown.
    bool GoTo(Managed::String* path);
    // Shows the message box for a folder that cannot be listed.
    void ShowUnreadable(Managed::String* path);

private:
    void FillList(VorlaEngine::UI::VerticalLayoutGroup* list, VorlaEngine::UI::ScrollRect* scroll,
                  const std::vector<std::string>& entries, size_t folders, int32_t tree);
};

// One row of either list of the file box.
class OpenSaveObj : public VorlaEngine::MonoBehaviour
{
public:
    OpenSaveFileBox* Parent;
    FileObjType ObjType;
    // 0 the drive list, 1 the folder-and-file list.
    int32_t Tree;
    Managed::String* Root;
    float LastClickTime;

    static void Construct(OpenSaveObj* self);

    void Start();

    void Update() {}

    void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* eventData);
};

// Applies the file box's font size to every text under it when it changes.
class OpenSaveFileBoxSettings : public VorlaEngine::MonoBehaviour
{
public:
    OpenSaveFileBox* Filebox;

    void Start() {}

    void Update();
};

// The main menu's upload button: asks for a picture for a custom critter and logs the choice.
class UploadCustomCritter : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrompt = "Choose a picture for your critter";
    static constexpr const char* kPattern = "*.png";
    static constexpr const char* kChosenLog = "UploadCustomCritter: ";
    static constexpr const char* kCancelledLog = "UploadCustomCritter: no picture chosen";

    void Start() {}

    void Update() {}

    void Init();
    Managed::Coroutine init(OpenSaveFileBox* box);
};
} // namespace Game::Scene
