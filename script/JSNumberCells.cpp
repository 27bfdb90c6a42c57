/*
 * Refills and counts the free list behind take() and give().
 */
#include "script/JSNumberCells.h"

#include <new>

void JSNumberCells::grow()
{
    try {
        // Reserved first, so emplace_back needs no memory of its own and the new chunk cannot be
        // lost.
        chunks_.reserve(chunks_.size() + 1);
        chunks_.emplace_back(new Cell[chunk_cells]);
    } catch (const std::bad_alloc &) {
        return;  // take() answers NULL
    }
    Cell *cells = chunks_.back().get();
    for (size_t i = 0; i < chunk_cells; i++)
        cells[i].next = i + 1 < chunk_cells ? &cells[i + 1] : free_;
    free_ = cells;
}

size_t JSNumberCells::taken() const
{
    size_t free = 0;
    for (const Cell *cell = free_; cell; cell = cell->next)
        free++;
    return chunks_.size() * chunk_cells - free;
}
