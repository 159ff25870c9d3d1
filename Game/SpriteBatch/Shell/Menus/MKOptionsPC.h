#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Input.h"

#include <cstdint>

namespace Game
{
struct DropDownBox;
struct MenuButton;
struct MenuSystem;
struct Message;
struct MessageBox;
struct PlayerStoredInfo;
struct ScrollBar;

// The desktop options screen with its key-remapping page. The constructor builds the option rows,
// the controls beside them in one column at the title-safe area's right, the remap page's rows and
// key buttons, and selects the drop-down values from the stored options; the screen's update and
// drawing handle input, saving and drawing.
struct MKOptionsPC : Managed::Object
{
    static constexpr int32_t kOptionRows = 11;
    static constexpr int32_t kRemapRows = 8;

    MenuSystem* menuOptions;
    // The remap page, inactive until the update shows it.
    MenuSystem* decoyMenu;
    DropDownBox* dropAspectRatio;
    // One box per aspect ratio, all on the resolution row.
    Managed::ArrayOf<DropDownBox*>* dropResolution;
    DropDownBox* dropWindowed;
    DropDownBox* dropCustomCritters;
    DropDownBox* dropProfanity;
    DropDownBox* dropFlick;
    bool DisplaySettingsChanged;
    // Built with the screen; the screen never opens it.
    MessageBox* mboxDisplayChanged;
    Message* msgDisplayChanged;
    ScrollBar* barMouse;
    ScrollBar* barSFX;
    ScrollBar* barMusic;
    ScrollBar* barVoice;
    MenuButton* cmdRemap;
    static Managed::ArrayOf<MenuButton*>* cmdKeys;
    static PlayerStoredInfo* oldPlayerInfo;
    static bool MusicVolumeUpdated;
    Message* msgBack;
    Message* msgBack2;
    // The remap row whose key is being read; -1 for none.
    int32_t readingKeys;
    VorlaEngine::KeyCode oldKey;

    // The class set-up: the empty key-button array and a fresh record of values to restore.
    static void InitializeClass();
    static void Construct(MKOptionsPC* self);
    static MKOptionsPC* New();

    // One frame of the page that is active; key polling is on only for the key page.
    void Update();
    void Draw();

    // The engine's mouse-button key codes, which no action may be bound to.
    static bool IsAMouseKey(int32_t k) { return k >= 323 && k <= 329; }

    void UpdateOptions();
    void UpdateRemapping();
    void DrawOptionMenu();
    void DrawRemapping();
    // Back to the main menu: the screen choices are stored, both saves asked for, an open list closed.
    void LeaveOptions();

private:
    // The resolution box of the selected aspect ratio.
    DropDownBox* VisibleResolutionBox() const;
};
} // namespace Game
