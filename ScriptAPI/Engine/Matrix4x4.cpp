/*
 * Carries the parts of the script matrix that are not inline: checked element access, engine
 * calls, hashing, exact equality, text and the registration that shows the type to scripts. A call
 * such as Inverse copies its const input and hands the copy to its INTERNAL_CALL_ twin, which
 * passes the address through a static call site. Matrices cross that border as raw addresses, so
 * the layout asserted below is what lets both sides read the same sixteen floats. The class is
 * registered while the static objects are initialised, through one long builder chain at the end.
 */
#include "ScriptAPI/Engine/Matrix4x4.h"

#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/MathInternalCalls.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstddef>
#include <type_traits>

namespace VorlaEngine
{
// Pins the column-by-column layout: m10 follows m00 directly, while m01 starts the second column
// at byte 16. For m12 the flat index is 1 + 4 * 2 = 9, hence byte 36. Reordering the members fails
// here instead of silently transposing matrices in the engine.
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && offsetof(Matrix4x4, m00) == 0 &&
              offsetof(Matrix4x4, m10) == 4 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m12) == 36 &&
              offsetof(Matrix4x4, m33) == 60);
// Both types must stay plain bytes, with no copy constructor or destructor of their own, so that a
// bytewise copy of one is a valid value.
static_assert(std::is_trivially_copyable_v<Matrix4x4> && std::is_trivially_copyable_v<Matrix4x4f>);

namespace
{
// Each site is constant-initialised, so it is ready before any dynamic initialiser runs. The C++
// signature is spelled only where Get is called; it has to be kept in step with the named internal
// call by hand.
constinit Managed::InternalCallSite s_Inverse(MathInternalCalls::kMatrixInverse);
constinit Managed::InternalCallSite s_Transpose(MathInternalCalls::kMatrixTranspose);
constinit Managed::InternalCallSite s_Invert(MathInternalCalls::kMatrixInvert);
constinit Managed::InternalCallSite s_IsIdentity(MathInternalCalls::kMatrixIsIdentity);
constinit Managed::InternalCallSite s_TRS(MathInternalCalls::kMatrixTRS);
constinit Managed::InternalCallSite s_Ortho(MathInternalCalls::kMatrixOrtho);
constinit Managed::InternalCallSite s_Perspective(MathInternalCalls::kMatrixPerspective);
} // namespace

float Matrix4x4::operator[](int32_t index) const
{
    // The only range test for element access: the (row, column) forms, GetColumn and GetRow all
    // arrive here with a flat index. The raise must not return, since nothing else guards the read
    // below.
    if (index < 0 || index >= 16)
    {
        Detail::RaiseIndexError(ScriptTexts::kMatrix4x4IndexMessage);
    }
    // Indexes from the first member across all sixteen, which relies on their being contiguous
    // floats in declaration order.
    return (&m00)[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index >= 16)
    {
        Detail::RaiseIndexError(ScriptTexts::kMatrix4x4IndexMessage);
    }
    (&m00)[index] = value;
}

// Writes flat indices 4 * i to 4 * i + 3. A column outside 0 to 3 raises on the first write,
// before an element has changed: i = 4 gives index 16.
void Matrix4x4::SetColumn(int32_t i, const Vector4& v)
{
    set_Item(0, i, v.x);
    set_Item(1, i, v.y);
    set_Item(2, i, v.z);
    set_Item(3, i, v.w);
}

// A row is spread over the storage with a stride of four: i = 1 writes flat indices 1, 5, 9 and
// 13.
void Matrix4x4::SetRow(int32_t i, const Vector4& v)
{
    set_Item(i, 0, v.x);
    set_Item(i, 1, v.y);
    set_Item(i, 2, v.z);
    set_Item(i, 3, v.w);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4& m)
{
    return s_Inverse.Get<Matrix4x4(Matrix4x4*)>()(&m);
}

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& m)
{
    // The internal call takes a non-const address, so it gets a local copy and the caller's matrix
    // stays out of its reach.
    Matrix4x4 copy = m;
    return INTERNAL_CALL_Inverse(copy);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Transpose(Matrix4x4& m)
{
    return s_Transpose.Get<Matrix4x4(Matrix4x4*)>()(&m);
}

Matrix4x4 Matrix4x4::Transpose(const Matrix4x4& m)
{
    Matrix4x4 copy = m;
    return INTERNAL_CALL_Transpose(copy);
}

bool Matrix4x4::INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest)
{
    return s_Invert.Get<bool(Matrix4x4*, Matrix4x4*)>()(&inMatrix, &dest);
}

