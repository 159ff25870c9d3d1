#include "Runtime/GfxDevice/DeviceMatrixScope.h"

#include "Runtime/GfxDevice/GfxDevice.h"

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device)
    : m_Device(device)
    , m_World(device.GetWorldMatrix())
    , m_View(device.GetViewMatrix())
    , m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}

void LoadUnitSquareOrthoMatrix(GfxDevice& device)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}
