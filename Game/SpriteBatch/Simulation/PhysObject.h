#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Delegates.h"

// The moving bodies of a level and the kinds built on them: their stored members and parameterless
// forms. A body's public value members are stored; its lists and handlers are rebuilt in play.
namespace VorlaEngine
{
class AudioSource;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
struct AmmoCreator;
struct Animation;
struct ParticleEmitter;
struct PhysObject;

// Raised for each contact a body resolves: (body, other object, contact normal). Hazard contacts of
// spikes and saws carry a zero normal.
struct CollisionEventHandler : Managed::Delegate
{
    void Invoke(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);
};

// The nine sample points of a rectangle: corners clockwise from the top left, the centre, then the
// middles of the left, bottom, right and top edges.
struct VertexInfo
{
    static constexpr int32_t kVertexCount = 9;

    VorlaEngine::Vector2 Vertex[kVertexCount];

    explicit VertexInfo(const LevelObject* lvlobject);
};

struct PhysObject : LevelObject
{
    // Longest step a frame is cut into, and the travel in one frame beyond which a frame is cut.
    static constexpr float kSubStep = 0.016f;
    static constexpr float kLongFrame = 0.045f;
    static constexpr float kMaxTravel = 8.0f;

    float Gravity;
    float Bounce;
    VorlaEngine::Vector2 LastBounceNormal;
    VorlaEngine::Vector2 LastCollision;
    VorlaEngine::Vector2 Velocity;
    VorlaEngine::Vector2 CollisionDepth;
    // Objects overlapping the body in the current step, deepest first.
    Managed::List<LevelObject*>* CollisionList;
    // Drums, springs, spikes and stop blocks that overlapped the body at the end of its last pass;
    // their responses fire only on the first step of a contact.
    Managed::List<LevelObject*>* CustomCollisionList;
    VorlaEngine::Vector2 centerA;
    VorlaEngine::Vector2 centerB;
    VorlaEngine::Rect GroundBoundingRect;
    bool IsBeingDragged;
    bool IsGhostObject;
    VorlaEngine::Vector2 depthCalc;
    VorlaEngine::Vector2 velocityStorage;
    float TimeLapsed;
    float fYPos;
    float LastUpdate;
    bool customPresent;
    bool isinCustReturn;
    VorlaEngine::Vector2 testReflect;
    CollisionEventHandler* CollisionHandler;

    // The aim preview's class-wide state; the play session's update drives it.
    static constexpr int32_t kGhostVectorCount = 8;
    static Managed::ArrayOf<VorlaEngine::Vector2>* GhostVectors;
    static VorlaEngine::Color GhostColor;
    static float GhostAlpha;
    static float GhostArrowAngle;
    static float GhostTimer;
    static float GhostTimerThreshold;
    static int32_t GhostTimerStep;
    static int32_t GhostTimerStepThreshold;
    static bool GhostAvailable;
    static VorlaEngine::Vector2 GhostTargetPosition;
    static float GhostTargetArrowAngle;
    static float GhostTargetArrowScale;
    static PhysObject* GhostObject;
    static bool GhostVisible;

    static void Construct(PhysObject* self);
    static void Construct(PhysObject* self, VorlaEngine::Rect boundingRect, int32_t texID);
    static PhysObject* New();
    static PhysObject* New(VorlaEngine::Rect boundingRect, int32_t texID);

    PhysObject* Clone();
    // A copy with a fresh id, appended to the level's objects.
    PhysObject* Clone(Level* level);

    void add_CollisionHandler(CollisionEventHandler* value);
    void remove_CollisionHandler(CollisionEventHandler* value);

    // One frame of the engine's frame time, cut into steps of at most 0.016 s when the frame is long
    // or the body fast, so that fast bodies do not pass through thin walls.
    void Update(Level* curLevel);
    // Exactly one step of the given length, as the aim preview is stepped.
    void Update(Level* curLevel, float timestep);
    // One integration step: gravity, then the collision pass.
    void update(Level* curLevel, float timeStep);
    void HandleCollisions(Level* curLevel, float timeStep);
    void HandleBounce(VorlaEngine::Vector2 normal, float bounce, LevelObject* tempObj);

