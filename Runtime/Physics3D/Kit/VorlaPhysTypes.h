#pragma once

// Records, flag words and constants of the 3D physics kit's call surface. The numbers are the
// kit's own and reach the engine's stored data (filter words, flags), so they never change.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace VorlaPhys
{
// Major, minor and bug-fix number as bytes 3, 2 and 1; every creation call is given it.
constexpr uint32_t kPhysicsVersion = (3u << 24) | (3u << 16) | (0u << 8);

struct ErrorCode
{
    enum Enum : int32_t
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
    };
};

// A rigid pose: rotate by q (unit), then translate by p.
struct Transform
{
    Quaternionf q = Quaternionf::identity();
    Vector3f p = Vector3f::zero;

    constexpr Transform() = default;

    constexpr explicit Transform(const Vector3f& position)
        : q(Quaternionf::identity())
        , p(position)
    {
    }

    constexpr Transform(const Vector3f& position, const Quaternionf& rotation)
        : q(rotation)
        , p(position)
    {
    }
};

struct Bounds3
{
    Vector3f minimum;
    Vector3f maximum;
};

struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

// Four words per shape for the filter shader and per shape and query for the query filter.
struct FilterData
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;

    constexpr bool operator==(const FilterData& o) const
    {
        return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3;
    }
};

using FilterObjectAttributes = uint32_t;

// The low bits of an attribute word say the actor type; the flags above them what the shape is.
struct FilterObjectType
{
    enum Enum : uint32_t
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
        eCLOTH = 2,
    };
};

struct FilterObjectFlag
{
    enum Enum : uint32_t
    {
        eKINEMATIC = 0x10,
        eTRIGGER = 0x20,
    };
};

using FilterFlags = uint16_t;

struct FilterFlag
{
    enum Enum : uint16_t
    {
        eDEFAULT = 0,
        eKILL = 1,
        eSUPPRESS = 2,
    };
};

using PairFlags = uint16_t;

struct PairFlag
{
    enum Enum : uint16_t
    {
        eSOLVE_CONTACT = 0x1,
        eNOTIFY_TOUCH_FOUND = 0x4,
        eNOTIFY_TOUCH_PERSISTS = 0x8,
        eNOTIFY_TOUCH_LOST = 0x10,
        eNOTIFY_CONTACT_POINTS = 0x200,
        eDETECT_DISCRETE_CONTACT = 0x400,
        eDETECT_CCD_CONTACT = 0x800,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
    };
};

// Called once for each new pair of shapes, possibly on a kit task's thread. `constantBlock` is the
// scene description's filter shader data.
using SimulationFilterShader = FilterFlags (*)(FilterObjectAttributes attributes0, FilterData filterData0,
                                               FilterObjectAttributes attributes1, FilterData filterData1,
                                               PairFlags& pairFlags, const void* constantBlock,
                                               uint32_t constantBlockSize);

using SceneFlags = uint32_t;

struct SceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_CCD = 4,
        eADAPTIVE_FORCE = 16,
    };
};

using ActorTypeFlags = uint16_t;

struct ActorTypeFlag
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 1,
        eRIGID_DYNAMIC = 2,
        eCLOTH = 4,
    };
};

struct ActorType
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
        eCLOTH = 2,
    };
};

using RigidBodyFlags = uint8_t;

struct RigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1,
        // Recorded for the actor; sweeping is the pair's continuous-contact flag.
        eENABLE_CCD = 4,
    };
};

using ActorFlags = uint8_t;

struct ActorFlag
{
    enum Enum : uint8_t
    {
        eDISABLE_GRAVITY = 2,
    };
};

using ShapeFlags = uint8_t;

struct ShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1,
        eSCENE_QUERY_SHAPE = 2,
        eTRIGGER_SHAPE = 4,
        eVISUALIZATION = 8,
    };
};

struct CombineMode
{
    enum Enum : uint8_t
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

struct ForceMode
{
    enum Enum : uint8_t
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3,
    };
};

using ContactPairHeaderFlags = uint16_t;

struct ContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_ACTOR_0 = 1,
        eREMOVED_ACTOR_1 = 2,
    };
};

using ContactPairFlags = uint16_t;

struct ContactPairFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_SHAPE_0 = 1,
        eREMOVED_SHAPE_1 = 2,
    };
};

using TriggerPairFlags = uint8_t;

struct TriggerPairFlag
{
    enum Enum : uint8_t
    {
        eREMOVED_SHAPE_TRIGGER = 1,
        eREMOVED_SHAPE_OTHER = 2,
    };
};

using QueryFlags = uint16_t;

struct QueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1,
        eDYNAMIC = 2,
        ePREFILTER = 4,
        ePOSTFILTER = 8,
    };
};

struct QueryHitType
{
    enum Enum : uint8_t
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

using HitFlags = uint16_t;

struct HitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1,
        eDISTANCE = 2,
        eNORMAL = 4,
        eUV = 8,
        eDEFAULT = ePOSITION | eDISTANCE | eNORMAL,
    };
};

using MeshFlags = uint16_t;

struct MeshFlag
{
    enum Enum : uint16_t
    {
        eFLIPNORMALS = 1,
        e16_BIT_INDICES = 2,
    };
};

using ConvexFlags = uint16_t;

struct ConvexFlag
{
    enum Enum : uint16_t
    {
        eCOMPUTE_CONVEX = 4,
    };
};

struct GeometryType
{
    enum Enum : uint8_t
    {
        eSPHERE = 0,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eINVALID = 0xFF,
    };
};
} // namespace VorlaPhys
