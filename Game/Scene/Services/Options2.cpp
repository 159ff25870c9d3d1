/*
 * Loads the player's sound, aim and display settings, shows them on the controls and writes them
 * back to the preferences. Start fills the fields, the sound, music and voice managers and the
 * mixer; HasBeenUpdated later reads the controls back and raises bUpdatedValues, which
 * SaveIfNecessary tests and clears. A volume has three scales: 0 to 1 in the managers and
 * preferences, 0 to 10 on the sliders and decibels in the mixer. For the screen, coroutines fill
 * the resolution list for the chosen aspect ratio, and a choice waits in Resolution and Fullscreen
 * until ApplyGraphicsChanges.
 */
#include "Game/Scene/Services/Options2.h"

#include "Game/Scene/Services/MusicManager.h"
#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Game::Scene
{
Options2* Options2::Instance = nullptr;
// When set, this function's list replaces the screen's own in Offered.
Managed::ArrayOf<VorlaEngine::Resolution>* (*Options2::OfferedResolutions)() = nullptr;
// When set, it is told of each value SetMixer is given, even without a MasterAudio.
void (*Options2::MixerObserver)(const char*, float) = nullptr;

namespace
{
using VorlaEngine::Object;
using VorlaEngine::PlayerPrefs;
namespace N = ServiceNames;

Managed::String* Key(const char* key)
{
    return Managed::InternString(key);
}

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// The slider's value, or `fallback` without a slider.
float Read(VorlaEngine::UI::Slider* slider, float fallback)
{
    return Object::op_Implicit(slider) ? slider->get_value() : fallback;
}

bool Read(VorlaEngine::UI::Toggle* toggle, bool fallback)
{
    return Object::op_Implicit(toggle) ? toggle->get_isOn() : fallback;
}

// Showing a value tells no listener: a control's change call marks the settings changed, and a load
// changes nothing.
void Show(VorlaEngine::UI::Slider* slider, float value)
{
    if (Object::op_Implicit(slider))
    {
        slider->Set(value, false);
    }
}

void Show(VorlaEngine::UI::Toggle* toggle, bool on)
{
    if (Object::op_Implicit(toggle))
    {
        toggle->Set(on, false);
    }
}

// A stored volume: damaged preferences may hold any float, so one that is no finite number reads as
// full volume and the rest is held to 0 .. 1.
float StoredVolume(const char* key)
{
    const float volume = PlayerPrefs::GetFloat(Key(key), 1.0f);
    // The finite test has to come before the clamp, which would let a NaN through. A stored 1.7
    // gives 1, -0.2 gives 0 and NaN gives 1.
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

// The slider position of a volume: its tenths, the fraction dropped.
float Tenths(float volume)
{
    // A volume of 0.75 shows as 7, and the next HasBeenUpdated turns that position into 0.7.
    return std::trunc(volume * 10.0f);
}

Managed::ArrayOf<Managed::String*>* Labels(const std::vector<std::string>& texts)
{
    auto* labels = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), int32_t(texts.size())));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        (*labels)[int32_t(i)] = Managed::NewString(texts[i]);
    }
    return labels;
}

void SetActive(VorlaEngine::UI::Button* button, bool active)
{
    if (Object::op_Implicit(button))
    {
        button->get_gameObject()->SetActive(active);
    }
}

} // namespace

void Options2::Construct(Options2* self)
{
    self->Inverted = kInverted;
    self->Sensitivity = kSensitivity;
    self->ShowTrajectory = kShowTrajectory;
    self->SwearingAllowed = true;
    self->strCurrentCritterArt = Managed::NewString("");
    // Start clears this list without a null test, so it has to exist from construction on.
    self->possibleAspects = Managed::NewList<float>();
}

void Options2::Awake()
{
    // Play may read the aim fields before Start has run.
    Instance = this;
}