bool Matrix4x4::Invert(const Matrix4x4& inMatrix, Matrix4x4& dest)
{
    // The copy also separates input from output: with Invert(m, m) the engine reads the copy while
    // it writes dest, which is passed straight through.
    Matrix4x4 copy = inMatrix;
    return INTERNAL_CALL_Invert(copy, dest);
}

// Passes its own address without a copy, because this call's signature takes a const matrix.
bool Matrix4x4::isIdentity() const
{
    return s_IsIdentity.Get<bool(const Matrix4x4*)>()(this);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s)
{
    return s_TRS.Get<Matrix4x4(Vector3*, Quaternion*, Vector3*)>()(&pos, &q, &s);
}

// All three inputs are copied for the same reason as in Inverse: the by-reference form wants
// addresses it may write to.
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s)
{
    Vector3 p = pos;
    Quaternion r = q;
    Vector3 scale = s;
    return INTERNAL_CALL_TRS(p, r, scale);
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Plain floats travel by value, so the projections need neither copies nor an INTERNAL_CALL_
    // twin. The ranges are not tested on this side.
    return s_Ortho.Get<Matrix4x4(float, float, float, float, float, float)>()(left, right, bottom, top, zNear, zFar);
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    return s_Perspective.Get<Matrix4x4(float, float, float, float)>()(fov, aspect, zNear, zFar);
}

// Mixes the four column hashes with different shifts. With a plain XOR four equal columns would
// cancel to 0, and swapping two columns would leave the hash unchanged.
int32_t Matrix4x4::GetHashCode() const
{
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
           (GetColumn(3).GetHashCode() >> 1);
}

bool Matrix4x4::Equals(Managed::Object* other) const
{
    // No matrix obtained from the object means unequal, not an error.
    const Matrix4x4* m = Detail::UnboxAs<Matrix4x4>(other);
    if (!m)
    {
        return false;
    }
    for (int32_t i = 0; i < 16; ++i)
    {
        // Compares element by element without tolerance, and NaN matches NaN. This is stricter
        // than ==, which accepts small differences, so two matrices can be == and still fail here.
        if (!Detail::SameSingle((&m00)[i], (&m->m00)[i]))
        {
            return false;
        }
    }
    return true;
}

namespace
{
// The elements row by row, as the text shows them.
void RowMajor(const Matrix4x4& m, float* values)
{
    for (int32_t row = 0; row < 4; ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            // Turns storage order into reading order: values[1] is row 0, column 1, which is
            // stored at flat index 4.
            values[row * 4 + column] = m(row, column);
        }
    }
}
} // namespace

Managed::String* Matrix4x4::ToString() const
{
    float values[16];
    RowMajor(*this, values);
    return Detail::FormatSingles(ScriptTexts::kMatrix4x4Format, values, 16);
}

// Hands the script's format on unexamined, null included; apart from that the path is the same as
// for the plain text.
Managed::String* Matrix4x4::ToString(Managed::String* format) const
{
    float values[16];
    RowMajor(*this, values);
    return Detail::FormatSinglesWith(ScriptTexts::kMatrix4x4FormattedFormat, values, 16, format);
}

