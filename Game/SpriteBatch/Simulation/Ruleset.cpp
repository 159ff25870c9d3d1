/*
 * Keeps the saved-critter counts and end-of-level state of a session and chooses which rules run
 * on each update. Construct fills the state shared by both modes, then either subscribes
 * sp_ElevatorDone to the elevator event or hands over to ConstructMP. In single-player the event
 * shows an end message, and UpdateSP later notices that its time has run out and raises
 * EndLevelCheck. Unsubscribe and Resubscribe manage that same event handler. The icon colours and
 * their fade are static, so all rule sets share them.
 */
#include "Game/SpriteBatch/Simulation/Ruleset.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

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

// These values stand only until the first Construct, which takes the red from the HUD palette.
// UpdateSP then rewrites the alpha of all three.
VorlaEngine::Color Ruleset::sp_IconWhite(1.0f, 1.0f, 1.0f, 1.0f);
VorlaEngine::Color Ruleset::sp_IconBlack(0.0f, 0.0f, 0.0f, 1.0f);
VorlaEngine::Color Ruleset::sp_IconRed(0.5f, 0.0f, 0.0f, 1.0f);
// Runs on a scale up to 255, while the colours take alpha from 0 to 1; UpdateSP converts between
// them.
float Ruleset::sp_IconFade = 255.0f;

namespace
{
bool s_StaticsSet = false;

Managed::String* Text(const char* text)
{
    return Managed::NewString(text);
}

Message* CentredEndText(const char* text, float displayTime)
{
    return Message::New(Text(text), MKMain::Font48, MKHUD::cWhite, displayTime, HorizontalPosition::Center,
                        VerticalPosition::Center);
}

// Finds the handler by its registered name and binds it to this rule set. The name must match the
// one given to the class builder at the end of the file; with no match the result is null and no
// handler is made.
ElevatorEventHandler* NewElevatorHandler(Ruleset* self)
{
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == "sp_ElevatorDone")
        {
            return reinterpret_cast<ElevatorEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<ElevatorEventHandler>(), self, method));
        }
    }
    return nullptr;
}

// The HUD has counted the text's display time down and hidden it.
bool TimedOut(const Message* msg)
{
    // The timer must be running as well: a message that is hidden because it has not been shown
    // yet must not end the level.
    return msg != nullptr && msg->TimerActive && !msg->Visible;
}

// Null is skipped, so sp_ElevatorDone can switch a whole group without testing each member.
void Show(CommandButton* button, bool visible)
{
    if (button != nullptr)
    {
        button->set_Visible(visible);
    }
}

void Show(Message* msg, bool visible)
{
    if (msg != nullptr)
    {
        msg->Visible = visible;
    }
}
} // namespace

void Ruleset::Construct(Ruleset* self)
{
    Construct(self, RulesetType::Singleplayer);
}

