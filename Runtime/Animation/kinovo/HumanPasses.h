#pragma once

#include <cstdint>

struct AvatarConstant;
struct ControllerConstant;

// The humanoid steps after the layers are blended: the feet pivot that corrects the root motion,
// the tracked avatar transform advanced by the motion, the retargeting of the human pose to the
// human skeleton with the foot goals, the IK pass, and the human skeleton pose written into the
// avatar skeleton pose. Each does nothing for an avatar that is not humanoid (root motion aside).
namespace kinovo
{
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;

enum class Foot : uint8_t
{
    kLeft,
    kRight,
};

void ComputeFeetPivot(const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
                      const AvatarConstant& avatar);
// For every animator whose root motion is possible, humanoid or not.
void ApplyRootMotionToAvatarX(const AvatarConstant& avatar, const AvatarOutput& output, AvatarMemory& memory);
void EvaluateHumanPrePass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
void ComputeFootGoal(Foot foot, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                     AvatarWorkspace& workspace, AvatarOutput& output);
void EvaluateHumanIKPass(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller, bool firstIKPass);
void WriteHumanSkeletonPose(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                            AvatarWorkspace& workspace);
} // namespace kinovo
