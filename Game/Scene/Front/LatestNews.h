#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class RectTransform;

namespace EventSystems
{
class PointerEventData;
}

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The main menu's one-line news item. At start it fetches the news file from the https address of
// the setting NewsFile::kAddressSetting (no setting: no request), within 3 s of real time and 64 KiB,
// and shows the item's text for the kind of platform with rich text off; it grows under a desktop
// pointer and opens the item's link (through OpenWebpage) on a click. On any failure the menu keeps
// its text and the item does nothing.
class LatestNews : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kWaitSeconds = 3.0f;
    static constexpr const char* kRefusedAddressLog = "LatestNews: the news address must be an https address";
    static constexpr const char* kFailedLog = "LatestNews: no news: ";
    static constexpr const char* kBadDateLog = "LatestNews: the news date is not a date: ";
    static constexpr const char* kLinksLog = "LatestNews: links ";
    static constexpr const char* kLinesLog = "LatestNews: ";
    static constexpr const char* kLineSeparator = " | ";
    static constexpr const char* kClickLog = "LatestNews: opening link ";

    VorlaEngine::RectTransform* Rect;
    VorlaEngine::UI::Text* Text;
    float MaxScale;
    float scale;
    float ScaleSpeed;
    float scaleMod;
    Managed::String* Date;
    Managed::ArrayOf<Managed::String*>* News;
    Managed::ArrayOf<Managed::String*>* URL;
    Managed::String* strPermissible;

    static void Construct(LatestNews* self);

    void Start();
    void Update();
    Managed::Coroutine LoadNews();
    void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* eventData);
    void OnPointerExit(VorlaEngine::EventSystems::PointerEventData* eventData);
    void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* eventData);
    bool OnlyWhiteSpace(Managed::String* str);

private:
    bool HasDesktopLink();
};
} // namespace Game::Scene
