/*
 * Registers the critter as a managed class on top of LevelObject and creates its instances. New
 * allocates by run-time class and hands the object to Construct, which is also the registered
 * constructor.
 */
#include "Game/SpriteBatch/Critter.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/AudioSource.h"

namespace Game
{
void Critter::Construct(Critter* self)
{
    // The base part is built first, so the kind set below it is the one a new critter ends up
    // with.
    LevelObject::Construct(self);
    // The kind tag waits for the simulation's kinds; the run-time type already names the critter.
    self->SetKind(Managed::ClassOf<Critter>(), LevelObjectKind::None);
}

Critter* Critter::New()
{
    auto* critter = reinterpret_cast<Critter*>(Managed::NewObject(Managed::ClassOf<Critter>()));
    if (critter != nullptr)
    {
        Construct(critter);
    }
    return critter;
}

namespace
{
// The XmlIgnore attribute belongs to Vocalization: a live audio source must stay out of the
// serialized level.
Managed::Class* const s_Critter = Managed::ClassBuilder<Critter>(kGameImage, "Game", "Critter")
                                      .Parent<LevelObject>()
                                      .Field<&Critter::Vocalization>("Vocalization")
                                      .Attribute<Managed::XmlIgnoreAttribute>()
                                      .Constructor<&Critter::Construct>()
                                      .Register();
} // namespace
} // namespace Game
