#pragma once

#include "Game/SpriteBatch/Simulation/LevelBlocks.h"

namespace VorlaEngine
{
class Material;
class Object;
} // namespace VorlaEngine

// Placed objects that buttons, the level end or the session drive: their stored members and
// parameterless forms.
namespace Game
{
struct Critter;
struct ElevatorDoor;
struct ElevatorRope;
struct ZapZone;
enum class ButtonAlert : int32_t;
struct ButtonEventHandler;
struct ParticleEmitter;
struct PhysObject;

struct Fan : LevelObject
{
    Managed::Object* PushZone;
    Managed::Object* eFanButton;

    static void Construct(Fan* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Fan* self, VorlaEngine::Rect boundingRect, int32_t texID);

    void LegacyActivate(Level* level);
    void Unsubcribe();
    // Joins the button event once, spins while enabled and makes its push zone on its first frame.
    void Update(Level* level);
    void OnButtonClick(Button* button, ButtonAlert alert);
};

// The air stream in front of a fan: bodies and bubbles inside it are accelerated towards 96 px/s
// along the fan's direction. Only fans turned to a right angle have a stream; others keep an empty
// rectangle. Owned by its fan, not a level object.
struct FanPushZone : Managed::Object
{
    VorlaEngine::Rect PushZone;
    Fan* Parent;
    ParticleEmitter* Emitter;
    VorlaEngine::Vector2 Velocity;
    VorlaEngine::Vector2 Direction;
    float TargetSpeed;
    // Pixels per second squared.
    float TargetSpeedModifier;
    PhysObject* tempPhys;
    Critter* crit;

    static void Construct(FanPushZone* self, Fan* fan);
    static FanPushZone* New(Fan* fan);

    void Update(Level* level);
    // A bubble's velocity moved by `step` (TargetSpeedModifier x the frame's game time) towards the
    // stream's speed along each axis of the stream, from either side, so bubbles faster than the
    // stream are held back. The bubble manager's list is walked by its owner.
    void PushBubble(VorlaEngine::Vector2& velocity, float step) const;
};

struct Button : LevelSolidObject
{
    // Unit direction in which the button is pushed in.
    VorlaEngine::Vector2 Axis;
    VorlaEngine::Vector2 tempVec;
    VorlaEngine::Vector2 moveAmount;
    VorlaEngine::Vector2 defaultPosition;
    VorlaEngine::Vector2 pushPosition;
    bool OneTouch;
    bool HasBeenTouched;
    bool HasCollider;
    Point OriginalPosition;
    VorlaEngine::Vector2 vecOriginalPosition;

    static void Construct(Button* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Button* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Pressed in along Axis by every body resting on its fixed pressing rectangle, one step per
    // body; raises Down on leaving its released position and Up on reaching it again.
    void Update(Level* level);

private:
    // One step of the pressing speed towards the goal, in (+1) or out (-1), stopping on the goal.
    void Step(VorlaEngine::Vector2 goal, float sense);
};

struct ButtonLight : LevelObject
{
    VorlaEngine::Color ColorOn;
    VorlaEngine::Color ColorOff;
    Managed::Object* eLightButton;

    static void Construct(ButtonLight* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(ButtonLight* self, VorlaEngine::Rect boundingRect, int32_t texID);

    void LegacyActivate(Level* level);
    void Unsubcribe();
    void Update(Level* level);
    // Every button of its colour switches it, whatever the Activators.
    void OnButtonClick(Button* button, ButtonAlert alert);
};

// One of the two halos the session puts on each button light; shown while the light is on.
struct ButtonLightGlow : LevelObject
{
    LevelObject* Parent;
    // Turning direction and speed factor.
    int32_t Modifier;
    VorlaEngine::Vector2 pos;

    static void Construct(ButtonLightGlow* self);
    static void Construct(ButtonLightGlow* self, LevelObject* light, int32_t modifier);
    static ButtonLightGlow* New(LevelObject* light, int32_t modifier);

    void Update(Level* level);
};

struct LevelColoredObject : LevelSolidObject
{
    VorlaEngine::Color OriginalColor;
    Managed::Object* eObjButton;

