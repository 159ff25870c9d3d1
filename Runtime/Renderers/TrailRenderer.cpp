/*
 * Turns the places a moving object has passed through into a strip drawn behind it. A transform
 * message sets the moved flag; the scene registration pass then drops expired points, puts a new
 * one at the front of the deque, widens the bounds and decides on the autodestruct. Drawing copies
 * the points into scratch memory, builds the strip and replaces the widened bounds with the box
 * the strip reports. The points are in world space, so the world box comes straight from the
 * bounds and the local box is derived from it.
 */
#include "Runtime/Renderers/TrailRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
double TrailGameTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Shared by the trails of the whole process, so a clock set for one trail drives the others too.
TrailRenderer::Clock g_TrailClock = &TrailGameTime;

const bool g_TrailRendererRegistered = []
{
    RegisterClassImplementation(TrailRenderer::kClassID,
                                ClassImplementation{&ProduceObject<TrailRenderer>, int32_t(sizeof(TrailRenderer)),
                                                    &TrailRenderer::InitializeClass, nullptr, nullptr});
    return true;
}();

void HandleTrailTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<TrailRenderer*>(receiver)->TransformMoved();
}

// The five colour keys as stored: a "Gradient" of five "ColorRGBA" words named "m_Color[ ]" with the
// blank replaced by the key number, "m_Color[0]" .. "m_Color[4]".
struct TrailColorKeys
{
    ColorRGBA32* colors;

    static const char* GetTypeString() { return "Gradient"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[TrailRenderer::kColorKeyCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]",
                                                                          "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < TrailRenderer::kColorKeyCount; ++i)
        {
            // The word passes through a local and is stored back afterwards, so one body serves
            // both reading and writing.
            SerializedColorRGBA key{colors[i].GetWord()};
            transfer.Transfer(key, kNames[i]);
            colors[i] = ColorRGBA32::FromWord(key.rgba);
        }
    }
};

bool SameBoxBits(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Compares bytes, not values: a box holding NaN still equals itself, where a float comparison
    // would report a change at each draw.
    return std::memcmp(&a.m_Min, &b.m_Min, sizeof(Vector3f)) == 0 &&
           std::memcmp(&a.m_Max, &b.m_Max, sizeof(Vector3f)) == 0;
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererTrail)
{
    m_KindSetsWorldAABB = true;
}

void TrailRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTrailTransformChanged);
}

void TrailRenderer::SetClock(Clock clock)
{
    // Null puts the game time back, so the pointer can be called without a check.
    g_TrailClock = clock != nullptr ? clock : &TrailGameTime;
}

void TrailRenderer::Reset()
{
    Renderer::Reset();
    for (int i = 0; i < 4; ++i)
    {
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    }
    // Only the last key is transparent, so the fade lies between keys 3 and 4.
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Starts as moved, so the first pass records a point before any transform message has come.
    m_Moved = true;
    m_Points.clear();
}

void TrailRenderer::TransformMoved()
{
    TransformChanged();
    m_Moved = true;
}

void TrailRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    const float now = float(g_TrailClock());
    // The oldest point is at the back, so the loop can stop at the first one still alive. With a
    // time of 5, a point recorded at 10 survives 15 and goes just after it.
    while (!m_Points.empty() && now > m_Points.back().time + m_Time)
    {
        m_Points.pop_back();
    }
    if (m_Moved)
    {
        if (const Transform* transform = GetTransform())
        {
            const Vector3f position = transform->GetPosition();
            // The empty test must come first, since front() needs an element. Squared lengths save
            // the root: a distance of 0.1 is compared as 0.01.
            if (m_Points.empty() ||
                SqrMagnitude(position - m_Points.front().position) > m_MinVertexDistance * m_MinVertexDistance)
            {
                m_Points.push_front(TrailPoint{position, now});
            }
            const Vector3f newest = m_Points.front().position;
            const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
            // This only grows the box; Render sets the tighter one after a draw. Half the wider
            // end is added on each axis, so widths 1 and 3 give 1.5.
            m_Bounds.Encapsulate(newest - Vector3f(half, half, half));
            m_Bounds.Encapsulate(newest + Vector3f(half, half, half));
            BoundsChanged();
        }
    }
    if (m_Points.size() > 1)
    {
        // Two points make a band. Remembering that one existed keeps an object that has not moved
        // yet from being destroyed for its single point.
        m_HadPoints = true;
    }
    else if (m_Autodestruct && m_HadPoints && !m_DestructionScheduled && IsApplicationPlaying())
    {
        // Without a delayed-call manager (a program without a player loop) nothing can be scheduled.
        Vorla::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && GetDelayedCallManagerPtr() != nullptr)
        {
            m_DestructionScheduled = true;
            ScheduleObjectDestruction(gameObject->GetInstanceID(), kAutodestructDelay);
        }
    }
    // Runs even when nothing moved, because points expire by time and a resting trail needs
    // further passes.
    LinkPending();
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetTransform();
    if (transform != nullptr)
    {
        m_TransformType = TransformType(transform->CalculateLocalToWorldMatrix(m_WorldMatrix));
    }
    else
    {
        m_WorldMatrix.SetIdentity();
        m_TransformType = 0;
    }
    m_WorldAABB = AABB((m_Bounds.m_Max + m_Bounds.m_Min) * 0.5f, (m_Bounds.m_Max - m_Bounds.m_Min) * 0.5f);
    m_LocalAABB = transform != nullptr
                      ? InverseTransformAABB(m_WorldAABB, transform->GetPosition(), transform->GetRotation())
                      : m_WorldAABB;
}

void TrailRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    const size_t count = m_Points.size();
    if (count < 2)
    {
        return;
    }
    // The deque is not contiguous and keeps a time beside each position, while the strip takes a
    // plain array of positions.
    TempArrayHolder scratch(count * sizeof(Vector3f));
    Vector3f* points = static_cast<Vector3f*>(scratch.Get());
    for (size_t i = 0; i < count; ++i)
    {
        points[i] = m_Points[i].position;
    }
    // The band always starts at the object.
    if (const Transform* transform = GetTransform())
    {
        points[0] = transform->GetPosition();
    }
    // The keys are lent for this one call and taken back below, so the parameters keep no pointer
    // into this object.
    m_Parameters.colorKeys = m_Colors;
    MinMaxAABB box;
    const bool drawn = DrawLineStrip(*this, m_Parameters, points, int32_t(count), box, channels);
    m_Parameters.colorKeys = nullptr;
    // Without a draw the box is not used and the earlier bounds stand.
    if (!drawn)
    {
        return;
    }
    const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
    box.m_Min = box.m_Min - Vector3f(half, half, half);
    box.m_Max = box.m_Max + Vector3f(half, half, half);
    if (!SameBoxBits(box, m_Bounds))
    {
        m_Bounds = box;
        BoundsChanged();
    }
}

template <class TransferT>
void TrailRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", 0x800);
    TrailColorKeys keys{m_Colors};
    transfer.Transfer(keys, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Align();
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        if (!m_Autodestruct)
        {
            // With autodestruct read as off, the memory of an earlier band is dropped; if it is
            // switched on later, a band must exist again before the object can go.
            m_HadPoints = false;
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TrailRenderer)