void Ruleset::Construct(Ruleset* self, RulesetType type)
{
    // Done once for the whole program, so a later rule set does not reset the shared colours. It
    // still starts with bright icons, because its own sp_IconFadeTimer makes UpdateSP put the fade
    // back to 255.
    if (!s_StaticsSet)
    {
        // The HUD's palette is filled at start-up, after the statics of this file.
        s_StaticsSet = true;
        sp_IconWhite = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
        sp_IconBlack = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
        sp_IconRed = MKHUD::cMaroon;
        sp_IconFade = 255.0f;
    }
    self->numPlayers = 0;
    self->crittersSaved = 0;
    self->p1saves = 0;
    self->p2saves = 0;
    self->strCrittersSaved = DecimalText(0);
    self->Tracker_strP1Saves = DecimalText(0);
    self->Tracker_strP2Saves = DecimalText(0);
    self->vecToolUsePenalty = VorlaEngine::Vector2(0.0f, 0.0f);
    self->Tracker_strToolUsePenalty = Managed::NewString("");
    self->Tracker_FirstCritterSaved = false;
    self->Tracker_ElevatorDeparted = false;
    // Holds the icons at full strength for the first second of game time before they fade.
    self->sp_IconFadeTimer = 1.0f;
    // Both messages are built ahead and kept. Their display times matter once sp_ElevatorDone
    // turns on TimerActive.
    self->spEndMessage = CentredEndText(SessionTexts::kLevelComplete, 1.75f);
    self->spEndGame = CentredEndText(SessionTexts::kGameComplete, 3.0f);
    self->eRulesetElevator = nullptr;
    self->str00 = Text(SessionTexts::kDoubleZero);
    self->strEmpty = Managed::NewString("");
    self->strNamePigeons = Text(SessionTexts::kNamePigeons);
    self->strNameSaws = Text(SessionTexts::kNameSaws);
    self->strNameMass = Text(SessionTexts::kNameMass);
    self->strNameLaser = Text(SessionTexts::kNameLaser);
    self->strNameBoss = Text(SessionTexts::kNameBoss);
    self->strNameArena = Text(SessionTexts::kNameArena);
    self->bFirstRun = false;
    for (Managed::String** zero : {&self->Special_strMinutes, &self->Special_strSeconds, &self->Special_strTenths,
                                   &self->Special_strHundreds, &self->Special_strScore})
    {
        *zero = Text(SessionTexts::kZero);
    }
    self->arenaVecSaw = VorlaEngine::Vector2(0.0f, 1.0f);
    self->arenaSawSpeed = 256.0f;
    self->arenaTimerFireThreshold = 30.0f;
    self->arenaTimerBombThreshold = 40.0f;
    self->arenaTimerZapThreshold = 20.0f;
    self->arenaTimerZapLength = 0.5f;
    self->arenaLight =
        reinterpret_cast<Managed::ArrayOf<LevelObject*>*>(Managed::NewArray(Managed::ClassOf<LevelObject>(), 8));
    self->flayLights =
        reinterpret_cast<Managed::ArrayOf<LevelObject*>*>(Managed::NewArray(Managed::ClassOf<LevelObject>(), 3));
    self->flayOffset = reinterpret_cast<Managed::ArrayOf<float>*>(Managed::NewArray(Managed::ClassOf<float>(), 3));
    self->flayTimerPause = 3.0f;
    self->flayTimerLength = 5.0f;
    self->flayPaused = true;
    self->flayCounter = 1;
    self->mp_strColon = Text(SessionTexts::kColon);
    self->strCrittersSaved = Text(SessionTexts::kZero);
    // Runs for both types, unlike ConstructMP below, which is for multiplayer only.
    self->InitMP();
    if (MKMain::Font36 != nullptr)
    {
        // The x part holds the drawn width of the saved count, so the text must be set first.
        // Without a font it stays 0 until set_Tracker_CrittersSaved measures again.
        self->vecToolUsePenalty.x = MKMain::Font36->Measurestring(self->strCrittersSaved).x;
    }
    // An unlisted type gets no handler and no player count here; with a count of 0, Update does
    // nothing.
    switch (type)
    {
        case RulesetType::Singleplayer:
            self->numPlayers = 1;
            // The delegate is kept because Unsubscribe and Resubscribe must hand the same one back
            // to remove it.
            self->eRulesetElevator = NewElevatorHandler(self);
            GameEvents::add_ElevatorHandler(self->eRulesetElevator);
            break;
        case RulesetType::Multiplayer:
            self->ConstructMP();
            break;
        default:
            break;
    }
}

Ruleset* Ruleset::New()
{
    return New(RulesetType::Singleplayer);
}

Ruleset* Ruleset::New(RulesetType type)
{
    auto* rules = reinterpret_cast<Ruleset*>(Managed::NewObject(Managed::ClassOf<Ruleset>()));
    // A failed allocation is passed on as null instead of being constructed.
    if (rules != nullptr)
    {
        Construct(rules, type);
    }
    return rules;
}

void Ruleset::set_NumPlayers(int32_t value)
{
    // Clamps to one or two players: 5 becomes 2, while 0 and -3 become 1.
    numPlayers = value > 2 ? 2 : (value <= 0 ? 1 : value);
}

