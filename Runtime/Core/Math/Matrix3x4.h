#pragma once

// Three rows of four floats: a 3x3 linear part beside a translation column, or three affine
// functions of a point. Stored row by row as "e00" .. "e23".

#include <cstdint>

struct Matrix3x4f
{
    float m_Data[12] = {};

    float& Get(int row, int column) { return m_Data[row * 4 + column]; }

    float Get(int row, int column) const { return m_Data[row * 4 + column]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                               "e12", "e13", "e20", "e21", "e22", "e23"};
        for (int i = 0; i < 12; ++i)
        {
            transfer.Transfer(m_Data[i], kNames[i]);
        }
    }
};
