/*
 * Sets the base object's type and kind, keeps its rectangle centred on its position, and registers
 * it with the managed class system. There the position accessors carry the element attribute,
 * while the public fields are marked ignored.
 */
#include "Game/SpriteBatch/LevelObject.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

namespace Game
{
void LevelObject::Construct(LevelObject* self)
{
    self->SetKind(Managed::ClassOf<LevelObject>(), LevelObjectKind::None);
}

void LevelObject::SetKind(Managed::Class* klass, LevelObjectKind kind)
{
    Type = Managed::GetSystemType(klass);
    Kind = kind;
}

void LevelObject::set_Position(VorlaEngine::Vector2 value)
{
    position = value;
    // Reads the current size, so width and height must be set first: width 40 at x 100 gives a
    // left edge of 80, and a later width change moves nothing until the position is set again.
    BoundingRect.m_XMin = value.x - BoundingRect.m_Width * 0.5f;
    BoundingRect.m_YMin = value.y - BoundingRect.m_Height * 0.5f;
}

namespace
{
using L = LevelObject;

// Statics in one file initialize top to bottom, so the enum's class is registered before
// LevelObject's Kind field refers to it.
Managed::Class* const s_LevelObjectKind =
    Managed::ClassBuilder<LevelObjectKind>(kGameImage, "Game", "LevelObjectKind").Register();

Managed::Class* const s_LevelObject = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelObject")
                                          .Field<&L::BoundingRect>("BoundingRect")
                                          .Attribute<Managed::XmlIgnoreAttribute>()
                                          .Field<&L::Type>("Type")
                                          .Attribute<Managed::XmlIgnoreAttribute>()
                                          .Field<&L::Kind>("Kind")
                                          .Attribute<Managed::XmlIgnoreAttribute>()
                                          .Field<&L::position>("position", Managed::kFieldPrivate)
                                          .Constructor<&L::Construct>()
                                          .Method<&L::get_Position>("get_Position")
                                          .Attribute<Managed::XmlElementAttribute>()
                                          .Method<&L::set_Position>("set_Position")
                                          .Register();
} // namespace
} // namespace Game
