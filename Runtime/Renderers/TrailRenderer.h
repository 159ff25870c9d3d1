#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/LineStrip.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>
#include <deque>

// Draws a fading band behind a moving game object: the world positions its transform passed
// through, each forgotten a fixed time after it was recorded, drawn from the object back to the
// oldest as a camera-facing strip with five colour keys. It can destroy its game object once the
// trail has emptied.
class TrailRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 96;
    static constexpr int kColorKeyCount = 5;
    // The delay of the autodestruct: negative, so the destruction happens at the next pass.
    static constexpr float kAutodestructDelay = -100.0f;

    // One recorded position and the game time at which it was recorded.
    struct TrailPoint
    {
        Vector3f position;
        float time = 0.0f;
    };

    explicit TrailRenderer(MemLabelIdentifier label);

    // Class hooks: the "OnTransformChanged" handler.
    static void InitializeClass();

    // The clock the update reads; by default the time manager's game time (0 without one).
    using Clock = double (*)();
    static void SetClock(Clock clock);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateTransformInfo() override;
    // Expiry, recording, bounds and the autodestruct, then linked again for the next flush.
    void UpdateSceneRegistration() override;
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // What "OnTransformChanged" does.
    void TransformMoved();

    // Newest first.
    const std::deque<TrailPoint>& GetPoints() const { return m_Points; }

    const MinMaxAABB& GetBounds() const { return m_Bounds; }

    float GetTime() const { return m_Time; }

    void SetTime(float time) { m_Time = time; }

    void SetWidths(float start, float end)
    {
        m_Parameters.startWidth = start;
        m_Parameters.endWidth = end;
    }

    float GetMinVertexDistance() const { return m_MinVertexDistance; }

    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }

    bool GetAutodestruct() const { return m_Autodestruct; }

    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }

    bool HadPoints() const { return m_HadPoints; }

    const ColorRGBA32& GetColor(int key) const { return m_Colors[key]; }

    void SetColor(int key, const ColorRGBA32& color) { m_Colors[key] = color; }

protected:
    ~TrailRenderer() override = default;

private:
    bool m_Moved = false;
    bool m_HadPoints = false;
    // Set once the game object's destruction is scheduled, so it is scheduled only once.
    bool m_DestructionScheduled = false;
    std::deque<TrailPoint> m_Points;
    MinMaxAABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    ColorRGBA32 m_Colors[kColorKeyCount];
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
