// The particle renderer's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then its after-load step beside a particle system of 100 particles with a
// renderer-less child system, and one single and one batched draw of whatever render and sort mode
// the record names, on the recording device.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read; bit 2 a perspective
// camera, bit 3 an orthographic one, bit 4 the child simulates in world space), then eight header
// bytes: for each of two generated meshes its vertex count (below 64), submesh count (0 to 3) and topology, then
// a byte of four 2-bit choices (none, first mesh, second mesh, a deleted mesh) for the four mesh
// fields, then the camera's far clip as a byte; then the record's bytes, each 16-byte stream block in
// its own allocation so that a read past any block shows. Every drawn chunk must keep its indices
// below its vertex count; the recording device's chunks are exactly as large as asked, so a write
// past one shows too.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kHeaderBytes = 8;

std::unique_ptr<ScopedCurrentTestDevice> g_ParticleFuzzDevice;
Vorla::GameObject* g_ParticleFuzzObject = nullptr;
ParticleCameraTerms g_ParticleFuzzCamera;

void FuzzCameraQuery(ParticleCameraTerms& terms)
{
    terms = g_ParticleFuzzCamera;
}

ParticleSystem& AddFuzzSystem(const char* name, size_t count, float spread)
{
    Vorla::GameObject& object =
        NewGameObjectWithComponents(name, false, HideFlags(0), "Transform", "ParticleSystem", nullptr);
    auto& system = *static_cast<ParticleSystem*>(object.FindComponentOfExactClass(ParticleSystem::kClassID));
    for (size_t i = 0; i < count; ++i)
    {
        ParticleRecord record;
        const float f = float(i);
        record.m_Position = Vector3f(spread * std::sin(f), spread * std::cos(f * 0.7f), -5.0f - f * 0.1f);
        record.m_Velocity = Vector3f(i % 3 == 0 ? 0.0f : 1.0f, f * 0.01f, 0.0f);
        record.m_Rotation = f * 0.3f;
        record.m_Size = 0.1f + f * 0.05f;
        record.m_Color = 0xFF000000u | uint32_t(i * 2654435761u);
        record.m_RandomSeed = uint32_t(i * 7919u);
        record.m_Lifetime = 1.0f + f * 0.01f;
        record.m_StartLifetime = 3.0f;
        system.GetParticles().AddParticle(record);
    }
    return system;
}

// A mesh of `vertices` vertices with `submeshes` submeshes of the topology; index lists that reach
// past the vertices are refused by the mesh, so some submeshes stay empty.
Mesh* MakeFuzzMesh(uint8_t vertices, uint8_t submeshes, uint8_t topology)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemDefault));
    std::vector<Vector3f> positions;
    for (uint32_t v = 0; v < vertices; ++v)
    {
        positions.emplace_back(float(v % 5), float(v / 5), float(v % 3));
    }
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    const uint32_t count = submeshes % 4;
    mesh->SetSubMeshCount(count, false);
    for (uint32_t s = 0; s < count; ++s)
    {
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < 12u + s * 3u; ++i)
        {
            indices.push_back(uint16_t((i * 7u + s) % (uint32_t(vertices) + 1u + s)));
        }
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), s, int32_t(topology % 6));
    }
    return mesh;
}

