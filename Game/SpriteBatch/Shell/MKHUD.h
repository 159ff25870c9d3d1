#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
enum class GameState : int32_t;
struct Message;
struct MessageBox;
struct MenuButton;
struct ExitButton;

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

    static constexpr int32_t kAchievementCount = 24;
    static constexpr VorlaEngine::Color cWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr VorlaEngine::Color cBlack{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr VorlaEngine::Color cGray{0.66f, 0.66f, 0.66f, 1.0f};
    // One picture per achievement; made on first use, filled by the HUD's content loading.
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texAchievement;
    // The achievement pop-ups still to show, oldest first; made on first use.
    static Managed::List<VorlaEngine::Texture2D*>* AchievementQueue;

    // The game state of the previous frame, written by the game's input manager.
    static GameState OldState;
    // Debug overlays the developer console toggles.
    static bool ShowTitleSafeArea;
    static bool ShowBoundingBoxes;
    // The shown box's buttons; null until the HUD makes them.
    static MenuButton* OkayButton;
    static MenuButton* CancelButton;
    static ExitButton* CloseButton;

    // The last message asked for a blur and how many were asked; the blur's drawing comes with the
    // HUD itself.
    Message* LastBlurred;
    int32_t BlurRequests;

    static Managed::List<Message*>* get_MessageList();
    // Hides the box shown so far and shows the new one; null closes the box.
    static void set_CurrentMessageBox(MessageBox* box);

    static MessageBox* get_CurrentMessageBox() { return CurrentMessageBox; }

    static Managed::ArrayOf<VorlaEngine::Texture2D*>* get_texAchievement();
    static Managed::List<VorlaEngine::Texture2D*>* get_AchievementQueue();
    // Announces a granted achievement: the desktop game service never runs here, so the picture
    // joins the pop-up queue.
    static void QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID);
    static void QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID, bool unlockspecial);

    // Nothing on mobile builds.
    void DrawBlur(Message* message);

    static MKHUD* New();
};
} // namespace Game
