/*
 * Implements the state shared by everything placed in a level: how an object is made, positioned,
 * copied, ordered for drawing and described to the managed type system. Creation goes through a
 * registered class, whose parameterless constructor fills the defaults before a kind puts its own
 * tag on the object. Geometry lives in two forms, the float BoundingRect used for placement and
 * the whole-number brContainer exposed as a property, and the setters decide which of the two
 * follows a change. A placed copy takes its geometry first, then an id not used in the level, and
 * only then joins the level's list. The registration at the end fixes which members the serializer
 * stores and lets the by-kind helpers find a kind's own Destroy or Unsubcribe.
 */
#include "Game/SpriteBatch/Records/LevelObject.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
namespace
{
// Draws before a copy gives up on a level whose ids are all taken: with even one id free the chance
// of missing it this often is negligible, and a full level fails in bounded time.
constexpr int32_t kUniqueIdDraws = LevelObject::kUniqueIdBound * 64;

// Searches LevelObject's own method table by registered name, so the text must match the
// registration exactly, including the spelling "Unsubcribe". A name that is not registered gives
// null, which CallKindsForm treats as nothing to run.
const Managed::Method* BaseMethod(std::string_view name)
{
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        // The first match wins. "Clone" is registered twice, so a lookup by name alone could not
        // choose between its two forms; the names looked up here are registered once each.
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Runs the kind's own form of one of LevelObject's parameterless operations.
void CallKindsForm(LevelObject* obj, const Managed::Method* base)
{
    // The lookup goes through the object's actual class, so a kind that has its own form yields a
    // method different from `base`, while a kind without one yields `base` itself.
    const Managed::Method* method = base != nullptr ? Managed::GetVirtualMethod(obj, base) : nullptr;
    // LevelObject's own forms do nothing; only a kind's own form is worth the call.
    if (method != nullptr && method != base)
    {
        Managed::Object* exception = nullptr;
        Managed::Invoke(method, obj, nullptr, 0, &exception);
    }
}
} // namespace

// Sets the defaults common to all kinds. TextureID, position and the two rectangles are read here
// but never assigned a starting value, so origin and BoundingRect follow from whatever the object
// already holds when this runs.
void LevelObject::Construct(LevelObject* self)
{
    self->DrawOrderOverride = -1.0f;
    self->Visible = true;
    self->nullColor = VorlaEngine::Color(0, 0, 0, 0);
    self->Color = VorlaEngine::Color(1, 1, 1, 1);
    self->Alpha = 1.0f;
    self->Scale = 1.0f;
    self->ScaleLevelEditor = 1.0f;
    self->AnimationList = Managed::NewDictionary<Managed::String*, Animation*>();
    // A kind's constructor has to set its own tag after this base constructor has run; in the
    // other order this line would turn the object back into a plain LevelObject of kind None.
    self->SetKind(Managed::ClassOf<LevelObject>(), LevelObjectKind::None);
    const RecordsContext& context = RecordsContextInUse();
    self->origin = context.TextureSize(self->TextureID) * 0.5f;
    const RectXNA size = self->get_BoundingRectangle();
    // Centres the box on the position, with the corner truncated to a whole number: position.x 100
    // and width 33 give 83.5, stored as 83. BoundingRectOffset takes no part here; set_Position is
    // what applies it.
    self->BoundingRect = VorlaEngine::Rect(float(int32_t(self->position.x - float(size.Width) * 0.5f)),
                                           float(int32_t(self->position.y - float(size.Height) * 0.5f)),
                                           float(size.Width), float(size.Height));
    // A random fraction settles the order of objects that share a DrawOrder. It stays strictly
    // between 0 and 1, so objects on neighbouring whole-number layers do not change places: 5 +
    // 0.999 is still below 6 + 0.001. CompareDrawOrder adds it to DrawOrder.
    self->DrawOrderModifier = VorlaEngine::Random::Range(0.001f, 0.999f);
    // Only objects made in play count towards the level's total. The count rises on construction
    // and is separate from ListAllObjects, which the object joins through AppendToCurrentLevel or
    // CloneType.
    Level* const current = context.MakingInPlay() ? context.LevelInPlay() : nullptr;
    if (current != nullptr)
    {
        ++current->TotalObjects;
    }
}

LevelObject* LevelObject::New()
{
    return NewLevelObject(Managed::ClassOf<LevelObject>());
}

// The result is cast without a check, so `klass` must be LevelObject or a kind derived from it.
LevelObject* NewLevelObject(Managed::Class* klass)
{
    Managed::Object* object = Managed::NewObject(klass);
    Managed::Object* exception = nullptr;
    Managed::RunConstructor(object, &exception);
    return reinterpret_cast<LevelObject*>(object);
}

void DestroyByKind(LevelObject* obj)
{
    // The lookup runs once, on the first call, and its result is kept for the rest of the program.
    // LevelObject's methods must be registered by then, as a null found too early would stay and
    // turn each later call into a no-op.
    static const Managed::Method* const destroy = BaseMethod("Destroy");
    CallKindsForm(obj, destroy);
}

void UnsubscribeByKind(LevelObject* obj)
{
    // Kept after the first call in the same way as the lookup in DestroyByKind.
    static const Managed::Method* const unsubscribe = BaseMethod("Unsubcribe");
    CallKindsForm(obj, unsubscribe);
}

// Adds the object as it is: no UniqueID is drawn and TotalObjects does not change, since the
// constructor has already dealt with the count.
void AppendToCurrentLevel(LevelObject* obj)
{
    Level* const current = RecordsContextInUse().LevelInPlay();
    if (current != nullptr)
    {
        current->ListAllObjects->Add(obj);
    }
}

// Type and Kind describe the same thing in two ways and are set together, so that a test on the
// tag and a look at the run-time type agree.
void LevelObject::SetKind(Managed::Class* klass, LevelObjectKind kind)
{
    Type = Managed::GetSystemType(klass);
    Kind = kind;
}

RectXNA LevelObject::get_BoundingRectangle()
{
    // A brContainer width of 0 means "not filled yet". A BoundingRect narrower than one pixel
    // truncates to width 0, so it still counts as empty and is worked out again on the next read.
    if (brContainer.Width == 0 && BoundingRect.m_Width > 0.0f)
    {
        using Extensions::MyExtensions;
        brContainer = RectXNA(
            MyExtensions::TruncateToInt(BoundingRect.m_XMin), MyExtensions::TruncateToInt(BoundingRect.m_YMin),
            MyExtensions::TruncateToInt(BoundingRect.m_Width), MyExtensions::TruncateToInt(BoundingRect.m_Height));
    }
    return brContainer;
}

// Only the size reaches BoundingRect; its corner stays where it was until set_Position centres the
// new size. The x and y of `value` survive in brContainer alone.
void LevelObject::set_BoundingRectangle(RectXNA value)
{
    brContainer = value;
    BoundingRect.m_Width = float(value.Width);
    BoundingRect.m_Height = float(value.Height);
}

// Worked out afresh on every read, so a change to Color shows at once; the color3 member only
// holds the last result.
VorlaEngine::Vector3 LevelObject::get_Color3()
{
    color3 = VorlaEngine::Vector3(Color.r / 255.0f, Color.g / 255.0f, Color.b / 255.0f);
    return color3;
}

void LevelObject::set_Position(VorlaEngine::Vector2 value)
{
    // prevPos takes the position held just before this call, even when the new value is the same,
    // so two equal calls in a row leave prevPos equal to position.
    prevPos = VorlaEngine::Vector3(position.x, position.y, 0.0f);
    position = value;
    // The box is centred from its current size, so the size must be set first. A 40 x 20 box with
    // offset (0, 4) moved to (100, 50) gets its corner at 80 and 50 - 10 + 4 = 44. brContainer is
    // not touched and keeps its earlier corner.
    BoundingRect.m_XMin = value.x - BoundingRect.m_Width * 0.5f + float(BoundingRectOffset.x);
    BoundingRect.m_YMin = value.y - BoundingRect.m_Height * 0.5f + float(BoundingRectOffset.y);
}

// Refreshed from position on every read and cut to whole pixels, so 12.9 becomes 12.
VorlaEngine::Vector2 LevelObject::get_ScreenPosition()
{
    screenPosition = VorlaEngine::Vector2(float(Extensions::MyExtensions::TruncateToInt(position.x)),
                                          float(Extensions::MyExtensions::TruncateToInt(position.y)));
    return screenPosition;
}

VorlaEngine::Vector2 LevelObject::get_Origin()
{
    // An x of 0 alone marks the origin as unset; y is not looked at. Once x is non-zero the value
    // is kept, so a later change of TextureID does not move the pivot unless the origin is set
    // again.
    if (origin.x == 0.0f && Kind == LevelObjectKind::Critter)
    {
        // A critter draws one 64 x 63 cell of its sheet, never the sheet whole: the middle of that
        // cell is its pivot, as for the charred pose.
        origin = VorlaEngine::Vector2(32, 32);
    }
    else if (origin.x == 0.0f && TextureID > 0)
    {
        // The shared set's texture gives the size; without it, the size the bulk load recorded.
        const RecordsContext& context = RecordsContextInUse();
        VorlaEngine::Texture2D* tex = context.Texture(TextureID);
        const VorlaEngine::Vector2 size = tex != nullptr
                                              ? VorlaEngine::Vector2(float(tex->get_width()), float(tex->get_height()))
                                              : context.TextureSize(TextureID);
        origin = size * 0.5f;
    }
    return origin;
}

// Marks the ids in use in a table first, so that each random draw costs one lookup instead of a
// walk through the list.
int32_t LevelObject::FreeUniqueId(Managed::List<LevelObject*>* objects, const LevelObject* skip)
{
    std::vector<bool> taken(size_t(kUniqueIdBound), false);
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        const LevelObject* other = (*objects)[i];
        // Ids outside 0 to 8095 would index past the table. They can be passed over because no
        // draw can produce them. `skip` lets an object that is already in the list ignore its own
        // id.
        if (other != nullptr && other != skip && other->UniqueID >= 0 && other->UniqueID < kUniqueIdBound)
        {
            taken[size_t(other->UniqueID)] = true;
        }
    }
    // The limit is 8096 * 64 = 518144 draws. With a single id free, each draw hits it with a
    // chance of 1 in 8095, which makes about 64 hits expected and a complete miss vanishingly
    // rare.
    for (int32_t draw = 0; draw < kUniqueIdDraws; ++draw)
    {
        const int32_t id = VorlaEngine::Random::RandomRangeInt(1, kUniqueIdBound);
        if (!taken[size_t(id)])
        {
            return id;
        }
    }
    // Draws start at 1, so 0 cannot be mistaken for a real id.
    return 0;
}

