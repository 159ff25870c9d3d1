// The core's vectorised skinning kernels over a deformation record. Apart from the rest of the
// deformation because the core's influence records and the mesh's share their type names.
#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"

bool SkinVerticesVectorised(const SkinMeshInfo& info, const void* input)
{
    if (info.hasTangents && !info.hasNormals)
    {
        return false;
    }
    const int channels = info.hasNormals ? (info.hasTangents ? 2 : 1) : 0;
    const int32_t packedStride = channels == 2 ? 40 : channels == 1 ? 24 : 12;
    if (info.inStride != packedStride || info.outStride != packedStride ||
        (info.hasNormals && info.normalOffset != 12) || (info.hasTangents && info.tangentOffset != 24))
    {
        return false;
    }
    const int bones = info.bonesPerVertex >= 4 ? 2 : info.bonesPerVertex == 2 ? 1 : 0;
    const char* begin = static_cast<const char*>(input);
    SkinVerticesKernelTable[bones][channels](info.boneMatrices, begin,
                                             begin + size_t(info.vertexCount) * size_t(packedStride), info.influences,
                                             info.output);
    return true;
}

void MultiplySkinPoses(const Matrix4x4f& base, const Matrix4x4f* bones, const Matrix4x4f* bindPoses, Matrix4x4f* out,
                       int32_t count)
{
    if (count > 0)
    {
        MultiplyMatrixArrayWithBase4x4(&base, bones, bindPoses, out, count);
    }
}
