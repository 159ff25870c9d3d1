#pragma once

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Animation/kinovo/Allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kinovo::fixtures
{
// A muscle clip of dense curves over [0, frames - 1] seconds, one frame a second, each curve given
// by its value at every frame; the value ranges run from the first frame to the last. Curves are
// added, then Finish lays the clip out in the caller's allocator.
class DenseTestClip
{
public:
    DenseTestClip(memory::Allocator& allocator, uint32_t frames = 2)
        : m_Allocator(allocator)
        , m_Frames(frames)
    {
        m_Constant = CreateClipMuscleConstant(allocator);
        m_Constant->m_StopTime = float(frames - 1);
    }

    ClipMuscleConstant& Constant() { return *m_Constant; }

    // A curve (its clip curve index returned); `entry`, when not -1, the generic curve it carries.
    int32_t Add(std::vector<float> frames, int32_t entry = -1)
    {
        EXPECT_EQ(frames.size(), m_Frames);
        const int32_t index = int32_t(m_Curves.size());
        m_Curves.push_back(std::move(frames));
        if (entry >= 0)
        {
            m_Constant->m_IndexArray[uint32_t(entry)] = index;
        }
        return index;
    }

    // Once; later calls answer the same clip.
    ClipMuscleConstant& Finish()
    {
        if (!m_Constant->m_Clip.IsNull())
        {
            return *m_Constant;
        }
        Clip* clip = CreateBlobRecord<Clip>(m_Allocator);
        DenseClip& dense = clip->m_DenseClip;
        const uint32_t count = uint32_t(m_Curves.size());
        dense.m_FrameCount = int32_t(m_Frames);
        dense.m_CurveCount = count;
        dense.m_SampleRate = 1.0f;
        dense.m_BeginTime = 0.0f;
        EXPECT_TRUE(OffsetPtrArray::Resize(m_Allocator, dense.m_SampleArray, m_Frames * count));
        EXPECT_TRUE(OffsetPtrArray::Resize(m_Allocator, m_Constant->m_ValueArrayDelta, count));
        for (uint32_t c = 0; c < count; ++c)
        {
            for (uint32_t r = 0; r < m_Frames; ++r)
            {
                dense.m_SampleArray[r * count + c] = m_Curves[c][r];
            }
            m_Constant->m_ValueArrayDelta[c] = ValueDelta{m_Curves[c].front(), m_Curves[c].back()};
        }
        m_Constant->m_Clip.Set(clip);
        return *m_Constant;
    }

private:
    memory::Allocator& m_Allocator;
    uint32_t m_Frames;
    ClipMuscleConstant* m_Constant = nullptr;
    std::vector<std::vector<float>> m_Curves;
};
} // namespace kinovo::fixtures