void Ruleset::Update(Level* level)
{
    // Tested before the level is looked at, so SpecialLevel has no effect with two players.
    if (numPlayers == 2)
    {
        UpdateMP(level);
        return;
    }
    if (numPlayers == 1)
    {
        // The special levels play by their own rules, none of these.
        if (level == nullptr || !level->SpecialLevel)
        {
            // A null level also comes here, so the fade and the end-message check go on without
            // one.
            UpdateSP();
        }
        else
        {
            UpdateSpecial(level);
        }
    }
}

void Ruleset::UpdateSP()
{
    // This latches: once set, it stays set here even if the count falls back to 0.
    if (!Tracker_FirstCritterSaved && crittersSaved >= 1)
    {
        Tracker_FirstCritterSaved = true;
    }
    // A timed-out message still counts as timed out on later updates, so the flag is tested to
    // avoid calling the setter again while it is up.
    if ((TimedOut(spEndMessage) || TimedOut(spEndGame)) && !MKIngame::EndLevelCheck)
    {
        MKIngame::set_EndLevelCheck(true);
    }
    // Scaled by MKMain::GT, so the fade and its hold slow down or stop with that factor.
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    // Falls by 128 a second and stops at 32, which takes about 1.7 seconds from 255. The second
    // test catches a step that overshoots.
    if (sp_IconFade > 32.0f)
    {
        sp_IconFade -= 128.0f * step;
    }
    if (sp_IconFade < 32.0f)
    {
        sp_IconFade = 32.0f;
    }
    // Comes after the fade step so that it overrides it: while the timer is positive the icons
    // stay at 255. Setting sp_IconFadeTimer to 1 thus brightens them again for a second and
    // restarts the fade from the top.
    if (sp_IconFadeTimer > 0.0f)
    {
        sp_IconFade = 255.0f;
        sp_IconFadeTimer -= step;
    }
    // Gives 1.0 at 255 and about 0.125 at the floor of 32. Only alpha is written, so the hues stay
    // as Construct set them.
    const float alpha = sp_IconFade / 255.0f;
    sp_IconWhite.a = alpha;
    sp_IconBlack.a = alpha;
    sp_IconRed.a = alpha;
}

