/*
 * Chooses which music should sound and moves one audio source to it. Update derives a wanted kind
 * from the level, menu, editor and credits state, and when that differs from the last frame's kind
 * it starts a track change and a volume change as two coroutines. Both work on the same source and
 * meet through bFading: play raises it while the old track fades out, and changeVolume waits for
 * it to drop before it touches the volume. Update also steps through the level playlist when a
 * track has run out.
 */
#include "Game/Scene/Services/MusicManager.h"

#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/MusicPlaying.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>

namespace Game::Scene
{
MusicManager* MusicManager::Instance = nullptr;

namespace
{
using VorlaEngine::Object;
} // namespace

void MusicManager::Construct(MusicManager* self)
{
    self->MusicVolume = 1.0f;
    self->Damping = 0.65f;
    self->FadeTime = 1.0f;
    // No kind has the value -1, so the first Update that gets past its early returns sees a change
    // and starts the music.
    self->iOldMusicType = -1;
}

void MusicManager::Awake()
{
    Instance = this;
}

void MusicManager::Start()
{
    Instance = this;
}

bool MusicManager::get_LevelMenuIsActive()
{
    for (int32_t i = 0; LevelMenuCanvases != nullptr && i < LevelMenuCanvases->Length(); ++i)
    {
        // A missing canvas counts as not active, and a null array as no menus at all.
        VorlaEngine::Canvas* canvas = (*LevelMenuCanvases)[i];
        if (Object::op_Implicit(canvas) && canvas->get_enabled())
        {
            return true;
        }
    }
    return false;
}

// Compares the source's clip by identity with the playlist and does not ask whether it is
// sounding. A level track that has run out or was stopped still counts, and Update relies on that
// to move on to the next track.
bool MusicManager::IsPlayingLevelMusic()
{
    if (!Object::op_Implicit(AudioSource))
    {
        return false;
    }
    VorlaEngine::AudioClip* clip = AudioSource->get_clip();
    for (int32_t i = 0; clip != nullptr && LevelMusic != nullptr && i < LevelMusic->Length(); ++i)
    {
        if ((*LevelMusic)[i] == clip)
        {
            return true;
        }
    }
    return false;
}

bool MusicManager::IsMusicPlaying()
{
    return ::IsMusicPlaying();
}

bool MusicManager::IsDeviceMediaPlaying()
{
    // The platform is tested first, so the query is not made anywhere else.
    return int32_t(VorlaEngine::Application::get_platform()) == 8 && IsMusicPlaying();
}

// The order of the tests decides between states that hold together. A level that is no boss level
// gives 1 even with a menu canvas enabled, while a boss level gives 2 with a menu canvas enabled
// and 3 without. Editor and credits count only when no level is in play and no menu is active.
int32_t MusicManager::WantedKind()
{
    const bool level = ServiceLinks::LevelInPlay();
    if (level && !ServiceLinks::BossLevelInPlay())
    {
        return 1;
    }
    if (get_LevelMenuIsActive())
    {
        return 2;
    }
    if (level)
    {
        return 3;
    }
    if (ServiceLinks::EditorShown())
    {
        return 5;
    }
    if (ServiceLinks::CreditsShown())
    {
        return 4;
    }
    return 0;
}

void MusicManager::Update()
{
    // Leaving here keeps iOldMusicType as it was, so a change of kind is still noticed on the
    // first frame that has both objects.
    if (!Object::op_Implicit(Options2::Instance) || !Object::op_Implicit(AudioSource))
    {
        return;
    }
    if (IsDeviceMediaPlaying())
    {
        // Forgetting the old kind makes the next frame without device audio look like a change,
        // which starts the music again.
        iOldMusicType = -1;
        if (AudioSource->get_isPlaying())
        {
            AudioSource->Stop();
        }
        return;
    }
    iMusicType = WantedKind();
    // Taken before the switch below. A track started there is not seen until a later frame,
    // because play sets the clip only after at least one yield.
    PlayingLevelMusic = IsPlayingLevelMusic();
    const bool haveTracks = LevelMusic != nullptr && LevelMusic->Length() > 0;
    if (iMusicType != iOldMusicType)
    {
        // Play is issued before ChangeVolume for the same change: changeVolume tests bFading when
        // it first runs, and a fade that had not raised it by then would have its volume
        // overwritten by the ramp.
        VorlaEngine::Debug::Log(Managed::NewString(ServiceNames::kMusicKindLog + std::to_string(iMusicType)));
        switch (iMusicType)
        {
            case 0:
                Play(MenuMusic, true, FadeTime);
                break;
            // Kinds 1 and 2 share the playlist, so opening or closing a level menu keeps the
            // current track and changes just its volume.
            case 1:
            case 2:
                // An empty playlist leaves the source as it is.
                if (!PlayingLevelMusic && haveTracks)
                {
                    // Brings an index kept from a longer playlist back into range: index 5 with 4
                    // tracks becomes 1.
                    iTrackIndex = iTrackIndex % LevelMusic->Length();
                    Play((*LevelMusic)[iTrackIndex], false, FadeTime);
                }
                break;
            case 3:
                Play(BossMusic, true, 0.33f);
                break;
            case 4:
                Play(CreditsMusic, true, 0.33f);
                break;
            default:
                // Kind 5 ends up here: the source stops at once without a fade and keeps its clip.
                AudioSource->Stop();
                break;
        }
        switch (iMusicType)
        {
            case 0:
            case 3:
                ChangeVolume(1.0f, 0.0f);
                break;
            case 1:
                ChangeVolume(1.0f, iOldMusicType == 2 ? FadeTime : 0.0f);
                break;
            // The menu volume depends on the kind before it. With the defaults, 1 to 2 glides to
            // 0.65 over one second, 0 or 3 to 2 goes to 0.65 without a ramp, and coming from 4, 5
            // or -1 gives full volume.
            case 2:
                if (iOldMusicType == 0 || iOldMusicType == 3)
                {
                    ChangeVolume(Damping, 0.0f);
                }
                else if (iOldMusicType == 1)
                {
                    ChangeVolume(Damping, FadeTime);
                }
                else
                {
                    ChangeVolume(1.0f, 0.0f);
                }
                break;
            case 4:
                ChangeVolume(Damping, FadeTime);
                break;
            default:
                break;
        }
    }
    if (PlayingLevelMusic)
    {
        VorlaEngine::AudioClip* clip = AudioSource->get_clip();
        // Half a percent of the clip has to be heard before the track may change, one second of a
        // 200 second track. This latch tells a track that has run out from one that has not begun;
        // without it, each frame until the new track sounds would advance the index again.
        if (Object::op_Implicit(clip) && AudioSource->get_time() > 0.005f * clip->get_length())
        {
            bCanChangeTrack = true;
        }
        // The test of the kind keeps the playlist still in the editor, where the source is also
        // stopped with a level clip set.
        if (!AudioSource->get_isPlaying() && bCanChangeTrack && (iMusicType == 1 || iMusicType == 2) && haveTracks)
        {
            bCanChangeTrack = false;
            // Wraps at the end of the list: after index 3 of 4 tracks comes 0.
            iTrackIndex = (iTrackIndex + 1) % LevelMusic->Length();
            Play((*LevelMusic)[iTrackIndex], false, FadeTime);
        }
    }
    iOldMusicType = iMusicType;
}

void MusicManager::Play(VorlaEngine::AudioClip* clip, bool loop)
{
    Play(clip, loop, FadeTime);
}

// Returns without waiting for the switch; the new clip is set by the coroutine some frames later.
void MusicManager::Play(VorlaEngine::AudioClip* clip, bool loop, float fadeTime)
{
    if (Managed::Object* routine = play(clip, loop, fadeTime).ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

void MusicManager::ChangeVolume(float finalVolume, float adjustTime)
{
    if (Managed::Object* routine = changeVolume(finalVolume, adjustTime).ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

// Fades the old track out, then sets and starts the new one. The fade leaves the source's volume
// low and nothing here raises it again, which is why Update follows a change of kind with
// ChangeVolume.
Managed::Coroutine MusicManager::play(VorlaEngine::AudioClip* clip, bool loop, float fadeTime)
{
    VorlaEngine::AudioSource* source = AudioSource;
    if (Object::op_Implicit(source) && Object::op_Implicit(source->get_clip()) && source->get_isPlaying())
    {
        bFading = true;
        const float start = source->get_volume();
        // A fade time of 0 skips the loop and so the division by it. With a start volume of 0.8
        // and a fade of 1 second, the volume at f = 0.25 is 0.6.
        for (float f = 0.0f; f <= fadeTime && fadeTime > 0.0f; f += VorlaEngine::Time::get_deltaTime())
        {
            source->set_volume(start * (1.0f - f / fadeTime));
            co_yield nullptr;
            // The source can be destroyed while the coroutine is suspended, so it is tested again
            // after the yield.
            if (!Object::op_Implicit(source))
            {
                co_return;
            }
        }
        source->Stop();
        co_yield VorlaEngine::WaitForSeconds::New(0.25f);
        co_yield nullptr;
    }
    else
    {
        // Even with nothing to fade the clip changes a frame later. bFading is not raised on this
        // path, so a volume change does not wait for it.
        co_yield nullptr;
    }
    if (!Object::op_Implicit(source))
    {
        co_return;
    }
    source->set_loop(loop);
    source->set_clip(clip);
    source->Play();
    // Lowered after the new track has started, so a waiting changeVolume ramps the new track and
    // not the old one.
    bFading = false;
}

Managed::Coroutine MusicManager::changeVolume(float finalVolume, float adjustTime)
{
    while (bFading)
    {
        co_yield nullptr;
    }
    VorlaEngine::AudioSource* source = AudioSource;
    if (!Object::op_Implicit(source))
    {
        co_return;
    }
    // Read after the wait, so the ramp begins at the volume the fade left behind.
    const float start = source->get_volume();
    // An adjust time of 0 skips the loop and the division. From 1.0 to 0.65 over one second, the
    // volume at f = 0.5 is 0.825.
    for (float f = 0.0f; f < adjustTime; f += VorlaEngine::Time::get_deltaTime())
    {
        source->set_volume(start + (finalVolume - start) * (f / adjustTime));
        co_yield nullptr;
        if (!Object::op_Implicit(source))
        {
            co_return;
        }
    }
    // The last step of the loop falls short of adjustTime, so the exact target is written here.
    source->set_volume(finalVolume);
    // A ramp that ends before the first track's clip is set has nothing to restart.
    if (!source->get_isPlaying() && Object::op_Implicit(source->get_clip()))
    {
        // Restarts a source that was stopped with its clip kept. Update skips Play when the clip
        // is already a level track, so this can bring that track back after the editor or after
        // other audio on the device.
        source->Play();
    }
}

namespace
{
using M = MusicManager;

const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

// The two Play overloads share one script name, so each needs a cast to select its signature.
Managed::Class* const s_MusicManager =
    Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MusicManager")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<M*>("Instance", &M::Instance)
        .Field<&M::AudioMixerGroup>("AudioMixerGroup")
        .Field<&M::MenuMusic>("MenuMusic")
        .Field<&M::BossMusic>("BossMusic")
        .Field<&M::CreditsMusic>("CreditsMusic")
        .Field<&M::LevelMusic>("LevelMusic")
        .Field<&M::LevelMenuCanvases>("LevelMenuCanvases")
        .Field<&M::AudioSource>("AudioSource")
        .Field<&M::Damping>("Damping")
        .Field<&M::FadeTime>("FadeTime")
        .Field<&M::MusicVolume>("MusicVolume")
        .Field<&M::PlayingLevelMusic>("PlayingLevelMusic")
        .Field<&M::bCanChangeTrack>("bCanChangeTrack")
        .Field<&M::iTrackIndex>("iTrackIndex")
        .Field<&M::iMusicType>("iMusicType")
        .Field<&M::iOldMusicType>("iOldMusicType")
        .Field<&M::bFading>("bFading")
        .Constructor<&M::Construct>()
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<static_cast<void (M::*)(VorlaEngine::AudioClip*, bool)>(&M::Play)>("Play")
        .Method<static_cast<void (M::*)(VorlaEngine::AudioClip*, bool, float)>(&M::Play)>("Play")
        .Method<&M::ChangeVolume>("ChangeVolume")
        .Method<&M::VolumeHasBeenAdjusted>("VolumeHasBeenAdjusted")
        .Method<&M::get_LevelMenuIsActive>("get_LevelMenuIsActive")
        .Method<&M::IsPlayingLevelMusic>("IsPlayingLevelMusic")
        .Method<&M::IsMusicPlaying>("IsMusicPlaying")
        .Method<&M::IsDeviceMediaPlaying>("IsDeviceMediaPlaying")
        .Method<&M::play>("play", Managed::kMethodPrivate)
        .Method<&M::changeVolume>("changeVolume", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
