#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Animator;
class AudioSource;
class Canvas;
class Collider2D;
class GameObject;
class ParticleSystem;
class Rigidbody2D;

namespace UI
{
class Button;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
// A behaviour of the level that keeps running while the level is paused.
struct IDontPause : Managed::Object
{
};

// The in-level pause: the pause button and menu, and the freeze of everything under the level
// container (behaviours, sounds, trigger colliders, particle systems, bodies, animators) with the
// engine's time scale left alone; plus the notice line that slides in from the left.
class PauseIngame : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::GameObject* PauseButton;
    VorlaEngine::GameObject* OuterInvertButton;
    VorlaEngine::GameObject* OuterTrajectoryButton;
    VorlaEngine::UI::Button* TrajectoryButton;
    VorlaEngine::UI::Button* InvertButton;
    Managed::ArrayOf<VorlaEngine::GameObject*>* PauseMenuObjs;
    // The screen cover, its image on while paused.
    VorlaEngine::GameObject* ObscureObj;
    VorlaEngine::UI::Text* NoticeText;
    // Seconds of the notice's slide in, and of its slide out.
    float NoticeSpeed;
    float NoticeLinger;
    static PauseIngame* Instance;
    VorlaEngine::Canvas* Canvas;
    // The notice on screen; empty when none.
    Managed::String* strLastNoticeText;
    bool IsPaused;
    Managed::List<VorlaEngine::MonoBehaviour*>* Monobehaviors;
    Managed::List<VorlaEngine::AudioSource*>* AllAudio;
    Managed::List<VorlaEngine::Rigidbody2D*>* Rigidbodies;
    Managed::List<VorlaEngine::Vector2>* RigidbodyVelocities;
    Managed::List<float>* RigidbodyRotations;
    Managed::List<VorlaEngine::Collider2D*>* CollidersActive;
    Managed::List<VorlaEngine::ParticleSystem*>* ParticlesActive;
    // The frame of the last Click: a key and the touch input reporting the same press toggle once.
    int32_t iLastClickFrame;

    static void Construct(PauseIngame* self);

    void Awake();
    void Start();
    void Update();
    // The pause button's action; refused while the level's rules forbid the pause.
    void Click();
    // Toggles the freeze without the pause screen.
    void ManualPause();
    void SetPauseScreenVisibility(bool visible);
    // Running again for a new level, nothing restored.
    void Reset();
    void SetEnabled(bool enable);
    void OnApplicationFocus(bool isFocused);
    void ShowNoticeText(Managed::String* text);
    Managed::Coroutine showNoticeText(Managed::String* text);
};
} // namespace Game::Scene
