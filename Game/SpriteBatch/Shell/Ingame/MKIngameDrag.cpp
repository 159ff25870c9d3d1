// Dragging: a player holding the Hold key or the second pointer button grabs the highlighted body,
// which then follows the target sideways inside the room that the solid objects leave it; the room is
// measured every frame for the next one.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/Key.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
using SessionSteps::IsBody;

namespace
{
constexpr int32_t kSecondButton = 324;
constexpr float kProbeStep = 16.0f;
// How far past the screen's edges a drag may go when no solid object stands in the way.
constexpr float kEdgeRoom = 128.0f;

// The first solid object that stops a drag and overlaps the probe; null when none.
const LevelObject* WallIn(const Level* level, const VorlaEngine::Rect& probe)
{
    Managed::List<LevelObject*>* objects = level != nullptr ? level->ListAllObjects : nullptr;
    for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
    {
        const LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->IsSolidObject && obj->Kind != LevelObjectKind::Buzzsaw &&
            obj->CollisionRules == CollisionRules::Solid &&
            Extensions::MyExtensions::Intersects(obj->BoundingRect, probe))
        {
            return obj;
        }
    }
    return nullptr;
}
} // namespace

void MKIngame::MeasureDragBounds(int32_t t, PhysObject* dragged)
{
    const auto* obj = reinterpret_cast<const LevelObject*>(dragged);
    const Level* level = LevelCurrent;
    const float screenWidth = MKMain::SCREENAREA.width();
    VorlaEngine::Rect& bounds = lvlDragObjectBounds[t];
    bounds.m_YMin = obj->BoundingRect.y();
    bounds.m_Height = obj->BoundingRect.height();
    // A screen's width in probe steps reaches either edge from anywhere on it; the cap keeps a NaN
    // position, which no comparison stops, from holding the frame.
    const int32_t maxSteps = int32_t(std::fmax(screenWidth, 0.0f) / kProbeStep) + 2;

    dragTest = obj->BoundingRect;
    foundL = false;
    for (int32_t step = 0; step < maxSteps && !foundL; ++step)
    {
        dragTest.m_XMin -= kProbeStep;
        if (const LevelObject* wall = WallIn(level, dragTest))
        {
            bounds.m_XMin = wall->BoundingRect.xMax();
            foundL = true;
        }
        if (dragTest.x() < 0.0f)
        {
            bounds.m_XMin = -kEdgeRoom;
            foundL = true;
        }
    }
    if (!foundL)
    {
        bounds.m_XMin = -kEdgeRoom;
        foundL = true;
    }

    dragTest = obj->BoundingRect;
    foundR = false;
    for (int32_t step = 0; step < maxSteps && !foundR; ++step)
    {
        dragTest.m_XMin += kProbeStep;
        if (const LevelObject* wall = WallIn(level, dragTest))
        {
            bounds.m_Width = wall->BoundingRect.x() - bounds.x();
            foundR = true;
        }
        if (dragTest.xMax() > screenWidth)
        {
            bounds.m_Width = screenWidth + kEdgeRoom - bounds.x();
            foundR = true;
        }
    }
    if (!foundR)
    {
        bounds.m_Width = screenWidth + kEdgeRoom - bounds.x();
        foundR = true;
    }
}

void MKIngame::UpdateDrag(int32_t t)
{
    Managed::ArrayOf<PhysObject*>* drag = get_lvlDragObject();
    const bool holding = VorlaEngine::Input::GetKey(Key::get_Hold()) || VorlaEngine::Input::GetKeyInt(kSecondButton);
    if (!holding)
    {
        if ((*drag)[t] != nullptr)
        {
            (*drag)[t]->IsBeingDragged = false;
        }
        (*drag)[t] = nullptr;
        resetDrag[t] = false;
    }
    else
    {
        LevelObject* highlighted = lvlHighlightObject[t];
        // Only a body can be held: its velocity is written.
        if (highlighted != nullptr && (*drag)[t] == nullptr && highlighted->IsPhysical && !resetDrag[t] &&
            IsBody(highlighted))
        {
            auto* body = reinterpret_cast<PhysObject*>(highlighted);
            (*drag)[t] = body;
            body->Velocity.x = 0.0f;
            body->IsBeingDragged = true;
            resetDrag[t] = true;
        }
    }

    if (PhysObject* body = (*drag)[t])
    {
        auto* obj = reinterpret_cast<LevelObject*>(body);
        const float targetX = posTargetPlayer[t].x;
        const bool targetMoved = oldPosTargetPlayer[t].x != targetX;
        const VorlaEngine::Vector2 at = obj->get_Position();
        if (!VorlaEngine::Input::GetKey(Key::get_Left()) && !VorlaEngine::Input::GetKey(Key::get_Right()) &&
            !targetMoved && std::fabs(at.x - targetX) > 2.0f)
        {
            const float step = 128.0f * VorlaEngine::Time::get_deltaTime();
            obj->set_Position(VorlaEngine::Vector2(at.x + (targetX > at.x ? step : -step), at.y));
        }
        if (targetMoved)
        {
            obj->set_Position(VorlaEngine::Vector2(targetX, at.y));
            body->Velocity.x = 0.0f;
        }
        const VorlaEngine::Rect& bounds = lvlDragObjectBounds[t];
        if (bounds.width() > 0.0f && bounds.height() > 0.0f &&
            !Extensions::MyExtensions::Contains2(bounds, obj->BoundingRect))
        {
            const float half = obj->BoundingRect.width() * 0.5f;
            if (obj->BoundingRect.xMin() < bounds.xMin())
            {
                obj->set_Position(VorlaEngine::Vector2(bounds.xMin() + half, obj->get_Position().y));
            }
            else if (obj->BoundingRect.xMax() > bounds.xMax())
            {
                obj->set_Position(VorlaEngine::Vector2(bounds.xMax() - half, obj->get_Position().y));
            }
        }
        MeasureDragBounds(t, body);
    }

    PhysObject* body = (*drag)[t];
    if (body != nullptr &&
        !Extensions::MyExtensions::Contains2(reinterpret_cast<LevelObject*>(body)->BoundingRect, pntTargetPlayer[t]))
    {
        (*drag)[t] = nullptr;
    }
    if ((*drag)[t] == nullptr)
    {
        lvlDragObjectBounds[t] = VorlaEngine::Rect(-1.0f, -1.0f, 0.0f, 0.0f);
    }
}
} // namespace Game
