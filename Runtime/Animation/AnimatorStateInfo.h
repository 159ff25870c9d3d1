#pragma once

#include <cstdint>

// What an animator tells the receivers of a clip's events about the state and the clip that fired
// them. Both records are copied unchanged into the script side's value types of the same names, so
// their layouts are those value types' layouts.

// A layer's state: the three name hashes, where it is and how long it lasts, its tag and whether it
// loops (non-zero).
struct AnimatorStateInfo
{
    int32_t m_Name = 0;     // short-name hash
    int32_t m_Path = 0;     // name hash
    int32_t m_FullPath = 0; // full-path hash
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f; // seconds
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;
};

static_assert(sizeof(AnimatorStateInfo) == 28);

// The clip a state plays and its blend weight.
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
};

static_assert(sizeof(AnimatorClipInfo) == 8);
