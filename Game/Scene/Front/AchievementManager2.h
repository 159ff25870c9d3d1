#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class Camera;
class Canvas;
class GameObject;
class RectTransform;

namespace UI
{
class Image;
class Slider;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class Achievement2;

namespace QZ
{
// One row of the achievements list; the manager fills it from its achievement.
class AchievementTemplate : public VorlaEngine::MonoBehaviour
{
public:
    Achievement2* Achievement;
    VorlaEngine::RectTransform* BaseRectTransform;
    VorlaEngine::UI::Image* Icon;
    VorlaEngine::UI::Text* TextNameSmall;
    VorlaEngine::UI::Text* TextInfoSmall;
    VorlaEngine::UI::Text* TextNameLarge;
    VorlaEngine::UI::Text* TextInfoLarge;
    VorlaEngine::RectTransform* RectInfoSmall;
    VorlaEngine::RectTransform* RectInfoLarge;
    // "progress / maximum"; its parent is off for one-step achievements.
    VorlaEngine::UI::Text* TextProgress;
    VorlaEngine::UI::Slider* SliderProgress;
    // Drawn grey until the achievement is complete.
    Managed::ArrayOf<VorlaEngine::UI::Image*>* GrayscaleRenderers;

    void Start() {}
};
} // namespace QZ

// The achievements screen: it gathers the achievements below one parent under it, builds their list
// from a row template, starts one achievement's condition routine a frame (filtered by where the
// player is), slides the pop-up in for each completed achievement in turn and refreshes the list's
// progress outside play.
class AchievementManager2 : public VorlaEngine::MonoBehaviour
{
public:
    static AchievementManager2* Instance;

    bool LoadSaveAchievements;
    // The screen's menu object; not read here.
    VorlaEngine::GameObject* MenuObject;
    float PopupLingerTime;
    // Seconds of the slide in, and of the slide out.
    float PopupMoveTime;
    float PopupEdgeBuffer;
    // The pop-up's inset from the bottom edge when shown.
    float fEdgeBuffer;
    // The pop-up queue; its head is on screen.
    Managed::List<Achievement2*>* ListAchievementsToProcess;
    Managed::ArrayOf<Achievement2*>* Achievements;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::RectTransform* ScrollPanel;
    VorlaEngine::GameObject* AchievementTemplate;
    Managed::ArrayOf<QZ::AchievementTemplate*>* Indicators;
    VorlaEngine::RectTransform* ScrollTitle;
    // Its height is the space above the first row.
    VorlaEngine::RectTransform* RefHeightPanel;
    VorlaEngine::RectTransform* Popup;
    VorlaEngine::UI::Image* PopupIcon;
    VorlaEngine::UI::Text* PopupName;
    VorlaEngine::UI::Text* PopupDescription;
    VorlaEngine::Canvas* CheevosCanvas;
    VorlaEngine::Camera* CheevosCamera;
    bool bUpdateProgressQueued;
    int32_t index;
    bool fail;
    Achievement2* TestAchievement;
    VorlaEngine::Canvas* Canvas;
    bool bPoppingUp;

    static void Construct(AchievementManager2* self);

    void Start();
    void Update();
    // Queues the achievement's pop-up once; nothing while the game service's banner announces it.
    void NotifyOfAchievement(Achievement2* achievement);
    Managed::Coroutine achievementPopUp(Achievement2* achievement);
    // Refreshes the rows once play has returned to the menus; one refresh at a time.
    Managed::Coroutine updateProgress();
    void UpdateProgress();
    // Scrolls the list back to the top.
    void ResetPos();
    // The screen's back control.
    void IGiveUp();

private:
    bool IsLevelEditor() const;
    bool IsIngame() const;
    bool IsCampaign() const;
    // The achievement is filtered out this frame.
    bool Filtered(Achievement2* achievement) const;
    void BuildRow(int32_t i, VorlaEngine::RectTransform* templateRect);
};
} // namespace Game::Scene