void Options2::Start()
{
    Log(Managed::ToUtf8(get_gameObject()->get_name()) + N::kOptionsStartLog);
    Instance = this;
    Canvas = GetComponent<VorlaEngine::Canvas>();
    // Links already set are kept; the static instances just fill the gaps. MusicManager sets its
    // Instance as early as Awake, so it can be found here.
    if (!Object::op_Implicit(Sound))
    {
        Sound = SoundManager::Instance;
    }
    if (!Object::op_Implicit(Music))
    {
        Music = MusicManager::Instance;
    }
    if (!Object::op_Implicit(Voice))
    {
        Voice = VoiceManager::Instance;
    }
    // The music key stands for the whole set: SaveIfNecessary writes the settings together, so
    // finding this one means they have been saved before.
    if (PlayerPrefs::HasKey(Key(N::kOptionsMusicVolumeKey)))
    {
        // Every volume reaches the mixer in decibels; a linear 0.5 would read as a gain above 0 dB.
        const float sfx = StoredVolume(N::kOptionsSFXVolumeKey);
        if (Object::op_Implicit(Sound))
        {
            Sound->SoundVolume = sfx;
        }
        SetMixer(N::kMixerSFXVolume, NormalToDB(sfx));
        Show(SFXBar, Tenths(sfx));
        const float music = StoredVolume(N::kOptionsMusicVolumeKey);
        if (Object::op_Implicit(Music))
        {
            Music->MusicVolume = music;
        }
        SetMixer(N::kMixerMusicVolume, NormalToDB(music));
        Show(MusicBar, Tenths(music));
        const float voice = StoredVolume(N::kOptionsVoiceVolumeKey);
        if (Object::op_Implicit(Voice))
        {
            Voice->VoiceVolume = voice;
        }
        SetMixer(N::kMixerVoiceVolume, NormalToDB(voice));
        Show(VoiceBar, Tenths(voice));
        Sensitivity = PlayerPrefs::GetFloat(Key(N::kOptionsSensitivityKey), kSensitivity);
        if (!std::isfinite(Sensitivity))
        {
            Sensitivity = kSensitivity;
        }
        Show(SensitivityBar, Sensitivity);
        // Read back so that the field holds what the slider shows, should the slider's limits have
        // changed the stored value. Without a slider the field stays as loaded.
        Sensitivity = Read(SensitivityBar, Sensitivity);
        // A missing key reads as 1, so trajectory, inversion and swearing are on by default.
        ShowTrajectory = PlayerPrefs::GetInt(Key(N::kOptionsTrajectoryKey), 1) != 0;
        Inverted = PlayerPrefs::GetInt(Key(N::kOptionsInvertKey), 1) != 0;
        Show(Invert, Inverted);
        SwearingAllowed = PlayerPrefs::GetInt(Key(N::kOptionsSwearingKey), 1) != 0;
        Show(Swearing, SwearingAllowed);
        Log(N::kOptionsLoadedLog);
    }
    else
    {
        // The sliders count tenths, so 10 is full volume.
        Show(VoiceBar, 10.0f);
        Show(MusicBar, 10.0f);
        Show(SFXBar, 10.0f);
        Show(SensitivityBar, kSensitivity);
        Sensitivity = kSensitivity;
        ShowTrajectory = true;
        Show(Invert, true);
        Show(Swearing, true);
        // Show tells no listener, so the call is made by hand. It carries the defaults to the
        // managers and the mixer and raises bUpdatedValues, so the next SaveIfNecessary stores
        // them.
        HasBeenUpdated();
        // Without controls the defaults stand as the fields hold them.
        Inverted = Read(Invert, true);
        SwearingAllowed = Read(Swearing, true);
        Log(N::kOptionsFirstRunLog);
    }
    strCurrentCritterArt = PlayerPrefs::GetString(Key(N::kOptionsCritterArtKey), Managed::NewString(""));

    if (ServiceLinks::Exists(cbAspectRatio))
    {
        // The slots follow the order of labels and ratios below: 16:9, 16:10, 4:3, 5:4.
        bool seen[4] = {};
        if (Managed::ArrayOf<VorlaEngine::Resolution>* offered = Offered())
        {
            for (int32_t i = 0; i < offered->Length(); ++i)
            {
                const VorlaEngine::Resolution& r = (*offered)[i];
                // A height of 0 would divide by zero.
                if (r.m_Height == 0)
                {
                    continue;
                }
                const float ratio = float(r.m_Width) / float(r.m_Height);
                // The four ratios lie at least 0.08 apart and the tolerance is 0.01, so a mode
                // matches one of them at most and the order of the tests does not matter. 1366 by
                // 768 is 1.7786 and counts as 16:9.
                if (Approx(ratio, 1.333f))
                {
                    seen[2] = true;
                }
                else if (Approx(ratio, 1.25f))
                {
                    seen[3] = true;
                }
                else if (Approx(ratio, 1.777f))
                {
                    seen[0] = true;
                }
                else if (Approx(ratio, 1.6f))
                {
                    seen[1] = true;
                }
            }
        }
        const char* const labels[] = {N::kAspect16x9, N::kAspect16x10, N::kAspect4x3, N::kAspect5x4};
        const float ratios[] = {1.777f, 1.6f, 1.333f, 1.25f};
        std::vector<std::string> entries;
        possibleAspects->Clear();
        // Labels and ratios are added in step, because UpdateResolutions uses the list's selected
        // index to look up possibleAspects. With just 16:9 and 4:3 offered, index 1 means 1.333.
        for (int32_t i = 0; i < 4; ++i)
        {
            if (seen[i])
            {
                entries.emplace_back(labels[i]);
                possibleAspects->Add(ratios[i]);
            }
        }
        ServiceLinks::SetEntries(cbAspectRatio, Labels(entries));
        ServiceLinks::Refresh(cbAspectRatio, 0);
        // Both routines wait for the canvas to be enabled. The second waits one frame more, so the
        // list is filled before the current size is selected in it.
        StartNamed("updateResolutions");
        StartNamed("setToCurrentResolution");
    }
    if (ServiceLinks::Exists(cbCritterArt))
    {
        StartNamed("refreshCustomCritterArt");
    }
}

