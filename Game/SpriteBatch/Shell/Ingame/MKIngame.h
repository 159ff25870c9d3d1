#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VorlaEngine
{
class AudioSource;
class GameObject;
class Material;
class RenderTexture;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
struct Critter;
struct ExplosionFlash;
struct Fire;
struct FlickEventHandler;
struct Level;
struct LevelObject;
struct MenuButton;
struct Message;
struct MessageBox;
struct PhysObject;
struct Quadtree;
struct Ruleset;
struct Target;
enum class PowerupType : int32_t;
struct Zapper;

// The in-game screen, as far as the drawing layer and the level objects read it.
struct MKIngame : Managed::Object
{
    // The current screen-shake offset in world pixels, added to the main camera while a level plays.
    static VorlaEngine::Vector2 ShakeOffset;
    // The origin of 64-pixel icons drawn about their centre.
    static VorlaEngine::Vector2 vec32;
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
    // The strip the rampaging boss's shield takes its colour from, one column at a time.
    static VorlaEngine::Texture2D* texBossShieldSpectrum;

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
    // The player used an aiming aid in this level; read and set through the accessors.
    bool usedAimingTools;

    // The first use of an aid in a level puts the penalty caption on the score line, marks it with a
    // short red flash and plays a sound; with no level in play only the flag changes.
    // The aim arrow's colour per player, read from a column of the fill-colour strip.
    Managed::ArrayOf<VorlaEngine::Color>* arrowColor;
    VorlaEngine::Rect rectTargetFillColor;
    VorlaEngine::Texture2D* texTargetFillColor;

    // Records a flick's aim vector (length at most 1) for the ghost trail; its length picks the
    // colour. Without the strip (content missing) the ghost keeps its previous colour.
    void StoreGhostColorAndScale(VorlaEngine::Vector2 tempVec);
    // The ghost trail's timers, dots, visibility and angles as a new level starts them.
    static void ResetGhostTrail();

    // Critters at activation that the exit can take (their Enabled flag clear).
    static int32_t TotalSaveableCritters;
    // The level was left through the pause menu.
    static bool QuitLevelFromMenu;
    // The special-level score check ran for this level.
    static bool HasCheckedSpecialScores;

    // The engine-side twins of the level's solid objects that the fluid particles collide with; made
    // on first use.
    Managed::List<VorlaEngine::GameObject*>* ListFluidWalls;
    // The walls' material copies, destroyed with them (asking a renderer for its material would make
    // yet another copy).
    Managed::List<VorlaEngine::Material*>* ListFluidWallMaterials;
    // One invisible engine object with a box collider per solid object, at its place on the screen.
    void SetupFluidPhysics();
    // Destroys every fluid wall, with its material copy, from the last to the first.
    void RemoveFluidPhysics();

    // Stores a special level's result when it beats the saved best, queueing one progress save.
    void CheckSpecialLevelScores();
    // The special-level set-up of an activation: the rule set's score and timer display, the level's
    // look and its special objects.
    static void ActivateSpecialFeatures();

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
    // A level read but never put into play (a reloaded copy a restart does not use, a save's copy): its
    // objects leave the class-wide events they joined when they were made, so nothing keeps them.
    static void ReleaseUnplayedLevel(Level* level);
    // Ascending DrawOrder + DrawOrderModifier, NaN first; equal sums keep their list order.
    static void SortByDrawOrder(Managed::List<LevelObject*>* objects);

    // True while any end-of-level text is shown; a text not made yet counts as hidden.
    bool get_EndLevelMessageVisible() const;
    // Whether the campaign opens the level after the one just played, counting the run just finished.
    bool IsNextLevelAvailable() const;
    // The rule set calls this when the level is won: a campaign level's better result is kept and
    // saved at once, so a game closed on the won panel has stored it.
    void StoreWonCampaignResult();

    static bool get_EndLevelCheck() { return EndLevelCheck; }

    static void set_EndLevelCheck(bool value) { EndLevelCheck = value; }

    static Managed::ArrayOf<PhysObject*>* get_lvlDragObject();
    static void add_FlickHandler(FlickEventHandler* value);
    static void remove_FlickHandler(FlickEventHandler* value);

    static float get_ShakeLimit() { return shakeLimit; }

    // Caps the amplitude at 16 and centres a box of twice its whole part on the origin.
    static void set_ShakeLimit(float value);

    // One frame of the level in play: the rule set, every object, the effect managers, the shake, the
    // removal pass, then the players' input. Returns early while frozen or once the level is decided.
    void Update();

    // Puts MKIngame.LevelCurrent into play: resets the session, picks the targets and elevators, makes
    // the rule set when the level has none, activates every object and sorts them by depth.
    static void Activate();

    // Draws the next level's name card for the transition's cover; nothing until the session's
    // drawing lands.

    // One frame of the level in play: the off-screen passes, the world pass, the composite effects,
    // the level end and the end-of-level buttons. Nothing without a current level, and nothing (with
    // one report) while a drawing singleton the passes need is missing.
    void Draw();
    // The world pass; with `SolidObjectsOnly` only the solid blocks, in a run of their own, for the
    // mask passes.
    void DrawRoutine(bool SolidObjectsOnly);
    // The four texture layers of a smoke emitter's particles; any other object is skipped with one
    // report.
    static void DrawSmoke(LevelObject* lo);
    // The elevators with their ropes, the objects they hold and their doors.
    void DrawElevators(Managed::List<LevelObject*>* objects);
    // The particles of ordinary depth, or those at sortParticleFX; counted in a and b.
    void DrawParticles(bool foreground);

    // Over the finished world: bubble refraction, zapper beams, explosion flashes, the power-up slots,
    // the aim targets with their arrows and shadows, the mouse arrow, bounding boxes and the
    // trajectory previews. A level without player 1's target skips every draw that needs it.
    void DrawCompositeEffects();
    // The two power-up slots beside each player's target, filled ones with their icon, on two-player
    // levels and, for player 1 alone, on the laser level; counted in a.
    void DrawPowerupSlots();
    // The level's end: the opening of the next level while the shell's transition runs, the closing
    // circle while the level is being ended, then settling it once.
    void PrepareEndLevelStencils();
    // The same for a frame of `realDelta` seconds.
    void AdvanceLevelEnd(float realDelta);
    // The opening of the next level: a wait of real time, then the light circle's scale grows to
    // cover the screen in half a second of game time.
    void OpenNextLevel(float realDelta, float gameDelta);
    // Settles a level whose end wait is over: records, penalty, best result, menus, transition, save.
    void SettleLevel();
    // Keeps c as campaign level s's best result when it beats the stored one; true when it did.
    static bool KeepBestResult(int32_t s, int32_t c);
    // Copies a better special-level run into the player's record; true when a record changed.
    bool StoreSpecialRecord(Ruleset* rules);

    // The off-screen passes the frame samples later: each draws through the shared batch, has its
    // camera render the result and publishes it, leaving no pooled sprite in use.
    static void CreateCustomCritterGibs();
    void RenderElevatorMask();
    void RenderBloodDecals();
    void RenderSolidObjectMask();
    void RenderHeatBlobs();
    void RenderSelectedObject();
    static void RenderBubblesBackground();
    static void RenderComingUpNext();
    // Lets the blood render textures and the composite material go; the next level makes them again.
    void ReleaseRenderTargets();
    // Where the level background is drawn, and its origin.
    // The logo a disabled boss wears, beside its screen position by the way it faces.
    // The second sprite every texSmokePart01a particle gets, a little deeper.
    // Set when a level is put into play; the first blood pass of the level clears it.
    // On mobile the solid-object mask is read back once per level into this texture.
    // The custom critter art's cut-outs.
    static VorlaEngine::Texture2D* texCritterPart01;
    static VorlaEngine::Texture2D* texCritterPart02;
    static void ResetDrawingStatics();

    // Where each player's target is drawn, the scale of each player's aim arrow, the aim preview's
    // dots (GhostDots of them, GhostPosition's) with their alpha and the arrow head's angle.
    static VorlaEngine::Vector2* get_posTargetPlayer() { return posTargetPlayer; }

    static float* get_fArrowScale() { return fArrowScale; }

    // Origins of 128- and 512-pixel sprites, and the design screen's centre.
    // The closing circle's size and the game seconds waited since it closed.
    // Campaign levels follow one another without the menu.

    // The material property names of the bubble refraction and the zapper beam, and the name of the
    // special level that shows power-up slots.
    // Debug: outline every object's bounding rectangle.
    // The player ended the level himself.
    // The mouse's offset from player 1's target while aiming with it; the last shadow's position.
    // The opening of the next level: its wait in real seconds, then the light circle's scale growing
    // to its goal.

    // The frame draws the lit view only: no background and no coloured blocks.
    // The blood overlay's render textures (the second is made but not drawn into) and the material
    // that composites the glow; made once and kept while the screen keeps its size.
    // The button light's overlay, the sheath under a button and its origin, the elevator's mask.
    // The highlighted object with its glow, laid over the screen at the object's layer.
    // The shader property names of the elevator mask and of the solid-object mask.
    // The particle passes' emitter and particle counters.

    // Puts MKIngame.LevelCurrent into play; nothing until the play session's activation lands.

    // A hash of the play session's state for frame digests; it covers the level in play and the
    // shake offset until the session's simulation exists.
    static uint64_t SessionStateHash();

    // The two power-up slots of each player (None when empty) and the icon-sheet cell of what each holds.
    static PowerupType PowerupSlot1[2];
    static PowerupType PowerupSlot2[2];
    static VorlaEngine::Rect PowerupSlot1Frame[2];
    static VorlaEngine::Rect PowerupSlot2Frame[2];
    // The cells of the power-up icon sheet.
    static const VorlaEngine::Rect rectPU_Fireball;
    static const VorlaEngine::Rect rectPU_Laser;
    static const VorlaEngine::Rect rectPU_Gravity;
    static const VorlaEngine::Rect rectPU_Bomb;
    static const VorlaEngine::Rect rectPU_Shockwave;
    static const VorlaEngine::Rect rectPU_Oil;
    static const VorlaEngine::Rect rectPU_Water;
    // The water balloon's splash and its normal map; the session's content loading fills them.
    static VorlaEngine::Texture2D* texSplash01;
    static VorlaEngine::Texture2D* texSplash01Normal;

    // The second pointer button, when desktop aiming is on, fires player t's first slot along the
    // facing of that player's target, scaled by the player's aim strength.
    void UpdatePowerupInput(int32_t t);
    // Two-player levels only: every bullseye leaves the level for its owner's container (Enabled ones
    // are player 2's), the containers refill the active lists, and the first two of each player's
    // active list go back into play.
    static void ActivateMultiplayerBullseyes(Level* level);

    static MKIngame* New();

    // The frame update's state: the direct hand-over, the per-player target mirrors, aiming, the
    // highlight and drag slots, the level end's timers and the preview.
    // Levels follow each other without the menu.
    static bool LevelToLevelTransitions;
    float LevelTransitionWait;
    // Each player's target centre this frame, the same truncated to integers, and at the end of the
    // previous frame.
    static VorlaEngine::Vector2 posTargetPlayer[2];
    static Point pntTargetPlayer[2];
    VorlaEngine::Vector2 oldPosTargetPlayer[2];
    // -1 clears every object's initial offset in the next frame.
    static int32_t InitOffset;
    // Desktop aiming with the pointer is on; the HUD's update keeps it set on desktop builds.
    static bool AtDOL;
    // The aim scale from the sensitivity option; the pointer's motion this frame, the virtual
    // pointer and the aim, all in device pixels; the screen centre in device pixels.
    float readSensitivity;
    VorlaEngine::Vector2 deltaMouseVec;
    VorlaEngine::Vector2 simMouseVec;
    VorlaEngine::Vector2 mouseVec;
    VorlaEngine::Vector2 testVector;
    VorlaEngine::Vector2 RelativeMousePosition;
    // Frames left in which the first target is pinned at wtfvec.
    int32_t wtf;
    VorlaEngine::Vector2 wtfvec;
    // Seconds since the last pointer release: -1 idle, -2 consumed by an info point.
    float doubleClickTimer;
    // Aim strength 0 to 1 per player, drawn as the arrow.
    static float fArrowScale[2];
    // Aim samples per player; the flick throws with their mean. Made on first use.
    Managed::List<VorlaEngine::Vector2>* TargetAimList[2];
    // Keyboard speeds of the target, design units per second.
    VorlaEngine::Vector2 vecMoveAmountSm;
    VorlaEngine::Vector2 vecMoveAmountLg;
    // The object under each player's target, or null.
    static LevelObject* lvlHighlightObject[2];
    // Time since the last saveable critter left play, game seconds; -1 once the automatic end fired.
    static float AutoLevelEndDelay;
    static int32_t deadCheck;
    static bool waitForDeadMessage;
    float YbuttonTimer;
    float RestartTimer;
    bool bVoluntarilyEndedLevel;
    // Each player's drag room: x the left limit, x + width the right one; (-1, -1, 0, 0) when nothing
    // is dragged. A grab happened and the grab keys have not been released since.
    static VorlaEngine::Rect lvlDragObjectBounds[2];
    bool resetDrag[2];
    VorlaEngine::Rect dragTest;
    bool foundL;
    bool foundR;
    // The trajectory preview (apart from the recorded trail of PhysObject::GhostVisible).
    static bool GhostVisible;
    static int32_t GhostDots;
    static float GhostLastTargetAngle;
    static float GhostAlpha;
    static float GhostArrowAngle;
    static constexpr int32_t kGhostPositions = 8;
    VorlaEngine::Vector2 GhostPosition[kGhostPositions];

    bool get_UsedAimingTools() const { return usedAimingTools; }

    // The first use in a level charges the tool-use penalty on the rule set's score line.
    void set_UsedAimingTools(bool value);

    // Set by JunkExistingLevelItems: the level it last took down.
    static Level* LevelJunked;

    // The frame's steps, each at its place in Update.
    void SetFrameDefaults();
    static void ResetFrameStatics();
    void UpdateGhostTrail();
    void UpdateAimingTools();
    void UpdateDrag(int32_t t);
    void MeasureDragBounds(int32_t t, PhysObject* dragged);

private:
    void HandOverToNextLevel();
    static void UpdateObjects(Level* level);
    bool CheckAutomaticLevelEnd(Level* level);
    void CheckEverythingDied(Level* level);
    static void UpdateScreenShake(float dt);
    static void UpdateTargetMirrors(Level* level);
    static void UpdateHighlight(Level* level, int32_t players);
    void UpdateEndButtons();
    void UpdatePointerStep(Level* level);
    void MoveTargetByKeys(int32_t t);
    bool CheckEndLevelKey(Level* level);
    void UpdateInfoPoints(Level* level);
    void AimAndFlick(Level* level);
    void CheckRestartKey(Level* level);
    void RestartLevel(Level* level, bool fromKey);
    void UpdateVictoryButtons(Level* level);
    void UpdateFailureButtons(Level* level);

public:
    // The session's construction, content and activation, and the rest of its state.

    // Builds the instance fields (the end-of-level buttons, the sensitivity notices, the ghost body,
    // the per-player arrays), then runs Initialize.
    static void Construct(MKIngame* self);
    // Both players' pointer sensitivity back to 1.
    void Initialize();
    // Once after construction: bloom settings, exit zones, the session's textures, the palette and the
    // end-of-level texts laid out and registered with the HUD.
    void LoadContent();
    using TextureLoader = std::function<VorlaEngine::Texture2D*(Managed::String* name)>;
    void LoadContent(const TextureLoader& load);
    // The session's texture names in the order LoadContent reads them.
    static std::vector<std::string> ContentNamesInLoadOrder();
    void LoadBloomSettings();
    // The background's placement for the screen's aspect ratio and the ambient particle zones of the
    // level's style.
    static void PrepSpecialLevelBackgrounds();

    VorlaEngine::Vector2 get_vecMoveAmount() const { return vecMoveAmountLg; }

    // Statics back to their defaults, for a new start in the same process.
    static void ResetStatics();
    // The class-wide per-player arrays and lists, made on first use.
    static void EnsureClassArrays();

    // Level in play and counters.
    static Managed::List<Managed::Object*>* JunkList;

    // Level end and transitions.
    static float EndLevelCircleSize;
    static float EndLevelWait;
    float fTransitionScaleGoal;
    float fTransitionTimer;
    float fTransitionScale;
    float fTransitionDivider;
    float fDelay;

    // The pointer-sensitivity notices.
    Message* msgSensitivity0;
    Message* msgSensitivity1;
    Message* msgSensitivity2;

    // Aiming, pointer and keyboard input.
    static Managed::ArrayOf<float>* Sensitivity;
    // Keyboard target speeds, pixels per second.
    VorlaEngine::Vector2 posArrowOrigin;

    // Ghost trail; every activation restores these defaults.
    static float GhostAllowedTime;
    static float GhostCurrentTime;
    static float GhostAllowedDotTime;
    static float GhostDotTime;

    // Highlight, drag and power-up slots (the slots hold power-up type values).
    Managed::ArrayOf<VorlaEngine::Rect>* rectPhysSelectFrame;
    Managed::ArrayOf<VorlaEngine::Vector2>* vecPowerupLeft;
    Managed::ArrayOf<VorlaEngine::Vector2>* vecPowerupRight;

    // Screen shake; InitOffset -1 clears every object's initial offset.
    VorlaEngine::Vector2 ShakeAngle;

    // Constant vectors and helper geometry.
    VorlaEngine::Vector2 vecUp;
    VorlaEngine::Vector2 vecZero;
    VorlaEngine::Vector2 vecOne;
    static VorlaEngine::Vector2 vec2;
    static VorlaEngine::Vector2 vec64;
    static VorlaEngine::Vector2 vec256;
    VorlaEngine::Vector2 vec128;
    VorlaEngine::Vector2 vec192;
    VorlaEngine::Vector2 vec384;
    static VorlaEngine::Vector2 vecBackgroundOrigin;
    static VorlaEngine::Vector2 vecCenterScreen;
    static VorlaEngine::Vector2 vecBackgroundPos;
    static VorlaEngine::Vector2 vecFireOffset;
    static float fireTimer;
    static VorlaEngine::Vector2 vecHateLogoOffsetL;
    static VorlaEngine::Vector2 vecHateLogoOffsetR;
    static VorlaEngine::Vector2 vecHateLogoOrigin;
    VorlaEngine::Vector2 vecButtonSheathe;
    VorlaEngine::Vector2 posFillBarOrigin;
    float fFillBarRotation;
    Managed::ArrayOf<VorlaEngine::Rect>* rectFillBar;
    VorlaEngine::Vector2 posDebugVertOrigin;
    VorlaEngine::Vector3 test;
    LevelObject* tempObject;
    VorlaEngine::Rect tempRect;
    PhysObject* testPhys;
    Critter* crit;
    Game::Fire* fire;
    ExplosionFlash* flash;
    Game::Zapper* zapper;
    int32_t a;
    int32_t b;
    int32_t temp;
    float fWaterTimer;
    // The rotation of fluid walls whose block is not turned.
    VorlaEngine::Quaternion qNorm;

    // Rendering buffers and bloom.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* rtBloomResult;
    int32_t PingPongActive;
    int32_t PingPongInactive;
    int32_t BloomSamples;
    float BloomFraction;
    Managed::ArrayOf<float>* BloomRatios;
    int32_t blurRadius;
    int32_t blurStep;
    VorlaEngine::Vector2 blurOffset;
    float bloomAmount;
    float bloomWeight;
    float bloomWeightFinal;
    VorlaEngine::Texture2D* texPhysSelectFinal;
    VorlaEngine::Texture2D* texTarget_Mask;
    VorlaEngine::Texture2D* texFinalComposite;
    VorlaEngine::Texture2D* texFinalFX;
    VorlaEngine::Texture2D* texTarget_HeatMask;
    VorlaEngine::Texture2D* texDebugVert;
    VorlaEngine::Texture2D* texPreviewArrow;
    VorlaEngine::Texture2D* texPreviewDot;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* texTarget_PhysSelection;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* texTarget_PhysSelectionFinal;
    static VorlaEngine::Texture2D* texLight_MaskBackup;
    bool LightPass;
    Managed::ArrayOf<VorlaEngine::RenderTexture*>* texBloodDecals;
    int32_t iActiveBloodDecalTex;
    static bool UpdateFirstBlood;
    VorlaEngine::RenderTexture* texHighlightedObj;
    VorlaEngine::Material* matComposite;
    // Shader property names the drawing sets.
    Managed::String* strLaser;
    Managed::String* strMaskTex;
    Managed::String* strAddTex;
    Managed::String* strMask;
    Managed::String* strSceneTex;
    Managed::String* strRelativeSize;
    Managed::String* strRotate90;
    Managed::String* strVMod;

    // The session's remaining content textures (the particle and effect ones are above).
    static VorlaEngine::Texture2D* texWaveDiffuseT;
    static VorlaEngine::Texture2D* texWaveDiffuseS;
    static VorlaEngine::Texture2D* texWaveDiffuseA;
    static VorlaEngine::Texture2D* texWaveNormalHeight;
    static VorlaEngine::Texture2D* texWaveNormalHeightTropics;
    static VorlaEngine::Texture2D* texWaterBump;
    VorlaEngine::Texture2D* texTargetShadow;
    VorlaEngine::Texture2D* texButtonSheathe;
    VorlaEngine::Texture2D* texButtonLightOverlay;
    // Glass and light sources are stored with texture id 0; they draw these over their rectangles.
    VorlaEngine::Texture2D* texGlass;
    VorlaEngine::Texture2D* texLightSource;
    VorlaEngine::Texture2D* texLightGlow;
    VorlaEngine::Texture2D* texPowerupSlot;
    static VorlaEngine::Texture2D* texPowerupBubble;
    static VorlaEngine::Texture2D* texHateLogo;
    VorlaEngine::Texture2D* texLightCircle256;
    static VorlaEngine::Texture2D* texLightCircle512;
    static VorlaEngine::Texture2D* texBomb;
    static VorlaEngine::Texture2D* texFXbubble;
    static VorlaEngine::Texture2D* texFXbubbleEffect;
    static VorlaEngine::Texture2D* texSmokeBase;
    static VorlaEngine::Texture2D* texSmokeGlowSm;
    static VorlaEngine::Texture2D* texSmokePart01b;
    static VorlaEngine::Texture2D* texWindPart01;
    static VorlaEngine::Texture2D* texBloodBackground;
    static VorlaEngine::Texture2D* texExplosionFlash;
    static VorlaEngine::Texture2D* texShockwave;
    static VorlaEngine::Texture2D* texShockwaveFX;
    VorlaEngine::Texture2D* texElevatorMask;
    static VorlaEngine::Texture2D* texTarget;
    static VorlaEngine::Texture2D* texTargetFillBar;
    static VorlaEngine::Texture2D* texTargetFillRed;
    static VorlaEngine::Texture2D* texTargetArrow;
    // Loaded by the shell, not by the session.
    static VorlaEngine::Texture2D* texBGtropicalMask;
    static VorlaEngine::Texture2D* texBGswampMask;
    static VorlaEngine::Texture2D* texBGautumnMask;
    static VorlaEngine::Texture2D* texNonProLSOMask;

    // Debug switches.
    static bool IsDrawing;
    bool ShowBoundingBoxes;
};
} // namespace Game
