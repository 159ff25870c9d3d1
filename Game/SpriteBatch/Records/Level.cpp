/*
 * Builds, registers, stores, reads and copies levels. The managed class table registered here is
 * what the XML serializer works from when a level is written, read or cloned. Reading goes through
 * three stages: the raw XML is checked for values out of range, the serializer builds the objects,
 * and each object's collision rule is then normalised. Cloning takes the same serializer route
 * without the checks or the normalising. The records context in use supplies the screen areas, the
 * stored kinds, the level in play and the last normalising step.
 */
#include "Game/SpriteBatch/Records/Level.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace Game
{
// Fills in only the members whose defaults are set here; the others stay as the allocation left
// them. The constructor registered for the class table also ends here, so a default changed in
// this place reaches levels made through that table as well as those from New.
void Level::Construct(Level* self)
{
    // Comes first, so the kinds a level can store are registered before this level has a list to
    // fill. It runs for each level constructed, not once.
    RegisterStoredKinds();
    self->testTimer = -1.0f;
    self->Name = Managed::NewString(kDefaultName);
    self->ListAllObjects = Managed::NewList<LevelObject*>();
    self->ccGRAVITY = 900.0f;
    self->MP_TargetPlayer1 = -1;
    self->MP_TargetPlayer2 = -1;
    self->MP_Elevator1 = -1;
    self->MP_Elevator2 = -1;
    self->rectOutOfBounds = DefaultOutOfBounds();
}

// Gives a rectangle twice the screen's size, centred on the title-safe area. With a 1280 by 720
// screen and a safe area of the same size at the origin, the size is 2560 by 1440, the centre is
// (640, 360) and the top left corner is (-640, -360).
VorlaEngine::Rect Level::DefaultOutOfBounds()
{
    const RecordsContext& context = RecordsContextInUse();
    const VorlaEngine::Rect screen = context.ScreenArea();
    const VorlaEngine::Rect safe = context.TitleSafeArea();
    // The size is cut to whole pixels before it is halved for the corner, and the corner is cut
    // again below, so all four values are whole numbers. The casts truncate towards zero, not
    // down, which matters for a negative corner.
    const float width = float(int32_t(screen.m_Width * 2.0f));
    const float height = float(int32_t(screen.m_Height * 2.0f));
    const float centreX = safe.m_XMin + safe.m_Width * 0.5f;
    const float centreY = safe.m_YMin + safe.m_Height * 0.5f;
    return VorlaEngine::Rect(float(int32_t(centreX - width * 0.5f)), float(int32_t(centreY - height * 0.5f)), width,
                             height);
}

void Level::Construct(Level* self, Game::RulesetType type)
{
    // The default form must run before the ruleset is stored, as it sets up the list, the name and
    // the bounds that this form does not touch.
    Construct(self);
    self->RulesetType = type;
}

Level* Level::New()
{
    auto* level = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
    // A null allocation is passed on to the caller unconstructed, so Construct can rely on a valid
    // object.
    if (level != nullptr)
    {
        Construct(level);
    }
    return level;
}

namespace
{
// The class builder is given the addresses of these values, so they need static storage and must
// be defined above the registrations that use them.
RulesetType s_Singleplayer = RulesetType::Singleplayer;
RulesetType s_Multiplayer = RulesetType::Multiplayer;

constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_RulesetType = Managed::ClassBuilder<RulesetType>(kGameImage, "Game", "RulesetType")
                                          .StaticField<RulesetType>("Singleplayer", &s_Singleplayer, kMember)
                                          .StaticField<RulesetType>("Multiplayer", &s_Multiplayer, kMember)
                                          .Register();

// The registration below pairs names with these entries by index, so reordering or inserting a
// style here means changing the indices there too; otherwise a name would stand for another style.
LevelStyle s_Styles[] = {LevelStyle::Swamp, LevelStyle::Desert, LevelStyle::Tropics, LevelStyle::Autumn,
                         LevelStyle::Snowy, LevelStyle::Storm,  LevelStyle::Debug,   LevelStyle::Forest};

Managed::Class* const s_LevelStyle = Managed::ClassBuilder<LevelStyle>(kGameImage, "Game", "LevelStyle")
                                         .StaticField<LevelStyle>("Swamp", &s_Styles[0], kMember)
                                         .StaticField<LevelStyle>("Desert", &s_Styles[1], kMember)
                                         .StaticField<LevelStyle>("Tropics", &s_Styles[2], kMember)
                                         .StaticField<LevelStyle>("Autumn", &s_Styles[3], kMember)
                                         .StaticField<LevelStyle>("Snowy", &s_Styles[4], kMember)
                                         .StaticField<LevelStyle>("Storm", &s_Styles[5], kMember)
                                         .StaticField<LevelStyle>("Debug", &s_Styles[6], kMember)
                                         .StaticField<LevelStyle>("Forest", &s_Styles[7], kMember)
                                         .Register();

// Construct is overloaded, so its bare address is ambiguous as a template argument. This wrapper
// and the next each give the builder one function with one signature.
void ConstructDefault(Level* self)
{
    Level::Construct(self);
}

void ConstructWithType(Level* self, RulesetType type)
{
    Level::Construct(self, type);
}

using Managed::XmlIgnoreAttribute;

// An Attribute call marks the field named just before it, so a new field must not be put between a
// field and its XmlIgnoreAttribute. Members left unmarked, such as Name and ListAllObjects, are
// the ones that go into the level's document.
Managed::Class* const s_Level = Managed::ClassBuilder<Level>(kGameImage, "Game", "Level")
                                    .Field<&Level::DateModified>("DateModified")
                                    .Field<&Level::WorkshopItem>("WorkshopItem")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::testVar>("testVar")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::testBool>("testBool")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::testTimer>("testTimer")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::InternalTimer>("InternalTimer")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::SpecialLevel>("SpecialLevel")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::TotalObjects>("TotalObjects")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::BossLevel>("BossLevel")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::Ruleset>("Ruleset")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::RulesetType>("RulesetType")
                                    .Field<&Level::Name>("Name")
                                    .Field<&Level::LevelStyle>("LevelStyle")
                                    .Field<&Level::ListAllObjects>("ListAllObjects")
                                    .Field<&Level::ccGRAVITY>("ccGRAVITY")
                                    .Field<&Level::TargetPlayer1>("TargetPlayer1")
                                    .Field<&Level::TargetPlayer2>("TargetPlayer2")
                                    .Field<&Level::Elevator1>("Elevator1")
                                    .Field<&Level::Elevator2>("Elevator2")
                                    .Field<&Level::MP_TargetPlayer1>("MP_TargetPlayer1")
                                    .Field<&Level::MP_TargetPlayer2>("MP_TargetPlayer2")
                                    .Field<&Level::MP_Elevator1>("MP_Elevator1")
                                    .Field<&Level::MP_Elevator2>("MP_Elevator2")
                                    .Field<&Level::rectOutOfBounds>("rectOutOfBounds")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::Emitter>("Emitter")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::IsFromLevelEditor>("IsFromLevelEditor")
                                    .Attribute<XmlIgnoreAttribute>()
                                    .Field<&Level::Rules>("Rules", Managed::kFieldPrivate)
                                    .Constructor<&ConstructDefault>()
                                    .Constructor<&ConstructWithType>()
                                    .Method<&Level::Clone>("Clone")
                                    .Register();
} // namespace

namespace
{
// The texture arrays the content loading sizes, and the palette's entries.
constexpr int32_t kTextureSlots = 128;
constexpr int32_t kPaletteEntries = 10;

[[noreturn]] void Refuse(const pugi::xml_node& element, const std::string& text, const std::string& reason)
{
    const ptrdiff_t offset = element.offset_debug();
    int32_t line = 1;
    for (ptrdiff_t i = 0; i < offset && i < ptrdiff_t(text.size()); ++i)
    {
        line += text[size_t(i)] == '\n' ? 1 : 0;
    }
    const std::string message =
        "The level file is refused at line " + std::to_string(line) + ", element " + element.name() + ": " + reason;
    Managed::RaiseInvalidOperation(message.c_str());
}

bool ParseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // strtod leaves the end at the start when it finds no number, so empty text and words count as
    // not numeric. A number followed by other characters still counts, with the leading part as
    // its value.
    return end != text;
}

// Matches the exact, case-sensitive spellings XML Schema uses for numbers that are not finite.
bool IsNonFiniteText(std::string_view text)
{
    return text == "NaN" || text == "INF" || text == "-INF";
}

struct LevelChecker
{
    const pugi::xml_document& document;
    const std::string& text;

    // Walks the whole tree depth first and applies each rule by element name alone, wherever the
    // element sits. An element that holds only other elements has empty text, so it passes the
    // numeric tests and is judged through its children.
    void CheckLeaves(const pugi::xml_node& element) const
    {
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        {
            if (child.type() != pugi::node_element)
            {
                continue;
            }
            const std::string_view name = child.name();
            const char* value = child.child_value();
            if (IsNonFiniteText(value))
            {
                Refuse(child, text, "the number is not finite");
            }
            double number = 0;
            const bool numeric = ParseNumber(value, number);
            // The upper bound is exclusive: 127 is accepted, while 128 and -1 are refused. Text
            // that is not a number is left for the serializer to judge.
            if (name == "TextureID" && numeric && (number < 0 || number >= kTextureSlots))
            {
                Refuse(child, text, "the texture id is outside the texture arrays");
            }
            if (name == "ColorIndex" && numeric && (number < 0 || number >= kPaletteEntries))
            {
                Refuse(child, text, "the colour index is outside the palette");
            }
            // A scale of 0 is refused, unlike the sizes below, where 0 is accepted and only
            // negative numbers are refused.
            if ((name == "Scale" || name == "ScaleLevelEditor") && numeric && number <= 0)
            {
                Refuse(child, text, "the scale is not above 0");
            }
            if ((name == "Width" || name == "Height" || name == "width" || name == "height") && numeric && number < 0)
            {
                Refuse(child, text, "the size is negative");
            }
            CheckLeaves(child);
        }
    }

    // Counts the objects before any values are checked, and refuses at the first entry past the
    // limit. If the root or the list is absent, pugixml yields empty nodes, both passes find
    // nothing, and the outcome is left to the deserializer.
    void Check() const
    {
        const pugi::xml_node root = document.child("Level");
        const pugi::xml_node list = root.child("ListAllObjects");
        int32_t count = 0;
        for (pugi::xml_node entry = list.child("LevelObject"); entry; entry = entry.next_sibling("LevelObject"))
        {
            if (++count > Level::kMaxObjects)
            {
                Refuse(entry, text, "the level holds more than " + std::to_string(Level::kMaxObjects) + " objects");
            }
        }
        CheckLeaves(root);
    }
};

// The rule a kind's own parameterless form gives it.
CollisionRules DefaultRules(LevelObject* object)
{
    // The probe is no object made during play, so the level in play does not count it, and it leaves
    // the session's events its constructor joined (a critter's joins the flick event), or every read
    // would leave a handler called at every flick.
    Level* const current = RecordsContextInUse().LevelInPlay();
    const int32_t counted = current != nullptr ? current->TotalObjects : 0;
    LevelObject* const probe = NewLevelObject(Managed::GetObjectClass(object));
    const CollisionRules rules = probe->CollisionRules;
    UnsubscribeByKind(probe);
    if (current != nullptr)
    {
        current->TotalObjects = counted;
    }
    return rules;
}

// Spring, Buzzsaw and Zapping rules are kept only on an object of the matching kind. A Buzzsaw
// object stored with the Spring rule, for example, gets the rule its own class constructs with.
// Other rules are left as read, and the context then does its own normalising on every object
// passed in.
void Normalise(LevelObject* object)
{
    const CollisionRules rules = object->CollisionRules;
    const bool ownRule = (rules == CollisionRules::Spring && object->Kind == LevelObjectKind::Spring) ||
                         (rules == CollisionRules::Buzzsaw && object->Kind == LevelObjectKind::Buzzsaw) ||
                         (rules == CollisionRules::Zapping && object->Kind == LevelObjectKind::Zapper);
    if ((rules == CollisionRules::Spring || rules == CollisionRules::Buzzsaw || rules == CollisionRules::Zapping) &&
        !ownRule)
    {
        object->CollisionRules = DefaultRules(object);
    }
    RecordsContextInUse().NormaliseStoredObject(object);
}
} // namespace

