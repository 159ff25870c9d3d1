#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <vector>

// The referee of one level: the rescue counters and their HUD texts, the saved-icon fade, and the
// end of a single-player level once its exit elevator has left; in a two-player level the match:
// the elevators' cycle, the bullseye lists, the power-up respawns, the score or countdown and the result.
namespace Game
{
struct Bullseye;
struct Button;
struct ButtonEventHandler;
struct Critter;
struct DeathEventHandler;
struct Elevator;
struct ElevatorEventHandler;
struct Powerup;
enum class PowerupType : int32_t;
struct Level;
struct LevelObject;
struct Message;
enum class ButtonAlert : int32_t;
enum class DeathType : int32_t;
enum class RulesetType : int32_t;

struct Ruleset : Managed::Object
{
    // 1 single player, 2 two players, 0 a type this game does not know (such a rule set does nothing).
    int32_t numPlayers;
    int32_t crittersSaved;
    Managed::String* strCrittersSaved;
    // x is the width of strCrittersSaved in the 36-point font.
    VorlaEngine::Vector2 vecToolUsePenalty;
    int32_t p1saves;
    int32_t p2saves;
    Managed::String* Tracker_strP1Saves;
    Managed::String* Tracker_strP2Saves;
    float sp_IconFadeTimer;
    float mp_P1IconFadeTimer;
    float mp_P2IconFadeTimer;
    // The level's exit elevator has left and the end of the level has been announced.
    bool Tracker_ElevatorDeparted;
    Managed::String* Tracker_strToolUsePenalty;
    // Raised by the first Update that sees a saved critter.
    bool Tracker_FirstCritterSaved;
    Message* spEndMessage;
    Message* spEndGame;
    ElevatorEventHandler* eRulesetElevator;
    Managed::String* str00;
    Managed::String* strEmpty;
    Managed::String* strNamePigeons;
    Managed::String* strNameSaws;
    Managed::String* strNameMass;
    Managed::String* strNameLaser;
    Managed::String* strNameBoss;
    Managed::String* strNameArena;
    bool bFirstRun;
    // The two-player match.
    float mp_doorTimer;
    // A countdown match; otherwise the first to mp_ScoreToGet saves wins.
    bool mp_TimerNotScore;
    bool mp_TimerEnabled;
    float mp_SecondTimer;
    int32_t mp_RemainingMinutes;
    int32_t mp_RemainingSeconds;
    int32_t mp_ScoreToGet;
    Managed::String* mp_strColon;
    Managed::String* mp_strExtraZero;
    Managed::String* mp_strTotalTime;
    VorlaEngine::Vector2 mp_TimerPosition;
    Managed::String* mp_strScoreGoal;
    VorlaEngine::Vector2 mp_ScorePosition;
    float mpPowerupTimer;
    Managed::List<Powerup*>* mpPowerupList;
    // Respawn seconds and kind weights by the two-player menu's choice (0 to 3).
    int32_t PowerupOdds_MPMenuFrequency[4];
    int32_t PowerupOdds_MPMenuRarity[4];
    float mp_PowerupRespawn;
    int32_t PowerupOdds_Fireball;
    int32_t PowerupOdds_Shockwave;
    int32_t PowerupOdds_Laser;
    int32_t PowerupOdds_Gravity;
    int32_t PowerupOdds_Bomb;
    int32_t PowerupOdds_Oil;
    int32_t PowerupOdds_Water;
    Message* mp_msgVictory;
    Message* mp_msgDefeat;
    Message* mp_msgTie1;
    Message* mp_msgTie2;
    float mp_EndLevelDisplay;
    // Each player's bullseyes waiting to enter play, and those held back.
    Managed::List<Bullseye*>* P1TargetsActive;
    Managed::List<Bullseye*>* P2TargetsActive;
    Managed::List<Bullseye*>* P1TargetsContainer;
    Managed::List<Bullseye*>* P2TargetsContainer;
    bool mp_liftOff[2];
    PowerupType PlayerPowerupL[2];
    PowerupType PlayerPowerupR[2];
    Elevator* elevator;

