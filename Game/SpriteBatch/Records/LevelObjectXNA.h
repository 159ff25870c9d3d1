#pragma once

#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Records/SpriteEffects.h"
#include "Game/SpriteBatch/Records/XnaRecords.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace Game
{
// The older form's level object: fields only, kept so documents of that form keep a record to read
// into. Its rectangle is integer, its positions are the older vector record.
struct LevelObjectXNA : Managed::Object
{
    RectXNA BoundingRectangle;
    bool Captured;
    bool Permanent;
    bool CritterDeadCheck;
    int32_t TextureID;
    float DrawOrder;
    float DrawOrderModifier;
    float DrawOrderOverride;
    bool IgnoreTinting;
    VorlaEngine::Vector3 color3;
    bool ScheduleRemoval;
    bool IsPhysical;
    bool IsSolidObject;
    bool IsExplosive;
    int32_t Activator;
    int32_t UniqueID;
    bool Visible;
    float HP;
    bool Rotatable;
    bool Toggleable;
    bool EventSubscribed;
    bool Enabled;
    bool Colorable;
    int32_t ColorIndex;
    VorlaEngine::Color Color;
    float Alpha;
    Game::SpriteEffects SpriteEffects;
    Game::CollisionRules CollisionRules;
    float PreviousCollisionDepth;
    VorlaEngine::Rect AnimationFrame;
    Managed::Object* AnimationList;
    Managed::Object* AnimationCurrent;
    Vector2XNA position;
    Vector2XNA PositionOffsetLE;
    Point brOffset;
    Point brReturn;
    Point BoundingRectOffset;
    Vector2XNA screenPosition;
    float InitOffsetAmount;
    VorlaEngine::Vector2 InitOffsetDir;
    float Rotation;
    float Scale;
    float ScaleLevelEditor;
    Vector2XNA Origin;
    int32_t PlayerLastFlicked;
    bool IsNotFlickable;
    bool IsDecoyCritter;

    // The defaults; the draw-order modifier is the next value of the shell's random queue (0 when the
    // queue is empty or there is no shell), the origin the object's texture size in the debug style.
    static void Construct(LevelObjectXNA* self);
    static LevelObjectXNA* New();

    Vector2XNA get_Position() const { return position; }

    // Stores the position and moves the rectangle's corner so the rectangle is centred on it, shifted
    // by the offset; the halves are taken in integer division.
    void set_Position(Vector2XNA value);

    Vector2XNA get_ScreenPosition();

    VorlaEngine::Vector3 get_Color3();
};
} // namespace Game
