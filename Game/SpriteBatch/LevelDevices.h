#pragma once

#include "Game/SpriteBatch/LevelBlocks.h"

// Placed objects that buttons, the level end or the session drive: their stored members and
// parameterless forms.
namespace Game
{
struct ElevatorDoor;
struct ElevatorRope;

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

struct Bomb : LevelObject
{
    Managed::Object* eBombButton;

    static void Construct(Bomb* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Bomb* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct WaterPipe : LevelObject
{
    // The largest Amount the editor offers and a file may hold.
    static constexpr int32_t MaxAmount = 2;

    Managed::Object* ePipeButton;
    Managed::ArrayOf<int32_t>* FluidCellsX;
    int32_t FluidCellsY;
    // Drops per burst minus one.
    int32_t Amount;
    float threshold;
    float timer;

    static void Construct(WaterPipe* self);
};

struct AmmoCreator : LevelObject
{
    // The current piece, stored as a nested record when set.
    LevelObject* Child;
    bool StartUp;

    static void Construct(AmmoCreator* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(AmmoCreator* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct FireStarter : LevelObject
{
    bool HasRun;

    static void Construct(FireStarter* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(FireStarter* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct Zapper : LevelObject
{
    Managed::Object* ColliderList;
    VorlaEngine::Rect ColliderRect;

    static void Construct(Zapper* self);
    // The editor form: a usable object of its kind from its rectangle and picture.
    static void ConstructEditor(Zapper* self, VorlaEngine::Rect boundingRect, int32_t texID);
};

struct StopBlock : LevelObject
{
    static void Construct(StopBlock* self);
};

struct StopSign : LevelObject
{
    bool done;

    static void Construct(StopSign* self);
};
} // namespace Game