void LevelObject::CloneType(LevelObject* tempObj, Level* level)
{
    // The box is copied before set_Position because that call centres the box from its width and
    // height. It then recomputes the corner with the copy's own BoundingRectOffset, which is not
    // among the members copied here.
    tempObj->BoundingRect = BoundingRect;
    tempObj->TextureID = TextureID;
    tempObj->set_Position(position);
    tempObj->Rotation = Rotation;
    tempObj->Scale = Scale;
    // Reading through get_Origin works out an origin that is still unset, and also stores it on
    // the source object.
    tempObj->set_Origin(get_Origin());
    tempObj->ColorIndex = ColorIndex;
    // The copy is not in the list yet, so there is nothing to skip.
    const int32_t id = FreeUniqueId(level->ListAllObjects);
    if (id != 0)
    {
        // The id is set before the copy is added, so the list does not hold it under an old id
        // that another object may share.
        tempObj->UniqueID = id;
        level->ListAllObjects->Add(tempObj);
        return;
    }
    // Reached with the placement members already copied, but the level's list is unchanged and the
    // copy keeps the UniqueID it came with.
    const std::string message = "level \"" + Managed::ToUtf8(level->Name) + "\" has no free object id left for a copy";
    Managed::RaiseInvalidOperation(message.c_str());
}

