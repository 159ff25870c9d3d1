#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
struct FlickEventHandler;
struct Level;
struct LevelObject;
struct MenuButton;
struct Message;
struct MessageBox;
struct PhysObject;
struct Quadtree;
struct Target;

// The in-game screen, as far as the drawing layer and the level objects read it.
struct MKIngame : Managed::Object
{
    // The current screen-shake offset in world pixels, added to the main camera while a level plays.
    static VorlaEngine::Vector2 ShakeOffset;
    // The origin of 64-pixel icons drawn about their centre.
    static VorlaEngine::Vector2 vec32;
    // The origin of 128-pixel icons drawn about their centre.
    static VorlaEngine::Vector2 vec64;
    // The power-up icons' frames on their sheet (the debug style's texture 56), 128 pixels each.
    static VorlaEngine::Rect rectPU_Fireball;
    static VorlaEngine::Rect rectPU_Laser;
    static VorlaEngine::Rect rectPU_Gravity;
    static VorlaEngine::Rect rectPU_Bomb;
    static VorlaEngine::Rect rectPU_Oil;
    static VorlaEngine::Rect rectPU_Shockwave;
    static VorlaEngine::Rect rectPU_Water;
    // The level in play (or in preview); none outside a session.
    static Level* LevelCurrent;
    // The aim-preview body, stepped in fixed 0.016 s steps; null while there is none.
    static PhysObject* lvlGhostObject;
    // Writes two log lines for every solid contact a body resolves.
    static bool LoggingCollisions;
    // The palette that coloured objects index; empty until the session loads its content.
    static Managed::List<VorlaEngine::Color>* ColorList;
    // The spatial index of the level's solid blocks, made when a level is put into play.
    static Game::Quadtree* Quadtree;
    // The players' aiming targets, entries 0 and 1; none until a level is put into play.
    static Managed::ArrayOf<Target*>* TargetPlayer;
    // The body each player drags, entries 0 and 1; made on first use.
    static Managed::ArrayOf<PhysObject*>* lvlDragObject;
    // The scale of each player's aiming arrow, entries 0 and 1; made on first use.
    static Managed::ArrayOf<float>* fArrowScale;
    // Critters in the level at activation, and those lost since.
    static int32_t OriginalCritterCount;
    static int32_t TotalDeadCritters;
    // Seconds a dead critter takes to fade out.
    static float CritterFadeTime;
    // Raised when a player flicks a body.
    static FlickEventHandler* FlickHandler;
    // Shown while a level restarts; none until the session's content is loaded.
    // The drawing refreshes its decal layer when set.
    static bool UpdateBloodFX;
    // Blocks that open or close refresh the fluid grid's cells only while set; nothing in play sets it.
    static bool HasFluids;
    // The current shake amplitude in pixels and the box the shake offset stays in.
    static constexpr float kMaxShake = 16.0f;
    static float shakeLimit;
    static VorlaEngine::Rect shakeBoundaries;
    // The particle and decal textures the effects draw with; the session's content loading fills them.
    static VorlaEngine::Texture2D* texBloodPart01;
    static VorlaEngine::Texture2D* texBloodPart02;
    static VorlaEngine::Texture2D* texBloodPart03;
    static VorlaEngine::Texture2D* texBloodSpray01;
    static VorlaEngine::Texture2D* texBloodSpatter01;
    static VorlaEngine::Texture2D* texBloodSpatter02;
    static VorlaEngine::Texture2D* texBloodSpatter03;
    static VorlaEngine::Texture2D* texBloodSpatter04;
    static VorlaEngine::Texture2D* texOilPart01;
    static VorlaEngine::Texture2D* texOilSpatter01;
    static VorlaEngine::Texture2D* texFXstar;
    static VorlaEngine::Texture2D* texSmokePart01a;
    static VorlaEngine::Texture2D* texSmokePartSm;
    static VorlaEngine::Texture2D* texSmokePartLg;
    static VorlaEngine::Texture2D* texSparkPart01;
    static VorlaEngine::Texture2D* texFirePart01;
    static VorlaEngine::Texture2D* texCritterShockOverlay;
    static VorlaEngine::Texture2D* texGravityImpact01;
    static VorlaEngine::Texture2D* texLaserImpact01;
    static VorlaEngine::Texture2D* texBrokenPart01;
    static VorlaEngine::Texture2D* texBrokenPart02;
    static VorlaEngine::Texture2D* texWindPart02;
    static VorlaEngine::Texture2D* texBullseyePart01;
    static VorlaEngine::Texture2D* texWaterSpray01;
    static VorlaEngine::Texture2D* texWaterPart01;
    static VorlaEngine::Texture2D* texPowerupPart01;
    static VorlaEngine::Texture2D* texGravityPart01;
    static VorlaEngine::Texture2D* texBonePart01;
    static VorlaEngine::Texture2D* texCritterEye;
    static VorlaEngine::Texture2D* texSnowPart01;
    static VorlaEngine::Texture2D* texLeafPart01;
    static VorlaEngine::Texture2D* texLeafPart02;
    static VorlaEngine::Texture2D* texFirefly01;
    static VorlaEngine::Texture2D* texRainPart01;
    static VorlaEngine::Texture2D* texWaterSpatter01;
    static VorlaEngine::Texture2D* texColoredBlockPop;
    static VorlaEngine::Texture2D* texMachinePart01;
    static VorlaEngine::Texture2D* texMachinePart02;
    static VorlaEngine::Texture2D* texHeat;
    // The flame sheet, the scorch mark an explosion leaves and the zapper beam's sheet.
    static VorlaEngine::Texture2D* texFire;
    static VorlaEngine::Texture2D* texCharMark01;
    static VorlaEngine::Texture2D* texElectricity;

