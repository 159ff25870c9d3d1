#pragma once

#include "ScriptAPI/UI/Graphic.h"

#include <cstdint>

// VorlaEngine.UI.MaskableGraphic: a graphic that, below one or more enabled masks, renders with a
// shared stencil copy of its material whose stencil id has one bit per enclosing mask (1, 3, 7 ...,
// at most 8 masks: 255). Every material dirtying gives the held copy back; the next material
// request takes one again.
namespace VorlaEngine::UI
{
class MaskableGraphic : public Graphic
{
public:
    // The most enclosing masks that count.
    static constexpr int32_t kMaxMaskDepth = 8;

    bool m_Maskable;
    Material* m_MaskMaterial;
    bool m_IncludeForMasking;
    int32_t m_StencilValue;
    bool m_ShouldRecalculate;

    static void Construct(MaskableGraphic* self);

    bool get_maskable() { return m_Maskable; }

    void set_maskable(bool value);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void SetMaterialDirty() override;
    Material* get_material() override;
    void set_material(Material* value) override;
    virtual void ParentMaskStateChanged();

protected:
    void ClearMaskMaterial();

private:
    void UpdateInternalState();
    int32_t GetStencilForGraphic();
};
} // namespace VorlaEngine::UI
