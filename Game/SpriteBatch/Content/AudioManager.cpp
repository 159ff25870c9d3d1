/*
 * Loads the game's clips and plays its effects, critter voices, ambient loops and music. Construct
 * creates the arrays and lists, Initialize then fills them with clips and sources, and
 * UpdateProfanitySettings builds the two mixed voice lists from the loaded clips, so they must run
 * in that order. After that, Update runs per frame: it derives the wanted loops and music type
 * from the game state and the level's objects, queues a song when the type changes, and leaves the
 * fading and switching to UpdateSongPlaying. Clips, managed sources and the current song are
 * mostly static and so shared between instances.
 */
#include "Game/SpriteBatch/Content/AudioManager.h"

#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Game
{
float AudioManager::Pitch = 0.0f;
float AudioManager::Pan = 0.0f;
MusicType AudioManager::MusicType = MusicType::Menu;
// Doubles as the mark that the class is set up: Construct runs InitializeClass while this is null.
// It holds the sources that Update pauses when a level is left.
Managed::List<AudioManager::Source*>* AudioManager::InstanceList = nullptr;
// The song now being played; null before the first one starts and after the music was stopped for
// the editor.
AudioManager::Source* AudioManager::SongCurrent = nullptr;

// Three tiers of the same kind of line. The _No clips go into the list at any profanity setting,
// _Low from 1 and _Salty from 2; the list below is the mix that lines are drawn from.
AudioManager::ClipArray* AudioManager::vocAboutToDie_No = nullptr;
AudioManager::ClipArray* AudioManager::vocAboutToDie_Low = nullptr;
AudioManager::ClipArray* AudioManager::vocAboutToDie_Salty = nullptr;
Managed::List<AudioManager::Clip*>* AudioManager::VocList_AboutToDie = nullptr;
AudioManager::ClipArray* AudioManager::vocIdleHappy = nullptr;
AudioManager::ClipArray* AudioManager::vocIdleMorbid = nullptr;
AudioManager::ClipArray* AudioManager::vocGrabbed = nullptr;
AudioManager::ClipArray* AudioManager::vocUngrabbed_Sexy = nullptr;
AudioManager::ClipArray* AudioManager::vocUngrabbed_No = nullptr;
AudioManager::ClipArray* AudioManager::vocUngrabbed_Low = nullptr;
AudioManager::Clip* AudioManager::vocUngrabbed_Salty01 = nullptr;
Managed::List<AudioManager::Clip*>* AudioManager::VocList_Ungrabbed = nullptr;
AudioManager::ClipArray* AudioManager::vocImpact = nullptr;
AudioManager::ClipArray* AudioManager::vocFalling = nullptr;
AudioManager::ClipArray* AudioManager::vocOnFire = nullptr;
AudioManager::Clip* AudioManager::vocBossDestroyPinch = nullptr;
AudioManager::Clip* AudioManager::vocBossBeepDisappoint = nullptr;
AudioManager::Clip* AudioManager::vocBossGoto = nullptr;
AudioManager::Clip* AudioManager::vocBossQuenvel = nullptr;
AudioManager::Clip* AudioManager::vocBossWelcome = nullptr;
AudioManager::Clip* AudioManager::vocBossMutilate = nullptr;
AudioManager::Source* AudioManager::vocBossDestroyPinchSE = nullptr;
AudioManager::Source* AudioManager::vocBossBeepDisappointSE = nullptr;
AudioManager::Source* AudioManager::vocBossGotoSE = nullptr;
AudioManager::Source* AudioManager::vocBossQuenvelSE = nullptr;
AudioManager::Source* AudioManager::vocBossWelcomeSE = nullptr;
AudioManager::Source* AudioManager::vocBossMutilateSE = nullptr;
AudioManager::Clip* AudioManager::vocBossOw = nullptr;
AudioManager::Clip* AudioManager::vocBossDie = nullptr;

AudioManager::Clip* AudioManager::sndMenuClick = nullptr;
AudioManager::Clip* AudioManager::sndMenuMove = nullptr;
AudioManager::Clip* AudioManager::sndGhostClick = nullptr;
AudioManager::Clip* AudioManager::sndAlertUp = nullptr;
AudioManager::Clip* AudioManager::sndAlertDown = nullptr;
AudioManager::Clip* AudioManager::sndAlertBad = nullptr;
AudioManager::Clip* AudioManager::sndBeepGreat = nullptr;
AudioManager::Clip* AudioManager::sndAchievemint = nullptr;
AudioManager::Clip* AudioManager::sndChimeLevelEnd = nullptr;
AudioManager::Clip* AudioManager::sndChimeLevelFail = nullptr;
AudioManager::Clip* AudioManager::sndChimeGameEnd = nullptr;
AudioManager::Clip* AudioManager::sndLevelUnlock = nullptr;
AudioManager::Clip* AudioManager::sndDrill = nullptr;
AudioManager::Clip* AudioManager::sndLighter = nullptr;
AudioManager::Clip* AudioManager::sndFireball = nullptr;
AudioManager::Clip* AudioManager::sndShockwave = nullptr;
AudioManager::Clip* AudioManager::sndPowerupAcquired = nullptr;
AudioManager::Clip* AudioManager::sndBubbleCreate = nullptr;
AudioManager::Clip* AudioManager::sndSpring = nullptr;
AudioManager::Clip* AudioManager::sndBubblePop = nullptr;
AudioManager::Clip* AudioManager::sndButtonClickPressure = nullptr;
AudioManager::Clip* AudioManager::sndOildrumGlug = nullptr;
AudioManager::Clip* AudioManager::sndLiveWireSparks = nullptr;
AudioManager::Clip* AudioManager::sndBuzzsaw = nullptr;
AudioManager::Clip* AudioManager::sndObjectTink1 = nullptr;
AudioManager::Clip* AudioManager::sndObjectThunk1 = nullptr;
AudioManager::Clip* AudioManager::sndElevatorOpen = nullptr;
AudioManager::Clip* AudioManager::sndElevatorClose = nullptr;
AudioManager::Clip* AudioManager::sndDeathSplat1 = nullptr;
AudioManager::Clip* AudioManager::sndDeathShocked = nullptr;
AudioManager::Clip* AudioManager::sndSplatBig = nullptr;
AudioManager::Clip* AudioManager::sndSplatSmall = nullptr;
AudioManager::Clip* AudioManager::sndIgnite = nullptr;
AudioManager::Clip* AudioManager::sndHiss = nullptr;
AudioManager::Clip* AudioManager::sndWaterSplashLg = nullptr;
AudioManager::Clip* AudioManager::sndLaserBlast = nullptr;
AudioManager::Clip* AudioManager::sndLaserImpact = nullptr;

AudioManager::Clip* AudioManager::sndRain = nullptr;
AudioManager::Source* AudioManager::sndRainSE = nullptr;
AudioManager::Clip* AudioManager::sndBloodGush = nullptr;
AudioManager::Source* AudioManager::sndBloodGushSE = nullptr;
AudioManager::Clip* AudioManager::sndBombFuse = nullptr;
AudioManager::Source* AudioManager::sndBombFuseSE = nullptr;
AudioManager::Clip* AudioManager::sndFireCrackle1 = nullptr;
AudioManager::Source* AudioManager::sndFireCrackleSE = nullptr;
// Worked out anew in each Update from the level's objects, so a value set elsewhere lasts until
// the next one at most.
bool AudioManager::playZapperBuzz = false;
// Read it through get_BloodGushersActive, which clears a count left over from a level that has
// ended.
int32_t AudioManager::bloodGushersActive = 0;

namespace
{
using Clip = AudioManager::Clip;
using Source = AudioManager::Source;

// The cast holds because the runtime array is made with Clip as its element class; the entries
// stay null until LoadArray fills them.
AudioManager::ClipArray* NewClipArray(int32_t length)
{
    return reinterpret_cast<AudioManager::ClipArray*>(Managed::NewArray(Managed::ClassOf<Clip>(), length));
}

AudioManager::SourceArray* NewSourceArray(int32_t length)
{
    return reinterpret_cast<AudioManager::SourceArray*>(Managed::NewArray(Managed::ClassOf<Source>(), length));
}

// Voices and loops sit on one shared container rather than on the object that makes the noise, so
// they do not depend on that object's lifetime.
Source* NewSourceOnContainer()
{
    return Content::get_AudioContainer()->AddComponent<Source>();
}

// Clip names: a single clip is named after its field, an array element after its array with the
// element's two-digit number counted from 1.
void LoadNamed(Clip*& field, const char* name)
{
    AudioManager::LoadAndRegister(field, Managed::NewString(name));
}

void LoadArray(AudioManager::ClipArray* clips, const char* name)
{
    for (int32_t i = 0; i < clips->Length(); ++i)
    {
        // Index 0 gives "01" and index 9 gives "10", so the 19 entries of vocImpact load
        // vocImpact01 to vocImpact19.
        const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        AudioManager::LoadAndRegister((*clips)[i], Managed::NewString(name + number));
    }
}

// The clip is loaded first because the source takes it over at creation. The source does not start
// here; it waits for a Play.
void LoadLooping(Clip*& clip, Source*& source, const char* name)
{
    LoadNamed(clip, name);
    AudioManager::CreateManagedSource(clip, source);
}

// Copies the clip pointers as they are now, so the clips have to be loaded before. A clip that is
// missing goes in as null, and PlayVocals treats drawing it as silence.
template <class Array>
void AppendAll(Managed::List<Clip*>* list, Array* clips)
{
    for (int32_t i = 0; i < clips->Length(); ++i)
    {
        list->Add((*clips)[i]);
    }
}

// A preview counts as being in a level, so the ambient loops, idle lines and level music run there
// too.
bool IsLevelState(GameState state)
{
    return state == GameState::Preview || state == GameState::Ingame;
}

bool InLevelState()
{
    return IsLevelState(MKMain::GameState);
}

// In-game music heard behind the level lists is a little quieter; the factor is exact in binary.
constexpr float kMenuPlaylistFactor = 0.59765625f;
constexpr const char* kMusicStoppedLog = "Music stopped for the level editor";
// The critter animations during which a critter may speak an idle line.
constexpr std::u16string_view kIdleChatterAnimations[] = {u"Walk", u"Stand", u"LookAround"};
// Seconds until the next idle line, by the drawn index, and while another line is still spoken.
constexpr float kIdleThresholds[] = {8.0f, 11.0f, 14.0f};
constexpr float kIdleRetryThreshold = 2.5f;

// The object's current animation is one of the idle-chatter animations of its named animations.
bool InIdleChatterAnimation(const LevelObject* object)
{
    using Animations = Managed::Dictionary<Managed::String*, Animation*>;
    // AnimationList carries no element type here, so its class is checked before the cast below;
    // any other kind of list counts as no chatter.
    if (object->AnimationCurrent == nullptr || object->AnimationList == nullptr ||
        !Managed::IsInstanceOf(object->AnimationList, Managed::ClassOf<Animations>()))
    {
        return false;
    }
    bool allowed = false;
    reinterpret_cast<Animations*>(object->AnimationList)
        ->ForEach(
            [&](Managed::String* name, Animation* animation)
            {
                // Compared by identity: the name that counts is the one under which the running
                // animation object is stored.
                if (name == nullptr || animation != object->AnimationCurrent)
                {
                    return;
                }
                for (std::u16string_view allowedName : kIdleChatterAnimations)
                {
                    // Accumulated with "or" because ForEach goes on after a match: an animation
                    // stored under two names is allowed if either of them is.
                    allowed = allowed || Managed::StringView(name) == allowedName;
                }
            });
    return allowed;
}

// Idle chatter waits while the level is special or multiplayer, or a box or the restart offer shows.
bool IdleChatterHeld(const Level* level)
{
    const MessageBox* box = MKHUD::get_CurrentMessageBox();
    const Message* reset = MKMain::MKIngame != nullptr ? MKMain::MKIngame->msgResetLevel : nullptr;
    // A missing restart offer or message box counts as not shown, so the null checks have to stand
    // before the visibility tests.
    return level->SpecialLevel || (reset != nullptr && reset->Visible) ||
           level->RulesetType == RulesetType::Multiplayer || (box != nullptr && box->get_Visible());
}

// The main menu shows one of its level lists.
bool LevelListShown()
{
    const MKMainMenu* menu = MKMain::MKMainMenu;
    if (menu == nullptr)
    {
        return false;
    }
    for (const MenuSystem* list : {menu->SPCampaignMenu, menu->menuCustomLevels, menu->menuSpecialLevels})
    {
        // One active list is enough; a menu that has not been made yet is skipped.
        if (list != nullptr && list->get_Active())
        {
            return true;
        }
    }
    return false;
}
} // namespace

AudioManager* AudioManager::New()
{
    auto* self = reinterpret_cast<AudioManager*>(Managed::NewObject(Managed::ClassOf<AudioManager>()));
    if (self != nullptr)
    {
        Construct(self);
    }
    return self;
}

// Sets up one instance but loads nothing; Initialize does that and needs the arrays made here.
// InitializeClass runs for the first instance only, as a second run would swap the shared lists
// for empty ones.
void AudioManager::Construct(AudioManager* self)
{
    if (InstanceList == nullptr)
    {
        InitializeClass();
    }
    // Deliberately different from the menu type: the first Update that settles on Menu then sees a
    // change and queues a song.
    self->OldMusicType = MusicType::Ingame;
    self->DefaultSources = NewSourceArray(kDefaultSourceCount);
    self->sngIngame = NewClipArray(kIngameSongCount);
    self->sngIngameSE = NewSourceArray(kIngameSongCount);
    self->vocalsBeingSpoken = Managed::NewList<float>();
    self->TrackTotal = 3;
    self->IdleSpeakThreshold = 8.0f;
    // The fade length in seconds. It is also the divisor in the song volume, so it must not be 0.
    self->fFadeOutThreshold = 0.7f;
    self->fVolumeAdjust = 1.0f;
}

// Resets the shared state and makes the voice arrays empty. The lengths decide how many numbered
// clips Initialize asks for: 14 means the names ending in 01 to 14, so a new recording needs a
// longer array here.
void AudioManager::InitializeClass()
{
    Pitch = 0.0f;
    Pan = 0.0f;
    MusicType = MusicType::Menu;
    bloodGushersActive = 0;
    playZapperBuzz = false;
    InstanceList = Managed::NewList<Source*>();
    VocList_AboutToDie = Managed::NewList<Clip*>();
    VocList_Ungrabbed = Managed::NewList<Clip*>();
    vocAboutToDie_No = NewClipArray(14);
    vocAboutToDie_Low = NewClipArray(4);
    vocAboutToDie_Salty = NewClipArray(8);
    vocIdleHappy = NewClipArray(8);
    vocIdleMorbid = NewClipArray(8);
    vocGrabbed = NewClipArray(8);
    vocUngrabbed_Sexy = NewClipArray(10);
    vocUngrabbed_No = NewClipArray(6);
    vocUngrabbed_Low = NewClipArray(6);
    vocImpact = NewClipArray(19);
    vocFalling = NewClipArray(4);
    vocOnFire = NewClipArray(4);
}

// The stored setting counts in tenths, so 7 becomes 0.7. Without a player record the three getters
// fall back to fixed values: 0.9 for effects, 0.8 for music and 1.0 for voices.
Managed::Decimal AudioManager::get_VolumeSound()
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    return info ? Managed::Decimal::FromInt(info->VolumeSoundFX).DividedBy(10) : Managed::Decimal{9, 1};
}

