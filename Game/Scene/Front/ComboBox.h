#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

namespace VorlaEngine
{
class AudioSource;
class Canvas;
class RectTransform;

namespace EventSystems
{
class PointerEventData;
}

namespace UI
{
class Image;
class ScrollRect;
class Scrollbar;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;

// One row of an open combo box, added to each row as the list is built.
class ComboBoxItem : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Color cFontSel;
    VorlaEngine::Color cFontUnsel;
    VorlaEngine::Color cBackSel;
    VorlaEngine::Color cBackUnsel;
    VorlaEngine::UI::Image* Background;
    VorlaEngine::UI::Text* Font;
    ComboBox* Parent;

    void Start() {}

    void Update() {}

    void Highlight(bool lit);
    // The highlight moves to the row the pointer enters; leaving a row changes nothing.
    virtual void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* eventData);
    virtual void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* eventData);
};

// The game's drop-down list: a face showing the chosen entry and, while open, a column of rows built
// from `Entries`. Its object holds, by child index: 0 the visible parts (0/0 the list area with the
// row column at 0/0/0; 0/1 the face with its arrow at 0/1/0 and its text area, the rows' template,
// at 0/1/1). A change of choice starts `TargetCoroutine` on `TargetBehavior` when the list closes.
class ComboBox : public VorlaEngine::MonoBehaviour
{
public:
    int32_t CurrentIndex;
    int32_t MaxVisibleItems;
    Managed::String* CurrentString;
    VorlaEngine::Color UnselectedBackgroundColor;
    VorlaEngine::Color UnselectedFontColor;
    VorlaEngine::Color SelectedBackgroundColor;
    VorlaEngine::Color SelectedFontColor;
    Managed::ArrayOf<Managed::String*>* Entries;
    // Kept by the owner beside the entries; never read here.
    Managed::List<Managed::Object*>* Values;
    Managed::List<ComboBoxItem*>* Items;
    VorlaEngine::UI::Scrollbar* Scrollbar;
    VorlaEngine::UI::ScrollRect* ScrollRect;
    VorlaEngine::MonoBehaviour* TargetBehavior;
    Managed::String* TargetCoroutine;
    bool IsOpen;
    VorlaEngine::RectTransform* rtCanvas;
    VorlaEngine::RectTransform* rtDownButton;
    VorlaEngine::RectTransform* rtHome;
    VorlaEngine::RectTransform* rtGraphics;
    VorlaEngine::RectTransform* rtDropdown;
    VorlaEngine::RectTransform* rtVertArea;
    VorlaEngine::RectTransform* rtClickableArea;
    VorlaEngine::RectTransform* rtText;
    VorlaEngine::UI::Text* MasterText;
    VorlaEngine::AudioSource* AudioSource;
    VorlaEngine::Canvas* Canvas;
    // The choice changed since the owner was last told.
    bool didUpdate;

    static void Construct(ComboBox* self);

    void Start();
    void Update();

    // Rebuilds the rows from `Entries` (a frame later while the canvas is off) and chooses setIndex;
    // an index outside the entries is refused with a warning and the earlier choice stays.
    void Refresh(int32_t setIndex);
    // The face's action: opens or closes the list.
    void Click();
    void Set(bool open);
    // A row's choice: takes it, shows it on the face and closes the list.
    void SetIndex(int32_t i, Managed::String* text);
    // Takes the index alone; the face keeps its text.
    void SetIndex(int32_t i);
    void ResetHighlights();

    Managed::Coroutine refresh(int32_t setIndex);
    Managed::Coroutine waitForMouseUp();

private:
    bool FindParts();
    bool AcceptsIndex(int32_t i) const;
};
} // namespace Game::Scene
