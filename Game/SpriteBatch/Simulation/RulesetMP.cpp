// The two-player share of the rule set: the match's set-up, the elevators' door and lift cycle, the
// bullseye lists, power-up respawns, the score and countdown matches and the result texts.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <string>

namespace Game
{
// These statics outlive a single rule set. ConstructMP rebuilds the list for a new match through
// mp_BuildPowerupOdds, and ResetStatics puts the rest back, so a change to a starting value here
// has to be repeated there.
std::vector<PowerupType> Ruleset::PowerupOdds_AvailableTypes;
VorlaEngine::Color Ruleset::mp_P1IconWhite(1.0f, 1.0f, 1.0f, 1.0f);
VorlaEngine::Color Ruleset::mp_P2IconWhite(1.0f, 1.0f, 1.0f, 1.0f);
VorlaEngine::Color Ruleset::mp_P1IconBlack(0.0f, 0.0f, 0.0f, 1.0f);
VorlaEngine::Color Ruleset::mp_P2IconBlack(0.0f, 0.0f, 0.0f, 1.0f);
// The fades run on a 0 to 255 scale, while the colours' alpha runs from 0 to 1; UpdateMP divides
// by 255 to go from one to the other.
float Ruleset::mp_P1IconFade = 255.0f;
float Ruleset::mp_P2IconFade = 255.0f;

namespace
{
// Doors open to this distance from the cage and shut at kDoorShut; both move at kDoorSpeed.
constexpr float kDoorOpen = 88.0f;
// The doors travel 88 - 32 = 56 units, which at 64 units per scaled second takes 0.875 seconds.
// That opening time counts towards kDoorTime, so a cage stands fully open for about 3.1 of its 4
// seconds.
constexpr float kDoorShut = 32.0f;
constexpr float kDoorSpeed = 64.0f;
constexpr float kLiftSpeed = 128.0f;
// Seconds the first cage stands open before both close and lift off.
constexpr float kDoorTime = 4.0f;
// Measured in unscaled time: UpdateMP adds the plain frame time to mp_EndLevelDisplay, so the
// match speed does not change how long the result can be read.
constexpr float kResultTime = 4.5f;
// The shut door's position is the cage's less vec32; moving both by the same step may round apart.
constexpr float kShutTolerance = 0.01f;

Managed::String* Text(const std::string& text)
{
    return Managed::NewString(text);
}

// The text given here is a first filling: mp_DetermineVictory replaces it in the victory, defeat
// and second tie lines, and only the first tie line keeps it.
Message* ResultLine(const char* text, SpriteFont* font, float outline)
{
    // mp_DetermineVictory lays the lines out again; without a font there is nothing to centre.
    Message* msg = font != nullptr ? Message::New(Text(text), font, MKHUD::cWhite, 0.0f, HorizontalPosition::Center,
                                                  VerticalPosition::Center)
                                   : Message::New(Text(text), font, MKHUD::cWhite, 0.0f, VorlaEngine::Vector2(0, 0));
    msg->AddOutline(outline, MKHUD::cBlack);
    return msg;
}

// A message without a font measures 0 by 0, so Layout still works and puts its left edge on the
// centre line.
VorlaEngine::Vector2 Measure(const Message* msg)
{
    return msg->Font != nullptr ? msg->Font->Measurestring(msg->Text) : VorlaEngine::Vector2(0.0f, 0.0f);
}

// Without a font the width is 0, and the callers' centring then starts the text at the middle of
// the safe area.
float Width(SpriteFont* font, Managed::String* text)
{
    return font != nullptr ? font->Measurestring(text).x : 0.0f;
}

float SafeCentreX()
{
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    return safe.m_XMin + safe.m_Width / 2.0f;
}

// The saved menu choice at `index`, 0 to 3: a short saved array reads 0, a stray value its clamp.
int32_t Choice(int32_t index)
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr || info->MP_Powerups == nullptr || index >= info->MP_Powerups->Length())
    {
        return 0;
    }
    // The clamp matters because the result indexes the four-entry frequency and rarity tables: a
    // stored 7 reads as 3 and a stored -1 as 0, so neither reaches past a table.
    const int32_t value = (*info->MP_Powerups)[index];
    return value < 0 ? 0 : (value > 3 ? 3 : value);
}