// Reacts to the first departure only; the latch keeps further events from storing the result or
// adding the message again.
void Ruleset::sp_ElevatorDone(Elevator*)
{
    if (Tracker_ElevatorDeparted)
    {
        return;
    }
    Tracker_ElevatorDeparted = true;
    if (MKMain::MKIngame != nullptr)
    {
        // Stored ahead of any message, so the result does not depend on a message, a sound or a
        // level name being present.
        MKMain::MKIngame->StoreWonCampaignResult();
    }
    // A missing level or name counts as not final, so the ordinary level message is used.
    const Level* level = MKIngame::LevelCurrent;
    const bool finalLevel =
        level != nullptr && level->Name != nullptr && Managed::ToUtf8(level->Name) == SessionTexts::kFinalLevelName;
    if (!finalLevel && spEndMessage != nullptr)
    {
        if (MKMain::Audio != nullptr && AudioManager::sndChimeLevelEnd != nullptr)
        {
            MKMain::Audio->PlaySound(AudioManager::sndChimeLevelEnd);
        }
        // With 10 saveable critters, 7 saved gives the plain completion text and 10 gives the
        // all-saved one.
        spEndMessage->Text = Text(crittersSaved < MKIngame::TotalSaveableCritters ? SessionTexts::kLevelComplete
                                                                                  : SessionTexts::kAllSaved);
        const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
        const float width =
            spEndMessage->Font != nullptr ? spEndMessage->Font->Measurestring(spEndMessage->Text).x : 0.0f;
        // The text may just have changed length, so it is centred afresh. With a safe area
        // starting at 100, 1000 wide, and a text 300 wide, x is 100 + 500 - 150 = 450. Without a
        // font the width counts as 0 and the text starts at the centre line.
        spEndMessage->Position.x = safe.m_XMin + safe.m_Width / 2.0f - width / 2.0f;
        spEndMessage->Visible = true;
        const GameState state = MKMain::GameState;
        // A preview ends by itself in every case; a game in play does so only when menuLastActive
        // is not 0 or the level is the level of the week.
        const bool endsByItself =
            state == GameState::Preview ||
            (state == GameState::Ingame && (MKMainMenu::menuLastActive != 0 || MKMainMenu::IsLevelOfTheWeek));
        MKIngame* session = MKMain::MKIngame;
        if (endsByItself)
        {
            // Starts the chain that closes the level: the HUD counts the message down and hides
            // it, and UpdateSP then raises EndLevelCheck.
            spEndMessage->TimerActive = true;
        }
        else if (session != nullptr)
        {
            // Without the timer the level waits for the player. Two opposite groups are switched
            // together, so either the next and menu choices show or the insufficient notice does,
            // not both. Each call also hides the other group if it was left visible.
            const bool next = session->IsNextLevelAvailable();
            Show(session->btnNext, next);
            Show(session->btnMenu, next);
            Show(session->btnInsufficient, !next);
            Show(session->msgVictoryNext, next);
            Show(session->msgVictoryMenu, next);
            Show(session->msgVictoryIns, !next);
            if (session->btnNext != nullptr)
            {
                InputManager::CenterMouseOnButton(session->btnNext);
            }
        }
        spEndMessage->AddOutline(2.0f, MKHUD::cBlack);
        MKHUD::AddMessage(spEndMessage);
    }
    // The final level offers no buttons: its message runs on the timer in every game state, so
    // UpdateSP ends the level once it has timed out.
    if (finalLevel && spEndGame != nullptr)
    {
        if (MKMain::Audio != nullptr && AudioManager::sndChimeGameEnd != nullptr)
        {
            MKMain::Audio->PlaySound(AudioManager::sndChimeGameEnd);
        }
        spEndGame->Visible = true;
        spEndGame->TimerActive = true;
        spEndGame->AddOutline(2.0f, MKHUD::cBlack);
        MKHUD::AddMessage(spEndGame);
    }
}

// Decides by the type of the current level, not by numPlayers, so it must run while LevelCurrent
// is still the level this rule set belongs to. The string argument is ignored, and
// UnsubscribeSpecial runs whatever the type.
void Ruleset::Unsubscribe(Managed::String*)
{
    const Level* level = MKIngame::LevelCurrent;
    if (level != nullptr && level->RulesetType == RulesetType::Singleplayer && eRulesetElevator != nullptr)
    {
        GameEvents::remove_ElevatorHandler(eRulesetElevator);
    }
    UnsubscribeSpecial();
}

void Ruleset::Resubscribe()
{
    if (numPlayers == 1 && eRulesetElevator != nullptr)
    {
        // Removing first keeps a repeated call from leaving the handler subscribed twice, which
        // would raise it twice per departure.
        GameEvents::remove_ElevatorHandler(eRulesetElevator);
        GameEvents::add_ElevatorHandler(eRulesetElevator);
    }
}

void Ruleset::set_Tracker_CrittersSaved(int32_t value)
{
    // Compared before the new value is stored, so only a rise sounds. Going from 2 to 5 beeps
    // once; the same or a lower value is silent.
    if (value > crittersSaved && MKMain::Audio != nullptr && AudioManager::sndBeepGreat != nullptr)
        MKMain::Audio->PlaySound(AudioManager::sndBeepGreat);
    // Number, text and measured width change together here; writing crittersSaved directly would
    // leave the other two stale.
    crittersSaved = value;
    strCrittersSaved = DecimalText(value);
    if (MKMain::Font36 != nullptr)
        vecToolUsePenalty.x = MKMain::Font36->Measurestring(strCrittersSaved).x;
}

