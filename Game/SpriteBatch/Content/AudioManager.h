#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Decimal.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class AudioSource;
} // namespace VorlaEngine

namespace Game
{
struct Critter;
struct Level;
enum class GameState : int32_t;

enum class SoundType : int32_t
{
    Explosion = 0,
    Spatter = 1,
    TargetFlick = 2,
    OilBubbles = 3,
    BullseyeBreak = 4,
    CritterFall = 5,
};

enum class MusicType : int32_t
{
    Ingame = 0,
    Boss = 1,
    Menu = 2,
    Credits = 3,
    Stopped = 4,
};

enum class VocalsType : int32_t
{
    AboutToDie = 0,
    Grabbed = 1,
    Idle = 2,
    Impact = 3,
    Ungrabbed = 4,
    Falling = 5,
    OnFire = 6,
};

// The game's sound director (not the engine's audio manager): it owns every clip the game plays, a
// pool of sources for one-shot effects and one looping source per song and ambient loop. All its
// sources are components of Content.AudioContainer and are never destroyed. One instance lives in
// MKMain::Audio; the statics are shared with the classes that play sounds. Main thread only.
struct AudioManager : Managed::Object
{
    using Clip = VorlaEngine::AudioClip;
    using Source = VorlaEngine::AudioSource;
    using ClipArray = Managed::ArrayOf<Clip*>;
    using SourceArray = Managed::ArrayOf<Source*>;

    static constexpr int32_t kDefaultSourceCount = 4;
    static constexpr int32_t kIngameSongCount = 4;

    static float Pitch;
    static float Pan;
    int32_t r;
    static Game::MusicType MusicType;
    Game::MusicType OldMusicType;
    int32_t Track;
    int32_t TrackTotal;
    static Managed::List<Source*>* InstanceList;
    static Source* SongCurrent;
    GameState oldGameState;
    bool Transitioning;
    Source* DefaultSource;
    SourceArray* DefaultSources;
    int32_t iCurrentSource;
    Source* DefaultCritter;
    ClipArray* sngIngame;
    SourceArray* sngIngameSE;
    Clip* sngMenu;
    Clip* sngBossBattle;
    Clip* sngCredits;
    Source* sngMenuSE;
    Source* sngBossBattleSE;
    Source* sngCreditsSE;
    Source* sngQueuedTrack;
    bool bFadeOutMusic;
    float fFadeOutTimer;
    float fFadeOutThreshold;
    float fVolumeAdjust;

    static ClipArray* vocAboutToDie_No;
    static ClipArray* vocAboutToDie_Low;
    static ClipArray* vocAboutToDie_Salty;
    static Managed::List<Clip*>* VocList_AboutToDie;
    static ClipArray* vocIdleHappy;
    static ClipArray* vocIdleMorbid;
    static ClipArray* vocGrabbed;
    static ClipArray* vocUngrabbed_Sexy;
    static ClipArray* vocUngrabbed_No;
    static ClipArray* vocUngrabbed_Low;
    static Clip* vocUngrabbed_Salty01;
    static Managed::List<Clip*>* VocList_Ungrabbed;
    static ClipArray* vocImpact;
    static ClipArray* vocFalling;
    static ClipArray* vocOnFire;
    static Clip* vocBossDestroyPinch;
    static Clip* vocBossBeepDisappoint;
    static Clip* vocBossGoto;
    static Clip* vocBossQuenvel;
    static Clip* vocBossWelcome;
    static Clip* vocBossMutilate;
    static Source* vocBossDestroyPinchSE;
    static Source* vocBossBeepDisappointSE;
    static Source* vocBossGotoSE;
    static Source* vocBossQuenvelSE;
    static Source* vocBossWelcomeSE;
    static Source* vocBossMutilateSE;
    static Clip* vocBossOw;
    static Clip* vocBossDie;

    // Seconds each line now being spoken still lasts.
    Managed::List<float>* vocalsBeingSpoken;
    float IdleSpeakTimer;
    float IdleSpeakThreshold;

