/*
 * Builds the credits roll once from `CreditLines::kLines` and scrolls it up the screen while its
 * canvas is on. `Start` clones a text template for each line, places the clones in rows on a
 * panel, stores the panel's starting position and turns the canvas off. `Begin` then shows the
 * roll from that position, `Update` moves it by elapsed time, and the escape key leads to `Close`
 * and back to the main menu.
 */
#include "Game/Scene/Front/Credits.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/CreditLines.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Text.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::TextAnchor;
using Edge = VorlaEngine::RectTransform::Edge;

Credits* Credits::Instance = nullptr;

namespace
{
constexpr int32_t kEscapeKey = 27;

// Gives null for an object whose transform is not a `RectTransform`. The callers use the result
// unchecked, so they must pass UI objects.
RectTransform* RectOf(VorlaEngine::Component* component)
{
    return dynamic_cast<RectTransform*>(component->get_transform());
}
} // namespace

void Credits::Construct(Credits* self)
{
    // The speed is a share of the canvas height, so at 0.1 a line takes ten seconds to cross the
    // whole height.
    self->ScrollPercentPerSecond = 0.1f;
    self->ListCredits = Managed::NewList<VorlaEngine::UI::Text*>();
}

// The canvas is on while `Start` measures the rects and places the lines; `Start` turns it off
// when it has finished.
void Credits::Awake()
{
    Canvas = GetComponent<VorlaEngine::Canvas>();
    if (Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(true);
    }
    Instance = this;
}

// Clones the template and gives the copy its text and alignment. The copies all lie at the top
// here; `Start` spreads them into rows later. The font and the number are not used.
void Credits::AddCredits(Managed::String* text, HorizontalPosition hpos, Game::SpriteFont*, int32_t)
{
    VorlaEngine::GameObject* original = TextTemplate->get_gameObject();
    auto* line = static_cast<VorlaEngine::GameObject*>(
        Object::Instantiate(original, original->get_transform()->get_position(), VorlaEngine::Quaternion::identity()));
    auto* label = line->GetComponent<VorlaEngine::UI::Text>();
    label->set_text(text);
    label->set_alignment(hpos == HorizontalPosition::Left    ? TextAnchor::MiddleLeft
                         : hpos == HorizontalPosition::Right ? TextAnchor::MiddleRight
                                                             : TextAnchor::MiddleCenter);
    line->get_transform()->SetParent(original->get_transform()->get_parent(), true);
    // Changing parent while keeping the world position can alter the local scale under a scaled
    // canvas, so it is set back to 1.
    line->get_transform()->set_localScale(VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
    const VorlaEngine::Rect size = RectOf(TextTemplate)->get_rect();
    RectTransform* rect = RectOf(label);
    rect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, size.height());
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, size.width());
    ListCredits->Add(label);
    // `iSpaces` counts rows, not lines: a right line shares the row of the left line before it and
    // adds none. `Start` takes the panel's height from this count.
    if (hpos != HorizontalPosition::Right)
    {
        ++iSpaces;
    }
}

void Credits::AddCredits(Managed::String* text, HorizontalPosition hpos, Game::SpriteFont* font)
{
    AddCredits(text, hpos, font, 0);
}

// Adds an empty centred line, which takes up a row of its own. The argument is ignored and just
// selects this overload.
void Credits::AddCredits(bool)
{
    AddCredits(Managed::NewString(""), HorizontalPosition::Center, nullptr);
}

void Credits::Start()
{
    const float lineHeight = RectOf(TextTemplate)->get_rect().height();
    // Written as a negated test so that a height that is not a number is caught as well as zero or
    // less.
    if (!(lineHeight > 0.0f))
    {
        // A flat template would ask for endless blank rows and stack every line on one.
        VorlaEngine::Debug::LogError(Managed::NewString("Credits: the text template has no height"));
        set_enabled(false);
        return;
    }
    // Enough blank rows to fill the visible area, so the first text starts below it. For an area
    // of 610 and lines of 40, 15.25 is cut to 15 and the added one makes 16.
    const int32_t leading = int32_t(ScrollArea->get_rect().height() / lineHeight) + 1;
    for (int32_t k = 0; k < leading; ++k)
    {
        AddCredits(true);
    }
    for (const CreditLines::Line& line : CreditLines::kLines)
    {
        if (line.text == nullptr)
        {
            AddCredits(true);
        }
        else
        {
            // The cast carries the number over, so `Place` and `HorizontalPosition` have to keep
            // the same numbering.
            AddCredits(Managed::NewString(line.text), HorizontalPosition(line.place), nullptr);
        }
    }

    ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, ScrollPanel->get_rect().width());
    ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, lineHeight * float(iSpaces));

    int32_t row = 0;
    for (int32_t j = 0; j < ListCredits->Count(); ++j)
    {
        VorlaEngine::UI::Text* line = (*ListCredits)[j];
        // A right line steps back to the row just used. A left line at row 5 makes `row` 6; the
        // right line after it gets 5 and leaves `row` at 6 for the next. The test for `row > 0`
        // keeps a leading right line from landing at -1.
        const int32_t used = line->get_alignment() == TextAnchor::MiddleRight && row > 0 ? row - 1 : row;
        RectTransform* rect = RectOf(line);
        rect->SetParent(ScrollPanel, true);
        const VorlaEngine::Rect size = rect->get_rect();
        rect->SetInsetAndSizeFromParentEdge(Edge::Top, float(used) * size.height(), size.height());
        rect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, size.width());
        Managed::String* text = line->get_text();
        if (text == nullptr || text->m_Length == 0)
        {
            // A blank line keeps its row but is not drawn.
            line->set_enabled(false);
        }
        row = used + 1;
    }

    // Taken before any scrolling, because `Begin` returns to this position to restart the roll.
    vecStoredAnchorPos = ScrollPanel->get_anchoredPosition();
    // The template is turned off after the last clone; turned off earlier, its copies would be
    // disabled too.
    TextTemplate->set_enabled(false);
    Canvas->set_enabled(false);
    rtDefault = RectOf(Canvas);
}

