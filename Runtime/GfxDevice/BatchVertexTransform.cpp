/*
 * Turns mesh vertices into tightly packed batch vertices, with positions, normals and tangents put
 * through a matrix and the remaining channels copied as bytes. BuildBatchChannelLayout decides
 * where each channel sits and how long a vertex is. TransformVerticesForBatch fills such vertices,
 * through a kernel from a table when the input has a shape the kernels accept and through a plain
 * loop otherwise. TransformRawVerticesForBatch works out the offsets for vertices that are already
 * packed and hands them to the same function.
 */
#include "Runtime/GfxDevice/BatchVertexTransform.h"

#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cmath>
#include <cstring>

namespace
{
// Kernels are chosen by the copied size in 4-byte steps, so 20 bytes gives steps 0 to 5.
constexpr int32_t kBatchKernelMaxCopy = 20;

VertexChannelLayout MakeDefaultBatchLayout()
{
    VertexChannelLayout layout;
    const uint8_t formats[kShaderChannelCount] = {kChannelFormatFloat, kChannelFormatFloat, kChannelFormatColor,
                                                  kChannelFormatFloat, kChannelFormatFloat, kChannelFormatFloat,
                                                  kChannelFormatFloat, kChannelFormatFloat};
    // In bytes these come to 12, 12, 4, four times 8, and 16, so a vertex with every default
    // channel is 76 bytes long.
    const uint8_t dimensions[kShaderChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        layout.channels[channel].format = formats[channel];
        layout.channels[channel].dimension = dimensions[channel];
    }
    return layout;
}

Vector3f LoadBatchVector(const uint8_t* p)
{
    Vector3f v;
    // Copied bytewise because a channel's offset need not be aligned for a float vector.
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void StoreBatchVector(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
}

} // namespace

int32_t GetChannelFormatSize(uint8_t format)
{
    switch (format)
    {
        case kChannelFormatFloat:
        case kChannelFormatUInt32:
            return 4;
        case kChannelFormatHalf:
            return 2;
        case kChannelFormatColor:
        case kChannelFormatByte:
            return 1;
        // Callers multiply this by the dimension, so an unknown format gives a channel of zero
        // bytes.
        default:
            return 0;
    }
}

const VertexChannelLayout& GetDefaultBatchChannelLayout()
{
    static const VertexChannelLayout layout = MakeDefaultBatchLayout();
    return layout;
}

uint32_t BuildBatchChannelLayout(uint32_t availableMask, const VertexChannelLayout& source, uint32_t extraMask,
                                 const VertexChannelLayout& defaults, VertexChannelLayout& out)
{
    out = VertexChannelLayout();
    uint32_t offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const uint32_t bit = 1u << channel;
        const ChannelInfo* from = nullptr;
        // The source wins when both masks hold the channel, so the defaults fill in just what the
        // mesh lacks.
        if ((availableMask & bit) != 0)
        {
            from = &source.channels[channel];
        }
        else if ((extraMask & bit) != 0)
        {
            from = &defaults.channels[channel];
        }
        // A channel named in a mask but with dimension 0 is skipped and takes no room.
        if (from == nullptr || from->dimension == 0)
        {
            continue;
        }
        ChannelInfo& info = out.channels[channel];
        info.stream = 0;
        // The offset is stored in one byte, so a channel has to begin below 256. For float
        // position and two-float texture coordinates the offsets are 0 and 12, and the returned
        // stride is 20.
        info.offset = uint8_t(offset);
        info.format = from->format;
        info.dimension = from->dimension;
        offset += uint32_t(GetChannelFormatSize(from->format)) * from->dimension;
    }
    return offset;
}

