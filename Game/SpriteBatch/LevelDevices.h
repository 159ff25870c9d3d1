#pragma once

#include "Game/SpriteBatch/LevelBlocks.h"

namespace VorlaEngine
{
class Material;
class Object;
} // namespace VorlaEngine

// Placed objects that buttons, the level end or the session drive: their stored members and
// parameterless forms.
namespace Game
{
struct ElevatorDoor;
struct ElevatorRope;
struct ZapZone;
enum class ButtonAlert : int32_t;
struct ButtonEventHandler;

struct Fan : LevelObject
{
    Managed::Object* PushZone;
    Managed::Object* eFanButton;

    static void Construct(Fan* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Fan* self, VorlaEngine::Rect boundingRect, int32_t texID);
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
};

struct ButtonLight : LevelObject
{
    VorlaEngine::Color ColorOn;
    VorlaEngine::Color ColorOff;
    Managed::Object* eLightButton;

    static void Construct(ButtonLight* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(ButtonLight* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct LevelColoredObject : LevelSolidObject
{
    VorlaEngine::Color OriginalColor;
    Managed::Object* eObjButton;

    static void Construct(LevelColoredObject* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(LevelColoredObject* self, VorlaEngine::Rect boundingRect, int32_t texID);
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
};

struct ElevatorDoor : LevelObject
{
    static void Construct(ElevatorDoor* self);
};

struct ElevatorRope : LevelObject
{
    static void Construct(ElevatorRope* self);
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

struct StopBlock : LevelObject
{
    static void Construct(StopBlock* self);
};

struct StopSign : LevelObject
{
    bool done;

    static void Construct(StopSign* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(StopSign* self, VorlaEngine::Rect boundingRect, int32_t texID);
};
} // namespace Game
