#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A fresh recording device for each test. The shared vertex formats outlive it, so the
// declarations they cached from it are dropped on both sides of the test.
class MeshDeviceTest : public testing::Test
{
public:
    void SetUp() override { GetVertexFormatManager()->ClearDeclarationCaches(); }

    void TearDown() override { GetVertexFormatManager()->ClearDeclarationCaches(); }

    // `count` positions (i, 2i, -i) and one triangle list over them, in a mesh of its own.
    static MeshObjectPtr<Mesh> MakeTriangleMesh(uint32_t count)
    {
        MeshObjectPtr<Mesh> mesh = MakeMesh();
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < count; ++i)
        {
            positions.emplace_back(float(i), float(i) * 2.0f, -float(i));
        }
        mesh->SetVertices(positions.data(), count);
        std::vector<uint16_t> triangles;
        for (uint32_t i = 0; i + 2 < count; i += 3)
        {
            triangles.insert(triangles.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        }
        mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
        return mesh;
    }

    template <class T>
    static std::vector<T> BufferValues(const VertexBuffer* buffer)
    {
        const std::vector<uint8_t>& bytes = static_cast<const TestVertexBuffer*>(buffer)->bytes;
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }

    // Declared first, so that meshes made in a test go before it.
    ScopedCurrentTestDevice device;
};
