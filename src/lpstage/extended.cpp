#include "lpstage/extended.h"

#include "lpstage/console.h"

namespace lpstage {

bool read_file(const char*, const ReadOptions&) {
    say(" rdmps : the extended reading is not built yet ");
    return false;
}

bool write_mat(const char*, bool) { return false; }

WayBack way_back() { return {}; }

}  // namespace lpstage