    static Clip* sndMenuClick;
    static Clip* sndMenuMove;
    static Clip* sndGhostClick;
    static Clip* sndAlertUp;
    static Clip* sndAlertDown;
    static Clip* sndAlertBad;
    static Clip* sndBeepGreat;
    static Clip* sndAchievemint;
    static Clip* sndChimeLevelEnd;
    static Clip* sndChimeLevelFail;
    static Clip* sndChimeGameEnd;
    static Clip* sndLevelUnlock;
    static Clip* sndDrill;
    static Clip* sndLighter;
    static Clip* sndFireball;
    static Clip* sndShockwave;
    static Clip* sndPowerupAcquired;
    static Clip* sndBubbleCreate;
    static Clip* sndSpring;
    static Clip* sndBubblePop;
    static Clip* sndButtonClickPressure;
    static Clip* sndOildrumGlug;
    static Clip* sndLiveWireSparks;
    static Clip* sndBuzzsaw;
    static Clip* sndObjectTink1;
    static Clip* sndObjectThunk1;
    static Clip* sndElevatorOpen;
    static Clip* sndElevatorClose;
    static Clip* sndDeathSplat1;
    static Clip* sndDeathShocked;
    static Clip* sndSplatBig;
    static Clip* sndSplatSmall;
    static Clip* sndIgnite;
    static Clip* sndHiss;
    static Clip* sndWaterSplashLg;
    static Clip* sndLaserBlast;
    static Clip* sndLaserImpact;

    Clip* sndExplosion1;
    Clip* sndExplosion2;
    Clip* sndExplosion3;
    Clip* sndSplatter1;
    Clip* sndTargetFlick1;
    Clip* sndOilBubbles01;
    Clip* sndOilBubbles02;
    Clip* sndBreak01;
    Clip* sndBreak02;

    static Clip* sndRain;
    static Source* sndRainSE;
    Clip* sndZapperBuzz;
    Source* sndZapperBuzzSE;
    Clip* sndFans;
    Source* sndFansSE;
    static Clip* sndBloodGush;
    static Source* sndBloodGushSE;
    static Clip* sndBombFuse;
    static Source* sndBombFuseSE;
    static Clip* sndFireCrackle1;
    static Source* sndFireCrackleSE;
    bool playBombFuse;
    static bool playZapperBuzz;
    bool playFan;
    float BloodGushTimer;
    static int32_t bloodGushersActive;

    static AudioManager* New();
    static void Construct(AudioManager* self);
    // The class initialiser: start values of the statics and the vocal arrays at their sizes.
    static void InitializeClass();

    // The player's 0-10 levels in tenths; 0.9, 0.8 and 1.0 without a player record.
    static Managed::Decimal get_VolumeSound();
    static Managed::Decimal get_VolumeMusic();
    static Managed::Decimal get_VolumeVoice();

    // Reads 0 outside the preview and in-game states, and clears the count there first.
    static int32_t get_BloodGushersActive();
    static void set_BloodGushersActive(int32_t value);

    // The clip stays null when nothing of that name exists.
    static void LoadAndRegister(Clip*& field, Managed::String* name);
    void Initialize();
    static void CreateManagedSource(Clip* sfx, Source*& instance);

    void PlaySound(Clip* sound);
    void PlaySound(SoundType type);
    void PlaySound(float pitchRange, Clip* sound);
    void PlaySound(Clip* sound, float VolumeMod);
    void PlayVocals(Critter* critter, VocalsType type);
    void PlayVocalsOnce(Clip* effect, float pitch);
    Source* AssignVocals(Critter* critter, Clip* se);

    static Source* CreateVocalInstance(Source* sfx) { return sfx; }

    void NextTrack();
    static void UpdateProfanitySettings();
    void QueueMusic(Source* source);
    // Once per frame: loops for the level in play, the music for the screen and its fades.
    void Update();
    void UpdateSongPlaying();

private:
    // Counts down the lines being spoken and, once the idle timer fires, lets the first critter free
    // to talk speak an idle line, or re-arms the timer while a line is still spoken.
    void UpdateIdleChatter(Level* level);
    // The critters of the current level, with those already saved once its elevator has left.
    static int32_t LivingCritterCount();
    // A uniformly drawn element, its index kept in `r`; null for an empty set.
    Clip* Draw(ClipArray* clips);
    Clip* Draw(Managed::List<Clip*>* clips);
};
} // namespace Game