Managed::Decimal AudioManager::get_VolumeMusic()
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    return info ? Managed::Decimal::FromInt(info->VolumeMusic).DividedBy(10) : Managed::Decimal{8, 1};
}

Managed::Decimal AudioManager::get_VolumeVoice()
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    return info ? Managed::Decimal::FromInt(info->VolumeVoice).DividedBy(10) : Managed::Decimal{10, 1};
}

// Reading has a side effect: outside a level the count drops to 0, which lets the gush loop in
// Update fade out even if gushers were not counted down.
int32_t AudioManager::get_BloodGushersActive()
{
    if (!InLevelState())
    {
        bloodGushersActive = 0;
    }
    return bloodGushersActive;
}

void AudioManager::set_BloodGushersActive(int32_t value)
{
    bloodGushersActive = value;
}

void AudioManager::LoadAndRegister(Clip*& field, Managed::String* name)
{
    field = Content::Load<Clip>(name);
}

// Makes a looping source for the clip and enrolls it in InstanceList, so Update pauses it when the
// level is left. A caller that wants a single play has to turn looping off afterwards. Calling it
// twice for one field adds a second source and leaves the first in the list.
void AudioManager::CreateManagedSource(Clip* sfx, Source*& instance)
{
    Source* source = NewSourceOnContainer();
    source->set_clip(sfx);
    source->set_loop(true);
    instance = source;
    InstanceList->Add(source);
}

