// The internal calls of the script-side GeometryUtility: the frustum planes of a matrix and the test of
// a box against planes.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstdint>

namespace
{
// The planes an array really holds: one of another element size is measured by its bytes, so a
// wrong array is never read or written past its storage.
int32_t PlaneCountOf(ScriptingArrayPtr planes)
{
    const int32_t length = GetScriptingArrayLength(planes);
    const int32_t elementSize = GetScriptingArrayElementSize(GetScriptingObjectClass(planes));
    if (length <= 0 || elementSize <= 0)
    {
        return 0;
    }
    if (elementSize == int32_t(sizeof(Plane)))
    {
        return length;
    }
    return int32_t(int64_t(length) * elementSize / int64_t(sizeof(Plane)));
}

// The script side passes a six-element array; a shorter one gets nothing.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(ScriptingArrayPtr planes, const Matrix4x4f* matrix)
{
    if (PlaneCountOf(planes) < kPlaneFrustumCount || matrix == nullptr)
    {
        return;
    }
    auto* out = static_cast<Plane*>(GetScriptingArrayElementPtr(planes, 0, int32_t(sizeof(Plane))));
    ExtractProjectionPlanes(*matrix, out);
}

// Every plane of the array is tested (none for a null or empty one, which passes).
bool GeometryUtility_INTERNAL_CALL_TestPlanesAABB(ScriptingArrayPtr planes, const AABB* bounds)
{
    const int32_t count = PlaneCountOf(planes);
    if (count <= 0 || bounds == nullptr)
    {
        return true;
    }
    const auto* first = static_cast<const Plane*>(GetScriptingArrayElementPtr(planes, 0, int32_t(sizeof(Plane))));
    return TestPlanesAABB(first, count, *bounds);
}

const InternalCallRegistration s_ExtractPlanes("VorlaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                                               &GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes);
const InternalCallRegistration s_TestPlanesAABB("VorlaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
                                                &GeometryUtility_INTERNAL_CALL_TestPlanesAABB);
} // namespace
