/*
 * Turns the scene's base materials into a grid of separate copies, one row per material type and
 * one column per sprite, so that a value written to one sprite's material does not show on
 * another's. Start builds the grid and takes its width from the main camera, which therefore has
 * to exist first. QueueMaterial reads the grid and falls back to the default material for a
 * request outside it. The static quad lists are made on demand and do not depend on the grid.
 */
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"

#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>

namespace Game
{
using VorlaEngine::Material;

SpriteBatch2* SpriteBatch2::Instance = nullptr;
Managed::List<VorlaEngine::Transform*>* SpriteBatch2::TexQuadTransforms = nullptr;
Managed::List<Material*>* SpriteBatch2::TexQuadMaterials = nullptr;
Managed::List<VorlaEngine::MeshRenderer*>* SpriteBatch2::TexQuadRenderers = nullptr;

namespace
{
// Passes null through, so an unassigned material slot simply stays null instead of stopping Start.
Material* CopyOf(Material* source)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    auto* material = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(material, source);
    return material;
}
} // namespace

void SpriteBatch2::EnsureQuadLists()
{
    // The three lists are always created together, so testing the first one covers them all. A
    // repeated call keeps the lists and their entries.
    if (TexQuadTransforms == nullptr)
    {
        TexQuadTransforms = Managed::NewList<VorlaEngine::Transform*>();
        TexQuadMaterials = Managed::NewList<Material*>();
        TexQuadRenderers = Managed::NewList<VorlaEngine::MeshRenderer*>();
    }
}

Material* SpriteBatch2::QueueMaterial(MaterialType type, int32_t column)
{
    // The grid is one flat array: with 500 columns, Mask (2) at column 7 is entry 2 * 500 + 7 =
    // 1007. Before Start has built the array, every request gets MatDefault. An entry inside the
    // grid can still be null if its type had no base material.
    const int32_t row = int32_t(type);
    if (MatQueue == nullptr || row < 0 || row >= kMaterialTypeCount || column < 0 || column >= m_QueueColumns)
    {
        return MatDefault;
    }
    return (*MatQueue)[row * m_QueueColumns + column];
}

void SpriteBatch2::Start()
{
    // Set before the check below, so Instance and the quad lists exist even when the materials
    // cannot be built.
    Instance = this;
    EnsureQuadLists();
    if (AvailableMaterials == nullptr || AvailableMaterials->Length() == 0 || MainCamera::Instance == nullptr)
    {
        VorlaEngine::Debug::LogError(
            Managed::NewString("SpriteBatch2: needs its base materials and the main camera before it starts"));
        return;
    }
    // The width is kept beside the array because QueueMaterial needs the same row length to find
    // an entry. A later change to the camera's TotalSprites does not resize the grid.
    const int32_t columns = MainCamera::Instance->TotalSprites;
    m_QueueColumns = columns;
    MatQueue = reinterpret_cast<Managed::ArrayOf<Material*>*>(
        Managed::NewArray(Managed::ClassOf<Material>(), kMaterialTypeCount * columns));
    for (int32_t i = 0; i < kMaterialTypeCount; ++i)
    {
        // A list shorter than the number of types is accepted: with four base materials, rows 4
        // and 5 are filled with null.
        Material* base = i < AvailableMaterials->Length() ? (*AvailableMaterials)[i] : nullptr;
        for (int32_t j = 0; j < columns; ++j)
        {
            (*MatQueue)[i * columns + j] = CopyOf(base);
        }
    }
    iAvailableMaterial = reinterpret_cast<Managed::ArrayOf<int32_t>*>(
        Managed::NewArray(Managed::ClassOf<int32_t>(), kMaterialTypeCount));
    // A further copy of the first base material, apart from row 0 of the grid, so renaming it
    // leaves the queued copies alone.
    MatDefault = CopyOf((*AvailableMaterials)[0]);
    if (MatDefault != nullptr)
    {
        MatDefault->set_name(Managed::NewString(kDefaultMaterialName));
    }
    // Each field is replaced by a copy of what it held, so later changes through these fields do
    // not reach the materials assigned in the scene.
    SolidObjectMaskMaterial = CopyOf(SolidObjectMaskMaterial);
    DecalMaterial = CopyOf(DecalMaterial);
    HeatBlobMaterial = CopyOf(HeatBlobMaterial);
    BubbleMaterial = CopyOf(BubbleMaterial);
    ZapperMaterial = CopyOf(ZapperMaterial);
    DecalMaterialInvert = CopyOf(DecalMaterialInvert);
    InvertMaterial = CopyOf(InvertMaterial);
}

Managed::Coroutine SpriteBatch2::FinishSetup()
{
    // Checks again after each frame's end and finishes once the camera has registered itself; with
    // the camera already there it never waits.
    while (MainCamera::Instance == nullptr)
    {
        auto* wait = reinterpret_cast<VorlaEngine::WaitForEndOfFrame*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
        co_yield wait;
    }
}

void SpriteBatch2::Update()
{
    if (VorlaEngine::Input::GetButtonDown(Managed::InternString("Fire3")))
    {
        // Holders stays null until the first holder is made, which is reported as 0.
        const int32_t count = SpriteHolder::Holders ? SpriteHolder::Holders->Count() : 0;
        VorlaEngine::Debug::Log(Managed::NewString("SpriteBatch2: " + std::to_string(count) + " sprite holders"));
    }
}

namespace
{
using S = SpriteBatch2;

Managed::Class* const s_SpriteBatch2 =
    Managed::ClassBuilder<S>(kGameImage, "Game", "SpriteBatch2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<S*>("Instance", &S::Instance)
        .StaticField<Managed::List<VorlaEngine::Transform*>*>("TexQuadTransforms", &S::TexQuadTransforms)
        .StaticField<Managed::List<Material*>*>("TexQuadMaterials", &S::TexQuadMaterials)
        .StaticField<Managed::List<VorlaEngine::MeshRenderer*>*>("TexQuadRenderers", &S::TexQuadRenderers)
        .Field<&S::MasterSpriteList>("MasterSpriteList")
        .Field<&S::AvailableMaterials>("AvailableMaterials")
        .Field<&S::ShaderRefs>("ShaderRefs")
        .Field<&S::SolidObjectMaskMaterial>("SolidObjectMaskMaterial")
        .Field<&S::DecalMaterial>("DecalMaterial")
        .Field<&S::HeatBlobMaterial>("HeatBlobMaterial")
        .Field<&S::BubbleMaterial>("BubbleMaterial")
        .Field<&S::ZapperMaterial>("ZapperMaterial")
        .Field<&S::InvertMaterial>("InvertMaterial")
        .Field<&S::DecalMaterialInvert>("DecalMaterialInvert")
        .Field<&S::PeekDecal>("PeekDecal")
        .Field<&S::DrawDepthMaterial>("DrawDepthMaterial")
        .Field<&S::MatDefault>("MatDefault")
        .Field<&S::MatQueue>("MatQueue")
        .Field<&S::iAvailableMaterial>("iAvailableMaterial")
        .Field<&S::DisableDrawing>("DisableDrawing")
        .Method<&S::Start>("Start", Managed::kMethodPrivate)
        .Method<&S::FinishSetup>("FinishSetup")
        .Method<&S::Update>("Update", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game
