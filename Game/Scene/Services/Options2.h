#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <string>

namespace VorlaEngine
{
class Canvas;
class GameObject;
struct Resolution;
class Texture2D;

namespace Audio
{
class AudioMixer;
}

namespace UI
{
class Button;
class Slider;
class Toggle;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;
class MusicManager;
class SoundManager;
class VoiceManager;

// The options screen and the owner of the player's settings: the three volumes, the aim's sensitivity,
// trajectory and direction, swearing, the critter picture and, where the scene has the boxes, the
// display mode. Start loads them from the preferences (or takes the first run's defaults) into the
// audio managers, the mixer and the controls; a change is written back by SaveIfNecessary. Play reads
// the aim fields through Instance, or the defaults without one.
class Options2 : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr bool kInverted = true;
    static constexpr float kSensitivity = 1.5f;
    static constexpr bool kShowTrajectory = true;

    static Options2* Instance;
    // The screen's offered resolutions; null reads the platform's. Tests stand in a screen here.
    static Managed::ArrayOf<VorlaEngine::Resolution>* (*OfferedResolutions)();
    // Told every exposed mixer value set, in decibels; the mixer cannot be read back.
    static void (*MixerObserver)(const char* parameter, float value);

    VorlaEngine::Audio::AudioMixer* MasterAudio;
    ComboBox* cbAspectRatio;
    ComboBox* cbResolution;
    ComboBox* cbFullscreen;
    ComboBox* cbCritterArt;
    // The built-in critter picture, always the box's entry 0.
    VorlaEngine::Texture2D* CritterArtDefault;
    // The offered pictures: the built-in one, then every picture file that loaded, in folder order.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* CritterArtCustom;
    // The chosen picture's name: a loaded one's is its file name inside the picture folder.
    Managed::String* strCurrentCritterArt;
    // Its texture-swap component receives the chosen picture.
    VorlaEngine::GameObject* CritterPrefab;
    VorlaEngine::Vector2 Resolution;
    bool Fullscreen;
    VorlaEngine::UI::Button* ApplyButton;
    // A volume slider's value v stands for the volume v x 0.1.
    VorlaEngine::UI::Slider* SFXBar;
    VorlaEngine::UI::Slider* MusicBar;
    VorlaEngine::UI::Slider* VoiceBar;
    VorlaEngine::UI::Slider* SensitivityBar;
    float Sensitivity;
    bool ShowTrajectory;
    VorlaEngine::UI::Toggle* Invert;
    // The flick points away from the finger.
    bool Inverted;
    VorlaEngine::UI::Toggle* Swearing;
    bool SwearingAllowed;
    VorlaEngine::Canvas* Canvas;
    // Null ones are taken from the managers' instances at start.
    SoundManager* Sound;
    MusicManager* Music;
    VoiceManager* Voice;
    bool bUpdatedValues;
    // Set by the in-game controls that change a setting; makes OnDestroy save.
    bool bUpdatedElsewhere;
    // The aspect ratios of cbAspectRatio's entries, index for index.
    Managed::List<float>* possibleAspects;

    static void Construct(Options2* self);
    void Awake();
    void Start();
    void OnDestroy();

    // Takes the controls' values into the managers, the mixer and the fields, and marks a change.
    void HasBeenUpdated();
    // 10 x log10 of the volume clamped to 1e-7 .. 1: 1 is 0 dB, 0 is -70 dB.
    static float NormalToDB(float f);
    // |f1 - f2| < 0.01.
    static bool Approx(float f1, float f2);
    // Writes the eight values when something changed or nothing is stored yet, and flushes.
    void SaveIfNecessary();
    Managed::Coroutine SaveCoroutine();
    // Saves once no level is current any more.
    void SaveUponLevelCompletion();
    Managed::Coroutine saveUponLevelCompletion();
    void TestSFX();
    void TestVoice();

    // Fills the resolution box with the offered resolutions of the chosen aspect ratio.
    void UpdateResolutions();
    Managed::Coroutine updateResolutions();
    Managed::Coroutine setToCurrentResolution();
    Managed::Coroutine ChoseNewAspectRatio();
    Managed::Coroutine ChoseNewResolution();
    Managed::Coroutine ChoseFullOrWindowed();
    void ApplyGraphicsChanges();
    // Rescans the picture folder.
    void RefreshCustomCritterArt();
    // Loads every PNG and JPEG of the picture folder under the persistent data folder (made when
    // missing) and offers them after the built-in picture. Only regular files of at most 16 MiB whose
    // header gives at most 16384 pixels a side are read; every refused or undecodable file is reported
    // by name and left as it is. A rescan destroys the pictures of the one before.
    Managed::Coroutine refreshCustomCritterArt();
    // Applies the picture chosen in the box.
    Managed::Coroutine ChoseNewCustomCritter();
    // A new 64 x 64 texture of the picture's top-left 64 x 64 block; a smaller picture fills its part
    // of the block and the rest is transparent.
    static VorlaEngine::Texture2D* GetPreviewImage(VorlaEngine::Texture2D* origTex);
    // The picture folder, with its separator at the end.
    static std::string CritterArtFolder();

    static bool CurrentInverted();
    static float CurrentSensitivity();

private:
    // The canvas among the object's parents exists and is disabled.
    bool CanvasHidden();
    void StartNamed(const char* routine);
    void SetMixer(const char* parameter, float value);
    Managed::ArrayOf<VorlaEngine::Resolution>* Offered() const;
    void ShowChosenPicture(VorlaEngine::Texture2D* picture);
};
} // namespace Game::Scene