// Moves the cage, its doors and its rope by the offset.
void MoveCage(Elevator* e, VorlaEngine::Vector2 offset)
{
    e->set_Position(e->get_Position() + offset);
    // DoorL has to exist, which mp_ElevatorUpdate checks before it moves a cage. A right door, a
    // rope and single rope pieces may be missing. Giving the parts one common offset keeps the
    // doors' distance from the cage, on which the door logic depends.
    e->DoorL->set_Position(e->DoorL->get_Position() + offset);
    if (e->DoorR != nullptr)
    {
        e->DoorR->set_Position(e->DoorR->get_Position() + offset);
    }
    if (e->Rope != nullptr)
    {
        for (int32_t k = 0; k < e->Rope->Length(); ++k)
        {
            if ((*e->Rope)[k] != nullptr)
            {
                (*e->Rope)[k]->set_Position((*e->Rope)[k]->get_Position() + offset);
            }
        }
    }
}

// A direction of 1 opens and -1 shuts. The two doors get opposite offsets and so stay symmetrical
// about the cage; with a step of 0.5, for example, each shifts by vecMove times 32.
void MoveDoors(Elevator* e, float direction, float step)
{
    const VorlaEngine::Vector2 move = e->vecMove * (direction * kDoorSpeed * step);
    e->DoorL->set_Position(e->DoorL->get_Position() - move);
    if (e->DoorR != nullptr)
    {
        e->DoorR->set_Position(e->DoorR->get_Position() + move);
    }
}

void Play(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// Active bullseyes of the player in play: Enabled ones are player 2's.
int32_t InPlay(Managed::List<LevelObject*>* objects, bool secondPlayer)
{
    int32_t count = 0;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        const LevelObject* obj = (*objects)[k];
        // A bullseye already marked for removal no longer counts, so TopUp sees the gap in the
        // same update that follows the hit. Enabled tells the owners apart here and does not mean
        // switched on.
        if (obj != nullptr && obj->Kind == LevelObjectKind::Bullseye && !obj->ScheduleRemoval &&
            obj->Enabled == secondPlayer)
        {
            ++count;
        }
    }
    return count;
}

// Compares by identity: the question is whether this very object is still in the level's list, not
// whether a similar one is.
bool Holds(Managed::List<LevelObject*>* objects, const LevelObject* obj)
{
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        if ((*objects)[k] == obj)
        {
            return true;
        }
    }
    return false;
}

// Drawing random entries until the container is empty shuffles it into the active list. With three
// bullseyes the picks are made from 3, then 2, then 1. While the active list still holds something
// nothing moves, so bullseyes handed over in the meantime wait for the next round.
void Refill(Managed::List<Bullseye*>* active, Managed::List<Bullseye*>* container)
{
    if (active->Count() != 0)
    {
        return;
    }
    // The count is taken before the loop because RemoveAt shrinks the container on each pass.
    const int32_t count = container->Count();
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t pick = VorlaEngine::Random::RandomRangeInt(0, container->Count());
        active->Add((*container)[pick]);
        container->RemoveAt(pick);
    }
}

// Keeps two of the player's bullseyes in play while the active list has more; one still waiting for
// the removal pass waits a frame.
void TopUp(Managed::List<LevelObject*>* objects, Managed::List<Bullseye*>* active, bool secondPlayer)
{
    while (active->Count() > 0 && InPlay(objects, secondPlayer) < 2)
    {
        Bullseye* next = (*active)[0];
        // A bullseye handed over a moment ago can come round again before the removal pass has
        // dropped it. Adding it now would list it twice, and clearing its removal mark would
        // cancel the pending removal.
        if (Holds(objects, next))
        {
            return;
        }
        active->RemoveAt(0);
        // The mark from its last hand-over has to be cleared before it joins the level again, or
        // it would count as leaving at once and InPlay would skip it.
        next->ScheduleRemoval = false;
        next->Enabled = secondPlayer;
        objects->Add(next);
    }
}

