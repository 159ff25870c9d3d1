#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Renderers/LineStrip.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

// Draws a polyline as a camera-facing band from a start width and colour to an end width and
// colour, rebuilt on the CPU for every camera and pass that draws it. Active only with at least two
// positions.
class LineRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 120;

    explicit LineRenderer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // A negative count is reported and taken as 0; new positions are (0, 0, 0).
    void SetVertexCount(int32_t count);
    // An index outside the positions is reported and changes nothing.
    void SetPosition(int32_t index, const Vector3f& position);
    void SetWidth(float start, float end);

    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
    {
        m_Parameters.startColor = start;
        m_Parameters.endColor = end;
    }

    void SetUseWorldSpace(bool useWorldSpace)
    {
        m_UseWorldSpace = useWorldSpace;
        BoundsChanged();
    }

    bool GetUseWorldSpace() const { return m_UseWorldSpace; }

    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }

    const LineParameters& GetParameters() const { return m_Parameters; }

    bool IsActive() const { return m_Switches.active; }

protected:
    ~LineRenderer() override = default;

private:
    bool m_UseWorldSpace = false;
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
};