// The routine is found by its script name, so the string has to match the name the method is
// registered under at the end of the file.
void Options2::StartNamed(const char* routine)
{
    StartCoroutine(Managed::InternString(routine));
}

void Options2::SetMixer(const char* parameter, float value)
{
    // The observer is told first and does not depend on a mixer being present.
    if (MixerObserver != nullptr)
    {
        MixerObserver(parameter, value);
    }
    if (Object::op_Implicit(MasterAudio))
    {
        MasterAudio->SetFloat(Managed::InternString(parameter), value);
    }
}

// The result can be null, so callers test it before reading the length.
Managed::ArrayOf<VorlaEngine::Resolution>* Options2::Offered() const
{
    return OfferedResolutions != nullptr ? OfferedResolutions() : VorlaEngine::Screen::get_resolutions();
}

void Options2::HasBeenUpdated()
{
    const float sfx = Read(SFXBar, Tenths(Object::op_Implicit(Sound) ? Sound->SoundVolume : 1.0f)) * 0.1f;
    if (Object::op_Implicit(Sound))
    {
        Sound->SoundVolume = sfx;
    }
    SetMixer(N::kMixerSFXVolume, NormalToDB(sfx));
    const float music = Read(MusicBar, Tenths(Object::op_Implicit(Music) ? Music->MusicVolume : 1.0f)) * 0.1f;
    if (Object::op_Implicit(Music))
    {
        Music->MusicVolume = music;
    }
    SetMixer(N::kMixerMusicVolume, NormalToDB(music));
    const float voice = Read(VoiceBar, Tenths(Object::op_Implicit(Voice) ? Voice->VoiceVolume : 1.0f)) * 0.1f;
    if (Object::op_Implicit(Voice))
    {
        Voice->VoiceVolume = voice;
    }
    SetMixer(N::kMixerVoiceVolume, NormalToDB(voice));
    Sensitivity = Read(SensitivityBar, Sensitivity);
    Inverted = Read(Invert, Inverted);
    SwearingAllowed = Read(Swearing, SwearingAllowed);
    // SaveIfNecessary writes nothing for a change that does not raise this mark, once a saved set
    // exists.
    bUpdatedValues = true;
}

// The lower bound keeps the logarithm finite: 0 gives -70 dB instead of minus infinity. A volume
// of 1 gives 0 dB and 0.5 about -3 dB, so the result is never above 0.
float Options2::NormalToDB(float f)
{
    return 10.0f * std::log10(std::clamp(f, 0.0000001f, 1.0f));
}

bool Options2::Approx(float f1, float f2)
{
    // Wide enough for ratios cut to three digits: 1024 by 768 is 1.3333 and matches 1.333, while
    // 1.6 and 1.777 stay apart.
    return std::fabs(f1 - f2) < 0.01f;
}