    static void Construct(LevelColoredObject* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(LevelColoredObject* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Texture of the solid and of the open block.
    static constexpr int32_t kSolidTexture = 23;
    static constexpr int32_t kOpenTexture = 55;

    void LegacyActivate(Level* level);
    void Unsubcribe();
    void Update(Level* level);
    // Buttons of its colour switch it, and so does the button its Activator names.
    void OnButtonClick(Button* button, ButtonAlert alert);
};

struct Elevator : LevelObject
{
    static constexpr int32_t kRopeSegments = 6;

    ElevatorDoor* DoorL;
    ElevatorDoor* DoorR;
    Managed::ArrayOf<ElevatorRope*>* Rope;
    VorlaEngine::Vector2 vecMove;
    VorlaEngine::Vector2 vec32;
    VorlaEngine::Vector2 vecLiftoff;
    LevelSolidObject* boundUp;
    LevelSolidObject* boundDown;
    LevelSolidObject* boundLeft;
    LevelSolidObject* boundRight;
    bool levelEnding;
    float DefaultHeight;
    Managed::Object* eElevatorButton;
    bool StartsEnabled;

    static void Construct(Elevator* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Elevator* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // LevelEnding: the session sets it when the level ends.
    bool get_LevelEnding() const { return levelEnding; }

    void set_LevelEnding(bool value) { levelEnding = value; }

    // Makes the doors, the cage walls and the rope, and joins the button event.
    void LegacyActivate(Level* level);
    void Unsubcribe();
    // Doors follow Enabled; once the level ends they close, the caught objects leave play and the
    // cage rises off the screen, raising the elevator event once. Single-player levels only.
    void Update(Level* level);
    // Open while its button is held: Enabled follows the alert.
    void OnButtonClick(Button* button, ButtonAlert alert);

private:
    void SetUp(bool mirrorOnLeftHalf);
    float DoorDistance() const;
    void MoveDoors(float direction);
    // Closes the doors by one step; true once they are shut.
    bool CloseStep();
    void LiftOff();
};

struct ElevatorDoor : LevelObject
{
    static void Construct(ElevatorDoor* self);
    static void Construct(ElevatorDoor* self, Elevator* elevator);
    static ElevatorDoor* New(Elevator* elevator);
};

struct ElevatorRope : LevelObject
{
    static void Construct(ElevatorRope* self);
    static void Construct(ElevatorRope* self, Elevator* elevator);
    static ElevatorRope* New(Elevator* elevator);
};

// A plain marker whose touching the session's input handling decides.
struct LevelEndButton : LevelObject
{
    static void Construct(LevelEndButton* self);
    static void Construct(LevelEndButton* self, VorlaEngine::Vector2 position);
    static LevelEndButton* New(VorlaEngine::Vector2 position);
};

// A fixed charge that its button's press sets off, once.
struct Bomb : LevelObject
{
    ButtonEventHandler* eBombButton;

    static void Construct(Bomb* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Bomb* self, VorlaEngine::Rect boundingRect, int32_t texID);

    void LegacyActivate(Level* level);
    void Unsubcribe();
    void Update(Level* level);
    void OnButtonClick(Button* button, ButtonAlert alert);
    // Explodes unless already set off.
    void Destroy();
};

// While switched on, emits bursts of fluid drops on real time.
struct WaterPipe : LevelObject
{
    // The largest Amount the editor offers and a file may hold.
    static constexpr int32_t MaxAmount = 2;
    // The most drops of one pipe alive at once; the oldest go first.
    static constexpr int32_t kMaxDrops = 256;

    ButtonEventHandler* ePipeButton;
    Managed::ArrayOf<int32_t>* FluidCellsX;
    int32_t FluidCellsY;
    // Drops per burst minus one.
    int32_t Amount;
    float threshold;
    float timer;
    // The drops this pipe made that are still alive, oldest first; destroyed with the level.
    Managed::List<VorlaEngine::Object*>* drops;
    // Set once a missing prefab has been reported.
    bool reportedNoPrefab;

    static void Construct(WaterPipe* self);

    void LegacyActivate(Level* level);
    // Leaves the button event and destroys every drop the pipe made.
    void Unsubcribe();
    void Update(Level* level);
    void OnButtonClick(Button* button, ButtonAlert alert);

    void Destroy() {}

    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(WaterPipe* self, VorlaEngine::Rect boundingRect, int32_t texID);
    // The editor's caption of Amount: the first, the second, or for any other value the third.
    Managed::String* GetAmount() const;

private:
    void Burst();
};

struct AmmoCreator : LevelObject
{
    // The current piece, stored as a nested record when set.
    LevelObject* Child;
    bool StartUp;

    static void Construct(AmmoCreator* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(AmmoCreator* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // A new intangible 64 x 64 piece at the creator's position, linked both ways and added to the level.
    void CreateChild(Level* level);
    // Makes the first piece on the first frame; the session asks for the later ones.
    void Update(Level* level);
};

struct FireStarter : LevelObject
{
    // The level editor's marker picture.
    static constexpr int32_t kMarkerTexture = 26;

    bool HasRun;

    static void Construct(FireStarter* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(FireStarter* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Lights one permanent full-size fire at its position and removes itself, on the first call.
    void Update(Level* level);
    // The one-frame marker animation both forms show.
    static void ShowMarker(FireStarter* self);
};

// A wall-mounted emitter throwing a beam in one of four directions, to the first blocker or the
// edge of the screen area; its button switches it.
struct Zapper : LevelObject
{
    ZapZone* Child;
    ButtonEventHandler* eZapperButton;
    // Objects overlapping the full-length beam this frame.
    Managed::List<LevelObject*>* ColliderList;
    VorlaEngine::Rect ColliderRect;
    // The nearest blocker this frame.
    LevelObject* checkObj;
    // Unit direction of the beam.
    VorlaEngine::Vector2 Direction;
    // Zero, or (32, 512) for a zapper turned half round.
    VorlaEngine::Vector2 ChildRotation;
    // The zapper's own copy of the beam material, made with the beam; destroyed with the level.
    VorlaEngine::Material* Material;

    static void Construct(Zapper* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Zapper* self, VorlaEngine::Rect boundingRect, int32_t texID);

    void Update(Level* level);
    void LegacyActivate(Level* level);
    // Leaves the button event and destroys the beam material.
    void Unsubcribe();
    void OnButtonClick(Button* button, ButtonAlert alert);
};

// A handler bound to the object's own OnButtonClick, for the kinds a button switches.
ButtonEventHandler* NewButtonHandler(LevelObject* self);

// Turns back critters walking into it in its blocked direction, the x of its origin: -1 leftward
// walkers, +1 rightward ones. Invisible.
struct StopBlock : LevelObject
{
    static void Construct(StopBlock* self);
    static void Construct(StopBlock* self, VorlaEngine::Rect boundingRect, float f);
    static StopBlock* New(VorlaEngine::Rect boundingRect, float f);
};

struct StopSign : LevelObject
{
    bool done;

    static void Construct(StopSign* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(StopSign* self, VorlaEngine::Rect boundingRect, int32_t texID);

    // Plants a stop block at each side not already closed by a wall, once.
    void Update(Level* level);
};
} // namespace Game
