#include "lpstage/model.h"

namespace lpstage {

// Static storage: untouched pages cost no memory, and nothing is allocated
// while reading.
LpModel lp;

}  // namespace lpstage
