// What one finished reading gives Python: its store and its way back, moved
// to the heap and owned by one capsule, and the dict of lpstage.read over
// them. Nothing is copied: every numpy array of the dict lies over a table of
// the store (from slot 1) or a vector of the way back, and the capsule, the
// base of each, frees the store (unmapping its tables) when the last goes.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "lpstage/extended.h"
#include "lpstage/model.h"

namespace pyhost {

struct Staged {
    lpstage::LpModel lp;
    lpstage::WayBack back;  // empty without names
    bool names = false;
};

// Takes the way back when asked and frees the tables the dict does not
// need. Runs without the GIL; throws std::bad_alloc.
void finish(Staged& staged);

// The dict of lpstage.read, its keys, order and values from the table of the
// result's variables; takes staged over (the GIL held).
pybind11::dict dict_of(std::unique_ptr<Staged> staged);

// Stores handed to Python and not yet freed (for the tests of ownership).
long live_stores();

}  // namespace pyhost
