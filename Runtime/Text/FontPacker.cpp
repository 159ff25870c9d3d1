#include "Runtime/Text/FontPacker.h"

namespace TextRenderingPrivate
{
void PackerGrid::Reset(int32_t side)
{
    m_Side = side;
    m_Cells = std::max<int32_t>(1, int32_t((int64_t(side) + (1 << kCellShift) - 1) >> kCellShift));
    m_Heads.assign(size_t(m_Cells) * size_t(m_Cells), -1);
    m_Links.clear();
}

void PackerGrid::Add(const Rect& rect, int32_t index)
{
    const int32_t lastColumn = Cell(int64_t(rect.x) + std::max(rect.width, 1) - 1);
    const int32_t lastRow = Cell(int64_t(rect.y) + std::max(rect.height, 1) - 1);
    for (int32_t row = Cell(rect.y); row <= lastRow; ++row)
    {
        for (int32_t column = Cell(rect.x); column <= lastColumn; ++column)
        {
            int32_t& head = m_Heads[size_t(row) * size_t(m_Cells) + size_t(column)];
            m_Links.push_back(Link{index, head});
            head = int32_t(m_Links.size() - 1);
        }
    }
}
} // namespace TextRenderingPrivate