// Relies on `Start` having stored the position; without that the panel would be moved to an unset
// place.
void Credits::Begin()
{
    Canvas->set_enabled(true);
    set_enabled(true);
    ScrollPanel->set_anchoredPosition(vecStoredAnchorPos);
}

void Credits::Close()
{
    set_enabled(false);
    if (Object::op_Implicit(CamTransition::Instance))
    {
        CamTransition::Instance->Fling(Canvas);
    }
}

void Credits::Update()
{
    if (!Object::op_Implicit(Canvas) || !Canvas->get_enabled())
    {
        return;
    }
    // Scaling by the frame time keeps the speed the same at any frame rate. A canvas 800 high at
    // 0.1 and a frame of 0.02 seconds moves the panel up by 1.6.
    const float step = rtDefault->get_rect().height() * ScrollPercentPerSecond * VorlaEngine::Time::get_deltaTime();
    ScrollPanel->set_anchoredPosition(ScrollPanel->get_anchoredPosition() + VorlaEngine::Vector2(0.0f, step));
    // Escape is ignored while a camera transition is running, so a second one is not started on
    // top of it.
    if (VorlaEngine::Input::GetKeyDownInt(kEscapeKey) && !CamTransition::IsTransitioning)
    {
        Close();
        if (Object::op_Implicit(LevelLoader::Instance) && Object::op_Implicit(LevelLoader::Instance->MainMenuCanvas))
        {
            LevelLoader::Instance->MainMenuCanvas->set_enabled(true);
        }
    }
}

namespace
{
using C = Credits;
using Font = Game::SpriteFont;

// The builder is given the address of each value, so the table has static storage and is not a
// local of the function below.
VorlaEngine::Detail::EnumMember<HorizontalPosition> s_Positions[] = {
    {"Left", HorizontalPosition::Left}, {"Center", HorizontalPosition::Center}, {"Right", HorizontalPosition::Right}};

Managed::Class* RegisterHorizontalPosition()
{
    Managed::ClassBuilder<HorizontalPosition> builder(kGameImage, "Game.Scene", "HorizontalPosition");
    for (auto& member : s_Positions)
    {
        builder.StaticField<HorizontalPosition>(member.name, &member.value,
                                                Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

// Statics in one file are initialised in order, so the enum is registered before the class whose
// methods take it.
Managed::Class* const s_HorizontalPosition = RegisterHorizontalPosition();

// The three `AddCredits` overloads share one registered name, and the casts pick out which of them
// each line means.
Managed::Class* const s_Credits =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "Credits")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<C*>("Instance", &C::Instance)
        .Field<&C::TextTemplate>("TextTemplate")
        .Field<&C::ScrollArea>("ScrollArea")
        .Field<&C::ScrollPanel>("ScrollPanel")
        .Field<&C::ScrollPercentPerSecond>("ScrollPercentPerSecond")
        .Field<&C::MainMenuCanvas>("MainMenuCanvas")
        .Field<&C::Canvas>("Canvas")
        .Field<&C::rtDefault>("rtDefault", Managed::kFieldPrivate)
        .Field<&C::vecStoredAnchorPos>("vecStoredAnchorPos", Managed::kFieldPrivate)
        .Field<&C::ListCredits>("ListCredits", Managed::kFieldPrivate)
        .Field<&C::iSpaces>("iSpaces", Managed::kFieldPrivate)
        .Constructor<&C::Construct>()
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::Update>("Update", Managed::kMethodPrivate)
        .Method<static_cast<void (C::*)(Managed::String*, HorizontalPosition, Font*, int32_t)>(&C::AddCredits)>(
            "AddCredits")
        .Method<static_cast<void (C::*)(Managed::String*, HorizontalPosition, Font*)>(&C::AddCredits)>("AddCredits")
        .Method<static_cast<void (C::*)(bool)>(&C::AddCredits)>("AddCredits")
        .Method<&C::Begin>("Begin")
        .Method<&C::Close>("Close")
        .Register();
} // namespace
} // namespace Game::Scene
