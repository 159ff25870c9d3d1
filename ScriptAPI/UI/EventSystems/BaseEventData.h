#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The data every UI event carries. It belongs to its sender and is reused from frame to frame: a
// handler may read it, change it and mark it used during the call, but does not keep it.
namespace VorlaEngine
{
class GameObject;
}

namespace VorlaEngine::EventSystems
{
class BaseInputModule;
class EventSystem;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

// Nothing refers to it; kept for scripts that name it.
enum class EventHandle : int32_t
{
    Unused = 0,
    Used = 1,
};

class BaseEventData : public Managed::Object
{
public:
    EventSystem* m_EventSystem;
    bool m_Used;

    static void Construct(BaseEventData* self, EventSystem* eventSystem);
    static BaseEventData* New(EventSystem* eventSystem);

    void Reset() { m_Used = false; }

    void Use() { m_Used = true; }

    bool get_used() const { return m_Used; }

    // A null event system raises System.NullReferenceException.
    BaseInputModule* get_currentInputModule();
    GameObject* get_selectedObject();
    void set_selectedObject(GameObject* value);
};

class AxisEventData : public BaseEventData
{
public:
    Vector2 m_MoveVector;
    MoveDirection m_MoveDir;

    static void Construct(AxisEventData* self, EventSystem* eventSystem);
    static AxisEventData* New(EventSystem* eventSystem);

    Vector2 get_moveVector() const { return m_MoveVector; }

    void set_moveVector(Vector2 value) { m_MoveVector = value; }

    MoveDirection get_moveDir() const { return m_MoveDir; }

    void set_moveDir(MoveDirection value) { m_MoveDir = value; }
};
} // namespace VorlaEngine::EventSystems