    // Draw-layer depths, 1 at the back to 0 at the front.
    static constexpr float sortBackgroundDeep = 1.0f;
    static constexpr float sortBackgroundNear = 0.95f;
    static constexpr float sortSolidObjectsBackground = 0.92f;
    static constexpr float sortSolidObjects = 0.9f;
    static constexpr float sortStopBlocks = 0.8f;
    static constexpr float sortInfoPoints = 0.7f;
    static constexpr float sortDecalsBack = 0.65f;
    static constexpr float sortDecalsFront = 0.6f;
    static constexpr float sortElevators = 0.55f;
    static constexpr float sortElevatorDoors = 0.5f;
    static constexpr float sortSolidItems = 0.4f;
    static constexpr float sortDeadCritters = 0.3f;
    // In front of the critters on purpose.
    static constexpr float sortPhysItems = 0.17f;
    static constexpr float sortCritters = 0.2f;
    static constexpr float sortSprings = 0.15f;
    static constexpr float sortParticleFX = 0.1f;
    static constexpr float sortSubHUD = 0.05f;
    static constexpr float sortHUD = 0.0f;

    // Set while the play session moves on to the next level.
    static bool SwitchToNextLevel;
    // The notices shown when every critter died and when a special level is complete; null until
    // the session makes them.
    Message* msgEverythingDied;
    Message* msgSpecialComplete;

    // Console-toggled: steer with the mouse; skip the pointer movement of the last frame.
    static bool UseMouseToMove;
    static bool IgnoreRecentMouseMovement;
    // The level in play has been judged finished.
    static bool EndLevelCheck;
    // The drawing's light mask of the level's blocks; none makes it rebuild the mask.
    static VorlaEngine::Texture2D* texLight_Mask;