void Layout(Message* top, Message* bottom)
{
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    const VorlaEngine::Vector2 a = Measure(top);
    const VorlaEngine::Vector2 b = Measure(bottom);
    const float centreY = safe.m_YMin + safe.m_Height / 2.0f;
    top->Position.x = SafeCentreX() - a.x / 2.0f;
    bottom->Position.x = SafeCentreX() - b.x / 2.0f;
    top->Position.y = centreY - (a.y + b.y + 16.0f) / 2.0f;
    bottom->Position.y = top->Position.y + a.y + 16.0f;
}
} // namespace

// Needs strEmpty to be set already, since several texts start out as that string. The lists are
// created here, so ConstructMP can clear and fill them without testing for null.
void Ruleset::InitMP()
{
    mp_doorTimer = 0.0f;
    mp_TimerNotScore = false;
    mp_TimerEnabled = true;
    mp_SecondTimer = 0.0f;
    mp_RemainingMinutes = 0;
    mp_RemainingSeconds = 0;
    mp_ScoreToGet = 0;
    mp_strColon = Text(SessionTexts::kColon);
    mp_strExtraZero = strEmpty;
    mp_strTotalTime = strEmpty;
    mp_TimerPosition = VorlaEngine::Vector2(0.0f, 0.0f);
    mp_strScoreGoal = strEmpty;
    mp_ScorePosition = VorlaEngine::Vector2(0.0f, 0.0f);
    mpPowerupTimer = 0.0f;
    mpPowerupList = Managed::NewList<Powerup*>();
    // Both tables are indexed by a menu choice: choice 2 gives a respawn every 10 scaled seconds
    // or a weight of 4, and rarity choice 0 gives weight 0, which leaves that kind out.
    const int32_t frequency[4] = {3, 6, 10, 15};
    const int32_t rarity[4] = {0, 2, 4, 6};
    for (int32_t k = 0; k < 4; ++k)
    {
        PowerupOdds_MPMenuFrequency[k] = frequency[k];
        PowerupOdds_MPMenuRarity[k] = rarity[k];
    }
    mp_PowerupRespawn = 0.0f;
    // Equal weights for the seven kinds. They stand in a preview, where ConstructMP does not read
    // the menu, and give a list of 7 * 6 = 42 entries.
    PowerupOdds_Fireball = PowerupOdds_Shockwave = PowerupOdds_Laser = PowerupOdds_Gravity = 6;
    PowerupOdds_Bomb = PowerupOdds_Oil = PowerupOdds_Water = 6;
    mp_msgVictory = ResultLine(SessionTexts::kVictory, MKMain::Font48, 2.0f);
    mp_msgDefeat = ResultLine(SessionTexts::kDefeat, MKMain::Font36, 1.0f);
    mp_msgTie1 = ResultLine(SessionTexts::kTie, MKMain::Font48, 2.0f);
    mp_msgTie2 = ResultLine(SessionTexts::kTieSecond, MKMain::Font36, 1.0f);
    for (Message* msg : {mp_msgVictory, mp_msgDefeat, mp_msgTie1, mp_msgTie2})
    {
        MKHUD::AddMessage(msg);
    }
    mp_EndLevelDisplay = 0.0f;
    P1TargetsActive = Managed::NewList<Bullseye*>();
    P2TargetsActive = Managed::NewList<Bullseye*>();
    P1TargetsContainer = Managed::NewList<Bullseye*>();
    P2TargetsContainer = Managed::NewList<Bullseye*>();
    mp_P1IconFadeTimer = 1.0f;
    mp_P2IconFadeTimer = 1.0f;
    for (int32_t k = 0; k < 2; ++k)
    {
        mp_liftOff[k] = false;
        PlayerPowerupL[k] = PowerupType::None;
        PlayerPowerupR[k] = PowerupType::None;
    }
    elevator = nullptr;
}