void Level::RegisterStoredKinds()
{
    RecordsContextInUse().RegisterStoredKinds();
}

std::string Level::WriteText()
{
    return Managed::XmlSerialize(Managed::ClassOf<Level>(), this);
}

// The checks run on the text first, so a value they refuse raises an error before any level object
// is built. Text over the byte limit, or text pugixml cannot parse, skips them and goes straight
// to the deserializer, which is given the same limits.
Level* Level::ReadText(std::string_view text)
{
    const Managed::XmlLimits limits;
    if (text.size() <= limits.maxBytes)
    {
        // Refuse counts lines in this copy, so it has to outlive the check. load_buffer parses a
        // buffer of its own and leaves the copy unchanged.
        const std::string copy(text);
        pugi::xml_document document;
        // Entities and DTDs are the serializer's to refuse; a document it reads is parsed the same way.
        if (document.load_buffer(copy.data(), copy.size(), pugi::parse_default & ~pugi::parse_escapes))
        {
            LevelChecker{document, copy}.Check();
        }
    }
    auto* level = reinterpret_cast<Level*>(Managed::XmlDeserialize(Managed::ClassOf<Level>(), text, limits));
    // A nil root or object list reads as null: refused as the checks refuse, not handed on.
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        Managed::RaiseInvalidOperation(level == nullptr ? "The level file is refused: it holds no level"
                                                        : "The level file is refused, element ListAllObjects: the "
                                                          "object list is nil");
    }
    Managed::List<LevelObject*>* list = level->ListAllObjects;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        // Null entries stay in the list, so code that walks a level's objects has to test for
        // them, as ShiftObjects and Clone do.
        if ((*list)[i] != nullptr)
        {
            Normalise((*list)[i]);
        }
    }
    return level;
}

