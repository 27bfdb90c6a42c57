#pragma once
// Number cells: the stable homes of number variables that have no wrapper
// object. A variable's `number` points at its cell; cells never move while
// taken (the variable lists around them do), and a given-back cell is the
// next one taken.
//
// Main task only; each runtime has its own.

#include <cstddef>
#include <memory>
#include <vector>

class JSNumberCells {
public:
    // A cell, or NULL when memory is short. The cell's value is unset.
    [[nodiscard]] double *take()
    {
        if (!free_)
            grow();
        if (!free_)
            return nullptr;
        Cell *cell = free_;
        free_ = cell->next;
        return &cell->value;
    }

    // Gives a cell from take() back. NULL is ignored.
    void give(double *number)
    {
        if (!number)
            return;
        auto *cell = reinterpret_cast<Cell *>(number);
        cell->next = free_;
        free_ = cell;
    }

    // Cells taken and not given back (for tests).
    size_t taken() const;

private:
    union Cell {
        double value;
        Cell *next;
    };
    static constexpr size_t chunk_cells = 256;
    std::vector<std::unique_ptr<Cell[]>> chunks_;
    Cell *free_ = nullptr;

    void grow();
};
