/*
 * Defines the static fields of the math classes and registers both classes with the script
 * runtime. The float limits and the flush-to-zero setting start as compile-time constants, which
 * feed the MathfInternal fields and the choice of Epsilon. Registration runs later, during dynamic
 * initialisation, and hands over the addresses of fields that already hold their values. The
 * functions themselves are inline in the header; taking their addresses here gives the runtime
 * bodies it can call.
 */
#include "ScriptAPI/Engine/Mathf.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <bit>

namespace
{
// Written as a bit pattern to be exact: exponent field 1 and an empty fraction give 2^-126, about
// 1.18e-38.
constexpr float kFloatMinNormal = std::bit_cast<float>(0x00800000u);
// Only the lowest fraction bit is set, which gives 2^-149, about 1.4e-45.
constexpr float kFloatMinDenormal = std::bit_cast<float>(0x00000001u);
// Feeds both the public flag and Epsilon, so the two cannot start out disagreeing. If it were
// true, Epsilon would be 2^-126 instead of 2^-149, and the smallest tolerance in Approximately,
// eight times Epsilon, would grow with it.
constexpr bool kIsFlushToZeroEnabled = false;
} // namespace

// Constant-initialised, MathfInternal first and Epsilon chosen from it, so that both hold before any
// dynamic initialiser (a script class's static constructor included) can read them.
namespace VorlaEngineInternal
{
constinit float MathfInternal::FloatMinNormal = kFloatMinNormal;
constinit float MathfInternal::FloatMinDenormal = kFloatMinDenormal;
constinit bool MathfInternal::IsFlushToZeroEnabled = kIsFlushToZeroEnabled;
} // namespace VorlaEngineInternal

namespace VorlaEngine
{
// Reads the constant rather than the MathfInternal field, because a constinit initialiser cannot
// read a mutable static. A later write to that field therefore leaves Epsilon unchanged.
constinit float Mathf::Epsilon = kIsFlushToZeroEnabled ? kFloatMinNormal : kFloatMinDenormal;

namespace
{
using Managed::ClassBuilder;
using VorlaEngineInternal::MathfInternal;

Managed::Class* const s_MathfInternal =
    ClassBuilder<MathfInternal>(kEngineImage, "VorlaEngineInternal", "MathfInternal")
        .StaticClass()
        .StaticField<float>("FloatMinNormal", &MathfInternal::FloatMinNormal)
        .StaticField<float>("FloatMinDenormal", &MathfInternal::FloatMinDenormal)
        .StaticField<bool>("IsFlushToZeroEnabled", &MathfInternal::IsFlushToZeroEnabled)
        .Register();

// Abs, Min, Max and Clamp each have a float and an integer form under one script name, and the
// casts say which one is meant. A new overload of any other function listed here would make its
// plain address ambiguous, so it would need a cast too.
Managed::Class* const s_Mathf = ClassBuilder<Mathf>(kEngineImage, "VorlaEngine", "Mathf")
                                    .StaticClass()
                                    .StaticField<float>("Epsilon", &Mathf::Epsilon)
                                    .Method<&Mathf::Sin>("Sin")
                                    .Method<&Mathf::Cos>("Cos")
                                    .Method<&Mathf::Tan>("Tan")
                                    .Method<&Mathf::Atan>("Atan")
                                    .Method<&Mathf::Atan2>("Atan2")
                                    .Method<&Mathf::Sqrt>("Sqrt")
                                    .Method<static_cast<float (*)(float)>(&Mathf::Abs)>("Abs")
                                    .Method<static_cast<int32_t (*)(int32_t)>(&Mathf::Abs)>("Abs")
                                    .Method<static_cast<float (*)(float, float)>(&Mathf::Min)>("Min")
                                    .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Min)>("Min")
                                    .Method<static_cast<float (*)(float, float)>(&Mathf::Max)>("Max")
                                    .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Max)>("Max")
                                    .Method<&Mathf::Pow>("Pow")
                                    .Method<&Mathf::Exp>("Exp")
                                    .Method<&Mathf::Log>("Log")
                                    .Method<&Mathf::Log10>("Log10")
                                    .Method<&Mathf::Floor>("Floor")
                                    .Method<&Mathf::Round>("Round")
                                    .Method<&Mathf::CeilToInt>("CeilToInt")
                                    .Method<&Mathf::FloorToInt>("FloorToInt")
                                    .Method<&Mathf::RoundToInt>("RoundToInt")
                                    .Method<&Mathf::Sign>("Sign")
                                    .Method<static_cast<float (*)(float, float, float)>(&Mathf::Clamp)>("Clamp")
                                    .Method<static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&Mathf::Clamp)>("Clamp")
                                    .Method<&Mathf::Clamp01>("Clamp01")
                                    .Method<&Mathf::Lerp>("Lerp")
                                    .Method<&Mathf::InverseLerp>("InverseLerp")
                                    .Method<&Mathf::Repeat>("Repeat")
                                    .Method<&Mathf::Approximately>("Approximately")
                                    .Method<&Mathf::SmoothDamp>("SmoothDamp")
                                    .Register();
} // namespace
} // namespace VorlaEngine
