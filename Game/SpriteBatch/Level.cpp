/*
 * Creates levels with their default state and describes the Level class to the managed side.
 * Level::New allocates and then calls Construct, while the registered constructors reach the same
 * Construct functions through two small wrappers. The registration also settles what the level
 * file holds and in which order.
 */
#include "Game/SpriteBatch/Level.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

namespace Game
{
// Sets only the name, the object list and the bounds; other members keep what the allocation gave
// them. The shell's screen and title-safe areas must already hold their values, as they are read
// once here.
void Level::Construct(Level* self)
{
    self->Name = Managed::NewString(kDefaultName);
    self->ListAllObjects = Managed::NewList<LevelObject*>();
    const VorlaEngine::Rect& screen = MKMain::SCREENAREA;
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    // The casts drop the fraction, towards zero. With a 1280 by 720 screen and a safe area at (64,
    // 36) of 1152 by 648, the size is 2560 by 1440, the centre (640, 360) and the corner (-640,
    // -360).
    const float width = float(int32_t(screen.m_Width * 2.0f));
    const float height = float(int32_t(screen.m_Height * 2.0f));
    const float centreX = safe.m_XMin + safe.m_Width * 0.5f;
    const float centreY = safe.m_YMin + safe.m_Height * 0.5f;
    self->rectOutOfBounds = VorlaEngine::Rect(float(int32_t(centreX - width * 0.5f)),
                                              float(int32_t(centreY - height * 0.5f)), width, height);
}

void Level::Construct(Level* self, Game::RulesetType type)
{
    // Goes first, so that the typed form has the same defaults and adds only the ruleset.
    Construct(self);
    self->RulesetType = type;
}

Level* Level::New()
{
    auto* level = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
    // A failed allocation is passed on as null, so callers must check the result.
    if (level != nullptr)
    {
        Construct(level);
    }
    return level;
}

namespace
{
RulesetType s_Singleplayer = RulesetType::Singleplayer;
RulesetType s_Multiplayer = RulesetType::Multiplayer;

constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_RulesetType = Managed::ClassBuilder<RulesetType>(kGameImage, "Game", "RulesetType")
                                          .StaticField<RulesetType>("Singleplayer", &s_Singleplayer, kMember)
                                          .StaticField<RulesetType>("Multiplayer", &s_Multiplayer, kMember)
                                          .Register();

// The position here must match the name registered below, since index 0 is published as Swamp and
// so on. Levels store the style by name, so renaming a string would break existing files.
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

// Construct is overloaded, so its bare name is no single function to register; each wrapper offers
// one distinct address.
void ConstructDefault(Level* self)
{
    Level::Construct(self);
}

void ConstructWithType(Level* self, RulesetType type)
{
    Level::Construct(self, type);
}

// An attribute applies to the field just before it, so SpecialLevel, BossLevel and rectOutOfBounds
// stay out of the file. Moving a field without its attribute would shift the exclusion to another
// one. The remaining fields stand in the order in which they are written.
Managed::Class* const s_Level = Managed::ClassBuilder<Level>(kGameImage, "Game", "Level")
                                    .Field<&Level::DateModified>("DateModified")
                                    .Field<&Level::SpecialLevel>("SpecialLevel")
                                    .Attribute<Managed::XmlIgnoreAttribute>()
                                    .Field<&Level::BossLevel>("BossLevel")
                                    .Attribute<Managed::XmlIgnoreAttribute>()
                                    .Field<&Level::RulesetType>("RulesetType")
                                    .Field<&Level::Name>("Name")
                                    .Field<&Level::LevelStyle>("LevelStyle")
                                    .Field<&Level::ListAllObjects>("ListAllObjects")
                                    .Field<&Level::rectOutOfBounds>("rectOutOfBounds")
                                    .Attribute<Managed::XmlIgnoreAttribute>()
                                    .Constructor<&ConstructDefault>()
                                    .Constructor<&ConstructWithType>()
                                    .Register();
} // namespace
} // namespace Game