    // The push that separates this body from the other along each axis; the centres are left in
    // centerA and centerB.
    void CalculateDepth(LevelObject* tempObj, VorlaEngine::Vector2& vec);
    // Writes minus the total overlap into the other object's PreviousCollisionDepth, the sort key
    // that puts the deepest contact first.
    void CalculateDepth(LevelObject* tempObj);
    bool IsInCustomCollisionList(LevelObject* obj);

private:
    void RaiseCollision(LevelObject* collidee, VorlaEngine::Vector2 normal);
    void ResolveSolid(LevelObject* u, bool honourTarget);
    void Respond(Level* curLevel, LevelObject* u);
    void Rescue(Level* curLevel, LevelObject* u);
    bool StepBubbles();
    void KeepCustomList(Level* curLevel);
    // The length of one position step: the preview body always moves in 0.016 s steps.
    float StepLength(float timeStep) const;
};

struct Target : PhysObject
{
    // The sprite pivot used when the target is drawn.
    VorlaEngine::Vector2 DrawOrigin;

    static void Construct(Target* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Target* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Spring : PhysObject
{
    VorlaEngine::Rect RectSideCollisions;
    VorlaEngine::Rect DrawRect;
    float RecoverHeight;
    bool Setup;
    float ResetTimer;

    // The sheet every spring animates, whatever its own texture.
    static constexpr int32_t kSheet = 8;

    static void Construct(Spring* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Spring* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // A body landed on top: the launch animation plays for one second of game time.
    void Launch();
    // Back to rest once ResetTimer has run out, falls and collides as a body, keeps its side and
    // drawn rectangles on it, and re-extends at 256 px/s of game time when compressed.
    void Update(Level* curLevel);
};

// Leaks oil while thrown fast and explodes, once, when destroyed.
struct Oildrum : PhysObject
{
    // Faster than this (design pixels a second) the drum leaks.
    static constexpr float kLeakSpeed = 256.0f;

    // The oil-leak emitter, made on the first frame.
    Game::ParticleEmitter* ParticleEmitter;
    bool setup;

    static void Construct(Oildrum* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Oildrum* self, VorlaEngine::Rect boundingRect, int32_t texID);

    void Update(Level* curLevel);
    // Explodes unless already scheduled for removal; the leak always ends.
    void Destroy();
    // Schedules the leak emitter's removal, when there is one.
    void StopLeaking();
};

struct FlickEventHandler;

// A two-player projectile: a flicked piece that comes within kBullseyeReach of a bullseye breaks it
// and releases a critter for its creator's player; a flicked piece expires after Lifespan.
struct Ammo : PhysObject
{
    static constexpr float kBullseyeReach = 56.0f;

    // The creator that made it, stored as a nested record.
    AmmoCreator* Parent;
    // Game seconds since the flick; the clock runs once Bounce is above its resting 0.1.
    float Timer;
    float Lifespan;
    bool hasSubscribed;
    FlickEventHandler* eAmmoFlick;

    static void Construct(Ammo* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Ammo* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Joins the flick event and takes an id no other object of the level has on its first frame.
    void Update(Level* curLevel);
    void Unsubcribe();
    void WasFlicked(PhysObject* p, int32_t i);
};

struct BubbleMaker : PhysObject
{
    static constexpr float kEmissionReset = 5.0f;

    float EmissionTimer;
    // Seconds between bubbles.
    float EmissionReset;

    static void Construct(BubbleMaker* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(BubbleMaker* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

enum class DeathType : int32_t
{
    Impaled = 0,
    Shredded = 1,
    Exploded = 2,
    Chopped = 3,
    Drowned = 4,
    Burned = 5,
    Zapped = 6,
    Fell = 7,
};

enum class VocalsType : int32_t;
struct Critter;
struct Fire;

// Raised on every critter death (decoy copies included): (critter, how it died).
struct DeathEventHandler : Managed::Delegate
{
    void Invoke(Critter* critter, DeathType deathType);
};

// Raised by the play session when a player flicks a body: (body, player).
struct FlickEventHandler : Managed::Delegate
{
    void Invoke(PhysObject* PhysObj, int32_t Player);
};

// The creature the player flicks through a level: a body with its own walking, dazed, held,
// burning and fading behaviour, its voice lines, and a prediction that runs an invisible copy ahead
// of time so that a flicked critter screams before it dies. Texture ids: 30 to 32 the skins, 5 a
// skin chosen on the first frame, 35 burning, 36 charred, 37 electrocuted.
struct Critter : PhysObject
{
    static constexpr int32_t kAnimationCount = 15;
    // Seconds of flight the prediction looks ahead, and the copy frames it runs at most.
    static constexpr float kPredictionSeconds = 1.2f;
    static constexpr int32_t kMaxPredictionFrames = 288;
    static constexpr float kDazeSeconds = 4.0f;
    static constexpr float kBurnSeconds = 4.0f;
    static constexpr float kShockSeconds = 2.4f;
    static constexpr float kWalkSpeed = 64.0f;
    static constexpr float kSkidSpeed = 512.0f;
    static constexpr float kSkidDeceleration = 1600.0f;
    // A critter put down faster than this is thrown, not dazed.
    static constexpr float kThrowSpeed = 96.0f;
    // No step of the critter runs in a longer frame.
    static constexpr float kLongestFrame = 0.25f;
    static constexpr float kNoCountdown = -5.0f;

    // Animation keys of the set every critter gets.
    enum AnimationKey : int32_t
    {
        WalkPlaceholder = 0,
        WalkA = 1,
        WalkB = 2,
        WalkC = 3,
        DeadPose = 4,
        Airborne = 5,
        Held = 6,
        DazedA = 7,
        StillFrame = 8,
        DazedB = 9,
        ExplodedPose = 10,
        Burning = 11,
        Electrocuted = 12,
        Charred = 13,
        EyeballPopped = 14,
    };

    // -1 while alive and not fading; seconds on the fade clock otherwise.
    float TimeFaded;
    // Seconds on the fade clock before the sprite starts to fade.
    float TimeBeginFading;
    bool Dead;
    // The last four whole-number tops of BoundingRect; four equal ones mean standing still.
    Managed::List<int32_t>* yCoordList;
    bool isGrounded;
    bool wasBeingDragged;
    // Seconds left of the dazed pause after being put down.
    float blinkTimer;
    bool IsOiled;
    // The oil drip that follows an oiled critter.
    ParticleEmitter* OilEmitter;
    bool IsOnFire;
    // The flame that follows a burning critter.
    Game::Fire* Fire;
    // Seconds of burning, or of being shocked.
    float OnFireTimer;
    bool NavigatingSpikes;
    // The owning player of a two-player level, 1 or 2.
    int32_t Player_MP;
    // The invisible copy of a prediction, present only while it runs; on a copy, its owner.
    Critter* DecoyCritter;
    Critter* DecoyParent;
    // kNoCountdown while no death is predicted; otherwise the seconds until it.
    float CountdownToDeath;
    float DecoyCheckTimer;
    // On a copy: set when the copy dies.
    bool BreakDecoyChecks;
    // The critter's own voice source, made by the audio manager the first time it speaks; not stored.
    VorlaEngine::AudioSource* Vocalization;
    VocalsType VocalizationType;
    bool IsSkidding;
    CollisionEventHandler* eCritterCollision;
    FlickEventHandler* eCritterFlick;
    int32_t e;
    // Set by the first Kill: a critter dies once, whatever kills it again.
    bool deathHandled;

    // The halves and gibs of each critter skin, indexed by TextureID - 30; made on first use with
    // kSkinCount empty entries, filled by the content loading.
    static constexpr int32_t kSkinCount = 3;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterHalfL;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterHalfR;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texCritterGib;
    // The critter most recently flicked by a player.
    static Critter* CritterLastFlicked;
    static DeathEventHandler* DeathHandler;

    static Managed::ArrayOf<VorlaEngine::Texture2D*>* get_texCritterHalfL();
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* get_texCritterHalfR();
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* get_texCritterGib();
    // A half of a chopped critter, which gushes blood; never true for no texture.
    static bool IsBloodGusherTexture(VorlaEngine::Texture2D* tex);

    static bool IsGibTexture(VorlaEngine::Texture2D*) { return false; }

    static void add_DeathHandler(DeathEventHandler* value);
    static void remove_DeathHandler(DeathEventHandler* value);

    static void Construct(Critter* self);
    static void Construct(Critter* self, VorlaEngine::Rect boundingRect, int32_t texID);
    // A decoy copy changes no statistic: it is not counted among the level's objects.
    static void Construct(Critter* self, VorlaEngine::Rect boundingRect, int32_t texID, bool isDecoy);
    static Critter* New();
    static Critter* New(VorlaEngine::Rect boundingRect, int32_t texID, bool isDecoy = false);

    Critter* Clone();
    // A copy with a fresh id, appended to the level's objects.
    Critter* Clone(Level* level);
    // Leaves the collision and flick events and destroys the voice source.
    void Unsubcribe();

    // One frame of the critter; a frame longer than kLongestFrame does nothing.
    void Update(Level* curLevel);
    void WasFlicked(PhysObject* p, int32_t i);
    void EvaluateCollision(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);
    // The critter left the level; the session removes it.
    void NotifyOfFall();
    // A second call for the same critter does nothing.
    void Kill(DeathType deathType, LevelObject* obj);

    // The desktop game service's kill statistics; nothing while it does not run.
    static void SteamSetKillTypes();
    static void SteamUpdateForKillCount();
    // The milestone a kill count shows progress toward: its stat index (0 to 2) and maximum, or
    // false when the count shows none.
    static bool KillMilestone(int32_t kills, int32_t& stat, int32_t& max);

    // The current animation of the set, or none.
    Animation* CurrentAnimation() const;
    Animation* AnimationAt(int32_t key) const;

private:
    void LoadAnimations();
    void SwitchTo(int32_t key, bool randomFrame);
    bool IsCurrent(int32_t key) const;
    bool IsHeld() const;
    void PredictDeath(Level* curLevel, float dt);
    void ApplyDeath(DeathType deathType, LevelObject* obj, bool counts);
};

struct PowerupChild;
enum class PowerupType : int32_t;

// A spawner at a screen edge: each trigger releases an icon just outside the screen that drifts
// across along the spawner's Rotation; flicked ammunition touching an icon stores its power-up in
// the flicking player's first free slot.
struct Powerup : PhysObject
{
    static constexpr float kSpeed = 256.0f;

    // Every icon this spawner released, removed ones included.
    Managed::List<PowerupChild*>* ActivePowerups;
    bool Initialized;
    VorlaEngine::Rect rectScreen;
    float Speed;
    VorlaEngine::Vector2 vecDirection;
    bool testPassed;
    VorlaEngine::Vector2 InceptionPoint;
    Critter* crit;

    // The kind most recently fired through UsePowerup.
    static PowerupType tempType;
    // The level name in which a laser lasts kSpecialLaserTime before fading; a setting.
    static Managed::String* LaserLevelName;
    static constexpr float kSpecialLaserTime = 5.0f;

    static void Construct(Powerup* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Powerup* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Releases one icon at the entry point.
    void Trigger();
    void Update(Level* level);
    // Fires the player's (0 or 1) first slot for slot 0, the second for any other value, with the
    // weapon starting at the position with the velocity; the slot is emptied.
    static void UsePowerup(int32_t player, int32_t slot, VorlaEngine::Vector2 position, VorlaEngine::Vector2 angle);

    static void ResetStatics();
};

enum class BossBotType : int32_t
{
    Timebombs = 0,
    Drill = 1,
    Buzzsaw = 2,
    Zapper = 3,
    Flamethrower = 4,
    Rampaging = 5,
};

// A boss robot: drops in from above the screen, patrols the row the level placed it on, attacks in
// the way of its kind (mostly through its attachment), survives three hits and crashes, opening the
// exit elevator. Several fields serve a different purpose per kind, as noted.
struct BossBot : PhysObject
{
    BossBotType BossType;
    // The companion object made when the boss is set up.
    LevelObject* Attachment;
    // Rampaging: x the death growth time, y the shield colour scroll.
    VorlaEngine::Vector2 AttachmentOffset;
    // Buzzsaw: orbit direction; Flamethrower: the aimed critter's position; Rampaging: x the death
    // spin angle, y the death timer.
    VorlaEngine::Vector2 AttachmentProjection;
    // Buzzsaw: orbit angle in radians.
    float AttachmentRotation;
    // Seconds of stun left after a hit: invulnerable and standing still meanwhile.
    float StunTimer;
    float StunThreshold;
    float AttackTimer;
    float AttackTreshold;
    // Drill: a drop attack is under way.
    bool Attacking;
    bool DoneEntering;
    bool DoneSetup;
    ParticleEmitter* SmokeEmitter;
    ParticleEmitter* DebrisEmitterScrews;
    ParticleEmitter* DebrisEmitterNuts;
    bool Dying;
    // Where the level placed the boss: the height of its patrol row.
    VorlaEngine::Vector2 StoredPosition;
    bool InFanZone;
    VorlaEngine::Vector2 LastAttackPos;
    // Pixels a second of the entry descent and the return to the row.
    VorlaEngine::Vector2 DescendSpeed;
    // Flamethrower: the flame.
    ParticleEmitter* Emitter;
    // Flamethrower: unit aim direction; Rampaging: unit travel direction.
    VorlaEngine::Vector2 ComputeVector;
    bool JustChangedDirection;
    Managed::ArrayOf<VorlaEngine::Color>* shieldColor;
    // Rampaging: x is the sampled column of the shield spectrum.
    VorlaEngine::Rect shieldRect;
    float clickTimer;
    int32_t clickStage;
    VorlaEngine::AudioSource* vocThreat;
    float DelayBeforeVocalThreat;
    bool ThreatIsLooped;
    CollisionEventHandler* eBotCollision;

    static int32_t NumberOfTypes;
    // Some boss has spoken its threat in this level; the session clears it when a level ends.
    static bool ThreatHasLooped;
    // The boss set up last, whose threat the pause screen silences.
    static BossBot* ActiveBot;

    static void Construct(BossBot* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(BossBot* self, VorlaEngine::Rect boundingRect, int32_t texID);
    static BossBot* New(VorlaEngine::Rect boundingRect, int32_t texID);

    void Update(Level* curLevel);
    void LegacyActivate(Level* level);
    void Unsubcribe();
    // Moves above the screen, makes the attachment, emitters and threat voice of the kind.
    void Setup();
    // The time-bomb volley; nothing for other kinds or once a critter has died.
    void Attack(Level* level);
    // One hit; nothing while stunned. The last hit starts Kill.
    void TakeDamage();
    void Kill();
    void EvaluateCollision(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);

private:
    void SwitchTo(const char* key);
    void UpdateThreat();
    void Patrol();
    void EntryDescent();
    void UpdateTimebomb(Level* level);
    void UpdateDrill(Level* level);
    void UpdateBuzzsaw(Level* level);
    void UpdateZapper(Level* level);
    void UpdateFlamethrower(Level* level);
    void UpdateRampaging(Level* level);
    void Explode(float spread, float scale);
};

// The rolling time bomb: reddens on its fuse in single-player levels and blows up after 4.75 s of
// game time (or once its HP has run out).
struct puBomb : PhysObject
{
    static constexpr float kLaunchSpeed = 1100.0f;
    static constexpr float kFuseSeconds = 4.75f;

    // The fuse's sparks; an explosion that sets the bomb off ends them.
    Game::ParticleEmitter* Emitter;
    // Unit offset of the fuse from the centre.
    VorlaEngine::Vector2 emitterOffset;
    // Seconds of game time since it was made; set past the fuse, the bomb goes off on its next update.
    float timer;

    static void Construct(puBomb* self);
    static void Construct(puBomb* self, VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);
    // A bomb at the position, launched with the velocity times the launch speed, added to the current
    // level's objects.
    static puBomb* New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);

    void Update(Level* curLevel);
};

// The spinning energy shield of the rampaging boss: explosives near it are destroyed before they
// can go off, and critters near it are zapped.
struct BossBotShield : LevelObject
{
    static constexpr float kDistance = 128.0f;

    LevelObject* Parent;
    float Distance;

    static void Construct(BossBotShield* self);
    static void Construct(BossBotShield* self, LevelObject* parent);
    static BossBotShield* New(LevelObject* parent);

    void Update(Level* level);
};

// The thrown water balloon; its flight and splash come with the power-ups.
struct puWaterBalloon : PhysObject
{
    static constexpr float kLaunchSpeed = 1100.0f;
    // Fires and oil decals this close to the burst are washed away.
    static constexpr float kWashReach = 192.0f;

    CollisionEventHandler* eBalloonCollision;

    static void Construct(puWaterBalloon* self);
    // A balloon at the position, launched with the velocity times the launch speed, added to the
    // current level's objects when a level plays.
    static puWaterBalloon* New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);

    void Update(Level* curLevel);
    void Destroy();
    // Bursts on a solid block, spikes or a saw: splashes, spray, and the fires and oil nearby go.
    void EvaluateCollision(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);
};
} // namespace Game