void Options2::SaveIfNecessary()
{
    // Returns only when nothing has changed and a saved set exists, so the first call on a new
    // installation writes the defaults.
    if (!bUpdatedValues && PlayerPrefs::HasKey(Key(N::kOptionsMusicVolumeKey)))
    {
        return;
    }
    // The volumes come from the managers and not from the sliders, so HasBeenUpdated has to run
    // first for a slider change to be stored. Without a manager, full volume is written.
    PlayerPrefs::SetFloat(Key(N::kOptionsSFXVolumeKey), Object::op_Implicit(Sound) ? Sound->SoundVolume : 1.0f);
    PlayerPrefs::SetFloat(Key(N::kOptionsMusicVolumeKey), Object::op_Implicit(Music) ? Music->MusicVolume : 1.0f);
    PlayerPrefs::SetFloat(Key(N::kOptionsVoiceVolumeKey), Object::op_Implicit(Voice) ? Voice->VoiceVolume : 1.0f);
    PlayerPrefs::SetFloat(Key(N::kOptionsSensitivityKey), Sensitivity);
    PlayerPrefs::SetInt(Key(N::kOptionsTrajectoryKey), ShowTrajectory ? 1 : 0);
    PlayerPrefs::SetInt(Key(N::kOptionsInvertKey), Inverted ? 1 : 0);
    PlayerPrefs::SetInt(Key(N::kOptionsSwearingKey), SwearingAllowed ? 1 : 0);
    PlayerPrefs::SetString(Key(N::kOptionsCritterArtKey),
                           strCurrentCritterArt != nullptr ? strCurrentCritterArt : Managed::NewString(""));
    PlayerPrefs::Save();
    // Lowered last, so later calls return early until something changes again.
    bUpdatedValues = false;
}

// Saves on its first step and ends without a yield.
Managed::Coroutine Options2::SaveCoroutine()
{
    SaveIfNecessary();
    co_return;
}

void Options2::SaveUponLevelCompletion()
{
    StartNamed("saveUponLevelCompletion");
}

// Looks once a frame whether a level is still in play and saves when it is not. Raising the mark
// forces the write, so fields that were set directly, without HasBeenUpdated, are stored too.
Managed::Coroutine Options2::saveUponLevelCompletion()
{
    while (ServiceLinks::LevelInPlay())
    {
        co_yield nullptr;
    }
    bUpdatedValues = true;
    SaveIfNecessary();
}

void Options2::OnDestroy()
{
    // Raises the ordinary mark so that SaveIfNecessary does not return early.
    if (bUpdatedElsewhere)
    {
        bUpdatedValues = true;
        SaveIfNecessary();
    }
    // If another Options2 has taken over Instance in the meantime, its entry is left alone.
    if (Instance == this)
    {
        Instance = nullptr;
    }
}

void Options2::TestSFX()
{
    if (Object::op_Implicit(Sound) && Object::op_Implicit(Sound->AudioSource))
    {
        Sound->AudioSource->Play();
    }
}

void Options2::TestVoice()
{
    if (Object::op_Implicit(Voice))
    {
        VoiceManager::Play(Game::VocalsType::Impact, Voice->GetComponent<VorlaEngine::AudioSource>(), true, false,
                           1.0f);
    }
}

// Rebuilds the resolution list for the selected aspect ratio. Labels and values are added in step,
// so the index of a label is also the index of its size. With no valid aspect selected the list
// ends up empty, and in every case the selection goes back to entry 0.
void Options2::UpdateResolutions()
{
    Log(N::kOptionsResolutionsLog + std::to_string(VorlaEngine::Time::get_time()));
    Managed::List<Managed::Object*>* values = ServiceLinks::Values(cbResolution);
    if (values != nullptr)
    {
        values->Clear();
    }
    std::vector<std::string> labels;
    const int32_t index = ServiceLinks::CurrentIndex(cbAspectRatio);
    if (possibleAspects != nullptr && index >= 0 && index < possibleAspects->Count())
    {
        const float aspect = (*possibleAspects)[index];
        Managed::ArrayOf<VorlaEngine::Resolution>* offered = Offered();
        for (int32_t i = 0; offered != nullptr && i < offered->Length(); ++i)
        {
            const VorlaEngine::Resolution& r = (*offered)[i];
            if (r.m_Height == 0 || !Approx(float(r.m_Width) / float(r.m_Height), aspect))
            {
                continue;
            }
            // Sizes are not compared with earlier ones, so a size the screen offers twice gets two
            // entries.
            labels.push_back(std::to_string(r.m_Width) + N::kResolutionSeparator + std::to_string(r.m_Height));
            if (values != nullptr)
            {
                const VorlaEngine::Vector2 size(float(r.m_Width), float(r.m_Height));
                // Boxed as a Vector2; setToCurrentResolution and ChoseNewResolution unbox it as
                // that type, so the three have to change together.
                values->Add(Managed::Box(Managed::ClassOf<VorlaEngine::Vector2>(), &size));
            }
        }
    }
    ServiceLinks::SetEntries(cbResolution, Labels(labels));
    ServiceLinks::Refresh(cbResolution, 0);
}