// Expects InitMP to have run, and the level with its objects to be MKIngame::LevelCurrent already,
// because the power-ups that respawn are collected from that level here.
void Ruleset::ConstructMP()
{
    numPlayers = 2;
    // Set to true so that the first trip goes up: a cage whose flag is false is taken to be on its
    // way back down.
    mp_liftOff[1] = true;
    mp_liftOff[0] = true;
    mpPowerupList->Clear();
    const Level* level = MKIngame::LevelCurrent;
    if (level != nullptr && level->ListAllObjects != nullptr)
    {
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* obj = (*level->ListAllObjects)[k];
            if (obj != nullptr && obj->Kind == LevelObjectKind::Powerup)
            {
                mpPowerupList->Add(static_cast<Powerup*>(obj));
            }
        }
    }
    for (int32_t p = 0; p < 2; ++p)
    {
        MKIngame::PowerupSlot1[p] = PowerupType::None;
        MKIngame::PowerupSlot2[p] = PowerupType::None;
    }
    // A preview ignores the menu: a two-minute countdown with a respawn every 6 scaled seconds,
    // and MKMain::gtCustom is left as it was.
    if (MKMain::GameState == GameState::Preview)
    {
        mp_TimerNotScore = true;
        mp_RemainingMinutes = 2;
        mp_RemainingSeconds = 0;
        mp_PowerupRespawn = 6.0f;
    }
    else
    {
        const int32_t* rarity = PowerupOdds_MPMenuRarity;
        // The first saved choice picks the respawn time and the next seven the weights. Their
        // order is that of the saved array, not that of the fields or of mp_BuildPowerupOdds, so
        // it must not be rearranged to match either.
        mp_PowerupRespawn = float(PowerupOdds_MPMenuFrequency[Choice(0)]);
        PowerupOdds_Fireball = rarity[Choice(1)];
        PowerupOdds_Laser = rarity[Choice(2)];
        PowerupOdds_Gravity = rarity[Choice(3)];
        PowerupOdds_Bomb = rarity[Choice(4)];
        PowerupOdds_Oil = rarity[Choice(5)];
        PowerupOdds_Shockwave = rarity[Choice(6)];
        PowerupOdds_Water = rarity[Choice(7)];
        if (MKMultiplayerMenu::bTimerNotScore)
        {
            const int32_t sel = MKMultiplayerMenu::TimerSelection;
            mp_TimerNotScore = true;
            // Selections 0, 1 and 2 give 2, 4 and 6 minutes; values outside that range are pulled
            // to the nearer end.
            mp_RemainingMinutes = 2 + 2 * (sel < 0 ? 0 : (sel > 2 ? 2 : sel));
            mp_RemainingSeconds = 0;
        }
        else
        {
            mp_TimerNotScore = false;
            // Selection 0 asks for 25 saves and selection 3 for 100.
            mp_ScoreToGet = MKMultiplayerMenu::ScoreSelection * 25 + 25;
            mp_strScoreGoal = Text(std::string(SessionTexts::kGoalPrefix) + std::to_string(mp_ScoreToGet) +
                                   SessionTexts::kGoalSuffix);
            mp_ScorePosition.y = MKMain::TITLESAFEAREA.m_YMin + 32.0f;
            mp_ScorePosition.x = SafeCentreX() - Width(MKMain::Font48, mp_strScoreGoal) / 2.0f;
        }
        // A speed selection of 0 gives 0.001, and each step adds a quarter of that: selection 2
        // gives 0.0015.
        MKMain::gtCustom = (1.0f + 0.25f * float(MKMultiplayerMenu::SpeedSelection)) * 0.001f;
    }
    mp_BuildPowerupOdds();
}