// Fills what Construct prepared. The mixed voice lists stay empty here; UpdateProfanitySettings
// has to run after this, once the clips exist.
void AudioManager::Initialize()
{
    // The default sources are not put into InstanceList, so one-shot effects play out when a level
    // is left.
    DefaultSource = NewSourceOnContainer();
    DefaultCritter = NewSourceOnContainer();
    DefaultCritter->set_pitch(1.25f);
    for (int32_t i = 0; i < kDefaultSourceCount; ++i)
    {
        (*DefaultSources)[i] = NewSourceOnContainer();
    }

    LoadArray(sngIngame, "sngIngame");
    for (int32_t i = 0; i < kIngameSongCount; ++i)
    {
        // The songs are managed sources as well, which is why leaving a level pauses the music too
        // and UpdateSongPlaying has to start it again.
        CreateManagedSource((*sngIngame)[i], (*sngIngameSE)[i]);
    }
    // The in-game songs play once each; the playlist moves on when one ends.
    for (int32_t i = 0; i < kIngameSongCount; ++i)
    {
        (*sngIngameSE)[i]->set_loop(false);
    }
    LoadLooping(sngCredits, sngCreditsSE, "sngCredits");
    LoadLooping(sngBossBattle, sngBossBattleSE, "sngBossBattle");

    LoadArray(vocAboutToDie_Low, "vocAboutToDie_Low");
    LoadArray(vocAboutToDie_No, "vocAboutToDie_No");
    LoadArray(vocAboutToDie_Salty, "vocAboutToDie_Salty");
    LoadArray(vocIdleHappy, "vocIdleHappy");
    LoadArray(vocIdleMorbid, "vocIdleMorbid");
    LoadArray(vocGrabbed, "vocGrabbed");
    LoadArray(vocUngrabbed_Sexy, "vocUngrabbed_Sexy");
    LoadArray(vocUngrabbed_No, "vocUngrabbed_No");
    LoadArray(vocUngrabbed_Low, "vocUngrabbed_Low");
    LoadNamed(vocUngrabbed_Salty01, "vocUngrabbed_Salty01");
    LoadArray(vocImpact, "vocImpact");
    LoadArray(vocFalling, "vocFalling");
    LoadArray(vocOnFire, "vocOnFire");

    LoadLooping(vocBossDestroyPinch, vocBossDestroyPinchSE, "vocBossDestroyPinch");
    LoadLooping(vocBossBeepDisappoint, vocBossBeepDisappointSE, "vocBossBeepDisappoint");
    LoadLooping(vocBossGoto, vocBossGotoSE, "vocBossGoto");
    LoadLooping(vocBossQuenvel, vocBossQuenvelSE, "vocBossQuenvel");
    LoadLooping(vocBossMutilate, vocBossMutilateSE, "vocBossMutilate");
    LoadLooping(vocBossWelcome, vocBossWelcomeSE, "vocBossWelcome");
    // LoadLooping has just switched looping on; the welcome is to be heard once.
    vocBossWelcomeSE->set_loop(false);
    LoadNamed(vocBossOw, "vocBossOw");
    LoadNamed(vocBossDie, "vocBossDie");

    struct NamedClip
    {
        Clip** field;
        const char* name;
    };

    // Each row ties a clip field to its content name, and the loop below writes through the
    // pointer; a new single effect needs just its field and a row.
    const NamedClip effects[] = {
        {&sndMenuClick, "sndMenuClick"},
        {&sndMenuMove, "sndMenuMove"},
        {&sndGhostClick, "sndGhostClick"},
        {&sndAlertUp, "sndAlertUp"},
        {&sndAlertDown, "sndAlertDown"},
        {&sndAlertBad, "sndAlertBad"},
        {&sndBeepGreat, "sndBeepGreat"},
        {&sndAchievemint, "sndAchievemint"},
        {&sndChimeLevelEnd, "sndChimeLevelEnd"},
        {&sndChimeLevelFail, "sndChimeLevelFail"},
        {&sndChimeGameEnd, "sndChimeGameEnd"},
        {&sndLevelUnlock, "sndLevelUnlock"},
        {&sndDrill, "sndDrill"},
        {&sndLighter, "sndLighter"},
        {&sndFireball, "sndFireball"},
        {&sndShockwave, "sndShockwave"},
        {&sndPowerupAcquired, "sndPowerupAcquired"},
        {&sndBubbleCreate, "sndBubbleCreate"},
        {&sndSpring, "sndSpring"},
        {&sndBubblePop, "sndBubblePop"},
        {&sndButtonClickPressure, "sndButtonClickPressure"},
        {&sndOildrumGlug, "sndOildrumGlug"},
        {&sndLiveWireSparks, "sndLiveWireSparks"},
        {&sndBuzzsaw, "sndBuzzsaw"},
        {&sndObjectTink1, "sndObjectTink1"},
        {&sndObjectThunk1, "sndObjectThunk1"},
        {&sndElevatorOpen, "sndElevatorOpen"},
        {&sndElevatorClose, "sndElevatorClose"},
        {&sndDeathSplat1, "sndDeathSplat1"},
        {&sndDeathShocked, "sndDeathShocked"},
        {&sndSplatBig, "sndSplatBig"},
        {&sndSplatSmall, "sndSplatSmall"},
        {&sndIgnite, "sndIgnite"},
        {&sndHiss, "sndHiss"},
        {&sndWaterSplashLg, "sndWaterSplashLg"},
        {&sndLaserBlast, "sndLaserBlast"},
        {&sndLaserImpact, "sndLaserImpact"},
        {&sndExplosion1, "sndExplosion1"},
        {&sndExplosion2, "sndExplosion2"},
        {&sndExplosion3, "sndExplosion3"},
        {&sndSplatter1, "sndSplatter1"},
        {&sndTargetFlick1, "sndTargetFlick1"},
        {&sndOilBubbles01, "sndOilBubbles01"},
        {&sndOilBubbles02, "sndOilBubbles02"},
        {&sndBreak01, "sndBreak01"},
        {&sndBreak02, "sndBreak02"},
    };
    for (const NamedClip& effect : effects)
    {
        LoadNamed(*effect.field, effect.name);
    }
    LoadLooping(sndRain, sndRainSE, "sndRain");
    LoadLooping(sndZapperBuzz, sndZapperBuzzSE, "sndZapperBuzz");
    LoadLooping(sndFans, sndFansSE, "sndFans");
    LoadLooping(sndBloodGush, sndBloodGushSE, "sndBloodGush");
    LoadLooping(sndBombFuse, sndBombFuseSE, "sndBombFuse");
    LoadLooping(sndFireCrackle1, sndFireCrackleSE, "sndFireCrackle1");
    // Starting values only: Update sets the volume from the player's setting whenever it starts
    // either loop.
    sndRainSE->set_volume(0.3f);
    sndZapperBuzzSE->set_volume(0.3f);
}