bool Options2::CanvasHidden()
{
    VorlaEngine::Canvas* canvas = GetComponentInParent<VorlaEngine::Canvas>();
    // Without a parent canvas the answer is false, so the waiting coroutines go ahead instead of
    // waiting for good.
    return Object::op_Implicit(canvas) && !canvas->get_enabled();
}

Managed::Coroutine Options2::updateResolutions()
{
    while (CanvasHidden())
    {
        co_yield nullptr;
    }
    UpdateResolutions();
}

// Selects the aspect ratio and size the screen has now, once the canvas is enabled. If no listed
// ratio fits, both lists stay as they are and only the fullscreen entry is handled.
Managed::Coroutine Options2::setToCurrentResolution()
{
    while (CanvasHidden())
    {
        co_yield nullptr;
    }
    // Lets updateResolutions, which waits for the same canvas, finish first; its refresh to entry
    // 0 would otherwise undo the selection made below.
    co_yield nullptr;
    const int32_t w = VorlaEngine::Screen::get_width();
    const int32_t h = VorlaEngine::Screen::get_height();
    // A height of 0 gives a ratio of 0, which matches no aspect.
    const float ratio = h != 0 ? float(w) / float(h) : 0.0f;
    int32_t aspect = -1;
    for (int32_t i = 0; possibleAspects != nullptr && i < possibleAspects->Count(); ++i)
    {
        if (Approx((*possibleAspects)[i], ratio))
        {
            aspect = i;
            break;
        }
    }
    if (aspect >= 0)
    {
        Log(N::kOptionsAspectLog + std::to_string(aspect));
        // The order matters: UpdateResolutions reads the selected aspect, so that is set first,
        // and it resets the size list to entry 0, so the size is picked last.
        ServiceLinks::Refresh(cbAspectRatio, aspect);
        co_yield nullptr;
        UpdateResolutions();
        co_yield nullptr;
        Managed::List<Managed::Object*>* values = ServiceLinks::Values(cbResolution);
        for (int32_t i = 0; values != nullptr && i < values->Count(); ++i)
        {
            Managed::Object* boxed = (*values)[i];
            if (boxed == nullptr)
            {
                continue;
            }
            const auto* size = static_cast<const VorlaEngine::Vector2*>(Managed::Unbox(boxed));
            // Whole pixel sizes pass through a float unchanged, so the comparison is exact.
            if (int32_t(size->x) == w && int32_t(size->y) == h)
            {
                Log(N::kOptionsResolutionLog + std::to_string(i));
                ServiceLinks::Refresh(cbResolution, i);
                break;
            }
        }
    }
    if (VorlaEngine::Screen::get_fullScreen())
    {
        // Entry 1 stands for fullscreen, in line with ChoseFullOrWindowed, which takes a nonzero
        // index as fullscreen.
        ServiceLinks::Refresh(cbFullscreen, 1);
    }
    switch (int32_t(VorlaEngine::Application::get_platform()))
    {
        case 0:
        case 1:
        case 3:
        case 4:
            // On these platforms the list shrinks to a single entry. This runs after the refresh
            // above, so index 0 replaces the 1 that may have been set there.
            ServiceLinks::SetEntries(cbFullscreen, Labels({N::kMacFullscreenLabel}));
            ServiceLinks::Refresh(cbFullscreen, 0);
            break;
        default:
            break;
    }
}

// After the list has been rebuilt, ChoseNewResolution runs a frame later, so Resolution takes a
// size of the new ratio instead of keeping one of the old.
Managed::Coroutine Options2::ChoseNewAspectRatio()
{
    UpdateResolutions();
    co_yield nullptr;
    StartNamed("ChoseNewResolution");
}

Managed::Coroutine Options2::ChoseNewResolution()
{
    Managed::List<Managed::Object*>* values = ServiceLinks::Values(cbResolution);
    const int32_t index = ServiceLinks::CurrentIndex(cbResolution);
    // An index outside the list or an empty slot leaves Resolution as it was; the apply button is
    // shown either way.
    if (values != nullptr && index >= 0 && index < values->Count() && (*values)[index] != nullptr)
    {
        Resolution = *static_cast<const VorlaEngine::Vector2*>(Managed::Unbox((*values)[index]));
    }
    SetActive(ApplyButton, true);
    co_return;
}