void CheckFuzzChunks(TestGfxDevice& device)
{
    for (const TestDynamicChunk& chunk : device.GetDrawnChunks())
    {
        for (uint16_t index : chunk.indices)
        {
            if (index >= chunk.vertexCount)
            {
                std::abort();
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<ParticleSystemRenderer>("ParticleSystemRenderer", kMemDefault);
    g_ParticleFuzzDevice = std::make_unique<ScopedCurrentTestDevice>();
    SetParticleCameraQuery(&FuzzCameraQuery);
    ParticleSystem& root = AddFuzzSystem("Root", 100, 3.0f);
    ParticleSystem& child = AddFuzzSystem("Child", 20, 1.0f);
    g_ParticleFuzzObject = root.GetGameObjectPtr();
    auto* childTransform = static_cast<Transform*>(child.GetGameObjectPtr()->GetTransform());
    childTransform->SetParent(static_cast<Transform*>(g_ParticleFuzzObject->GetTransform()), false);
    childTransform->SetLocalPosition(Vector3f(1, 2, 3));
    DestroyObjectChecked(child.GetGameObjectPtr()->FindComponentDerivedFrom(ParticleSystem::kRendererClassID), true);
    Matrix4x4f view;
    view.SetTR(Vector3f(0, 0, -10), Quaternionf(0.1f, 0.2f, 0.0f, 0.97467943f));
    g_ParticleFuzzDevice->Get().SetViewMatrix(view);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 + kHeaderBytes)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t* header = data + 1;
    FuzzRecordStream stream(data + 1 + kHeaderBytes, size - 1 - kHeaderBytes);
    TestGfxDevice& device = g_ParticleFuzzDevice->Get();
    device.ClearCallLog();
    device.ClearDrawnChunks();

    g_ParticleFuzzCamera = ParticleCameraTerms();
    g_ParticleFuzzCamera.present = (mode & 0x0C) != 0;
    g_ParticleFuzzCamera.orthographic = (mode & 0x08) != 0;
    g_ParticleFuzzCamera.farClip = float(header[7]);
    g_ParticleFuzzCamera.farPlaneWidth = float(header[7]) * 1.5f;
    g_ParticleFuzzCamera.velocity = Vector3f(float(header[6] & 7), 0.0f, 1.0f);
    Transform* root = static_cast<Transform*>(g_ParticleFuzzObject->GetTransform());
    ParticleSystem* child = static_cast<ParticleSystem*>(
        root->GetChild(0)->GetGameObjectPtr()->FindComponentOfExactClass(ParticleSystem::kClassID));
    child->GetSettings().moveWithTransform = (mode & 0x10) == 0;

    // At most 63 vertices a mesh: 120 particles of them already fill chunks of thousands.
    Mesh* meshes[3] = {MakeFuzzMesh(header[0] & 63, header[1], header[2]),
                       MakeFuzzMesh(header[3] & 63, header[4], header[5]), MakeFuzzMesh(3, 1, 0)};
    const InstanceID deleted = meshes[2]->GetInstanceID();
    DeleteObjectNow(meshes[2]);

    auto* renderer = NewFuzzRecordObject<ParticleSystemRenderer>(kMemDefault);
    renderer->Reset();
    ReadFuzzRecord(*renderer, mode & 3, FuzzRecordTree<ParticleSystemRenderer>(), "ParticleSystemRenderer", stream);
    // The record's game object reference names whatever object the bytes say; the repairs would
    // attach the renderer to it, and the renderer is placed beside the root system below instead.
    renderer->SetGameObjectInternal(nullptr);
    renderer->CheckConsistency();
    for (int field = 0; field < 4; ++field)
    {
        const int choice = (header[6] >> (field * 2)) & 3;
        const InstanceID id = choice == 0 ? 0 : choice == 3 ? deleted : meshes[choice - 1]->GetInstanceID();
        renderer->SetMesh(field, PPtr<Mesh>(id));
    }
    // Placed beside the root system without joining its components, so the root's own renderer
    // stays what the child walk finds.
    renderer->SetGameObjectInternal(g_ParticleFuzzObject);
    renderer->AfterLoad(kAfterLoadFromFile);
    volatile float boundsSink = renderer->GetWorldAABB().m_Extent.x;
    (void)boundsSink;

    ShaderChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelNormal, 1);
    channels.Bind(kShaderChannelTangent, 2);
    channels.Bind(kShaderChannelTexCoord1, 3);
    renderer->Render(0, channels);
    BatchRenderObject entries[2];
    for (BatchRenderObject& entry : entries)
    {
        entry.worldMatrix.SetIdentity();
        entry.renderer = renderer;
    }
    renderer->RenderBatch(entries, 2, true, channels);
    // The second mesh goes: its slot and the ones after it are not drawn.
    DeleteObjectNow(meshes[1]);
    renderer->Render(0, channels);
    CheckFuzzChunks(device);

    renderer->SetGameObjectInternal(nullptr);
    DeleteObjectNow(renderer);
    DeleteObjectNow(meshes[0]);
    return 0;
}