namespace
{
using Managed::ClassBuilder;
using M = Matrix4x4;

// Body for the two-index get_Item. It is a free function that takes the object first, the shape
// InstanceMethod is given here, and forwards to operator().
float GetElement(const M* self, int32_t row, int32_t column)
{
    return (*self)(row, column);
}

// Lists the fields in storage order, down each column in turn, and returns the same builder so
// that the caller can go on chaining.
ClassBuilder<M>& AddFields(ClassBuilder<M>& builder)
{
    return builder.Field<&M::m00>("m00")
        .Field<&M::m10>("m10")
        .Field<&M::m20>("m20")
        .Field<&M::m30>("m30")
        .Field<&M::m01>("m01")
        .Field<&M::m11>("m11")
        .Field<&M::m21>("m21")
        .Field<&M::m31>("m31")
        .Field<&M::m02>("m02")
        .Field<&M::m12>("m12")
        .Field<&M::m22>("m22")
        .Field<&M::m32>("m32")
        .Field<&M::m03>("m03")
        .Field<&M::m13>("m13")
        .Field<&M::m23>("m23")
        .Field<&M::m33>("m33");
}

Managed::Class* RegisterMatrix()
{
    // get_Item, set_Item, op_Multiply and ToString are each registered twice under one name, so
    // the parameter types tell the overloads apart. The static_casts pick the matching C++
    // overload, and the INTERNAL_CALL_ forms are marked private.
    ClassBuilder<M> builder(kEngineImage, "VorlaEngine", "Matrix4x4");
    return AddFields(builder)
               .InstanceMethod<&GetElement>("get_Item")
               .Method<static_cast<void (M::*)(int32_t, int32_t, float)>(&M::set_Item)>("set_Item")
               .Method <
           &M::operator[]>("get_Item")
                .Method<static_cast<void (M::*)(int32_t, float)>(&M::set_Item)>("set_Item")
                .Method<&M::GetColumn>("GetColumn")
                .Method<&M::GetRow>("GetRow")
                .Method<&M::SetColumn>("SetColumn")
                .Method<&M::SetRow>("SetRow")
                .Method<&M::MultiplyPoint>("MultiplyPoint")
                .Method<&M::MultiplyPoint3x4>("MultiplyPoint3x4")
                .Method<&M::MultiplyVector>("MultiplyVector")
                .Method<static_cast<M (*)(const M&, const M&)>(&operator*)>("op_Multiply")
                .Method<static_cast<Vector4 (*)(const M&, const Vector4&)>(&operator*)>("op_Multiply")
                .Method<&M::Scale>("Scale")
                .Method<&M::zero>("get_zero")
                .Method<&M::identity>("get_identity")
                .Method<static_cast<bool (*)(const M&, const M&)>(&operator==)>("op_Equality")
                .Method<static_cast<bool (*)(const M&, const M&)>(&operator!=)>("op_Inequality")
                .Method<&M::Inverse>("Inverse")
                .Method<&M::inverse>("get_inverse")
                .Method<&M::INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse", Managed::kMethodPrivate)
                .Method<&M::Transpose>("Transpose")
                .Method<&M::transpose>("get_transpose")
                .Method<&M::INTERNAL_CALL_Transpose>("INTERNAL_CALL_Transpose", Managed::kMethodPrivate)
                .Method<&M::Invert>("Invert")
                .Method<&M::INTERNAL_CALL_Invert>("INTERNAL_CALL_Invert", Managed::kMethodPrivate)
                .Method<&M::isIdentity>("get_isIdentity")
                .Method<&M::TRS>("TRS")
                .Method<&M::INTERNAL_CALL_TRS>("INTERNAL_CALL_TRS", Managed::kMethodPrivate)
                .Method<&M::Ortho>("Ortho")
                .Method<&M::Perspective>("Perspective")
                .Method<&M::SetTRS>("SetTRS")
                .Method<&M::GetHashCode>("GetHashCode")
                .Method<&M::Equals>("Equals")
                .Method<static_cast<Managed::String* (M::*)() const>(&M::ToString)>("ToString")
                .Method<static_cast<Managed::String* (M::*)(Managed::String*) const>(&M::ToString)>("ToString")
                .Register();
}

// Initialising this constant is what performs the registration. The language fixes no order
// between such initialisers in different source files.
Managed::Class* const s_Matrix4x4 = RegisterMatrix();
} // namespace
} // namespace VorlaEngine