Managed::Coroutine Options2::ChoseFullOrWindowed()
{
    // The choice is just noted here; the screen changes in ApplyGraphicsChanges.
    Fullscreen = ServiceLinks::CurrentIndex(cbFullscreen) != 0;
    SetActive(ApplyButton, true);
    co_return;
}

// Hands the noted size and mode to the screen and hides the button until the next choice. A size
// of 1920 by 1080 is held as floats and cut back to integers here.
void Options2::ApplyGraphicsChanges()
{
    VorlaEngine::Screen::SetResolution(int32_t(Resolution.x), int32_t(Resolution.y), Fullscreen);
    SetActive(ApplyButton, false);
}

// Can be asked without an options object: the built-in default then answers, as it does in
// CurrentSensitivity.
bool Options2::CurrentInverted()
{
    return Object::op_Implicit(Instance) ? Instance->Inverted : kInverted;
}

float Options2::CurrentSensitivity()
{
    return Object::op_Implicit(Instance) ? Instance->Sensitivity : kSensitivity;
}

namespace
{
using O = Options2;

// The two hooks are cleared along with Instance, so after a reset Offered asks the screen again
// and SetMixer tells no observer.
const GameStaticsReset s_Reset(
    []
    {
        O::Instance = nullptr;
        O::OfferedResolutions = nullptr;
        O::MixerObserver = nullptr;
    });

// StartNamed looks routines up by the names given here, so the private coroutines have to be
// registered as well. Renaming one means changing its string in both places.
Managed::Class* const s_Options2 =
    Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "Options2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<O*>("Instance", &O::Instance)
        .Field<&O::MasterAudio>("MasterAudio")
        .Field<&O::cbAspectRatio>("cbAspectRatio")
        .Field<&O::cbResolution>("cbResolution")
        .Field<&O::cbFullscreen>("cbFullscreen")
        .Field<&O::cbCritterArt>("cbCritterArt")
        .Field<&O::strCurrentCritterArt>("strCurrentCritterArt")
        .Field<&O::Resolution>("Resolution")
        .Field<&O::Fullscreen>("Fullscreen")
        .Field<&O::ApplyButton>("ApplyButton")
        .Field<&O::SFXBar>("SFXBar")
        .Field<&O::MusicBar>("MusicBar")
        .Field<&O::VoiceBar>("VoiceBar")
        .Field<&O::SensitivityBar>("SensitivityBar")
        .Field<&O::Sensitivity>("Sensitivity")
        .Field<&O::ShowTrajectory>("ShowTrajectory")
        .Field<&O::Invert>("Invert")
        .Field<&O::Inverted>("Inverted")
        .Field<&O::Swearing>("Swearing")
        .Field<&O::SwearingAllowed>("SwearingAllowed")
        .Field<&O::Canvas>("Canvas")
        .Field<&O::Sound>("Sound")
        .Field<&O::Music>("Music")
        .Field<&O::Voice>("Voice")
        .Field<&O::bUpdatedValues>("bUpdatedValues")
        .Field<&O::bUpdatedElsewhere>("bUpdatedElsewhere")
        .Field<&O::possibleAspects>("possibleAspects")
        .Constructor<&O::Construct>()
        .Method<&O::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&O::Start>("Start", Managed::kMethodPrivate)
        .Method<&O::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Method<&O::HasBeenUpdated>("HasBeenUpdated")
        .Method<&O::NormalToDB>("NormalToDB")
        .Method<&O::Approx>("Approx")
        .Method<&O::SaveIfNecessary>("SaveIfNecessary")
        .Method<&O::SaveCoroutine>("SaveCoroutine")
        .Method<&O::SaveUponLevelCompletion>("SaveUponLevelCompletion")
        .Method<&O::saveUponLevelCompletion>("saveUponLevelCompletion", Managed::kMethodPrivate)
        .Method<&O::TestSFX>("TestSFX")
        .Method<&O::TestVoice>("TestVoice")
        .Method<&O::UpdateResolutions>("UpdateResolutions")
        .Method<&O::updateResolutions>("updateResolutions", Managed::kMethodPrivate)
        .Method<&O::setToCurrentResolution>("setToCurrentResolution", Managed::kMethodPrivate)
        .Method<&O::ChoseNewAspectRatio>("ChoseNewAspectRatio")
        .Method<&O::ChoseNewResolution>("ChoseNewResolution")
        .Method<&O::ChoseFullOrWindowed>("ChoseFullOrWindowed")
        .Method<&O::ApplyGraphicsChanges>("ApplyGraphicsChanges")
        .Method<&O::refreshCustomCritterArt>("refreshCustomCritterArt", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
