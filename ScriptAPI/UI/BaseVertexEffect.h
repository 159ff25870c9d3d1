#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

// VorlaEngine.UI.BaseVertexEffect: a component that rewrites the vertex list of the graphic on its
// game object after the graphic filled it. Enabling or disabling it rebuilds the graphic.
namespace VorlaEngine::UI
{
class Graphic;

class BaseVertexEffect : public EventSystems::UIBehaviour
{
public:
    Graphic* m_Graphic;

    Graphic* get_graphic();

    void OnEnable() override;
    void OnDisable() override;
    virtual void ModifyVertices(Managed::List<UIVertex>* verts) = 0;

protected:
    // Tells the graphic to rebuild, when there is one.
    void DirtyGraphic();
};
} // namespace VorlaEngine::UI
