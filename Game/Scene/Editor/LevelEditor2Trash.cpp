// The level editor's trash can with the deletion it drives, and the tooltip texts through which
// every notice reaches the user.
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <cstdio>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

namespace
{
constexpr float kPopSeconds = 0.2f;
constexpr float kDeleteSeconds = 0.2f;
// The factor 4 in trashCanPop is 1 / (kCanFull - kCanRest), here 1 / 0.25, so a change to either
// size needs a matching change there.
constexpr float kCanRest = 0.75f;
constexpr float kCanFull = 1.0f;
constexpr float kSaveNoticeSeconds = 2.0f;

// The cast is unchecked: it relies on ToObject returning an object that StartCoroutine can use as
// an Enumerator.
VorlaEngine::Enumerator* AsEnumerator(Managed::Coroutine routine)
{
    return reinterpret_cast<VorlaEngine::Enumerator*>(routine.ToObject());
}

// The local date and time as the class library writes a moment by default.
std::string LocalDateTimeText()
{
    // One reading supplies all six parts, so they belong to the same moment. The 19 characters and
    // their terminator fit the 32-byte buffer.
    const Managed::DateTime now = Managed::DateTime::get_Now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", int(now.get_Month()), int(now.get_Day()),
                  int(now.get_Year()), int(now.get_Hour()), int(now.get_Minute()), int(now.get_Second()));
    return text;
}
} // namespace

void LevelEditor2::StartDelete()
{
    if (!Object::op_Implicit(ActiveObject))
    {
        return;
    }
    isDeleting = true;
    TrashCanPop(true);
}

void LevelEditor2::CancelDelete()
{
    StartCoroutine(AsEnumerator(cancelDelete()));
}

// isDeleting settles the order against ConfirmDelete: if that ran during the two yields, it has
// already cleared the flag and started shrinking the can, and the test below finds nothing to
// cancel.
Managed::Coroutine LevelEditor2::cancelDelete()
{
    // A release over the can that the frame's update confirms meanwhile is not undone.
    co_yield nullptr;
    co_yield nullptr;
    if (isDeleting)
    {
        isDeleting = false;
        TrashCanPop(false);
    }
}

void LevelEditor2::ConfirmDelete()
{
    if (!isDeleting || !Object::op_Implicit(ActiveObject))
    {
        return;
    }
    TrashCanPop(false);
    isDeleting = false;
    // The pointer is passed by value before ActiveObject is cleared, so the coroutine keeps its
    // own target.
    StartCoroutine(AsEnumerator(deleteObject(ActiveObject)));
    ActiveObject = nullptr;
    if (Object::op_Implicit(Trash))
    {
        Trash->set_color(TrashDisabled);
    }
}

Managed::Coroutine LevelEditor2::deleteObject(GameObject* go)
{
    deleteInProcess = true;
    const Vector3 start = go->get_transform()->get_localScale();
    ActiveObject = nullptr;
    float f = 0.0f;
    do
    {
        if (Object::op_Implicit(go))
        {
            go->get_transform()->set_localScale(Vector3::Lerp(start, Vector3(0.0f, 0.0f, 0.0f), f / kDeleteSeconds));
        }
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
    } while (f <= kDeleteSeconds);
    if (Object::op_Implicit(go))
    {
        Object::Destroy(go);
    }
    if (Object::op_Implicit(Trash))
    {
        // The loop yields at least once, so this colour replaces the TrashDisabled that
        // ConfirmDelete sets, not the other way round.
        Trash->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 0.25f));
    }
    deleteInProcess = false;
}

void LevelEditor2::TrashCanPop(bool start)
{
    if (bTrashCanPop)
    {
        // The stop uses the name the start below uses, so two pops do not drive the can's scale at
        // once. The new run begins from whatever scale the old one left.
        StopCoroutine(Managed::InternString("trashCanPop"));
    }
    StartCoroutine(Managed::InternString("trashCanPop"), Managed::Box(Managed::ClassOf<bool>(), &start));
}

Managed::Coroutine LevelEditor2::trashCanPop(bool start)
{
    bTrashCanPop = true;
    if (!Object::op_Implicit(Trash))
    {
        bTrashCanPop = false;
        co_return;
    }
    VorlaEngine::Transform* can = Trash->get_transform();
    // From either end the pop takes its full time: growing from 0.75 gives p = 0, and shrinking
    // from 1.0 gives p = 1 and so a start of 0.
    const float b = can->get_localScale().x;
    const float e = start ? kCanFull : kCanRest;
    // The share of the way from rest to full already covered: a pop started half-way ends at once.
    const float p = (b - kCanRest) * 4.0f;
    for (float f = start ? p : 1.0f - p; f <= kPopSeconds; f += VorlaEngine::Time::get_deltaTime())
    {
        const float s = VorlaEngine::Mathf::Lerp(b, e, f / kPopSeconds);
        can->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    }
    // The last step can fall short of kPopSeconds, so the exact end size is set here.
    can->set_localScale(Vector3(e, e, e));
    bTrashCanPop = false;
}

void LevelEditor2::SetTooltips(bool visible, Managed::String* str)
{
    // A null array ends the loop before its first step, and empty or destroyed entries are
    // skipped. The text is written when hiding too.
    for (int32_t i = 0; Tooltips != nullptr && i < Tooltips->Length(); ++i)
    {
        VorlaEngine::UI::Text* tip = (*Tooltips)[i];
        if (Object::op_Implicit(tip))
        {
            tip->set_enabled(visible);
            tip->set_text(str);
        }
    }
}

void LevelEditor2::SetTooltips(bool visible)
{
    SetTooltips(visible, Managed::NewString(""));
}

void LevelEditor2::SetTooltips(Managed::String* str)
{
    SetTooltips(true, str);
}

Managed::Coroutine LevelEditor2::Warn(Managed::String* str, float timer)
{
    SetTooltips(str);
    co_yield VorlaEngine::WaitForSeconds::New(timer);
    SetTooltips(false);
}

// The closing half of Warn on its own, for a text that is already showing.
Managed::Coroutine LevelEditor2::clearTooltip(float delay)
{
    co_yield VorlaEngine::WaitForSeconds::New(delay);
    SetTooltips(false);
}

Managed::Coroutine LevelEditor2::notifyOfSave()
{
    SetTooltips(Managed::NewString(EditorNames::kSaveNotice + LocalDateTimeText()));
    co_yield VorlaEngine::WaitForSeconds::New(kSaveNoticeSeconds);
    SetTooltips(false);
}
} // namespace Game::Scene