// Undoes the scale to get the frame size in texture pixels: a box 64 wide at Scale 2 gives a frame
// 32 wide. Only width and height are written; the frame's corner stays as it was.
void LevelObject::GenerateAnimFrames()
{
    AnimationFrame.m_Width = float(int32_t(BoundingRect.m_Width * (1.0f / Scale)));
    AnimationFrame.m_Height = float(int32_t(BoundingRect.m_Height * (1.0f / Scale)));
}

namespace
{
// Truncation toward zero that stays defined for values no whole number holds (NaN gives 0).
int32_t Whole(float value)
{
    // NaN is the one value that differs from itself.
    if (!(value == value))
    {
        return 0;
    }
    // Floats just below 2^31 are 128 apart, and 2147483520 is the last of them. Everything from
    // there up, infinity included, becomes INT32_MAX, because converting a float that does not fit
    // an int32_t is undefined in C++.
    if (value >= 2147483520.0f)
    {
        return INT32_MAX;
    }
    // -2^31 is exact both as a float and as INT32_MIN, so this end needs no margin.
    if (value <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return int32_t(value);
}
} // namespace

// Swaps width and height around the truncated position. A 40 x 20 box at (100.7, 50) becomes 20 x
// 40 with its corner at (90, 30). brContainer keeps the old shape until PrepBoundingRectangle or
// set_BoundingRectangle replaces it.
void LevelObject::RotateBoundingBox()
{
    const float width = BoundingRect.m_Height;
    const float height = BoundingRect.m_Width;
    const float tx = float(Whole(position.x));
    const float ty = float(Whole(position.y));
    BoundingRect = VorlaEngine::Rect(tx - width / 2.0f, ty - height / 2.0f, width, height);
    // Both arguments are read before the assignment, so no temporary is needed. An offset of (3,
    // 5) becomes (-5, 3), and four turns bring it back. It enters the box at the next
    // set_Position.
    BoundingRectOffset = Point(-BoundingRectOffset.y, BoundingRectOffset.x);
}

void LevelObject::PrepBoundingRectangle()
{
    // Overwrites brContainer even when it is already filled, unlike get_BoundingRectangle, so this
    // is the way to bring it up to date after BoundingRect has changed.
    brContainer = RectXNA(Whole(BoundingRect.m_XMin), Whole(BoundingRect.m_YMin), Whole(BoundingRect.m_Width),
                          Whole(BoundingRect.m_Height));
    // Copying the truncated size back makes both forms agree on it: a width of 33.9 becomes 33 in
    // each, while an m_XMin of 10.7 stays 10.7 here and is 10 in brContainer.
    BoundingRect.m_Width = float(brContainer.Width);
    BoundingRect.m_Height = float(brContainer.Height);
}

// Gives one consistent order for any pair of sums, which a sort relies on. Objects on DrawOrder 5
// with modifiers 0.25 and 0.75 compare as 5.25 and 5.75, so the first comes out lower.
int32_t LevelObject::CompareDrawOrder(LevelObject* l1, LevelObject* l2)
{
    const float a = l1->DrawOrder + l1->DrawOrderModifier;
    const float b = l2->DrawOrder + l2->DrawOrderModifier;
    if (a < b)
    {
        return -1;
    }
    if (a > b)
    {
        return 1;
    }
    if (a == b)
    {
        return 0;
    }
    // At least one NaN: NaN sorts below every number and equals another NaN.
    const bool aNaN = !(a == a);
    // With a NaN on either side, all three comparisons above are false, so it has to be detected
    // separately. Without this step a NaN would have no fixed place in the order.
    const bool bNaN = !(b == b);
    return aNaN == bNaN ? 0 : (aNaN ? -1 : 1);
}

namespace
{
using L = LevelObject;
using Managed::XmlIgnoreAttribute;

// Flags for the enum members registered below: public, and literal as enum constants are.
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

// Registers the enum type without member names, in contrast to CollisionRules below; the Kind
// field is left out of stored files.
Managed::Class* const s_LevelObjectKind =
    Managed::ClassBuilder<LevelObjectKind>(kGameImage, "Game", "LevelObjectKind").Register();

// StaticField takes the address of each value, so they need storage that outlives the
// registration. The order has to match the indexes used below.
CollisionRules s_Rules[] = {CollisionRules::Solid,    CollisionRules::Intangible, CollisionRules::Spring,
                            CollisionRules::Spikes,   CollisionRules::Critter,    CollisionRules::Buzzsaw,
                            CollisionRules::Oildrum,  CollisionRules::Prison,     CollisionRules::Zapping,
                            CollisionRules::StopBlock};

// Each name is tied to its value only by the index into s_Rules. A new rule needs an entry in both
// places, and a shifted index would give a name the wrong value.
Managed::Class* const s_CollisionRules = Managed::ClassBuilder<CollisionRules>(kGameImage, "Game", "CollisionRules")
                                             .StaticField<CollisionRules>("Solid", &s_Rules[0], kMember)
                                             .StaticField<CollisionRules>("Intangible", &s_Rules[1], kMember)
                                             .StaticField<CollisionRules>("Spring", &s_Rules[2], kMember)
                                             .StaticField<CollisionRules>("Spikes", &s_Rules[3], kMember)
                                             .StaticField<CollisionRules>("Critter", &s_Rules[4], kMember)
                                             .StaticField<CollisionRules>("Buzzsaw", &s_Rules[5], kMember)
                                             .StaticField<CollisionRules>("Oildrum", &s_Rules[6], kMember)
                                             .StaticField<CollisionRules>("Prison", &s_Rules[7], kMember)
                                             .StaticField<CollisionRules>("Zapping", &s_Rules[8], kMember)
                                             .StaticField<CollisionRules>("StopBlock", &s_Rules[9], kMember)
                                             .Register();

// An attribute applies to the field or method registered just before it, so a line inserted
// between the two changes what is stored. The order of the public fields is the order in the level
// file, and moving one changes the format. The private position and origin reach the file through
// their getters marked XmlElementAttribute, with BoundingRectangle ahead of Position so that a
// read has the size when it centres the box. The virtual methods are likewise listed in slot
// order, and the casts select between the two Clone overloads.
Managed::Class* const s_LevelObject = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelObject")
                                          .Field<&L::brContainer>("brContainer", Managed::kFieldPrivate)
                                          .Field<&L::BoundingRect>("BoundingRect")
                                          .Attribute<XmlIgnoreAttribute>()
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
                                          .Field<&L::color3>("color3", Managed::kFieldPrivate)
                                          .Field<&L::Type>("Type")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::Kind>("Kind")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::ScheduleRemoval>("ScheduleRemoval")
                                          .Field<&L::Activator>("Activator")
                                          .Field<&L::UniqueID>("UniqueID")
                                          .Field<&L::IsPhysical>("IsPhysical")
                                          .Field<&L::IsSolidObject>("IsSolidObject")
                                          .Field<&L::IsExplosive>("IsExplosive")
                                          .Field<&L::Visible>("Visible")
                                          .Field<&L::HP>("HP")
                                          .Field<&L::Rotatable>("Rotatable")
                                          .Field<&L::Toggleable>("Toggleable")
                                          .Field<&L::EventSubscribed>("EventSubscribed")
                                          .Field<&L::Enabled>("Enabled")
                                          .Field<&L::Colorable>("Colorable")
                                          .Field<&L::ColorIndex>("ColorIndex")
                                          .Field<&L::nullColor>("nullColor", Managed::kFieldPrivate)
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
                                          .Field<&L::position>("position", Managed::kFieldPrivate)
                                          .Field<&L::prevPos>("prevPos")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::PositionOffsetLE>("PositionOffsetLE")
                                          .Field<&L::brOffset>("brOffset", Managed::kFieldPrivate)
                                          .Field<&L::brReturn>("brReturn", Managed::kFieldPrivate)
                                          .Field<&L::BoundingRectOffset>("BoundingRectOffset")
                                          .Field<&L::screenPosition>("screenPosition", Managed::kFieldPrivate)
                                          .Field<&L::InitOffsetAmount>("InitOffsetAmount")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::InitOffsetDir>("InitOffsetDir")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::Rotation>("Rotation")
                                          .Field<&L::Scale>("Scale")
                                          .Field<&L::ScaleLevelEditor>("ScaleLevelEditor")
                                          .Field<&L::origin>("origin", Managed::kFieldPrivate)
                                          .Field<&L::PlayerLastFlicked>("PlayerLastFlicked")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::IsNotFlickable>("IsNotFlickable")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::IsDecoyCritter>("IsDecoyCritter")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&L::IsModern>("IsModern")
                                          .Constructor<&L::Construct>()
                                          .Method<&L::get_BoundingRectangle>("get_BoundingRectangle")
                                          .Attribute<Managed::XmlElementAttribute>()
                                          .Method<&L::set_BoundingRectangle>("set_BoundingRectangle")
                                          .Method<&L::get_Position>("get_Position")
                                          .Attribute<Managed::XmlElementAttribute>()
                                          .Method<&L::set_Position>("set_Position")
                                          .Method<&L::get_Origin>("get_Origin")
                                          .Attribute<Managed::XmlElementAttribute>()
                                          .Method<&L::set_Origin>("set_Origin")
                                          .Method<&L::get_Color3>("get_Color3")
                                          .Method<&L::get_ScreenPosition>("get_ScreenPosition")
                                          .VirtualMethod<static_cast<LevelObject* (L::*)()>(&L::Clone)>("Clone")
                                          .VirtualMethod<static_cast<LevelObject* (L::*)(Level*)>(&L::Clone)>("Clone")
                                          .VirtualMethod<&L::Update>("Update")
                                          .VirtualMethod<&L::LegacyActivate>("LegacyActivate")
                                          .VirtualMethod<&L::Unsubcribe>("Unsubcribe")
                                          .VirtualMethod<&L::Destroy>("Destroy")
                                          .Method<&L::CloneType>("CloneType")
                                          .Method<&L::GenerateAnimFrames>("GenerateAnimFrames")
                                          .Method<&L::RotateBoundingBox>("RotateBoundingBox")
                                          .Method<&L::PrepBoundingRectangle>("PrepBoundingRectangle")
                                          .Register();
} // namespace
} // namespace Game
