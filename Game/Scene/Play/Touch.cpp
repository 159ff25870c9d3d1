#include "Game/Scene/Play/Touch.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"

namespace Game::Scene
{
namespace
{
using VorlaEngine::Input;
using VorlaEngine::TouchPhase;
using VorlaEngine::Vector3;

constexpr int32_t kNoFinger = -1;

// The position of finger `id` in the current touch list, or -1.
int32_t FindFinger(int32_t id, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (Input::GetTouch(i).get_fingerId() == id)
        {
            return i;
        }
    }
    return kNoFinger;
}
} // namespace

Touch* Touch::New()
{
    auto* touch = reinterpret_cast<Touch*>(Managed::NewObject(Managed::ClassOf<Touch>()));
    Construct(touch);
    return touch;
}

void Touch::Construct(Touch* self)
{
    self->Index = kNoFinger;
    self->isUp = true;
    self->m_FingerId = kNoFinger;
    self->m_FollowedIndex = kNoFinger;
}

Vector3 Touch::get_WorldPos() const
{
    return Present(Present(CamMobile::Instance)->Camera)->ScreenToWorldPoint(ScreenPos);
}

void Touch::Follow(int32_t index)
{
    Index = index;
    m_FingerId = kNoFinger;
    m_FollowedIndex = kNoFinger;
}

void Touch::Reset()
{
    Index = kNoFinger;
    isUp = true;
    JustDown = false;
    m_FingerId = kNoFinger;
    m_FollowedIndex = kNoFinger;
}

void Touch::Update()
{
    if (Index == kNoFinger)
    {
        // A free record's flags fall after the frame they were raised in; the rest keeps what it saw.
        // A JustUp kept from frame to frame fired the next double-tap flick at its second touch, with
        // the aim of the flick before.
        JustDown = false;
        JustUp = false;
        return;
    }
    const int32_t count = Input::get_touchCount();
    const bool assigned = Index != m_FollowedIndex || m_FingerId == kNoFinger;
    if (assigned)
    {
        // The second finger moves up to the first place when the first one has gone.
        if (Index == 1 && count == 1)
        {
            Index = 0;
        }
        m_FingerId = Index >= 0 && Index < count ? Input::GetTouch(Index).get_fingerId() : kNoFinger;
    }
    else if (Index >= count || Input::GetTouch(Index).get_fingerId() != m_FingerId)
    {
        // A finger earlier in the list has left it.
        Index = FindFinger(m_FingerId, count);
    }
    else
    {
        // The followed finger is still where it was.
    }

    JustDown = false;
    JustUp = false;
    if (m_FingerId == kNoFinger || Index == kNoFinger)
    {
        // Gone without an end: let go of it as if it had ended.
        Phase = TouchPhase::Ended;
        isUp = true;
        JustUp = true;
        Index = kNoFinger;
    }
    else
    {
        const VorlaEngine::Touch touch = Input::GetTouch(Index);
        const VorlaEngine::Vector2 position = touch.get_position();
        ScreenPos = Vector3(position.x, position.y, 0.0f);
        Phase = touch.get_phase();
        isUp = false;
        switch (Phase)
        {
            case TouchPhase::Began:
                JustDown = true;
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                isUp = true;
                JustUp = true;
                Index = kNoFinger;
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                break;
        }
    }
    m_FollowedIndex = Index;
    if (Index == kNoFinger)
    {
        m_FingerId = kNoFinger;
    }

    const Vector3 world = get_WorldPos();
    if (OldWorldPos == Vector3::zero() || JustDown)
    {
        OldWorldPos = world;
    }
    Delta = world - OldWorldPos;
    OldWorldPos = world;
}

struct TouchClass
{
    using T = Touch;

    static Managed::Class* Register()
    {
        return Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Touch")
            .Field<&T::Index>("Index")
            .Field<&T::ScreenPos>("ScreenPos")
            .Field<&T::OldWorldPos>("OldWorldPos", Managed::kFieldPrivate)
            .Field<&T::Delta>("Delta")
            .Field<&T::Phase>("Phase")
            .Field<&T::JustDown>("JustDown")
            .Field<&T::JustUp>("JustUp")
            .Field<&T::isUp>("isUp", Managed::kFieldPrivate)
            .Method<&T::get_WorldPos>("get_WorldPos")
            .Method<&T::get_IsDown>("get_IsDown")
            .Method<&T::get_IsUp>("get_IsUp")
            .Method<&T::Reset>("Reset")
            .Method<&T::Update>("Update")
            .Constructor<&T::Construct>()
            .Register();
    }
};

namespace
{
Managed::Class* const s_Touch = TouchClass::Register();
} // namespace
} // namespace Game::Scene
