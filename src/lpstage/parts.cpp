#include "lpstage/parts.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <thread>

namespace lpstage {

namespace {

constexpr unsigned most_helpers = 64;
// The default count: more rarely pays, as the reading's own thread and the
// memory's bandwidth bound it.
constexpr int most_threads = 16;
constexpr std::size_t helper_stack = 256 << 10;

struct Part {
    void (*run)(void*, unsigned);
    void* context;
    unsigned k;
};

void* run_part(void* job) {
    const Part part = *static_cast<const Part*>(job);
    delete static_cast<const Part*>(job);
    part.run(part.context, part.k);
    return nullptr;
}

}  // namespace

int reading_threads(int asked, bool& explicit_count) {
    explicit_count = true;
    if (asked > 0) return std::min(asked, 256);
    if (const char* given = std::getenv("LPSTAGE_THREADS"); given && *given) {
        char* end = nullptr;
        const long count = std::strtol(given, &end, 10);
        if (*end == '\0' && count >= 1) return static_cast<int>(std::min<long>(count, 256));
    }
    explicit_count = false;
    return std::clamp(allowed_cores(), 1, most_threads);
}

int allowed_cores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cpu_set_t allowed; ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
    return std::max(cores, 1);
}

void run_in_parts(unsigned count, void (*part)(void* context, unsigned k), void* context) {
    pthread_attr_t small;
    const bool attr = count > 1 && ::pthread_attr_init(&small) == 0;
    const bool sized = attr && ::pthread_attr_setstacksize(&small, helper_stack) == 0;
    pthread_t helpers[most_helpers];
    unsigned started = 0;
    for (unsigned k = 1; sized && k < count && started < most_helpers; ++k) {
        Part* job = new (std::nothrow) Part{part, context, k};
        if (!job || ::pthread_create(&helpers[started], &small, run_part, job) != 0) {
            delete job;
            break;
        }
        ++started;
    }
    if (attr) ::pthread_attr_destroy(&small);
    // Part 0, then the parts no helper took.
    part(context, 0);
    for (unsigned k = started + 1; k < count; ++k) part(context, k);
    for (unsigned k = 0; k < started; ++k) ::pthread_join(helpers[k], nullptr);
}

void run_parts(const PartTeam& team, unsigned count, void (*part)(void* context, unsigned k), void* context) {
    if (team.run && count > 1) team.run(team.team, count, part, context);
    else run_in_parts(count, part, context);
}

}  // namespace lpstage
