#pragma once

#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>
#include <type_traits>

class Mesh;

// Draws a mesh, one submesh per material slot, optionally with a second mesh's vertex streams. It
// keeps the mesh its reference resolves to and sits in that mesh's user list, so it hears when the
// mesh changes or goes away.
class MeshRenderer final : public Renderer
{
public:
    static constexpr int32_t kClassID = 23;

    explicit MeshRenderer(MemLabelIdentifier label);

    // Class hooks: the three mesh messages and the renderer half of the batcher's interface.
    static void InitializeClass();
    static void CleanupClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateLocalAABB() override;

    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    bool CanBatch() const override { return !m_NoBatching; }

    // Set while a tree's wind drives the renderer's property block: such a renderer is not batched.
    bool GetTreeWind() const { return m_NoBatching; }

    void SetTreeWind(bool on) { m_NoBatching = on; }

    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;
    int32_t GetStaticBatchMeshID() const override;
    uint32_t GetMeshID() const override;

    PPtr<Mesh> GetSharedMeshRef() const { return m_Mesh; }

    void SetSharedMesh(PPtr<Mesh> mesh);
    // Follows the reference: the old mesh's static-batching data dropped, the user link moved.
    void UpdateCachedMesh();

    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    // The mesh "m_AdditionalVertexStreams" resolves to; null for none.
    Mesh* GetAdditionalVertexStreams() const;

    PPtr<Mesh> GetAdditionalVertexStreamsRef() const { return m_AdditionalVertexStreams; }

    void SetAdditionalVertexStreams(PPtr<Mesh> mesh) { m_AdditionalVertexStreams = mesh; }

    // The mesh announced its deletion; its user list is being torn down by the mesh.
    void ForgetCachedMesh() { m_CachedMesh = nullptr; }

protected:
    ~MeshRenderer() override = default;

private:
    ObjectUserListNode m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_NoBatching = false;
};

// Renderer calls its scene steps directly for kind 1 (the mesh renderer), without the table: the
// class is final, and these checks fail once it overrides one of the steps.
static_assert(std::is_same_v<decltype(&MeshRenderer::UpdateSceneRegistration), void (Renderer::*)()>);
static_assert(std::is_same_v<decltype(&MeshRenderer::AddToScene), void (Renderer::*)()>);
static_assert(std::is_same_v<decltype(&MeshRenderer::RemoveFromScene), void (Renderer::*)()>);
