/*
 * Holds the lookup texts for the native math calls as compile-time constants, one per call, and
 * gathers them in one array so that code can walk them all. A text has the form class, two colons,
 * method, then the parameter types in parentheses, separated by commas without spaces. An
 * ampersand marks an argument passed by reference, which is how vectors, quaternions, matrices,
 * bounds and rays travel here.
 */
#pragma once

// The full signature texts by which the math value types resolve their internal calls. The list is
// public so that a missing registration shows up as a test failure instead of at run time.
namespace VorlaEngine::MathInternalCalls
{
inline constexpr const char* kLookRotation =
    "VorlaEngine.Quaternion::INTERNAL_CALL_LookRotation(VorlaEngine.Vector3&,VorlaEngine.Vector3&)";
inline constexpr const char* kQuaternionInverse =
    "VorlaEngine.Quaternion::INTERNAL_CALL_Inverse(VorlaEngine.Quaternion&)";
inline constexpr const char* kFromEulerRad =
    "VorlaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(VorlaEngine.Vector3&)";
inline constexpr const char* kMatrixInverse = "VorlaEngine.Matrix4x4::INTERNAL_CALL_Inverse(VorlaEngine.Matrix4x4&)";
inline constexpr const char* kMatrixTranspose =
    "VorlaEngine.Matrix4x4::INTERNAL_CALL_Transpose(VorlaEngine.Matrix4x4&)";
// Takes two matrices by reference where the Inverse text above takes one, so the two constants are
// not interchangeable despite their similar names.
inline constexpr const char* kMatrixInvert =
    "VorlaEngine.Matrix4x4::INTERNAL_CALL_Invert(VorlaEngine.Matrix4x4&,VorlaEngine.Matrix4x4&)";
inline constexpr const char* kMatrixIsIdentity = "VorlaEngine.Matrix4x4::get_isIdentity()";
inline constexpr const char* kMatrixTRS =
    "VorlaEngine.Matrix4x4::INTERNAL_CALL_TRS(VorlaEngine.Vector3&,VorlaEngine.Quaternion&,VorlaEngine.Vector3&)";
// Plain floats go by value, so this text and the Perspective one have no ampersands.
inline constexpr const char* kMatrixOrtho =
    "VorlaEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)";
inline constexpr const char* kMatrixPerspective =
    "VorlaEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)";
inline constexpr const char* kBoundsContains =
    "VorlaEngine.Bounds::INTERNAL_CALL_Internal_Contains(VorlaEngine.Bounds&,VorlaEngine.Vector3&)";
inline constexpr const char* kBoundsSqrDistance =
    "VorlaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(VorlaEngine.Bounds&,VorlaEngine.Vector3&)";
// The ray comes before the bounds here, unlike the other Bounds calls, which put the bounds first.
// The float is passed by reference.
inline constexpr const char* kBoundsIntersectRay =
    "VorlaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(VorlaEngine.Ray&,VorlaEngine.Bounds&,System.Single&)";
inline constexpr const char* kBoundsClosestPoint =
    "VorlaEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint(VorlaEngine.Bounds&,VorlaEngine.Vector3&)";

// A new constant must be added here by hand. One left out still compiles and can still be used,
// but a check that walks this array would not see it.
inline constexpr const char* kAll[] = {
    kLookRotation,   kQuaternionInverse, kFromEulerRad,       kMatrixInverse,      kMatrixTranspose,
    kMatrixInvert,   kMatrixIsIdentity,  kMatrixTRS,          kMatrixOrtho,        kMatrixPerspective,
    kBoundsContains, kBoundsSqrDistance, kBoundsIntersectRay, kBoundsClosestPoint,
};
} // namespace VorlaEngine::MathInternalCalls
