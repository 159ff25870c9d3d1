#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioClip;
class AudioSource;
class Camera;
class Canvas;
class GameObject;
class RectTransform;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class Image;
class Text;
} // namespace VorlaEngine::UI

namespace VorlaEngine::EventSystems
{
class BaseEventData;
class PointerEventData;
} // namespace VorlaEngine::EventSystems

// The small behaviours the menus put on their buttons: the label bounce, the sounds, the cycling
// picture, the invert switch, the touch-transparent graphic, the menu actions and the hidden debug tap.
namespace Game::Scene
{
// The button's label bounces inside `BounceArea` while the pointer rests on the button.
class BounceButton : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Color HighlightColor;
    VorlaEngine::Color NormalColor;
    VorlaEngine::UI::Text* Text;
    VorlaEngine::RectTransform* BounceArea;
    float timeScale;
    float timer;
    VorlaEngine::RectTransform* ButtonArea;
    VorlaEngine::Camera* UICam;

    static void Construct(BounceButton* self);
    void Awake();
    void StartFocus();
    void Update();
    virtual void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* data);
    virtual void OnSelect(VorlaEngine::EventSystems::BaseEventData* data);

private:
    void PlaceLabel(float inset);
};

// A button's click and hover sounds through the sound manager's mixer group; a button that is not
// interactable at start stays silent.
class ButtonNoises : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::AudioSource* ClickSource;
    VorlaEngine::AudioSource* MouseOverSource;
    // A clip for a click source of the button's own, made at start.
    VorlaEngine::AudioClip* GenerateOwnClickSource;
    // The click plays detached, so it outlives a button the click hides.
    bool SeverSource;
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::RectTransform* rt;
    int32_t i;

    void Start();
    Managed::Coroutine start();
    virtual void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* data);
    virtual void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* data);
};

// A tap on a level button that is locked says so on the stage's notice line for `Seconds`; an open
// button's tap starts its level as before.
class LockedLevelNotice : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Button* Button;
    VorlaEngine::UI::Text* Line;
    float Seconds;
    // Seconds the notice has left; none at 0.
    float fShown;

    static void Construct(LockedLevelNotice* self);
    void Update();
    virtual void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* data);
};

// Cycles an image through `Sprites`.
class IncrementButtonImage : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Image* SourceImage;
    Managed::ArrayOf<VorlaEngine::Sprite*>* Sprites;
    int32_t index;

    void Increment();
    // An index outside the sprites is refused and the picture stays.
    void Set(int32_t value);
};

// The in-level invert switch: its pictures follow the option, and its button or the I key flips it.
class InvertButton : public VorlaEngine::MonoBehaviour
{
public:
    Managed::ArrayOf<VorlaEngine::UI::Image*>* InvertOff;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* InvertOn;

    void Click();
    void Update();
};

// A graphic that never takes a touch and never blocks those behind it.
class IgnoreUIInput : public VorlaEngine::MonoBehaviour
{
public:
    virtual bool IsRaycastLocationValid(VorlaEngine::Vector2 screenPoint, VorlaEngine::Camera* eventCamera);
};

// What a menu button calls.
class MenuAction : public VorlaEngine::MonoBehaviour
{
public:
    virtual void Init() {}

    void Start() {}

    void Update() {}
};

class EndGame : public MenuAction
{
public:
    void Init() override;
};

// Ten taps within three seconds toggle the hidden objects; each further tap in the window again.
class Debugger : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kTapsToShow = 10;
    static constexpr float kWindowSeconds = 3.0f;

    int32_t ClicksIn3Secs;
    float Timeleft;
    Managed::ArrayOf<VorlaEngine::GameObject*>* HiddenObjs;

    static void Construct(Debugger* self);
    void Click();
    Managed::Coroutine watching();
};
} // namespace Game::Scene
