#pragma once

#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

// VorlaEngine.UI.Mask: clips the graphics below it to its own graphic, which the canvas draws into
// the stencil buffer (shown in colour or not), and refuses raycasts outside its rectangle.
namespace VorlaEngine
{
class Camera;
class Material;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Graphic;

class Mask : public EventSystems::UIBehaviour
{
public:
    bool m_ShowMaskGraphic;
    Material* m_RenderMaterial;
    Graphic* m_Graphic;
    RectTransform* m_RectTransform;

    static void Construct(Mask* self);

    Graphic* get_graphic();
    RectTransform* get_rectTransform();

    bool get_showMaskGraphic() { return m_ShowMaskGraphic; }

    void set_showMaskGraphic(bool value);

    void OnEnable() override;
    void OnDisable() override;
    virtual bool MaskEnabled();
    virtual void OnSiblingGraphicEnabledDisabled();
    virtual bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera);
    virtual Material* GetModifiedMaterial(Material* baseMaterial);

protected:
    void NotifyMaskStateChanged();
    void ClearCachedMaterial();
};
} // namespace VorlaEngine::UI
