#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

// A fixed stack of 16 matrices whose entry 0 always holds a value: depth starts at 1 with the
// identity, so at most 15 pushes can be open. Push stores the saved matrix one entry below the new
// top, so after the matching pop that entry is the top again.
class MatrixStack
{
public:
    static constexpr int32_t kCapacity = 16;

    MatrixStack() { Reset(); }

    void Reset();
    // Full: reports "Matrix stack full depth reached" and changes nothing.
    void Push(const Matrix4x4f& matrix);
    // Empty: reports "Matrix stack empty" and changes nothing.
    void Pop();

    const Matrix4x4f& Top() const { return m_Entries[m_Depth - 1]; }

    int32_t GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Entries[kCapacity];
    int32_t m_Depth = 1;
};

// The world, view and projection stacks behind the script calls GL.PushMatrix and GL.PopMatrix.
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();

// Saves the current device's view, world and projection matrices; restores them.
void PushDeviceMatrices();
void PopDeviceMatrices();
