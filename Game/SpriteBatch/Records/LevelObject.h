#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Records/SpriteEffects.h"
#include "Game/SpriteBatch/Records/XnaRecords.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace Game
{
struct Animation;
struct Level;

// The kind tag every kind's constructor sets, which kind tests compare exactly (never a cast). The
// stored kinds come in the level file's order.
enum class LevelObjectKind : int32_t
{
    None = 0,
    Spikes,
    Target,
    PhysObject,
    LevelBreakableObject,
    LevelSolidObject,
    UtilityBox,
    LightSource,
    Spring,
    InfoPoint,
    Fan,
    Livewire,
    Oildrum,
    Buzzsaw,
    BubbleMaker,
    Critter,
    Glass,
    Ammo,
    Bullseye,
    FireStarter,
    Bomb,
    LevelColoredObject,
    Elevator,
    ButtonLight,
    Button,
    AmmoCreator,
    StopBlock,
    ElevatorRope,
    ElevatorDoor,
    WaterPipe,
    Powerup,
    Zapper,
    BossBot,
    StopSign,
    puWaterBalloon,
    puBomb,
    BossBotShield,
    // Made in play only, never stored.
    ZapZone,
    // Kinds made only in play, never stored.
    LevelEndButton,
    ButtonLightGlow,
    LightGlow,
    SmokeEmitter,
    PowerupChild,
    puFireball,
    puShockwave,
    puOilspray,
    puLaserBeam,
    puLaserBeamChild,
    BossBotDrill,
    BossBotFlamethrower,
};

// How a moving body reacts when it overlaps an object.
enum class CollisionRules : int32_t
{
    Solid = 0,
    Intangible = 1,
    Spring = 2,
    Spikes = 3,
    Critter = 4,
    Buzzsaw = 5,
    Oildrum = 6,
    Prison = 7,
    Zapping = 8,
    StopBlock = 9,
};

// The base of every item placed in a level: the simulation object, the editor's item and one entry of
// a stored level. The public fields not marked ignored are stored, in this order, then the properties
// BoundingRectangle, Position and Origin (the rectangle's size is known before Position centres it).
struct LevelObject : Managed::Object
{
    // Ids of placed objects are drawn from 1 up to, not including, this bound.
    static constexpr int32_t kUniqueIdBound = 8096;

    RectXNA brContainer;
    // Design pixels, y downwards.
    VorlaEngine::Rect BoundingRect;
    bool Captured;
    bool Permanent;
    bool CritterDeadCheck;
    int32_t TextureID;
    float DrawOrder;
    float DrawOrderModifier;
    float DrawOrderOverride;
    bool IgnoreTinting;
    VorlaEngine::Vector3 color3;
    // The object's run-time type (a System.Type object) and its kind tag.
    Managed::Object* Type;
    LevelObjectKind Kind;
    bool ScheduleRemoval;
    int32_t Activator;
    int32_t UniqueID;
    bool IsPhysical;
    bool IsSolidObject;
    bool IsExplosive;
    bool Visible;
    float HP;
    bool Rotatable;
    bool Toggleable;
    bool EventSubscribed;
    bool Enabled;
    bool Colorable;
    int32_t ColorIndex;
    VorlaEngine::Color nullColor;
    VorlaEngine::Color Color;
    float Alpha;
    Game::SpriteEffects SpriteEffects;
    Game::CollisionRules CollisionRules;
    float PreviousCollisionDepth;
    VorlaEngine::Rect AnimationFrame;
    // Named animations by the keys of AnimationNames; not stored in level files.
    Managed::Dictionary<Managed::String*, Animation*>* AnimationList;
    Managed::Object* AnimationCurrent;
    VorlaEngine::Vector2 position;
    VorlaEngine::Vector3 prevPos;
    VorlaEngine::Vector2 PositionOffsetLE;
    Point brOffset;
    Point brReturn;
    Point BoundingRectOffset;
    VorlaEngine::Vector2 screenPosition;
    float InitOffsetAmount;
    VorlaEngine::Vector2 InitOffsetDir;
    float Rotation;
    float Scale;
    float ScaleLevelEditor;
    VorlaEngine::Vector2 origin;
    int32_t PlayerLastFlicked;
    bool IsNotFlickable;
    bool IsDecoyCritter;
    bool IsModern;

    static void Construct(LevelObject* self);
    static LevelObject* New();

    // Sets the run-time type and the kind tag, as each kind's constructor does for itself.
    void SetKind(Managed::Class* klass, LevelObjectKind kind);

    // Filled once from BoundingRect (truncated) while empty; later BoundingRect changes do not show.
    RectXNA get_BoundingRectangle();
    void set_BoundingRectangle(RectXNA value);

    VorlaEngine::Vector3 get_Color3();

    VorlaEngine::Vector2 get_Position() const { return position; }

    // Re-centres BoundingRect on the value, shifted by BoundingRectOffset.
    void set_Position(VorlaEngine::Vector2 value);

    VorlaEngine::Vector2 get_ScreenPosition();

    // Half the shared texture's size on first read while unset; stays zero when the texture is missing.
    VorlaEngine::Vector2 get_Origin();

    void set_Origin(VorlaEngine::Vector2 value) { origin = value; }

    // The operations every kind may give its own form of, in their slot order. Clone is the palette
    // copy (the kind's editor form over this rectangle and texture; a plain object for kinds without
    // one); Clone (Level) the placed copy (the kind's parameterless form completed by CloneType; none
    // for kinds without a copy). The others do nothing here; the kinds' behaviour fills them.
    LevelObject* Clone();
    LevelObject* Clone(Level* level);
    void Update(Level* level);
    void LegacyActivate(Level* level);
    void Unsubcribe();
    void Destroy();

    // Completes a placed copy: copies the placement members, gives it an id no object of the level
    // has and appends it. Raises System.InvalidOperationException naming the level when no id is free.
    void CloneType(LevelObject* tempObj, Level* level);
    // A random id from 1 up to kUniqueIdBound that no object of the list but `skip` has; 0 when the
    // draws find none free.
    static int32_t FreeUniqueId(Managed::List<LevelObject*>* objects, const LevelObject* skip = nullptr);

    // AnimationFrame from BoundingRect at the object's scale; Scale is positive in any accepted file.
    void GenerateAnimFrames();

    // A quarter turn of the box, centred on the position truncated to whole pixels; the offset turns
    // with it (clockwise on the screen). Rotation is the caller's.
    void RotateBoundingBox();
    // Width and height truncated to whole pixels, as the level file keeps them; x and y stay.
    void PrepBoundingRectangle();
    // The one draw-order comparison: DrawOrder + DrawOrderModifier as floats, -1, 0 or 1; a NaN sum
    // is less than any number and equal to another NaN.
    static int32_t CompareDrawOrder(LevelObject* l1, LevelObject* l2);
};

// A new object of `klass` (a registered kind) made by its parameterless form.
LevelObject* NewLevelObject(Managed::Class* klass);

// Objects made in play join the level in play; with none in play they join nothing.
void AppendToCurrentLevel(LevelObject* obj);

// Run the kind's own form of Destroy or Unsubcribe, when it has one.
void DestroyByKind(LevelObject* obj);
void UnsubscribeByKind(LevelObject* obj);
} // namespace Game