// Has to run after the weights are final, since later changes to them do not reach the list. With
// Bomb at 2, Fireball at 6 and the rest at 0 the list holds 8 entries, a quarter of them bombs.
void Ruleset::mp_BuildPowerupOdds()
{
    const int32_t total = PowerupOdds_Bomb + PowerupOdds_Fireball + PowerupOdds_Gravity + PowerupOdds_Laser +
                          PowerupOdds_Shockwave + PowerupOdds_Oil + PowerupOdds_Water;
    PowerupOdds_AvailableTypes.clear();
    // The lone None is what UpdateMP looks for in the first entry to keep the respawn timer from
    // running.
    if (total < 1)
    {
        PowerupOdds_AvailableTypes.push_back(PowerupType::None);
        return;
    }
    const std::pair<PowerupType, int32_t> weights[] = {
        {PowerupType::Bomb, PowerupOdds_Bomb},           {PowerupType::Fireball, PowerupOdds_Fireball},
        {PowerupType::Gravity, PowerupOdds_Gravity},     {PowerupType::Laser, PowerupOdds_Laser},
        {PowerupType::Shockwave, PowerupOdds_Shockwave}, {PowerupType::Oilspray, PowerupOdds_Oil},
        {PowerupType::WaterBalloon, PowerupOdds_Water},
    };
    for (const auto& [type, weight] : weights)
    {
        // A negative weight is taken as 0; converted to size_t as it stands it would become an
        // enormous count.
        PowerupOdds_AvailableTypes.insert(PowerupOdds_AvailableTypes.end(), size_t(weight > 0 ? weight : 0), type);
    }
}

