/*
 * Creates the rule set and keeps its rescue counters in step with the texts that show them. Each
 * setter stores the number and builds a new managed string from it, so counters should be changed
 * through the setters and not by writing the fields.
 */
#include "Game/SpriteBatch/Ruleset.h"

#include "Game/SpriteBatch/AudioManager.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/SpriteFont.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

#include <string>

namespace Game
{
namespace
{
Managed::String* DecimalText(int32_t value)
{
    return Managed::NewString(std::to_string(value));
}
} // namespace

// Fills the fields directly instead of calling the setters, so a new rule set neither beeps nor
// measures text. The width in vecToolUsePenalty.x therefore stays 0 until the count is first set
// with the font loaded.
void Ruleset::Construct(Ruleset* self)
{
    self->crittersSaved = 0;
    self->p1saves = 0;
    self->p2saves = 0;
    self->strCrittersSaved = DecimalText(0);
    self->Tracker_strP1Saves = DecimalText(0);
    self->Tracker_strP2Saves = DecimalText(0);
    self->vecToolUsePenalty = VorlaEngine::Vector2(0.0f, 0.0f);
    self->sp_IconFadeTimer = 0.0f;
    self->mp_P1IconFadeTimer = 0.0f;
    self->mp_P2IconFadeTimer = 0.0f;
}

Ruleset* Ruleset::New()
{
    // NewObject only supplies the object; the starting values come from Construct, which is also
    // the constructor registered for the class below.
    auto* rules = reinterpret_cast<Ruleset*>(Managed::NewObject(Managed::ClassOf<Ruleset>()));
    if (rules != nullptr)
        Construct(rules);
    return rules;
}

void Ruleset::set_Tracker_CrittersSaved(int32_t value)
{
    // The comparison needs the old count, so it comes before the assignment: going from 2 to 3
    // beeps, while 3 to 3 or 3 to 0 is silent. A missing audio manager or sound skips the beep and
    // the count is still stored.
    if (value > crittersSaved && MKMain::Audio != nullptr && AudioManager::sndBeepGreat != nullptr)
        MKMain::Audio->PlaySound(AudioManager::sndBeepGreat);
    crittersSaved = value;
    strCrittersSaved = DecimalText(value);
    // The measurement uses the text just built, so it must follow that line. Without the font the
    // previous width stays, and only x is changed.
    if (MKMain::Font36 != nullptr)
        vecToolUsePenalty.x = MKMain::Font36->Measurestring(strCrittersSaved).x;
}

// Unlike the single-player count, the two players' counters play no sound and measure no width.
void Ruleset::set_Tracker_P1Saves(int32_t value)
{
    p1saves = value;
    Tracker_strP1Saves = DecimalText(value);
}

void Ruleset::set_Tracker_P2Saves(int32_t value)
{
    p2saves = value;
    Tracker_strP2Saves = DecimalText(value);
}

namespace
{
Managed::Class* const s_Ruleset = Managed::ClassBuilder<Ruleset>(kGameImage, "Game", "Ruleset")
                                      .Field<&Ruleset::crittersSaved>("crittersSaved")
                                      .Field<&Ruleset::strCrittersSaved>("strCrittersSaved")
                                      .Field<&Ruleset::vecToolUsePenalty>("vecToolUsePenalty")
                                      .Field<&Ruleset::p1saves>("p1saves")
                                      .Field<&Ruleset::p2saves>("p2saves")
                                      .Field<&Ruleset::Tracker_strP1Saves>("Tracker_strP1Saves")
                                      .Field<&Ruleset::Tracker_strP2Saves>("Tracker_strP2Saves")
                                      .Field<&Ruleset::sp_IconFadeTimer>("sp_IconFadeTimer")
                                      .Field<&Ruleset::mp_P1IconFadeTimer>("mp_P1IconFadeTimer")
                                      .Field<&Ruleset::mp_P2IconFadeTimer>("mp_P2IconFadeTimer")
                                      .Field<&Ruleset::Tracker_ElevatorDeparted>("Tracker_ElevatorDeparted")
                                      .Constructor<&Ruleset::Construct>()
                                      .Register();
} // namespace
} // namespace Game