// Steps through the default sources in turn, so sounds in quick succession land on different ones.
// The index moves before use and wraps to 0 after the last source. Pitch belongs to the source,
// not the shot, so it is put back to 1 each time.
void AudioManager::PlaySound(Clip* sound)
{
    iCurrentSource = (iCurrentSource + 1) % kDefaultSourceCount;
    Source* source = (*DefaultSources)[iCurrentSource];
    source->set_pitch(1.0f);
    source->PlayOneShot(sound, static_cast<float>(get_VolumeSound()));
}

void AudioManager::PlaySound(SoundType type)
{
    switch (type)
    {
        case SoundType::Explosion:
            // The upper bound is exclusive for integers: the draw gives 0, 1 or 2, one for each
            // explosion.
            r = VorlaEngine::Random::Range(0, 3);
            PlaySound(r == 0 ? sndExplosion1 : r == 1 ? sndExplosion2 : sndExplosion3);
            break;
        case SoundType::Spatter:
            PlaySound(sndSplatter1);
            break;
        case SoundType::TargetFlick:
            PlaySound(sndTargetFlick1);
            break;
        case SoundType::OilBubbles:
            r = VorlaEngine::Random::Range(0, 2);
            PlaySound(r == 0 ? sndOilBubbles01 : sndOilBubbles02);
            break;
        case SoundType::BullseyeBreak:
            r = VorlaEngine::Random::Range(0, 2);
            PlaySound(r == 0 ? sndBreak01 : sndBreak02);
            break;
        case SoundType::CritterFall:
            // The list is empty until UpdateProfanitySettings has filled it; Draw then returns
            // null and the fall stays silent.
            if (Clip* line = Draw(VocList_AboutToDie))
            {
                DefaultCritter->set_pitch(1.25f);
                DefaultCritter->PlayOneShot(line, 1.0f);
            }
            break;
    }
}

