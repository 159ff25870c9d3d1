#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
enum class GameState : int32_t;
struct SpriteFont;
struct Message;
struct MessageBox;

// The "+1" shown where a critter was rescued; its drawing and retiring come with the HUD.
struct PlusOneNotice : Managed::Object
{
    VorlaEngine::Vector2 Position;

    // Makes a notice at the position and appends it to MKHUD::PlusOneList.
    static PlusOneNotice* New(VorlaEngine::Vector2 position);
};

// The HUD, as far as the drawing layer reaches it: its message list and the hover blur.
struct MKHUD : Managed::Object
{
    // The HUD's current messages in display order; made on first use.
    static Managed::List<Message*>* MessageList;
    // The box on screen; null for none.
    static MessageBox* CurrentMessageBox;
    // The rescue notices on screen, oldest first; made on first use.
    static Managed::List<PlusOneNotice*>* PlusOneList;

    // The game state of the previous frame, written by the game's input manager.
    static GameState OldState;
    // Set while a box is open.
    static bool MessageBoxOpen;
    // Where the screen title is drawn; menu slides move its y.
    static VorlaEngine::Vector2 vecTitlePos;
    static VorlaEngine::Vector2 vecTitleOrigin;
    static VorlaEngine::Color cWhite;
    static VorlaEngine::Color cBlack;
    static VorlaEngine::Color cDarkGray;
    static VorlaEngine::Color cGrayMedium;
    static VorlaEngine::Color cMaroon;
    static VorlaEngine::Color cPink;
    static VorlaEngine::Color cRed;
    // The About box's pages; null until the content is loaded.
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texInAbout;
    // The achievements screen's pictures: 24 icons and 24 large pictures by achievement number.
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texAchievementIcon;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texAchievement;
    static VorlaEngine::Texture2D* texAchievementGlow;
    static VorlaEngine::Texture2D* texAchievementLock;
    static VorlaEngine::Texture2D* texTitleAchievements;
    // The widgets' pictures; null until the content is loaded, and a null picture is not drawn.
    static VorlaEngine::Texture2D* texArrowUp;
    static VorlaEngine::Texture2D* texArrowDown;
    static VorlaEngine::Texture2D* texSteamWorkshopIcon;
    static VorlaEngine::Texture2D* texDropdownClick;
    static VorlaEngine::Texture2D* texButtonClick;
    static VorlaEngine::Texture2D* texButtonLight;
    static VorlaEngine::Texture2D* texExitClick;
    static VorlaEngine::Texture2D* texExitLight;

    // Debug overlays the developer console toggles.
    static bool ShowTitleSafeArea;
    static bool ShowBoundingBoxes;

    // The last message asked for a blur and how many were asked; the blur's drawing comes with the
    // HUD itself.
    Message* LastBlurred;
    int32_t BlurRequests;

    static Managed::List<Message*>* get_MessageList();
    // Hides the box shown so far and shows the new one; null closes the box.
    static void set_CurrentMessageBox(MessageBox* box);
    // Appends to MessageList; a message added twice is drawn twice.
    static void AddMessage(Message* msg);

    static MessageBox* get_CurrentMessageBox() { return CurrentMessageBox; }

    // The text in the colour at every offset up to `offset` pixels on both axes, then the text
    // itself on top in the same colour.
    static void DrawOutline(SpriteFont* font, Managed::String* text, VorlaEngine::Vector2 position,
                            VorlaEngine::Color color, int32_t offset);

    // Nothing on mobile builds.
    void DrawBlur(Message* message);

    static MKHUD* New();
};
} // namespace Game
