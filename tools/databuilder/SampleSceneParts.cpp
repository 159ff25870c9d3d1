/*
 * Makes the shaders, materials, meshes and mesh objects of a scene and then gives them their local
 * IDs. The makers append what they create to a list owned by the caller, and the two storing
 * functions turn those lists into numbered entries of the scene. IDs follow list order, so the
 * order of the calls decides which ID an object gets.
 */
#include "tools/databuilder/SampleSceneParts.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/BuiltinShaderTexts.h"

// The object must already have a transform; the pointer is dereferenced without a check.
Transform& TransformOf(Vorla::GameObject& object)
{
    return *static_cast<Transform*>(object.GetTransform());
}

Shader* MakeStoredShader(const char* file, const char* name, std::vector<Object*>& assets)
{
    const char* text = FindBuiltinShaderText(file);
    auto* shader = dynamic_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    if (text == nullptr || shader == nullptr)
    {
        ErrorString(FormatString("Data builder: the built-in shader %s could not be made", name).c_str());
        // The shader may exist even though its text was not found. It is not in the list yet, so
        // it has to be deleted here.
        if (shader != nullptr)
        {
            DeleteObjectNow(shader);
        }
        return nullptr;
    }
    assets.push_back(shader);
    shader->SetName(name);
    shader->SetTextWithoutParsing(EngineString(text), EngineString(name));
    return shader;
}

Material* MakeBareMaterial(Shader& shader, const char* name, std::vector<Object*>& assets)
{
    auto* material = dynamic_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    if (material == nullptr)
    {
        return nullptr;
    }
    assets.push_back(material);
    material->SetShader(&shader);
    material->SetName(name);
    return material;
}

Mesh* MakeNamedMesh(const char* name, std::vector<Object*>& assets)
{
    auto* mesh = dynamic_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    if (mesh == nullptr)
    {
        return nullptr;
    }
    assets.push_back(mesh);
    mesh->SetName(name);
    return mesh;
}

Vorla::GameObject* MakeMeshObject(const char* name, Mesh& mesh, Material& material,
                                  std::vector<Vorla::GameObject*>& objects)
{
    Vorla::GameObject& object =
        CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // Listed before the components are checked, so the object remains in the list even when the
    // function returns null.
    objects.push_back(&object);
    auto* filter = dynamic_cast<MeshFilter*>(object.FindComponentOfExactClass(MeshFilter::kClassID));
    auto* renderer = dynamic_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
    if (filter == nullptr || renderer == nullptr)
    {
        return nullptr;
    }
    filter->SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    // The slot has to exist before material 0 can be put in it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, PPtr<Material>(material.GetInstanceID()));
    return &object;
}

void StoreSceneObjects(const std::vector<Vorla::GameObject*>& objects, FirstScene& scene)
{
    int64_t first = kSampleFirstSceneLocalID;
    for (Vorla::GameObject* object : objects)
    {
        scene.sceneObjects.push_back({first, object});
        int64_t next = first + 1;
        for (size_t i = 0; i < object->GetComponentCount(); ++i)
        {
            scene.sceneObjects.push_back({next++, object->GetComponentAtIndex(i)});
        }
        // Each object owns a block of ten IDs: itself first, then its components. A mesh object
        // with three components takes first to first + 3, and the next object starts at first +
        // 10. More than nine components would run into the next block.
        first += 10;
    }
}

void StoreSharedAssets(const std::vector<Object*>& assets, const Object* except, FirstScene& scene)
{
    int64_t next = kSampleFirstAssetLocalID;
    for (Object* asset : assets)
    {
        // The left-out asset uses up no ID: of A, B and C without B, A gets the first ID and C the
        // one right after it.
        if (asset != except)
        {
            scene.sharedAssets.push_back({next++, asset});
        }
    }
}