// Takes a pitch range but does not use it; the sound goes through the rotating sources at normal
// pitch.
void AudioManager::PlaySound(float /*pitchRange*/, Clip* sound)
{
    PlaySound(sound);
}

// Plays on the single default source, with the modifier on top of the setting: 0.9 with a modifier
// of 0.5 is heard at 0.45.
void AudioManager::PlaySound(Clip* sound, float VolumeMod)
{
    DefaultSource->set_pitch(1.0f);
    DefaultSource->PlayOneShot(sound, static_cast<float>(get_VolumeSound()) * VolumeMod);
}

// Lets a critter speak one random line of the given kind. The line normally goes through the
// critter's own source, which AssignVocals makes on first use; volume and pitch are set before
// Play.
void AudioManager::PlayVocals(Critter* critter, VocalsType type)
{
    if (critter == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // The old line is cut before the new one is chosen, so a critter does not talk over itself,
    // and it stays cut even if no new line is found.
    if (critter->Vocalization != nullptr)
    {
        critter->Vocalization->Stop();
    }
    Clip* line = nullptr;
    switch (type)
    {
        case VocalsType::AboutToDie:
            line = Draw(VocList_AboutToDie);
            break;
        case VocalsType::Grabbed:
            line = Draw(vocGrabbed);
            break;
        case VocalsType::Idle:
            // The halving is an integer division: of 5 original critters, 3 left still sound happy
            // because 3 > 2, while 2 left sound morbid.
            line = Draw(LivingCritterCount() > MKIngame::OriginalCritterCount / 2 ? vocIdleHappy : vocIdleMorbid);
            break;
        case VocalsType::Impact:
            line = Draw(vocImpact);
            break;
        case VocalsType::Ungrabbed:
            // The null test comes first so that a critter with no current animation does not pass
            // as dazed when its dazed animation is missing as well.
            line = critter->CurrentAnimation() != nullptr &&
                           critter->CurrentAnimation() == critter->AnimationAt(Critter::DazedA)
                       ? Draw(VocList_Ungrabbed)
                       : Draw(vocUngrabbed_Sexy);
            break;
        case VocalsType::Falling:
            // Through the shared source: the critter keeps no voice of its own for it.
            PlayVocalsOnce(Draw(vocFalling), 0.5f);
            // With its source let go, the critter gets a new one from AssignVocals for its next
            // line.
            critter->Vocalization = nullptr;
            return;
        case VocalsType::OnFire:
            line = Draw(vocOnFire);
            break;
    }
    // A line missing from the content (or a list before the profanity setting filled it) is silence.
    if (line == nullptr)
    {
        return;
    }
    // A critter that already has a source burns on that one directly. AssignVocals is bypassed, so
    // the line is not entered in vocalsBeingSpoken and does not hold back idle chatter.
    if (type == VocalsType::OnFire && critter->Vocalization != nullptr)
    {
        Source* voice = critter->Vocalization;
        voice->set_volume(static_cast<float>(get_VolumeVoice()));
        voice->set_pitch(1.5f);
        voice->set_clip(line);
        voice->Play();
        return;
    }
    Source* voice = AssignVocals(critter, line);
    voice->set_volume(static_cast<float>(get_VolumeVoice()));
    // The burning pitch is reached here only by a critter that had no source before; one that had
    // has returned above.
    voice->set_pitch(type == VocalsType::OnFire ? 1.5f : 1.25f);
    voice->Play();
}

// Counts the critters in the level's object list by kind, and adds the saved ones once the
// elevator has departed: 2 in the list and 3 saved give 5. PlayVocals compares the result with the
// original number to pick the mood. Without a level it is 0.
int32_t AudioManager::LivingCritterCount()
{
    Level* level = MKIngame::LevelCurrent;
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return 0;
    }
    int32_t living = 0;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        if ((*level->ListAllObjects)[k]->Kind == LevelObjectKind::Critter)
        {
            ++living;
        }
    }
    auto* rules = reinterpret_cast<Ruleset*>(level->Ruleset);
    if (rules != nullptr && rules->Tracker_ElevatorDeparted)
    {
        living += rules->get_Tracker_CrittersSaved();
    }
    return living;
}

