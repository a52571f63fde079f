// The count of buffers owned by numpy arrays that the module handed over.

#include "python/owned.h"

#include <atomic>

namespace pyhost {

namespace {
std::atomic<long> owned{0};
}  // namespace

long owned_buffers() { return owned.load(); }
void count_owned(int change) { owned += change; }

}  // namespace pyhost
