#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// An ascending vector of 32-bit integers without duplicates.
using SortedIntegerSet = std::vector<int32_t>;

// Inserts the value at its sorted place unless present; gives its index and whether it was added.
template <class Vector>
std::pair<size_t, bool> InsertSortedUnique(Vector& set, int32_t value)
{
    auto it = std::lower_bound(set.begin(), set.end(), value);
    size_t index = static_cast<size_t>(it - set.begin());
    if (it == set.end() || *it > value)
    {
        set.insert(it, value);
        return {index, true};
    }
    return {index, false};
}