// The pitch argument is added to normal pitch, so the 0.5 used for falling plays at 1.5.
void AudioManager::PlayVocalsOnce(Clip* effect, float pitch)
{
    DefaultSource->set_clip(effect);
    DefaultSource->set_pitch(1.0f + pitch);
    DefaultSource->PlayOneShot(effect);
}

// Gives the critter's source the new clip but does not play it. The clip's length goes into
// vocalsBeingSpoken, which UpdateIdleChatter counts down to know whether somebody is still
// talking.
Source* AudioManager::AssignVocals(Critter* critter, Clip* se)
{
    if (critter == nullptr || se == nullptr)
    {
        Managed::RaiseNullReference();
    }
    vocalsBeingSpoken->Add(se->get_length());
    if (critter->Vocalization == nullptr)
    {
        critter->Vocalization = NewSourceOnContainer();
    }
    critter->Vocalization->set_clip(se);
    return critter->Vocalization;
}

void AudioManager::NextTrack()
{
    if (MusicType != MusicType::Ingame)
    {
        return;
    }
    // TrackTotal is the highest index, not a count: with 3 the track runs 0, 1, 2, 3 and back to
    // 0.
    Track = Track >= TrackTotal ? 0 : Track + 1;
    // With the music turned down to 0 the index still moves on, but no song is started.
    if (static_cast<float>(get_VolumeMusic()) > 0.0f)
    {
        if (Track < 0 || Track >= sngIngameSE->Length())
        {
            Managed::RaiseIndexOutOfRange();
        }
        (*sngIngameSE)[Track]->Play();
    }
}

