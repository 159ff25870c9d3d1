#pragma once

#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class MeshRenderer;
class Shader;
class Sprite;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// The scene-configured sprites and materials, the per-sprite material queues built from them, and
// the switch that stops all sprite drawing.
class SpriteBatch2 : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kDefaultMaterialName = "Sprite Default";

    static SpriteBatch2* Instance;
    static Managed::List<VorlaEngine::Transform*>* TexQuadTransforms;
    static Managed::List<VorlaEngine::Material*>* TexQuadMaterials;
    static Managed::List<VorlaEngine::MeshRenderer*>* TexQuadRenderers;

    Managed::ArrayOf<VorlaEngine::Sprite*>* MasterSpriteList;
    // One base material per MaterialType, in its order.
    Managed::ArrayOf<VorlaEngine::Material*>* AvailableMaterials;
    Managed::ArrayOf<VorlaEngine::Shader*>* ShaderRefs;
    VorlaEngine::Material* SolidObjectMaskMaterial;
    VorlaEngine::Material* DecalMaterial;
    VorlaEngine::Material* HeatBlobMaterial;
    VorlaEngine::Material* BubbleMaterial;
    VorlaEngine::Material* ZapperMaterial;
    VorlaEngine::Material* InvertMaterial;
    VorlaEngine::Material* DecalMaterialInvert;
    VorlaEngine::Material* PeekDecal;
    VorlaEngine::Material* DrawDepthMaterial;
    VorlaEngine::Material* MatDefault;
    // Row-major [MaterialType][column], each entry its own copy of the type's base material.
    Managed::ArrayOf<VorlaEngine::Material*>* MatQueue;
    int32_t m_QueueColumns;
    Managed::ArrayOf<int32_t>* iAvailableMaterial;
    bool DisableDrawing;

    static void EnsureQuadLists();

    void Start();
    Managed::Coroutine FinishSetup();
    void Update();

    VorlaEngine::Material* QueueMaterial(MaterialType type, int32_t column);
};
} // namespace Game
