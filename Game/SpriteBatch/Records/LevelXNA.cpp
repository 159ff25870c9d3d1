/*
 * Sets the defaults of the older level record and registers its fields and two constructors with
 * the managed class system. Both constructors share one set of defaults; the second adds a ruleset
 * type on top. New() allocates and uses the plain form, so a caller who wants a certain ruleset
 * type sets it afterwards or uses the other constructor.
 */
#include "Game/SpriteBatch/Records/LevelXNA.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObjectXNA.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

namespace Game
{
// Sets only the members whose default is given here. RulesetType, LevelStyle, the target and
// elevator pointers and the remaining members keep what the allocated object already holds.
void LevelXNA::Construct(LevelXNA* self)
{
    self->testTimer = -1.0f;
    self->Name = Managed::NewString(kDefaultName);
    // Each level gets a list of its own, empty at first. Running Construct again on a filled level
    // replaces the list and so drops its objects from the level.
    self->ListAllObjects = Managed::NewList<LevelObjectXNA*>();
    self->ccGRAVITY = 900.0f;
    self->MP_TargetPlayer1 = -1;
    self->MP_TargetPlayer2 = -1;
    self->MP_Elevator1 = -1;
    self->MP_Elevator2 = -1;
    // Takes the rectangle from Level, so a change to that default reaches both forms of the level.
    self->rectOutOfBounds = Level::DefaultOutOfBounds();
}

void LevelXNA::Construct(LevelXNA* self, Game::RulesetType type)
{
    Construct(self);
    self->RulesetType = type;
}

LevelXNA* LevelXNA::New()
{
    auto* level = reinterpret_cast<LevelXNA*>(Managed::NewObject(Managed::ClassOf<LevelXNA>()));
    // When the allocation gives null, Construct is skipped, since it writes through the pointer at
    // once, and the caller receives the null.
    if (level != nullptr)
    {
        Construct(level);
    }
    return level;
}

namespace
{
// Construct is overloaded, so its bare name would be ambiguous as a template argument below. This
// forwarder and the next give each overload a name of its own.
void ConstructDefault(LevelXNA* self)
{
    LevelXNA::Construct(self);
}

void ConstructWithType(LevelXNA* self, RulesetType type)
{
    LevelXNA::Construct(self, type);
}

using L = LevelXNA;
using Managed::XmlIgnoreAttribute;

// The attribute after a field keeps that field out of the XML form. Ruleset is marked but
// RulesetType is not, so the ruleset is stored as its type and not as an object. The mark on
// rectOutOfBounds leaves its value to the constructor.
Managed::Class* const s_LevelXNA = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelXNA")
                                       .Field<&L::testVar>("testVar")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::testBool>("testBool")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::testTimer>("testTimer")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::InternalTimer>("InternalTimer")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::SpecialLevel>("SpecialLevel")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::TotalObjects>("TotalObjects")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::BossLevel>("BossLevel")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::Ruleset>("Ruleset")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::RulesetType>("RulesetType")
                                       .Field<&L::Name>("Name")
                                       .Field<&L::LevelStyle>("LevelStyle")
                                       .Field<&L::ListAllObjects>("ListAllObjects")
                                       .Field<&L::ccGRAVITY>("ccGRAVITY")
                                       .Field<&L::TargetPlayer1>("TargetPlayer1")
                                       .Field<&L::TargetPlayer2>("TargetPlayer2")
                                       .Field<&L::Elevator1>("Elevator1")
                                       .Field<&L::Elevator2>("Elevator2")
                                       .Field<&L::MP_TargetPlayer1>("MP_TargetPlayer1")
                                       .Field<&L::MP_TargetPlayer2>("MP_TargetPlayer2")
                                       .Field<&L::MP_Elevator1>("MP_Elevator1")
                                       .Field<&L::MP_Elevator2>("MP_Elevator2")
                                       .Field<&L::rectOutOfBounds>("rectOutOfBounds")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&L::Emitter>("Emitter")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Constructor<&ConstructDefault>()
                                       .Constructor<&ConstructWithType>()
                                       .Register();
} // namespace
} // namespace Game