// Rebuilds both mixed lists from the player's setting, each level adding to the one below. The
// dying lines number 14, 18 or 26 for a setting of 0, 1 or 2, the released ones 6, 12 or 13. Needs
// a player record and loaded clips, and has to be called again when the setting changes.
void AudioManager::UpdateProfanitySettings()
{
    if (MKMain::PlayerInfo == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const int32_t profanity = MKMain::PlayerInfo->Profanity;
    // Emptied first, since a second call would otherwise add every line again.
    VocList_AboutToDie->Clear();
    AppendAll(VocList_AboutToDie, vocAboutToDie_No);
    if (profanity >= 1)
    {
        AppendAll(VocList_AboutToDie, vocAboutToDie_Low);
    }
    if (profanity >= 2)
    {
        AppendAll(VocList_AboutToDie, vocAboutToDie_Salty);
    }
    VocList_Ungrabbed->Clear();
    AppendAll(VocList_Ungrabbed, vocUngrabbed_No);
    if (profanity >= 1)
    {
        AppendAll(VocList_Ungrabbed, vocUngrabbed_Low);
    }
    if (profanity >= 2)
    {
        VocList_Ungrabbed->Add(vocUngrabbed_Salty01);
    }
}

// Asks for a song; UpdateSongPlaying makes the switch. A later request replaces one still waiting,
// and a fade already under way carries on from where it is, because the timer is not reset here.
// With no current song there is nothing to fade and the new one starts at once.
void AudioManager::QueueMusic(Source* source)
{
    sngQueuedTrack = source;
    bFadeOutMusic = SongCurrent != nullptr;
}

// One frame of sound: pause what belongs to a level just left, run the ambient loops, let a
// critter chat, then settle the music. The previous state and music type are compared along the
// way and stored at the very end.
void AudioManager::Update()
{
    // Nothing is played or compared during the first second of running time.
    if (VorlaEngine::Time::get_time() < 1.0f)
    {
        return;
    }
    const GameState state = MKMain::GameState;
    const bool inLevelState = IsLevelState(state);
    Level* level = MKIngame::LevelCurrent;
    const float volumeSound = static_cast<float>(get_VolumeSound());

    // True only in the frame in which the level is left, since oldGameState still holds the last
    // frame's state. The pause also hits the current song, which UpdateSongPlaying starts again
    // later in this same call if one is still set.
    if (!inLevelState && IsLevelState(oldGameState))
    {
        for (int32_t i = 0; i < InstanceList->Count(); ++i)
        {
            Source* source = (*InstanceList)[i];
            if (source->get_isPlaying())
            {
                source->Pause();
            }
        }
    }

    // The style is compared by name: Tropics in the level's own numbering.
    if (inLevelState && level != nullptr && level->LevelStyle == LevelStyle::Tropics && !sndRainSE->get_isPlaying())
    {
        sndRainSE->set_volume(volumeSound * 0.3f);
        sndRainSE->Play();
    }

    // Cleared each frame and set again by the objects found, so a loop stops in the first frame in
    // which nothing calls for it.
    playBombFuse = false;
    playZapperBuzz = false;
    playFan = false;
    if (inLevelState && level != nullptr && level->ListAllObjects != nullptr)
    {
        for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
        {
            const LevelObject* object = (*level->ListAllObjects)[i];
            if (object == nullptr)
            {
                continue;
            }
            switch (object->Kind)
            {
                case LevelObjectKind::puBomb:
                    playBombFuse = true;
                    break;
                case LevelObjectKind::Zapper:
                    // One enabled object among several is enough, and a disabled one later in the
                    // list must not clear the flag again. Bombs and shields count by merely being
                    // there.
                    playZapperBuzz = playZapperBuzz || object->Enabled;
                    break;
                case LevelObjectKind::BossBotShield:
                    playZapperBuzz = true;
                    break;
                case LevelObjectKind::Fan:
                    playFan = playFan || object->Enabled;
                    break;
                default:
                    break;
            }
        }
    }

    // During setup the loops are left exactly as they are, neither started nor paused.
    if (state != GameState::Setup)
    {
        struct Loop
        {
            bool play;
            Source* source;
            float factor;
        };

        // The factor scales the effects setting: at 0.9 the fans run at 0.225. The volume is
        // applied when a loop starts, so a changed setting is heard at the next start.
        const Loop loops[] = {
            {playBombFuse, sndBombFuseSE, 1.0f}, {playZapperBuzz, sndZapperBuzzSE, 1.0f}, {playFan, sndFansSE, 0.25f}};
        for (const Loop& loop : loops)
        {
            if (loop.play && !loop.source->get_isPlaying())
            {
                loop.source->set_volume(volumeSound * loop.factor);
                loop.source->Play();
            }
            else if (!loop.play && loop.source->get_isPlaying())
            {
                loop.source->Pause();
            }
        }

        const int32_t gushers = get_BloodGushersActive();
        if (gushers >= 1)
        {
            if (!sndBloodGushSE->get_isPlaying())
            {
                sndBloodGushSE->set_volume(volumeSound * 0.33f);
                sndBloodGushSE->Play();
                // The timer is the length of the fade to come. It stays at 1 while gushers are
                // active and begins to run down when the last one is gone.
                BloodGushTimer = 1.0f;
            }
        }
        else if (BloodGushTimer > 0.0f)
        {
            // Counted in scaled game time, so the fade follows the game's speed. Halfway, at 0.5,
            // with the setting at 0.9, the volume is 0.9 * 0.33 * 0.5, about 0.15.
            BloodGushTimer -= VorlaEngine::Time::get_deltaTime() * MKMain::GT;
            if (BloodGushTimer <= 0.0f)
            {
                BloodGushTimer = 0.0f;
                sndBloodGushSE->Pause();
            }
            else
            {
                sndBloodGushSE->set_volume(volumeSound * 0.33f * BloodGushTimer);
            }
        }
        // A gush loop started elsewhere while no timer runs is stopped too.
        if (gushers == 0 && BloodGushTimer <= 0.0f && sndBloodGushSE->get_isPlaying())
        {
            sndBloodGushSE->Pause();
        }
    }

    // Leaving the level restarts the wait for an idle line, whereas a shown box or restart offer
    // merely freezes it: the timer keeps its value until chatter may go on.
    if (!inLevelState)
    {
        IdleSpeakTimer = 0.0f;
    }
    else if (level != nullptr && !IdleChatterHeld(level))
    {
        UpdateIdleChatter(level);
    }

    // Picks the wanted music, first match wins. The in-game playlist serves ordinary levels and
    // also the main menu while a level list is open; whatever no branch claims gets the menu
    // music.
    if ((level != nullptr && inLevelState && !level->BossLevel) || (state == GameState::MainMenu && LevelListShown()))
    {
        MusicType = MusicType::Ingame;
    }
    else if (level != nullptr && inLevelState && level->BossLevel)
    {
        MusicType = MusicType::Boss;
    }
    else if (state == GameState::Credits)
    {
        MusicType = MusicType::Credits;
    }
    else if (state == GameState::LevelEditor && MKLevelEditor::get_LevelEditorStatus() == LevelEditorStatus::Editing)
    {
        MusicType = MusicType::Stopped;
    }
    else
    {
        MusicType = MusicType::Menu;
    }

    // Songs are queued only on a change of type. Queuing each frame would set the fade going over
    // and over for the song already playing.
    if (MusicType != OldMusicType)
    {
        Transitioning = true;
    }
    if (Transitioning)
    {
        switch (MusicType)
        {
            case MusicType::Menu:
                QueueMusic(sngMenuSE);
                break;
            case MusicType::Credits:
                QueueMusic(sngCreditsSE);
                break;
            case MusicType::Boss:
                QueueMusic(sngBossBattleSE);
                break;
            case MusicType::Ingame:
                if (Track < 0 || Track >= sngIngameSE->Length())
                {
                    Managed::RaiseIndexOutOfRange();
                }
                // Track is kept while other music plays, so the playlist comes back with the song
                // it stood at.
                QueueMusic((*sngIngameSE)[Track]);
                break;
            case MusicType::Stopped:
                // Stops at once, without a fade. Clearing SongCurrent matters, as
                // UpdateSongPlaying would otherwise start the song again.
                if (SongCurrent != nullptr)
                {
                    SongCurrent->Stop();
                    SongCurrent = nullptr;
                }
                VorlaEngine::Debug::Log(Managed::NewString(kMusicStoppedLog));
                break;
        }
        Transitioning = false;
    }

    // Runs after the queuing, so a song requested in this frame can begin in it.
    UpdateSongPlaying();
    // Saved last: the comparisons above need the values of the frame before.
    oldGameState = state;
    OldMusicType = MusicType;
}

// Lets one critter say an idle line whenever the wait is over and nobody else is speaking. Update
// calls it only in a level where chatter is not held, so both the wait and the spoken lines stand
// still meanwhile.
void AudioManager::UpdateIdleChatter(Level* level)
{
    const float step = VorlaEngine::Time::get_deltaTime();
    // Runs backwards because RemoveAt moves the later entries down; going forwards would skip the
    // one after each removal.
    for (int32_t i = vocalsBeingSpoken->Count() - 1; i >= 0; --i)
    {
        float& left = (*vocalsBeingSpoken)[i];
        left -= step;
        if (left <= 0.0f)
        {
            vocalsBeingSpoken->RemoveAt(i);
        }
    }
    IdleSpeakTimer += step;
    // The timer is not reset when the level's end or a transition blocks the line, so a wait
    // already served still counts once the block lifts.
    if (IdleSpeakTimer < IdleSpeakThreshold || MKIngame::get_EndLevelCheck() || MKMain::bTransitioning)
    {
        return;
    }
    IdleSpeakTimer = 0.0f;
    IdleSpeakThreshold = kIdleThresholds[VorlaEngine::Random::Range(0, 3)];
    // Somebody is still talking: the drawn wait is replaced by the short one, so the next try
    // comes after 2.5 seconds instead of 8 or more.
    if (vocalsBeingSpoken->Count() > 0)
    {
        IdleSpeakThreshold = kIdleRetryThreshold;
        return;
    }
    // The first fit critter in list order speaks and the search ends. If none is fit, the round
    // passes in silence and the new wait applies.
    for (int32_t i = 0; level->ListAllObjects != nullptr && i < level->ListAllObjects->Count(); ++i)
    {
        LevelObject* object = (*level->ListAllObjects)[i];
        if (object == nullptr || object->Kind != LevelObjectKind::Critter)
        {
            continue;
        }
        // The kind test above is what makes this cast valid.
        auto* critter = static_cast<Critter*>(object);
        if (critter->isGrounded && !critter->Dead && !critter->IsOnFire && InIdleChatterAnimation(critter))
        {
            (MKMain::Audio != nullptr ? MKMain::Audio : this)->PlayVocals(critter, VocalsType::Idle);
            return;
        }
    }
}

// Keeps the current song going and carries out a queued change. The playlist moves on first, then
// the volume is set, and last the queued song is started, either directly or when the fade has run
// out.
void AudioManager::UpdateSongPlaying()
{
    // An in-game song that has stopped counts as ended, since these sources do not loop. The next
    // one follows, and after the last index Track goes back to 0.
    if (SongCurrent != nullptr && !SongCurrent->get_isPlaying() && MusicType == MusicType::Ingame)
    {
        Track = Track + 1 >= sngIngameSE->Length() ? 0 : Track + 1;
        SongCurrent = (*sngIngameSE)[Track];
        SongCurrent->Play();
    }

    fVolumeAdjust = MusicType == MusicType::Ingame && !InLevelState() ? kMenuPlaylistFactor : 1.0f;

    const auto songVolume = [this]
    {
        // The last factor is the fade: at 0.35 of 0.7 seconds it is 0.5, so a music setting of 0.8
        // is heard at 0.4 in a level. With the timer at 0 it is 1 and changes nothing.
        return static_cast<float>(get_VolumeMusic()) * fVolumeAdjust * (1.0f - fFadeOutTimer / fFadeOutThreshold);
    };
    if (SongCurrent != nullptr)
    {
        SongCurrent->set_volume(songVolume());
        // Brings back a song that was paused on leaving a level.
        if (!SongCurrent->get_isPlaying())
        {
            SongCurrent->Play();
        }
    }

    if (sngQueuedTrack == nullptr)
    {
        return;
    }
    if (!bFadeOutMusic)
    {
        SongCurrent = sngQueuedTrack;
        SongCurrent->Play();
        sngQueuedTrack = nullptr;
        return;
    }
    // Held at the threshold, since a long frame would otherwise push the fade factor below 0.
    fFadeOutTimer = std::min(fFadeOutTimer + VorlaEngine::Time::get_deltaTime(), fFadeOutThreshold);
    if (SongCurrent != nullptr)
    {
        SongCurrent->set_volume(songVolume());
    }
    // The old song is stopped before SongCurrent is replaced, while it can still be reached.
    // Putting the timer back to 0 returns the volume factor to 1 for the new song.
    if (fFadeOutTimer >= fFadeOutThreshold)
    {
        if (SongCurrent != nullptr)
        {
            SongCurrent->Stop();
        }
        SongCurrent = sngQueuedTrack;
        SongCurrent->Play();
        sngQueuedTrack = nullptr;
        fFadeOutTimer = 0.0f;
    }
}

// Draws one clip with equal chances; the integer range leaves out its upper bound, so the length
// itself is never drawn. Null means an empty array or an entry that was not loaded, and callers
// have to expect it.
Clip* AudioManager::Draw(ClipArray* clips)
{
    if (clips->Length() == 0)
    {
        return nullptr;
    }
    r = VorlaEngine::Random::Range(0, clips->Length());
    return (*clips)[r];
}

Clip* AudioManager::Draw(Managed::List<Clip*>* clips)
{
    // A mixed list is empty until UpdateProfanitySettings has run, so this case does occur in
    // practice.
    if (clips->Count() == 0)
    {
        return nullptr;
    }
    r = VorlaEngine::Random::Range(0, clips->Count());
    return (*clips)[r];
}

namespace
{
// Registers the class with its constructor, which ClassOf in New relies on to create an instance.
Managed::Class* const s_AudioManager = Managed::ClassBuilder<AudioManager>(kGameImage, "Game", "AudioManager")
                                           .Field<&AudioManager::r>("r")
                                           .Field<&AudioManager::Track>("Track")
                                           .Field<&AudioManager::TrackTotal>("TrackTotal")
                                           .Field<&AudioManager::iCurrentSource>("iCurrentSource")
                                           .Constructor<&AudioManager::Construct>()
                                           .Register();
} // namespace
} // namespace Game