    // Power-up kinds, None included.
    static constexpr int32_t PowerupOdds_Types = 8;
    // One entry per unit of weight, or a single None when every weight is 0.
    static std::vector<PowerupType> PowerupOdds_AvailableTypes;
    static VorlaEngine::Color mp_P1IconWhite;
    static VorlaEngine::Color mp_P2IconWhite;
    static VorlaEngine::Color mp_P1IconBlack;
    static VorlaEngine::Color mp_P2IconBlack;
    static float mp_P1IconFade;
    static float mp_P2IconFade;
    // The special levels' state: a score or a timer instead of saved critters. Times are seconds.
    bool Special_TimerShortEnabled;
    bool Special_TimerLongEnabled;
    bool Special_ScoreEnable;
    // Holds the running timer; also marks a finished level.
    bool Special_TimerPaused;
    int32_t Special_TimerMinutes;
    int32_t Special_TimerSeconds;
    int32_t Special_TimerTenths;
    int32_t Special_TimerHundreds;
    // The fraction of the current second (counting down in the massacre level).
    float Special_Timer;
    Managed::String* Special_strMinutes;
    Managed::String* Special_strSeconds;
    Managed::String* Special_strTenths;
    Managed::String* Special_strHundreds;
    Managed::String* Special_strScore;
    int32_t special_score;
    VorlaEngine::Vector2 Special_vecScore;
    VorlaEngine::Vector2 Special_vecTimer;
    int32_t Tracker_BossNumber;
    int32_t Tracker_BossRound;
    float Tracker_BombReset;
    bool bBombCalled;
    Managed::List<LevelObject*>* Tracker_ListofSaws;
    int32_t test;
    LevelObject* testObj;
    LevelObject* arenaCrit;
    LevelObject* arenaSaw;
    float arenaTimerSaw;
    VorlaEngine::Vector2 arenaVecSaw;
    float arenaSawSpeed;
    float arenaTimerFire;
    float arenaTimerFireThreshold;
    float arenaTimerBomb;
    float arenaTimerBombThreshold;
    float arenaTimerZap;
    float arenaTimerZapThreshold;
    float arenaTimerZapLength;
    Managed::ArrayOf<LevelObject*>* arenaLight;
    LevelObject* arenaZapper;
    Managed::ArrayOf<LevelObject*>* flayLights;
    float flayTimerPause;
    float flayTimerLength;
    float flayTimer;
    float flayAngle;
    VorlaEngine::Vector2 flayVector;
    VorlaEngine::Vector2 flayTarget;
    VorlaEngine::Rect flayRect;
    Managed::ArrayOf<float>* flayOffset;
    bool flayPaused;
    int32_t flayCounter;
    float flayEndTimer;
    DeathEventHandler* eSawDeath;
    DeathEventHandler* eLaserDeath;
    DeathEventHandler* eBossDeath;
    ButtonEventHandler* eBossButton;

    // Vertical offsets of a new boss above the first player's target, by kind.
    static float BossHeightBomb;
    static float BossHeightSaw;
    static float BossHeightFlame;
    static float BossHeightDrillZap;

    // The saved-critter icons' colours; their alpha follows sp_IconFade (0 to 255).
    static VorlaEngine::Color sp_IconWhite;
    static VorlaEngine::Color sp_IconBlack;
    static VorlaEngine::Color sp_IconRed;
    static float sp_IconFade;

    // The parameterless form is a single-player rule set.
    static void Construct(Ruleset* self);
    static void Construct(Ruleset* self, RulesetType type);
    static Ruleset* New();
    static Ruleset* New(RulesetType type);

    int32_t get_NumPlayers() const { return numPlayers; }

    // Clamped to 1..2.
    void set_NumPlayers(int32_t value);

    Managed::String* get_Tracker_strCrittersSaved() const { return strCrittersSaved; }

    // Once per frame with the level in play.
    void Update(Level* level);
    void UpdateSP();
    // The elevator event's target: the first departure announces the end of the level.
    void sp_ElevatorDone(Elevator* elevator);
    // One frame of a special level's rules, chosen by the level's name; then its completion text and
    // its timer.
    void UpdateSpecial(Level* level);
    // The critter death event's targets in the special levels; decoys and ghost objects never count.
    void CountDeaths(Critter* critter, DeathType deathType);
    void CountDeathsSaw(Critter* critter, DeathType deathType);
    // The boss level's button event target: a press drops a bomb from the light of the button's colour.
    void CreateBomb(Button* button, ButtonAlert alert);
    // A boss of the boss level was destroyed: it scores and the next boss of the cycle comes in.
    void NextBoss();

    // Leaves the death and button events the special levels joined.
    void UnsubscribeSpecial();

    int32_t get_Special_Score() const { return special_score; }

    // Also rebuilds Special_strScore.
    void set_Special_Score(int32_t value);
    // Detaches this rule set's event handlers as the named level is cleared away.
    void Unsubscribe(Managed::String* levelName);
    // Joins the events again when the level that keeps this rule set is put into play again; a handler
    // already attached is attached only once.
    void Resubscribe();

    int32_t get_Tracker_CrittersSaved() const { return crittersSaved; }

    // Beeps only when the count rises; the text and its width are rebuilt on every write.
    void set_Tracker_CrittersSaved(int32_t value);

    // Tracker_P1Saves and Tracker_P2Saves: each player's saves; a write also rebuilds the text.
    int32_t get_Tracker_P1Saves() const { return p1saves; }

    void set_Tracker_P1Saves(int32_t value);

    int32_t get_Tracker_P2Saves() const { return p2saves; }

    void set_Tracker_P2Saves(int32_t value);

    // The two-player fields every rule set starts with, their result texts added to the HUD.
    void InitMP();
    // The two-player share of construction, after the common one.
    void ConstructMP();
    void UpdateMP(Level* level);
    void mp_ElevatorUpdate(Level* level);
    // Refills an empty active list from its container, in random order.
    void mp_FillContainers(Level* level);
    // Shows the result once; nothing while one shows or the level is closing.
    void mp_DetermineVictory();
    // A taunt for the loser, or a tie line.
    Managed::String* mp_ReturnRandomInsult(bool isTie);
    // A broken bullseye leaves play for the other player's container.
    void mp_HandOverBullseye(Bullseye* bullseye);
    // Builds PowerupOdds_AvailableTypes from the seven weights.
    void mp_BuildPowerupOdds();

    static void ResetStatics();
};
} // namespace Game
