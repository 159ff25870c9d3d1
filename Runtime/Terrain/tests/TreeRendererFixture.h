/*
 * Puts a complete tree scene in place before each test and takes it down afterwards. SetUp swaps
 * its own script mapper into the manager slot, creates a camera and fills a tree database that
 * tests may then change. Engine objects made on the way are kept in lists, which TearDown walks
 * while the device still exists. The helpers rebuild parts of the scene: one switches render
 * texture support, one makes a mapper with or without the billboard shader, and one replaces the
 * trees with an even row.
 */
#pragma once

// The tree renderer tests' recording device, clock, level camera at (0, 10, 500) looking along +x,
// script mapper with "Diffuse" and a billboard shader stand-in, and eight mesh trees along x at z = 500
// on a renderer without terrain data (terrain size 1, so positions are world positions).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBillboardQuads.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/tests/DetailTestReports.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/SteppedClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

class TreeRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes first because the shaders and mesh created further down need one;
        // TearDown releases it last.
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        // A time manager made here stays in its slot after the test, so later tests find it and
        // skip this step.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        m_Clock.Install(*GetTimeManager());
        // Both the capability and the mapper are saved before anything changes them, so that
        // TearDown can put them back.
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = NewMapper(true);
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(10000.0f);
        m_Camera->SetFieldOfView(90.0f);
        // At (0, 10, 500) looking along +x.
        auto& transform = *static_cast<Transform*>(m_CameraObject->GetTransform());
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * std::numbers::pi_v<float>, 0.0f)));
        transform.SetLocalPosition(Vector3f(0.0f, 10.0f, 500.0f));

        m_Trees.m_Prototypes.resize(1);
        m_Trees.m_Prototypes[0].kind = TreeDatabase::Prototype::kMeshTree;
        m_Trees.m_Prototypes[0].bounds = AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
        // Mesh trees are drawn through renderers over the prototype's mesh.
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->Reset();
        mesh->AfterLoad(kAfterLoadCreatedFromCode);
        // The prototype refers to the mesh by instance ID alone; this list is what gets it
        // deleted.
        m_Objects.push_back(mesh);
        m_Trees.m_Prototypes[0].mesh = mesh->GetInstanceID();
        // The renderer's terrain size is 1 without terrain data, so positions are world positions.
        for (float x : {20.0f, 49.0f, 52.5f, 54.9f, 56.0f, 300.0f, 4999.0f, 5001.0f})
        {
            TreeInstance tree;
            tree.position = Vector3f(x, 0.0f, 500.0f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            m_Trees.m_Instances.push_back(tree);
        }
    }

    // Render textures on or off as the imposters will see them.
    void SetRenderTextures(bool on)
    {
        // The size limit is 4096 for either value of `on`; just the three flags follow the
        // argument.
        auto& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = on;
        caps.supportsRenderTextureFormat[0] = on;
        caps.hasRenderTextureMips = on;
        caps.maxRenderBufferSize = 4096;
    }

    // "Diffuse" and, when asked, the billboard shader.
    ScriptMapper* NewMapper(bool billboardShader)
    {
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(mapper);
        const auto add = [&](const char* name, const std::string& text)
        {
            auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // Shaders go to the front so that TearDown, walking front to back, deletes them before
            // the mapper that lists them. After SetUp the order is billboard shader, "Diffuse",
            // mapper, mesh.
            m_Objects.insert(m_Objects.begin(), shader);
            // Any report while the text is parsed fails the test under the shader's name.
            EXPECT_EQ(CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); }), "") << name;
            mapper->AddShader(shader->GetInstanceID(), EngineString(name));
        };
        add("Diffuse",
            "Shader \"Diffuse\" { Properties { _MainTex (\"b\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        if (billboardShader)
        {
            // The real text builds on Mesa; the recording device takes a stand-in with its property.
            add("Hidden/TerrainEngine/BillboardTree", "Shader \"Hidden/TerrainEngine/BillboardTree\" { Properties { "
                                                      "_MainTex (\"b\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        }
        return mapper;
    }

    // `count` trees from x = `from` to `to` at z = 500.
    void PlaceRow(size_t count, float from, float to)
    {
        // Drops the eight trees from SetUp or an earlier row; the prototype stays.
        m_Trees.m_Instances.clear();
        for (size_t i = 0; i < count; ++i)
        {
            TreeInstance tree;
            // Even spacing with both ends included: 5 trees from 10 to 50 stand at 10, 20, 30, 40
            // and 50. A single tree would divide by zero, so the divisor is at least 1 and the
            // tree stands at `from`. A count of 0 never enters the loop and leaves no trees.
            tree.position =
                Vector3f(from + (to - from) * float(i) / float(std::max<size_t>(count - 1, 1)), 0.0f, 500.0f);
            tree.widthScale = 1.0f;
            tree.heightScale = 1.0f;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            m_Trees.m_Instances.push_back(tree);
        }
    }

    void TearDown() override
    {
        // The camera's intermediate renderers go before the meshes and shaders are deleted, so
        // that none is left referring to a deleted object.
        m_Camera->GetIntermediateRenderers().Clear(0);
        for (Vorla::GameObject* object : m_GameObjects)
        {
            DestroyGameObject(*object);
        }
        SetRenderTextures(m_HadRenderTextures);
        // The old mapper returns to the slot before the loop below deletes the test's own, so the
        // slot never holds a deleted object.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // Runs after the loop has deleted the shaders.
        Shader::CleanupPrismark();
        DestroyGameObject(*m_CameraObject);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        // Released last, because the deletions above may still give resources back to it.
        m_Device.reset();
    }

    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    SteppedClock m_Clock;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // Built on a null terrain data pointer, so tests fill the prototypes and instances by hand.
    TreeDatabase m_Trees{nullptr};
    bool m_HadRenderTextures = false;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    // Owned here and deleted front to back, so the position of an entry decides when it goes.
    std::vector<Object*> m_Objects;
    // Game objects a test adds here are destroyed before anything in m_Objects, while the meshes
    // and shaders they use still exist.
    std::vector<Vorla::GameObject*> m_GameObjects;
};