    // The message that offers to restart the level; null until the session makes it.
    Message* msgResetLevel;
    // The in-level pause box; null until the session makes it.
    Game::MessageBox* mboxPause;
    // The other texts of the level end; null until the session's content is loaded.
    Message* msgEndLevel;
    Message* msgReadMessage;
    Message* msgVictoryNext;
    Message* msgVictoryMenu;
    Message* msgVictoryIns;
    Message* msgSpecialRetry;
    Message* msgSpecialQuit;
    static Message* msgFailureRestart;
    static Message* msgFailureQuit;
    // The end-of-level and failure buttons.
    MenuButton* btnRestart;
    MenuButton* btnQuit;
    MenuButton* btnNext;
    MenuButton* btnMenu;
    MenuButton* btnInsufficient;
    // The player used an aiming aid in this level.
    bool usedAimingTools;
    // The aim arrow's colour per player, read from a column of the fill-colour strip.
    Managed::ArrayOf<VorlaEngine::Color>* arrowColor;
    VorlaEngine::Rect rectTargetFillColor;
    VorlaEngine::Texture2D* texTargetFillColor;

    // Records a flick's aim vector (length at most 1) for the ghost trail; its length picks the
    // colour. Without the strip (content missing) the ghost keeps its previous colour.
    void StoreGhostColorAndScale(VorlaEngine::Vector2 tempVec);

    // Critters at activation that the exit can take (their Enabled flag clear).
    static int32_t TotalSaveableCritters;
    // The level was left through the pause menu.
    static bool QuitLevelFromMenu;

    // The exit zones round the room, set when a level is put into play: the sides and the floor
    // beyond the screen, and the band above it.
    static VorlaEngine::Rect BoundLeft;
    static VorlaEngine::Rect BoundRight;
    static VorlaEngine::Rect BoundDown;
    static VorlaEngine::Rect BoundUp;

    // Marks the objects that left the room, then tears down and takes out every marked object,
    // walking the list from its end so a removal never moves an object still to be visited.
    static void RemoveFinishedObjects(Level* level);
    // Drops the fires and decals marked for removal.
    static void CleanUpEffects();
    // Keeps captured objects over a single-player level's exit elevator.
    static void HoldCapturedObjects(Level* level);

    // The solid objects on the first target's row, gathered once per activation (none after it),
    // and the free stretch of that row round the target that the pointer-driven aim keeps to.
    static Managed::List<LevelObject*>* TargetCollisionList;
    static VorlaEngine::Rect MouseMovementTargetCollider;
    // Gathers the row's objects when needed, then widens a 16-wide probe from the target each way
    // until a solid block or the screen's edge stops it.
    static void UpdateTargetCollisions();

    // The voice sources made for the level's critters; made on first use.
    static Managed::List<VorlaEngine::AudioSource*>* ListCritterAudio;
    static Managed::List<VorlaEngine::AudioSource*>* get_ListCritterAudio();
    // Detaches the current level's rule set and objects from the static events and destroys the
    // critters' voices; the objects stay in the level's list. Nothing without a current level.
    static void JunkExistingLevelItems();
    // Ascending DrawOrder + DrawOrderModifier, NaN first; equal sums keep their list order.
    static void SortByDrawOrder(Managed::List<LevelObject*>* objects);

    // True while any end-of-level text is shown; a text not made yet counts as hidden.
    bool get_EndLevelMessageVisible() const;
    // Whether the campaign opens the level after the one just played, counting the run just finished.
    bool IsNextLevelAvailable() const;

    static bool get_EndLevelCheck() { return EndLevelCheck; }

    static void set_EndLevelCheck(bool value) { EndLevelCheck = value; }

    static Managed::ArrayOf<PhysObject*>* get_lvlDragObject();
    static Managed::ArrayOf<float>* get_fArrowScale();
    static void add_FlickHandler(FlickEventHandler* value);
    static void remove_FlickHandler(FlickEventHandler* value);

    static float get_ShakeLimit() { return shakeLimit; }

    // Caps the amplitude at 16 and centres a box of twice its whole part on the origin.
    static void set_ShakeLimit(float value);

    // One simulation step and the level's drawing; nothing until the play session is built.
    void Update() {}

    void Draw() {}

    // Puts MKIngame.LevelCurrent into play; nothing until the play session's activation lands.
    static void Activate() {}

    // A hash of the play session's state for frame digests; it covers the level in play and the
    // shake offset until the session's simulation exists.
    static uint64_t SessionStateHash();

    static MKIngame* New();
};
} // namespace Game
