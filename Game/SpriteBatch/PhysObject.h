#pragma once

#include "Game/SpriteBatch/LevelObject.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Delegates.h"

// The moving bodies of a level and the kinds built on them: their stored members and parameterless
// forms. A body's public value members are stored; its lists and handlers are rebuilt in play.
namespace VorlaEngine
{
class AudioSource;
} // namespace VorlaEngine

namespace Game
{
struct AmmoCreator;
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
};

struct Spring : PhysObject
{
    VorlaEngine::Rect RectSideCollisions;
    VorlaEngine::Rect DrawRect;
    float RecoverHeight;
    bool Setup;
    float ResetTimer;

    static void Construct(Spring* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Spring* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Oildrum : PhysObject
{
    Managed::Object* ParticleEmitter;
    bool setup;

    static void Construct(Oildrum* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Oildrum* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Ammo : PhysObject
{
    // The creator that made it, stored as a nested record.
    AmmoCreator* Parent;
    float Timer;
    float Lifespan;
    bool hasSubscribed;
    Managed::Object* eAmmoFlick;

    static void Construct(Ammo* self);
};

struct BubbleMaker : PhysObject
{
    static constexpr float kEmissionReset = 5.0f;

    float EmissionTimer;
    // Seconds between bubbles.
    float EmissionReset;

    static void Construct(BubbleMaker* self);
};

struct Critter : PhysObject
{
    // The critter's own voice source, made by the audio manager the first time it speaks; not stored.
    VorlaEngine::AudioSource* Vocalization;
    // The body state the collision pass reads and keeps; the critter's own behaviour sets the rest.
    bool Dead;
    bool isGrounded;
    bool NavigatingSpikes;
    bool IsOnFire;
    bool IsSkidding;
    // -5 while no death is predicted.
    float CountdownToDeath;

    static void Construct(Critter* self);
    static Critter* New();
};

struct Powerup : PhysObject
{
    static void Construct(Powerup* self);
};

struct BossBot : PhysObject
{
    static void Construct(BossBot* self);
};
} // namespace Game