void Ruleset::set_Tracker_P1Saves(int32_t value)
{
    // Number and text are kept in step as for the shared count, but with no sound and no width to
    // measure.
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
// The names are looked up at run time: NewElevatorHandler searches the methods for
// sp_ElevatorDone, so renaming it here alone would leave single-player without its handler. The
// cast on the constructor picks the overload without a type, which builds a single-player rule
// set.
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
                                      .Field<&Ruleset::numPlayers>("numPlayers")
                                      .Field<&Ruleset::Tracker_strToolUsePenalty>("Tracker_strToolUsePenalty")
                                      .Field<&Ruleset::Tracker_FirstCritterSaved>("Tracker_FirstCritterSaved")
                                      .Field<&Ruleset::spEndMessage>("spEndMessage")
                                      .Field<&Ruleset::spEndGame>("spEndGame")
                                      .Field<&Ruleset::eRulesetElevator>("eRulesetElevator")
                                      .Field<&Ruleset::str00>("str00")
                                      .Field<&Ruleset::strEmpty>("strEmpty")
                                      .Field<&Ruleset::strNamePigeons>("strNamePigeons")
                                      .Field<&Ruleset::strNameSaws>("strNameSaws")
                                      .Field<&Ruleset::strNameMass>("strNameMass")
                                      .Field<&Ruleset::strNameLaser>("strNameLaser")
                                      .Field<&Ruleset::strNameBoss>("strNameBoss")
                                      .Field<&Ruleset::strNameArena>("strNameArena")
                                      .Field<&Ruleset::bFirstRun>("bFirstRun")
                                      .StaticField<VorlaEngine::Color>("sp_IconWhite", &Ruleset::sp_IconWhite)
                                      .StaticField<VorlaEngine::Color>("sp_IconBlack", &Ruleset::sp_IconBlack)
                                      .StaticField<VorlaEngine::Color>("sp_IconRed", &Ruleset::sp_IconRed)
                                      .StaticField<float>("sp_IconFade", &Ruleset::sp_IconFade)
                                      .Method<&Ruleset::sp_ElevatorDone>("sp_ElevatorDone")
                                      .Method<&Ruleset::Update>("Update")
                                      .Method<&Ruleset::Unsubscribe>("Unsubscribe")
                                      .Method<&Ruleset::UpdateMP>("UpdateMP")
                                      .Method<&Ruleset::mp_ElevatorUpdate>("mp_ElevatorUpdate")
                                      .Method<&Ruleset::mp_FillContainers>("mp_FillContainers")
                                      .Method<&Ruleset::mp_DetermineVictory>("mp_DetermineVictory")
                                      .Method<&Ruleset::mp_ReturnRandomInsult>("mp_ReturnRandomInsult")
                                      .Field<&Ruleset::Special_TimerPaused>("Special_TimerPaused")
                                      .Field<&Ruleset::Special_TimerSeconds>("Special_TimerSeconds")
                                      .Field<&Ruleset::special_score>("special_score")
                                      .Field<&Ruleset::Tracker_BossNumber>("Tracker_BossNumber")
                                      .Field<&Ruleset::Tracker_BossRound>("Tracker_BossRound")
                                      .StaticField<float>("BossHeightBomb", &Ruleset::BossHeightBomb)
                                      .StaticField<float>("BossHeightSaw", &Ruleset::BossHeightSaw)
                                      .StaticField<float>("BossHeightFlame", &Ruleset::BossHeightFlame)
                                      .StaticField<float>("BossHeightDrillZap", &Ruleset::BossHeightDrillZap)
                                      .Method<&Ruleset::NextBoss>("NextBoss")
                                      .Method<&Ruleset::CountDeaths>("CountDeaths")
                                      .Method<&Ruleset::CountDeathsSaw>("CountDeathsSaw")
                                      .Method<&Ruleset::CreateBomb>("CreateBomb")
                                      .Constructor<static_cast<void (*)(Ruleset*)>(&Ruleset::Construct)>()
                                      .Register();
} // namespace
} // namespace Game
