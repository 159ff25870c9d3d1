#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Records/XnaRecords.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class GameObject;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct Animation;
struct LevelObject;
enum class SpriteEffects : int32_t;
enum class CollisionRules : int32_t;
} // namespace Game

namespace Game::Scene
{
// Which mixer group a level object's audio source feeds.
enum class AudioSourceType : int32_t
{
    Voice = 0,
    SFX = 1,
    Music = 2,
};

// The behaviour every placed object of a level carries: the record's properties, copied in by the
// factory and back out by the save path, and the operations each kind gives its own form of.
//
// The kinds are C++ classes of their own; their forms of the operations are registered by class
// (RegisterOperations) and found from the object's run-time class up through its parents, so a kind
// that gives no form of one keeps its parent's.
class LevelObject2 : public VorlaEngine::MonoBehaviour
{
public:
    bool InitAdjustOrigin;
    bool InitSubtractOrigin;
    bool Reverse90DegreeRotation;
    VorlaEngine::SpriteRenderer* Renderer;
    bool LockRenderOrder;
    Game::Scene::AudioSourceType AudioSourceType;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::Sprite* LevelEditorSprite;
    VorlaEngine::Vector2 position;
    VorlaEngine::Vector2 origin;
    Game::RectXNA brContainer;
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
    // The record kind this object was made from (a System.Type); not stored.
    Managed::Object* Type;
    bool ScheduleRemoval;
    int32_t Activator;
    int32_t UniqueID;
    bool IsPhysical;
    bool IsSolidObject;
    bool IsExplosive;
    bool Visible;
    // 0 to 1.
    float HP;
    bool Rotatable;
    bool Toggleable;
    // Set on the prefab; records have no such field.
    bool Linkable;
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
    Managed::Dictionary<Managed::String*, Game::Animation*>* AnimationList;
    Managed::Object* AnimationCurrent;
    VorlaEngine::Vector3 prevPos;
    VorlaEngine::Vector2 PositionOffsetLE;
    Game::Point brOffset;
    Game::Point brReturn;
    Game::Point BoundingRectOffset;
    VorlaEngine::Vector2 screenPosition;
    float InitOffsetAmount;
    VorlaEngine::Vector2 InitOffsetDir;
    // Degrees about the view axis once placed.
    float Rotation;
    float Scale;
    // 1 or more: the full-size variant of a kind.
    float ScaleLevelEditor;
    int32_t PlayerLastFlicked;
    bool IsNotFlickable;
    bool IsDecoyCritter;
    // The record this object was made from.
    Game::LevelObject* Record;

    // The editor palette; empty until the first record of the current layout is placed.
    static Managed::List<VorlaEngine::GameObject*>* Prefabs;

    static void Construct(LevelObject2* self);

    // A kind's forms of the operations; a null entry keeps the parent's.
    struct Operations
    {
        Game::LevelObject* (*GenerateType)(LevelObject2* self) = nullptr;
        void (*Prep)(LevelObject2* self) = nullptr;
        void (*RotateInEditor)(LevelObject2* self) = nullptr;
        void (*ToggleInEditor)(LevelObject2* self) = nullptr;
        void (*HandleExplosion)(LevelObject2* self) = nullptr;
        void (*ColorInEditor)(LevelObject2* self) = nullptr;
    };

    static void RegisterOperations(Managed::Class* kind, const Operations& operations);

    // An empty record of the object's own kind; null from the base.
    Game::LevelObject* GenerateType();
    // Readies a placed object: its renderer's random sorting order, its colour, its audio routing.
    void Prep();
    void RotateInEditor();
    void ToggleInEditor();
    void HandleExplosion();
    void ColorInEditor();
    // The base forms, for kinds that call them from their own.
    void PrepBase();
    // Takes the object out of play where it stands (a broken target, a taken pick-up): its picture
    // and collider go, the burst (if any) plays and the named sound sounds once.
    void Vanish(VorlaEngine::ParticleSystem* burst, const char* sound);

    void Update() {}

    VorlaEngine::Vector2 get_Position() const { return position; }

    // Keeps the old place in prevPos and re-centres BoundingRect on the new one.
    void set_Position(VorlaEngine::Vector2 value);

    // The rotation origin. An x of 0 counts as unset: with a texture the origin becomes the texture's
    // centre and is stored.
    VorlaEngine::Vector2 get_Origin();

    void set_Origin(VorlaEngine::Vector2 value) { origin = value; }

    // Filled once from BoundingRect (truncated) while empty.
    Game::RectXNA get_BoundingRectangle();
    void set_BoundingRectangle(Game::RectXNA value);
    VorlaEngine::Vector3 get_Color3();
    VorlaEngine::Vector2 get_ScreenPosition();

    bool get_IsEditable() const { return Toggleable || Colorable || Rotatable || Linkable; }

    // The record's properties; the prefab keeps IsExplosive, Linkable, Captured, Alpha, the
    // animations, and for fire its Permanent.
    void GetPropertiesFrom(Game::LevelObject* o);
    // The record of this object at its world place, in the current layout. An origin shift the
    // factory added is taken off again, so saving and loading keeps the object in place.
    Game::LevelObject* ToLevelObject();

    // The prefabs of the scene's registry in palette order.
    static Managed::List<VorlaEngine::GameObject*>* GetPrefabList();

    // The object of one record: its kind's prefab from the registry, placed, scaled, turned, filled
    // from the record, readied, registered and put under the level container. Null, with one
    // diagnostic line, for a kind without a prefab, a solid block of another size, a record whose
    // place, rotation or scale is not finite, or a prefab without this behaviour (whose copy goes).
    static LevelObject2* InstantiateMobile(Game::LevelObject* lo);
};
} // namespace Game::Scene
