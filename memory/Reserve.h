// Buffers grown without the allocation's exception reaching anyone: the program throws none, so
// a size only a damaged input asks for ends as a failed read, not as an ended process.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Makes sure a buffer has room for count elements; false when the memory cannot be had.
template <typename T> bool Reserve(std::vector<T>& buffer, std::size_t count)
{
    if (buffer.size() >= count)
        return true;
    try {
        buffer.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
