#include "Runtime/Camera/MatrixStack.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
MatrixStack g_WorldMatrixStack;
MatrixStack g_ViewMatrixStack;
MatrixStack g_ProjectionMatrixStack;
} // namespace

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Entries[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kCapacity)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Entries[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

MatrixStack& GetWorldMatrixStack()
{
    return g_WorldMatrixStack;
}

MatrixStack& GetViewMatrixStack()
{
    return g_ViewMatrixStack;
}

MatrixStack& GetProjectionMatrixStack()
{
    return g_ProjectionMatrixStack;
}

void PushDeviceMatrices()
{
    const GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix());
    g_WorldMatrixStack.Push(device.GetWorldMatrix());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices()
{
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.Top());
    device.SetWorldMatrix(g_WorldMatrixStack.Top());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.Top());
}