void TransformVerticesForBatch(void* destination, const Matrix4x4f& matrix, int32_t count, const void* positions,
                               int32_t normalOffset, int32_t tangentOffset, int32_t stride, const void* copyBlock,
                               int32_t copySize, int32_t copyStride, uint32_t flags)
{
    if (count <= 0)
    {
        return;
    }
    const bool withNormal = normalOffset >= 0;
    const bool withTangent = tangentOffset >= 0;
    // With a normal, 12 copied bytes and a tangent this is 12 + 12 + 12 + 16 = 52, and the tangent
    // starts at 36.
    const int32_t outStride = 12 + (withNormal ? 12 : 0) + copySize + (withTangent ? 16 : 0);
    const int32_t normalAt = withNormal ? 12 : -1;
    const int32_t tangentAt = withTangent ? outStride - 16 : -1;
    const uint8_t* in = static_cast<const uint8_t*>(positions);
    const uint8_t* copy = static_cast<const uint8_t*>(copyBlock);
    uint8_t* out = static_cast<uint8_t*>(destination);

    // The vectorised kernels read the normal right after the position and the copied block with
    // the vertex stride; they have no tangent-only form.
    const bool kernelFits = flags == 0 && (!withNormal || normalOffset == 12) && (!withTangent || withNormal) &&
                            copySize >= 0 && copySize % 4 == 0 && copySize <= kBatchKernelMaxCopy &&
                            (copySize == 0 || copyStride == stride);
    if (kernelFits)
    {
        // Groups are position alone, with normal, and with normal and tangent. A normal plus 8
        // copied bytes picks entry 2 of the second group.
        const int group = withTangent ? 2 : (withNormal ? 1 : 0);
        const TransformVerticesFunction kernel =
            VertexTransformKernelTable[group * kVertexTransformKernelGroupSize + copySize / 4];
        // Without a copied block the source pointer stands in, since copyBlock may be null then.
        kernel(in, in + size_t(count) * stride, copySize > 0 ? copy : in, matrix, out, stride,
               withTangent ? in + tangentOffset : in);
    }
    else
    {
        // The normal matrix is needed just on this path: the kernels run with flags 0, for which
        // it equals the matrix itself.
        Matrix4x4f normalMatrix;
        GetBatchNormalMatrix(matrix, flags, normalMatrix);
        uint8_t* o = out;
        for (int32_t i = 0; i < count; ++i, in += stride, o += outStride)
        {
            // Positions take the matrix's translation, while the directions below go through
            // MultiplyVector3, which leaves it out.
            StoreBatchVector(o, matrix.MultiplyPoint3(LoadBatchVector(in)));
            if (withNormal)
            {
                StoreBatchVector(o + normalAt, normalMatrix.MultiplyVector3(LoadBatchVector(in + normalOffset)));
            }
            if (copySize > 0)
            {
                std::memcpy(o + 12 + (withNormal ? 12 : 0), copy + size_t(i) * copyStride, size_t(copySize));
            }
            if (withTangent)
            {
                StoreBatchVector(o + tangentAt, normalMatrix.MultiplyVector3(LoadBatchVector(in + tangentOffset)));
                // The tangent's fourth float is a sign for the bitangent and not a direction, so
                // it skips the matrix.
                std::memcpy(o + tangentAt + 12, in + tangentOffset + 12, 4);
            }
        }
    }
}

void GetBatchNormalMatrix(const Matrix4x4f& matrix, uint32_t flags, Matrix4x4f& out)
{
    out = matrix;
    if ((flags & kBatchInverseTransposeNormals) == 0)
    {
        return;
    }
    Matrix3x3f normal;
    normal.SetFromMatrix4x4(matrix);
    // Keeps normals perpendicular to a surface that is stretched unevenly. A scale of (2, 1, 1)
    // multiplies their x by 0.5 where the plain matrix would multiply it by 2.
    normal.InvertTranspose();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            out.Get(row, column) = normal.Get(row, column);
        }
    }
}

void TransformRawVerticesForBatch(void* destination, const Matrix4x4f& matrix, size_t byteCount, const void* source,
                                  int32_t stride, bool withNormals, bool withTangents)
{
    const int32_t fixedBytes = 12 + (withNormals ? 12 : 0) + (withTangents ? 16 : 0);
    // Also keeps copySize from going negative and the division below from meeting a zero stride.
    if (stride < fixedBytes || byteCount < size_t(stride))
    {
        return;
    }
    // A trailing part of a vertex is dropped: 100 bytes with stride 48 make 2 vertices.
    const int32_t count = int32_t(byteCount / size_t(stride));
    const int32_t copySize = stride - fixedBytes;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // With stride 48, normals and tangents, the fixed part is 40, so 8 bytes are copied from
    // offset 24 and the tangent is read at 32.
    TransformVerticesForBatch(destination, matrix, count, in, withNormals ? 12 : -1, withTangents ? stride - 16 : -1,
                              stride, in + 12 + (withNormals ? 12 : 0), copySize, stride, 0);
}