Level* Level::Clone()
{
    // The copy is made from this level's own document, so the checks for outside files are not run on it.
    auto* copy = reinterpret_cast<Level*>(Managed::XmlCopy(Managed::ClassOf<Level>(), this));
    Managed::List<LevelObject*>* list = copy->ListAllObjects;
    // Goes backwards because RemoveAt moves later entries down. Going forwards, removing a stop
    // block at index 1 would bring the next entry to index 1 and the loop would step over it. Null
    // entries count as kind None and are kept.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
    {
        const LevelObject* object = (*list)[i];
        const LevelObjectKind kind = object != nullptr ? object->Kind : LevelObjectKind::None;
        if (kind == LevelObjectKind::StopBlock || kind == LevelObjectKind::ElevatorDoor ||
            kind == LevelObjectKind::ElevatorRope)
        {
            list->RemoveAt(i);
        }
    }
    return copy;
}

// Half the screen height beyond 720, as a downward offset: a height of 800 gives (0, 40). At 720
// or less the result is zero and the context's snapping is not called.
VorlaEngine::Vector2 Level::ScreenOffset()
{
    const RecordsContext& context = RecordsContextInUse();
    VorlaEngine::Vector2 offset(0.0f, (context.ScreenArea().m_Height - 720.0f) * 0.5f);
    if (offset.y <= 0.0f)
    {
        return VorlaEngine::Vector2(0.0f, 0.0f);
    }
    context.SnapScreenOffset(offset);
    return offset;
}

// The sign scales the offset, so 1 moves the objects one way and -1 moves them back by the same
// amount, provided the screen height has not changed in between. The offset is worked out once and
// shared by all objects.
void Level::ShiftObjects(float sign)
{
    const VorlaEngine::Vector2 offset = ScreenOffset() * sign;
    for (int32_t i = 0; i < ListAllObjects->Count(); ++i)
    {
        LevelObject* object = (*ListAllObjects)[i];
        if (object != nullptr)
        {
            object->set_Position(object->get_Position() + offset);
        }
    }
}
} // namespace Game
