/*
 * Forwards a script's mesh creation and its vertex, texture coordinate and triangle arrays to the
 * engine, and implements the hashing and comparison of BoneWeight. The mesh methods hold no data
 * of their own: each passes the script object and its argument through a static call site.
 * BoneWeight works entirely on this side, with small helpers shared between its exact Equals, its
 * tolerant == and its hash. Both types are registered by the static initialisers at the end.
 */
#include "ScriptAPI/Engine/Mesh.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <bit>

namespace VorlaEngine
{
namespace
{
// Internal calls are named by class, method and script parameter types, so a change to a parameter
// list has to be made in the string as well as in the Get signature below.
constinit Managed::InternalCallSite s_Create("VorlaEngine.Mesh::Internal_Create(VorlaEngine.Mesh)");
constinit Managed::InternalCallSite s_SetVertices("VorlaEngine.Mesh::set_vertices(VorlaEngine.Vector3[])");
constinit Managed::InternalCallSite s_SetUv("VorlaEngine.Mesh::set_uv(VorlaEngine.Vector2[])");
constinit Managed::InternalCallSite s_SetUv2("VorlaEngine.Mesh::set_uv2(VorlaEngine.Vector2[])");
constinit Managed::InternalCallSite s_SetTriangles("VorlaEngine.Mesh::set_triangles(System.Int32[])");

// Gathers the weights into a vector so that == can borrow the tolerant Vector4 comparison.
Vector4 Weights(const BoneWeight& w)
{
    return {w.m_Weight0, w.m_Weight1, w.m_Weight2, w.m_Weight3};
}

// Compares slot by slot: the same bones listed in a different order count as different.
bool SameBones(const BoneWeight& a, const BoneWeight& b)
{
    return a.m_BoneIndex0 == b.m_BoneIndex0 && a.m_BoneIndex1 == b.m_BoneIndex1 && a.m_BoneIndex2 == b.m_BoneIndex2 &&
           a.m_BoneIndex3 == b.m_BoneIndex3;
}

// Reinterprets the float's bits instead of converting its value: 1.0f gives 0x3F800000, not 1.
int32_t Bits(float value)
{
    return std::bit_cast<int32_t>(value);
}

// Left shifts of the script's 32-bit integers wrap.
int32_t ShiftLeft(int32_t value, int bits)
{
    // Going through unsigned drops the bits pushed off the top: 0x3F800000 shifted by 5 becomes
    // 0xF0000000.
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}
} // namespace

// Runs as the script constructor on an object that already exists; the internal call does the rest
// of the creation.
void Mesh::Construct(Mesh* self)
{
    Internal_Create(self);
}

void Mesh::Internal_Create(Mesh* mono)
{
    s_Create.Get<void(Mesh*)>()(mono);
}

void Mesh::set_vertices(Managed::ArrayOf<Vector3>* value)
{
    // The object itself goes first although the name lists only the array, as the script method is
    // an instance method. The array is passed on unexamined, null included; the same holds for the
    // other setters.
    s_SetVertices.Get<void(Mesh*, Managed::ArrayOf<Vector3>*)>()(this, value);
}

void Mesh::set_uv(Managed::ArrayOf<Vector2>* value)
{
    s_SetUv.Get<void(Mesh*, Managed::ArrayOf<Vector2>*)>()(this, value);
}

void Mesh::set_uv2(Managed::ArrayOf<Vector2>* value)
{
    s_SetUv2.Get<void(Mesh*, Managed::ArrayOf<Vector2>*)>()(this, value);
}

void Mesh::set_triangles(Managed::ArrayOf<int32_t>* value)
{
    s_SetTriangles.Get<void(Mesh*, Managed::ArrayOf<int32_t>*)>()(this, value);
}

// Each field is shifted differently so that slots are not interchangeable. With zero weights, bone
// indices 1, 2, 0, 0 give 1 ^ 8 = 9, while 2, 1, 0, 0 give 2 ^ 4 = 6. The weights enter by their
// exact bits, so two values that are merely == can hash differently.
int32_t BoneWeight::GetHashCode() const
{
    // Right shifts are arithmetic, as on the script's signed integers.
    return m_BoneIndex0 ^ ShiftLeft(m_BoneIndex1, 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
           ShiftLeft(Bits(m_Weight0), 5) ^ ShiftLeft(Bits(m_Weight1), 4) ^ (Bits(m_Weight2) >> 4) ^
           (Bits(m_Weight3) >> 3);
}

bool BoneWeight::Equals(Managed::Object* other) const
{
    const BoneWeight* value = Detail::UnboxAs<BoneWeight>(other);
    // The null test must come first, because SameBones reads through the pointer. An object that
    // yields no BoneWeight is simply unequal.
    if (value == nullptr || !SameBones(*this, *value))
    {
        return false;
    }
    const Vector4 a = Weights(*this);
    const Vector4 b = Weights(*value);
    // Compares the components one at a time on purpose: the vector's own == would let in the
    // tolerance.
    return Detail::SameSingle(a.x, b.x) && Detail::SameSingle(a.y, b.y) && Detail::SameSingle(a.z, b.z) &&
           Detail::SameSingle(a.w, b.w);
}

// Bone indices must match exactly; only the weights are allowed a small difference.
bool operator==(const BoneWeight& lhs, const BoneWeight& rhs)
{
    return SameBones(lhs, rhs) && Weights(lhs) == Weights(rhs);
}

bool operator!=(const BoneWeight& lhs, const BoneWeight& rhs)
{
    return !(lhs == rhs);
}

namespace
{
using B = BoneWeight;

// The member pointer is a template argument, so every field gets a plain function of its own to
// register as a property getter, with no state to carry. The setters and the index accessors
// follow the same pattern.
template <float B::*Member>
float GetWeight(const B* self)
{
    return self->*Member;
}

template <float B::*Member>
void SetWeight(B* self, float value)
{
    // Stores the value as given: it is neither clamped nor are the four weights brought to a sum
    // of one.
    self->*Member = value;
}

template <int32_t B::*Member>
int32_t GetIndex(const B* self)
{
    return self->*Member;
}

template <int32_t B::*Member>
void SetIndex(B* self, int32_t value)
{
    self->*Member = value;
}

// Registers the class as sealed and derived from the script Object, with Construct bound as its
// constructor. Internal_Create is listed too, but as private.
Managed::Class* const s_Mesh = Managed::ClassBuilder<Mesh>(kEngineImage, "VorlaEngine", "Mesh")
                                   .Parent<Object>()
                                   .Flags(Managed::kClassSealed)
                                   .Constructor<&Mesh::Construct>()
                                   .Method<&Mesh::set_vertices>("set_vertices")
                                   .Method<&Mesh::set_uv>("set_uv")
                                   .Method<&Mesh::set_uv2>("set_uv2")
                                   .Method<&Mesh::set_triangles>("set_triangles")
                                   .Method<&Mesh::Internal_Create>("Internal_Create", Managed::kMethodPrivate)
                                   .Register();

// The fields are registered as private, so scripts use the get_ and set_ accessors. The casts on
// the comparison operators are needed because those operator names are overloaded.
Managed::Class* const s_BoneWeight =
    Managed::ClassBuilder<B>(kEngineImage, "VorlaEngine", "BoneWeight")
        .Field<&B::m_Weight0>("m_Weight0", Managed::kFieldPrivate)
        .Field<&B::m_Weight1>("m_Weight1", Managed::kFieldPrivate)
        .Field<&B::m_Weight2>("m_Weight2", Managed::kFieldPrivate)
        .Field<&B::m_Weight3>("m_Weight3", Managed::kFieldPrivate)
        .Field<&B::m_BoneIndex0>("m_BoneIndex0", Managed::kFieldPrivate)
        .Field<&B::m_BoneIndex1>("m_BoneIndex1", Managed::kFieldPrivate)
        .Field<&B::m_BoneIndex2>("m_BoneIndex2", Managed::kFieldPrivate)
        .Field<&B::m_BoneIndex3>("m_BoneIndex3", Managed::kFieldPrivate)
        .InstanceMethod<&GetWeight<&B::m_Weight0>>("get_weight0")
        .InstanceMethod<&GetWeight<&B::m_Weight1>>("get_weight1")
        .InstanceMethod<&GetWeight<&B::m_Weight2>>("get_weight2")
        .InstanceMethod<&GetWeight<&B::m_Weight3>>("get_weight3")
        .InstanceMethod<&SetWeight<&B::m_Weight0>>("set_weight0")
        .InstanceMethod<&SetWeight<&B::m_Weight1>>("set_weight1")
        .InstanceMethod<&SetWeight<&B::m_Weight2>>("set_weight2")
        .InstanceMethod<&SetWeight<&B::m_Weight3>>("set_weight3")
        .InstanceMethod<&GetIndex<&B::m_BoneIndex0>>("get_boneIndex0")
        .InstanceMethod<&GetIndex<&B::m_BoneIndex1>>("get_boneIndex1")
        .InstanceMethod<&GetIndex<&B::m_BoneIndex2>>("get_boneIndex2")
        .InstanceMethod<&GetIndex<&B::m_BoneIndex3>>("get_boneIndex3")
        .InstanceMethod<&SetIndex<&B::m_BoneIndex0>>("set_boneIndex0")
        .InstanceMethod<&SetIndex<&B::m_BoneIndex1>>("set_boneIndex1")
        .InstanceMethod<&SetIndex<&B::m_BoneIndex2>>("set_boneIndex2")
        .InstanceMethod<&SetIndex<&B::m_BoneIndex3>>("set_boneIndex3")
        .Method<&B::GetHashCode>("GetHashCode")
        .Method<&B::Equals>("Equals")
        .Method<static_cast<bool (*)(const B&, const B&)>(&operator==)>("op_Equality")
        .Method<static_cast<bool (*)(const B&, const B&)>(&operator!=)>("op_Inequality")
        .Register();
} // namespace
} // namespace VorlaEngine
