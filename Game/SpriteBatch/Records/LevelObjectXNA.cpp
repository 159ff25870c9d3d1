/*
 * Gives the older level object its default values, keeps its integer rectangle in step with its
 * position, and registers the type with the managed class system. New() and the registered
 * constructor both end in Construct, which also takes a value from a queue in the shared records
 * context. Later moves belong in set_Position, because writing position directly leaves the
 * rectangle where it was. The screen position and colour getters store their result in a field
 * before returning it, so calling them changes the object.
 */
#include "Game/SpriteBatch/Records/LevelObjectXNA.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

namespace Game
{
// Reads TextureID, position and the rectangle's size without setting them, so what the object
// holds on entry decides Origin and the corner. A TextureID assigned afterwards leaves Origin at
// the size looked up here, and a new width or height leaves the corner alone until set_Position
// runs.
void LevelObjectXNA::Construct(LevelObjectXNA* self)
{
    const RecordsContext& context = RecordsContextInUse();
    Managed::Queue<float>* queue = context.DrawOrderValues();
    // Dequeue removes the value it returns, so each construction uses up one entry while the queue
    // lasts, and the order of construction decides which object gets which modifier. The null test
    // has to come before Count(), and Count() before Dequeue().
    self->DrawOrderModifier = queue != nullptr && queue->Count() > 0 ? queue->Dequeue() : 0.0f;
    self->DrawOrderOverride = -1.0f;
    self->Visible = true;
    self->Color = VorlaEngine::Color(1, 1, 1, 1);
    self->Alpha = 1.0f;
    self->Scale = 1.0f;
    self->ScaleLevelEditor = 1.0f;
    const VorlaEngine::Vector2 size = context.TextureSize(self->TextureID);
    self->Origin = Vector2XNA(size.x, size.y);
    // The half is taken in float and the result cut towards zero, and BoundingRectOffset is not
    // added. With X 10 and width 5 this gives 10 - 2.5 = 7.5, stored as 7, where set_Position with
    // a zero offset gives 8.
    self->BoundingRectangle.x = int32_t(self->position.X - float(self->BoundingRectangle.Width) * 0.5f);
    self->BoundingRectangle.y = int32_t(self->position.Y - float(self->BoundingRectangle.Height) * 0.5f);
}

LevelObjectXNA* LevelObjectXNA::New()
{
    auto* object = reinterpret_cast<LevelObjectXNA*>(Managed::NewObject(Managed::ClassOf<LevelObjectXNA>()));
    // A null from the allocation is passed on to the caller, and in that case no entry leaves the
    // draw-order queue.
    if (object != nullptr)
    {
        Construct(object);
    }
    return object;
}

// Works from the current size and offset. After changing BoundingRectangle's width or height, or
// BoundingRectOffset, call this again, even with the same position, to bring the corner up to
// date.
void LevelObjectXNA::set_Position(Vector2XNA value)
{
    position = value;
    // Only the difference is truncated; the offset is added afterwards as an integer. With X
    // 10.75, width 5 and offset 3, 5 / 2 is 2, 8.75 becomes 8 and x is 11. The cut goes towards
    // zero, so X 1.5 with width 4 gives -0.5 and lands on 0, not -1.
    BoundingRectangle.x = BoundingRectOffset.x + int32_t(value.X - float(BoundingRectangle.Width / 2));
    BoundingRectangle.y = BoundingRectOffset.y + int32_t(value.Y - float(BoundingRectangle.Height / 2));
}

// No camera or scale enters here: the result equals position. The screenPosition field is a copy
// from the last call and goes stale once position changes, so read it through this getter.
Vector2XNA LevelObjectXNA::get_ScreenPosition()
{
    screenPosition = position;
    return screenPosition;
}

// Recomputed from Color on each call, with alpha left out. Between calls the color3 field holds
// the previous result, whatever has happened to Color since.
VorlaEngine::Vector3 LevelObjectXNA::get_Color3()
{
    color3 = VorlaEngine::Vector3(Color.r / 255.0f, Color.g / 255.0f, Color.b / 255.0f);
    return color3;
}

namespace
{
void ConstructDefault(LevelObjectXNA* self)
{
    LevelObjectXNA::Construct(self);
}

using L = LevelObjectXNA;
using Managed::XmlIgnoreAttribute;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// Runs during static initialisation. Each Attribute call marks the field named just before it, so
// a new field must not be slipped in between the two. DrawOrderModifier is marked, which keeps the
// value drawn in Construct out of documents. The position field is registered as private, with
// get_Position and set_Position as its registered access.
Managed::Class* const s_LevelObjectXNA = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelObjectXNA")
                                             .Field<&L::BoundingRectangle>("BoundingRectangle")
                                             .Field<&L::Captured>("Captured")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::Permanent>("Permanent")
                                             .Field<&L::CritterDeadCheck>("CritterDeadCheck")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::TextureID>("TextureID")
                                             .Field<&L::DrawOrder>("DrawOrder")
                                             .Field<&L::DrawOrderModifier>("DrawOrderModifier")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::DrawOrderOverride>("DrawOrderOverride")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::IgnoreTinting>("IgnoreTinting")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::color3>("color3", kPrivate)
                                             .Field<&L::ScheduleRemoval>("ScheduleRemoval")
                                             .Field<&L::IsPhysical>("IsPhysical")
                                             .Field<&L::IsSolidObject>("IsSolidObject")
                                             .Field<&L::IsExplosive>("IsExplosive")
                                             .Field<&L::Activator>("Activator")
                                             .Field<&L::UniqueID>("UniqueID")
                                             .Field<&L::Visible>("Visible")
                                             .Field<&L::HP>("HP")
                                             .Field<&L::Rotatable>("Rotatable")
                                             .Field<&L::Toggleable>("Toggleable")
                                             .Field<&L::EventSubscribed>("EventSubscribed")
                                             .Field<&L::Enabled>("Enabled")
                                             .Field<&L::Colorable>("Colorable")
                                             .Field<&L::ColorIndex>("ColorIndex")
                                             .Field<&L::Color>("Color")
                                             .Field<&L::Alpha>("Alpha")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::SpriteEffects>("SpriteEffects")
                                             .Field<&L::CollisionRules>("CollisionRules")
                                             .Field<&L::PreviousCollisionDepth>("PreviousCollisionDepth")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::AnimationFrame>("AnimationFrame")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::AnimationList>("AnimationList")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::AnimationCurrent>("AnimationCurrent")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::position>("position", kPrivate)
                                             .Field<&L::PositionOffsetLE>("PositionOffsetLE")
                                             .Field<&L::brOffset>("brOffset", kPrivate)
                                             .Field<&L::brReturn>("brReturn", kPrivate)
                                             .Field<&L::BoundingRectOffset>("BoundingRectOffset")
                                             .Field<&L::screenPosition>("screenPosition", kPrivate)
                                             .Field<&L::InitOffsetAmount>("InitOffsetAmount")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::InitOffsetDir>("InitOffsetDir")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::Rotation>("Rotation")
                                             .Field<&L::Scale>("Scale")
                                             .Field<&L::ScaleLevelEditor>("ScaleLevelEditor")
                                             .Field<&L::Origin>("Origin")
                                             .Field<&L::PlayerLastFlicked>("PlayerLastFlicked")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::IsNotFlickable>("IsNotFlickable")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Field<&L::IsDecoyCritter>("IsDecoyCritter")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Constructor<&ConstructDefault>()
                                             .Method<&L::get_Position>("get_Position")
                                             .Method<&L::set_Position>("set_Position")
                                             .Method<&L::get_ScreenPosition>("get_ScreenPosition")
                                             .Method<&L::get_Color3>("get_Color3")
                                             .Register();
} // namespace
} // namespace Game
