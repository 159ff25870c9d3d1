#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
struct Level;

// The two teaching levels' instruction lines: while one of them is played, one line at a time slides
// in from the left, stays until the player has done what it asks (or a delayed nudge ends it), and
// slides out to the right; the lesson also switches parts of the level on and off as it goes.
class Tutorial : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kTut1Lines = 6;
    static constexpr int32_t kTut2Lines = 5;
    // A line that has slid this far right has left the screen.
    static constexpr float kSlideEnd = 1290.0f;
    static constexpr const char* kLevel1 = "Lesson One";
    static constexpr const char* kLevel2 = "Lesson Two";

    static Tutorial* Instance;
    // Pixels per second.
    float SwooshSpeed;
    float Tut1Width;
    VorlaEngine::Vector2 Tut1Pos;
    float Tut2Width;
    VorlaEngine::Vector2 Tut2Pos;
    Managed::String* strLevel1;
    Managed::String* strLevel2;
    Managed::ArrayOf<Managed::String*>* strTut1;
    Managed::ArrayOf<Managed::String*>* strTut1Highlights;
    Managed::ArrayOf<Managed::String*>* strTut1Endlights;
    // The lesson's step; -1 before it starts.
    int32_t iTut1;
    Managed::ArrayOf<Managed::String*>* strTut2;
    Managed::ArrayOf<Managed::String*>* strTut2Highlights;
    Managed::ArrayOf<Managed::String*>* strTut2Endlights;
    int32_t iTut2;
    // x below 0 while the line slides in, 0 at rest, above 0 while it slides out.
    VorlaEngine::Vector2 vecXOffset;
    float timer;
    // Lesson one: the dragged body's last x; lesson two: 1 once the elevator bonus was given.
    float timer2;
    // Lesson one: the dragged body's previous x; lesson two: the elevator's y at the preview key.
    float timer3;
    // Lesson one's drag measure has its first x.
    bool dragTracked;
    // Seconds until the pending delayed nudge; 0 for none. A timer of the behaviour's own, so the
    // nudge is cancelled with the lesson and runs on the frame clock like the rest of it.
    float nudgeDelay;
    // While set the preview key is not offered.
    static bool DisallowPreview;

    static void Construct(Tutorial* self);

    void Start();
    // Fills the lines once the game has reached the main menu, with the player's key names.
    Managed::Coroutine ActuallyStart();
    void Update();
    void UpdateTut1();
    void UpdateTut2();
    void Nudge();

    // Nudge after `seconds`, replacing a pending one.
    void NudgeLater(float seconds) { nudgeDelay = seconds; }

    void ResetTimers();

    bool get_SwooshingOut() const { return vecXOffset.x > 0.0f; }

    // The lines as ActuallyStart makes them, for a font and the key names; no wrapping without a font.
    void FillLines();

    static void ResetStatics();

private:
    void SlideAndDraw(int32_t& step, float width, VorlaEngine::Vector2 pos, Managed::ArrayOf<Managed::String*>* lines,
                      Managed::ArrayOf<Managed::String*>* starts, Managed::ArrayOf<Managed::String*>* ends,
                      int32_t count);
    void Slide(int32_t& step, float width, VorlaEngine::Vector2 pos);
    void DrawLine(Level* level, VorlaEngine::Vector2 pos, Managed::String* line, Managed::String* start,
                  Managed::String* end);
};
} // namespace Game