// The refill runs before TopUp so that a freshly filled list can supply bullseyes in the same
// frame. Without a level the cages and bullseyes are left alone, while the timers, the score check
// and the result display go on.
void Ruleset::UpdateMP(Level* level)
{
    mp_ElevatorUpdate(level);
    mp_FillContainers(level);
    if (level != nullptr && level->ListAllObjects != nullptr)
    {
        TopUp(level->ListAllObjects, P1TargetsActive, false);
        TopUp(level->ListAllObjects, P2TargetsActive, true);
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    // Two clocks are used from here on: step, scaled by the game speed, drives the icons and the
    // respawns, while plain dt drives the countdown and the result display.
    const float step = dt * MKMain::GT;
    mp_P1IconFadeTimer = 5.0f;
    mp_P2IconFadeTimer = 5.0f;

    // The members are references, so the loop's copies still write to the statics and the timer
    // fields.
    struct Icons
    {
        float& fade;
        float& timer;
        VorlaEngine::Color& white;
        VorlaEngine::Color& black;
    };

    for (Icons icons : {Icons{mp_P1IconFade, mp_P1IconFadeTimer, mp_P1IconWhite, mp_P1IconBlack},
                        Icons{mp_P2IconFade, mp_P2IconFadeTimer, mp_P2IconWhite, mp_P2IconBlack}})
    {
        if (icons.fade > 32.0f)
        {
            icons.fade -= 128.0f * step;
        }
        if (icons.fade < 32.0f)
        {
            icons.fade = 32.0f;
        }
        if (icons.timer > 0.0f)
        {
            icons.fade = 255.0f;
            icons.timer -= step;
        }
        // White and black get the same alpha, so the two colours of an icon stay equally opaque.
        icons.white.a = icons.fade / 255.0f;
        icons.black.a = icons.fade / 255.0f;
    }
    if (!PowerupOdds_AvailableTypes.empty() && PowerupOdds_AvailableTypes[0] != PowerupType::None)
    {
        // The timer restarts from 0 and does not carry the surplus over, so a long frame triggers
        // one power-up at the most. The upper end of the random range is excluded, which keeps the
        // index inside the list.
        mpPowerupTimer += step;
        if (mpPowerupTimer >= mp_PowerupRespawn)
        {
            mpPowerupTimer = 0.0f;
            if (mpPowerupList->Count() > 0)
            {
                (*mpPowerupList)[VorlaEngine::Random::RandomRangeInt(0, mpPowerupList->Count())]->Trigger();
            }
        }
    }
    // This stays true in the frames after the goal is reached; mp_DetermineVictory itself turns
    // the repeated calls away.
    if (!mp_TimerNotScore && (p1saves >= mp_ScoreToGet || p2saves >= mp_ScoreToGet))
    {
        mp_DetermineVictory();
    }
    if (mp_TimerNotScore && mp_TimerEnabled)
    {
        mp_SecondTimer += dt;
        if (mp_SecondTimer >= 1.0f)
        {
            mp_RemainingSeconds -= 1;
            // Going below zero borrows from the minutes: 2:00 becomes 2 and -1, then 1:59. From 9
            // seconds down a zero is put in front, so 1:10 is followed by 1:09.
            if (mp_RemainingSeconds < 0 && mp_RemainingMinutes > 0)
            {
                mp_RemainingMinutes -= 1;
                mp_RemainingSeconds = 59;
                mp_strExtraZero = strEmpty;
            }
            else if (mp_RemainingSeconds < 0 || mp_RemainingSeconds <= 9)
            {
                mp_strExtraZero = Text(SessionTexts::kZero);
            }
            else
            {
                mp_strExtraZero = strEmpty;
            }
            if (mp_RemainingMinutes == 0 && mp_RemainingSeconds == 0)
            {
                // Stops later frames from counting past zero. The rest of this block still runs in
                // this frame, so the text gets to show 0:00.
                mp_TimerEnabled = false;
                mp_DetermineVictory();
            }
        }
        // An empty text means the clock has not been shown yet. It is then built at once, so that
        // the starting time appears without a second's delay.
        const bool firstText = mp_strTotalTime == nullptr || mp_strTotalTime->m_Length == 0;
        if (mp_SecondTimer >= 1.0f || firstText)
        {
            if (firstText)
            {
                // The countdown's first text pads its seconds like every later one.
                mp_strExtraZero = mp_RemainingSeconds <= 9 ? Text(SessionTexts::kZero) : strEmpty;
            }
            mp_SecondTimer = 0.0f;
            mp_strTotalTime = Text(std::to_string(mp_RemainingMinutes) + Managed::ToUtf8(mp_strColon) +
                                   Managed::ToUtf8(mp_strExtraZero) + std::to_string(mp_RemainingSeconds));
        }
        // A position of 0, 0 stands for not placed yet. It is worked out once, after the first
        // text exists to be measured, and then kept, so the clock does not shift as its digits
        // change width.
        if (mp_TimerPosition.x == 0.0f && mp_TimerPosition.y == 0.0f)
        {
            mp_TimerPosition.y = MKMain::TITLESAFEAREA.m_YMin + 32.0f;
            mp_TimerPosition.x = SafeCentreX() - Width(MKMain::Font48, mp_strTotalTime) / 2.0f;
        }
    }
    // Testing the two upper lines is enough, because mp_DetermineVictory shows each together with
    // its lower line.
    if (mp_msgVictory->Visible || mp_msgTie1->Visible)
    {
        mp_EndLevelDisplay += dt;
        if (mp_EndLevelDisplay >= kResultTime)
        {
            for (Message* msg : {mp_msgVictory, mp_msgDefeat, mp_msgTie1, mp_msgTie2})
            {
                msg->Visible = false;
            }
            MKIngame::set_EndLevelCheck(true);
        }
    }
}

// Testing EndLevelCheck as well as the visible lines matters after the result has been hidden: in
// a score match the goal is still met, and the result would otherwise open again. Equal saves make
// a tie, even when both players reach the goal in the same frame.
void Ruleset::mp_DetermineVictory()
{
    if (MKIngame::EndLevelCheck || mp_msgVictory->Visible || mp_msgTie1->Visible)
    {
        return;
    }
    Play(AudioManager::sndChimeLevelEnd);
    if (p1saves == p2saves)
    {
        mp_msgTie2->Text = mp_ReturnRandomInsult(true);
        mp_msgTie1->Visible = true;
        mp_msgTie2->Visible = true;
        Layout(mp_msgTie1, mp_msgTie2);
        return;
    }
    const bool firstWins = p1saves > p2saves;
    std::string winner;
    std::string loser;
    // Player names are used in a real match; in other states, such as a preview, they stay empty
    // and the lines consist of the fixed texts alone.
    if (MKMain::GameState == GameState::Ingame)
    {
        const auto nameOf = [](const Message* msg)
        {
            return msg != nullptr && msg->Text != nullptr ? Managed::ToUtf8(msg->Text) : std::string();
        };
        winner = nameOf(firstWins ? MKMultiplayerMenu::msgPlayer1Name : MKMultiplayerMenu::msgPlayer2Name);
        loser = nameOf(firstWins ? MKMultiplayerMenu::msgPlayer2Name : MKMultiplayerMenu::msgPlayer1Name);
    }
    mp_msgVictory->Text = Text(winner + SessionTexts::kVictorySuffix);
    mp_msgDefeat->Text = Text(loser + Managed::ToUtf8(mp_ReturnRandomInsult(false)));
    mp_msgVictory->Visible = true;
    mp_msgDefeat->Visible = true;
    // Comes after both texts are set, because Layout centres them by their measured size.
    Layout(mp_msgVictory, mp_msgDefeat);
}

Managed::String* Ruleset::mp_ReturnRandomInsult(bool isTie)
{
    // The taunt table has two halves: entries 0 to 7 mock a loser and 8 to 15 comment on a tie. It
    // needs at least 16 entries, and new ones mean changing these ranges.
    const int32_t pick = isTie ? VorlaEngine::Random::RandomRangeInt(8, 16) : VorlaEngine::Random::RandomRangeInt(0, 8);
    return Text(SessionTexts::kTaunts[pick]);
}

void Ruleset::mp_FillContainers(Level*)
{
    Refill(P1TargetsActive, P1TargetsContainer);
    Refill(P2TargetsActive, P2TargetsContainer);
}

void Ruleset::mp_HandOverBullseye(Bullseye* bullseye)
{
    // The removal mark doubles as a guard against a second hit before the bullseye is gone, which
    // would put it in a container twice.
    if (bullseye == nullptr || bullseye->ScheduleRemoval || numPlayers != 2)
    {
        return;
    }
    bullseye->ScheduleRemoval = true;
    const bool wasSecond = bullseye->Enabled;
    // Enabled is switched to the new owner at once and agrees with the container chosen below: one
    // of player 2's bullseyes goes to player 1's container.
    bullseye->Enabled = !wasSecond;
    (wasSecond ? P1TargetsContainer : P2TargetsContainer)->Add(bullseye);
}

// A cage passes through a cycle: enabled at rest with its doors opening, disabled with its doors
// shutting, then travelling up while mp_liftOff is true and back down while it is false. Landing
// enables it again. The first cage's timer ends the stop for both.
void Ruleset::mp_ElevatorUpdate(Level* level)
{
    if (level == nullptr || level->Elevator1 == nullptr || level->Elevator2 == nullptr)
    {
        return;
    }
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    Elevator* first = level->Elevator1;
    // The exact comparison works because a landing cage is set to DefaultHeight itself. A stop
    // that tested with a tolerance would have to match the atRest test below.
    if (first->get_Position().y == first->DefaultHeight && first->Enabled)
    {
        mp_doorTimer += step;
        if (mp_doorTimer > kDoorTime)
        {
            mp_doorTimer = 0.0f;
            level->Elevator1->Enabled = false;
            level->Elevator2->Enabled = false;
        }
    }
    else
    {
        mp_doorTimer = 0.0f;
    }
    Elevator* const cages[2] = {level->Elevator1, level->Elevator2};
    for (int32_t i = 0; i < 2; ++i)
    {
        // The field serves as a cursor and afterwards still points to the last cage handled.
        elevator = cages[i];
        Elevator* e = elevator;
        if (e->DoorL == nullptr)
        {
            return;
        }
        const VorlaEngine::Vector2 at = e->get_Position();
        const float door = VorlaEngine::Vector2::Distance(e->DoorL->get_Position(), at);
        const bool atRest = at.y == e->DefaultHeight;
        if (atRest && e->Enabled && door < kDoorOpen)
        {
            // Sounds come from the first cage alone, so the pair is heard once. The opening sound
            // belongs to the frame in which the doors are still shut.
            if (i == 0 && door <= kDoorShut)
            {
                Play(AudioManager::sndElevatorOpen);
            }
            MoveDoors(e, 1.0f, step);
        }
        if (!e->Enabled && door > kDoorShut)
        {
            if (i == 0 && door >= kDoorOpen)
            {
                Play(AudioManager::sndElevatorClose);
            }
            MoveDoors(e, -1.0f, step);
            if (VorlaEngine::Vector2::Distance(e->DoorL->get_Position(), e->get_Position()) <= kDoorShut)
            {
                // The last step usually overshoots, so the doors are set to their exact shut
                // place. The test below compares against that place and would otherwise keep the
                // cage from leaving.
                e->DoorL->set_Position(e->get_Position() - e->vec32);
                if (e->DoorR != nullptr)
                {
                    e->DoorR->set_Position(e->get_Position() + e->vec32);
                }
            }
        }
        const VorlaEngine::Vector2 shut = e->get_Position() - e->vec32;
        const VorlaEngine::Vector2 left = e->DoorL->get_Position();
        // Until the doors are shut the cage neither takes its captured objects nor travels.
        if (e->Enabled || std::fabs(left.x - shut.x) > kShutTolerance || std::fabs(left.y - shut.y) > kShutTolerance)
        {
            continue;
        }
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj != nullptr && obj->Captured &&
                Extensions::MyExtensions::Intersects(obj->BoundingRect, e->BoundingRect))
            {
                // Objects are marked and not taken out here, so the list keeps its length while
                // the loop walks it.
                obj->ScheduleRemoval = true;
            }
        }
        // With an origin of 64 this is -64: the cage rises until its y is below that, then turns
        // round.
        const float top = -e->get_Origin().y;
        if (e->get_Position().y >= top && mp_liftOff[i])
        {
            MoveCage(e, e->vecLiftoff * (-kLiftSpeed * step));
        }
        if (e->get_Position().y < top && !e->Enabled)
        {
            mp_liftOff[i] = false;
        }
        // The turn takes effect in the same frame, so a cage that has just passed the top already
        // makes its first step down.
        if (!mp_liftOff[i] && e->get_Position().y < e->DefaultHeight)
        {
            MoveCage(e, e->vecLiftoff * (kLiftSpeed * step));
            if (e->get_Position().y >= e->DefaultHeight)
            {
                // The last step may carry the cage past its resting height. Moving it back by the
                // difference takes doors and rope along and restores the exact height that the
                // rest tests compare with.
                const VorlaEngine::Vector2 landed(e->get_Position().x, e->DefaultHeight);
                MoveCage(e, landed - e->get_Position());
                e->Enabled = true;
                // Made ready for the next departure, which begins once the cage is disabled again
                // and its doors are shut.
                mp_liftOff[i] = true;
            }
        }
    }
}

// Leaves the power-up list empty, which UpdateMP accepts as no respawns until ConstructMP builds
// it again.
void Ruleset::ResetStatics()
{
    PowerupOdds_AvailableTypes.clear();
    mp_P1IconWhite = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    mp_P2IconWhite = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    mp_P1IconBlack = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    mp_P2IconBlack = VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    mp_P1IconFade = 255.0f;
    mp_P2IconFade = 255.0f;
}

namespace
{
// Hands ResetStatics over while this file's statics are being initialised; standing last, it
// follows the statics that the function writes to.
const GameStaticsReset s_RulesetMPReset(&Ruleset::ResetStatics);
} // namespace
} // namespace Game
