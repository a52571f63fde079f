// What the sections share: room in the store's tables and the name indexes.

#include "lpstage/reading.h"

#include "lpstage/sections.h"

namespace lpstage {

namespace {

Growth grow(Reading& r, Table table, std::int64_t slot) {
    LpModel& lp = *r.lp;
    // The names may move: a hash must not answer for their old place.
    if (table == Table::rows) forget_name_hashes(r.indexes, lp.rowname, lp.rowname + lp.row_room + 1);
    if (table == Table::columns) forget_name_hashes(r.indexes, lp.colname, lp.colname + lp.col_room + 1);
    return grow_table(lp, table, slot);
}

}  // namespace

bool room_without_message(Reading& r, Table table, std::int64_t slot) {
    return grow(r, table, slot) == Growth::fits;
}

bool make_room(Reading& r, Table table, std::int64_t slot) {
    LpModel& lp = *r.lp;
    switch (grow(r, table, slot)) {
    case Growth::fits: return true;
    case Growth::too_many:
        // The fixed tables' stop is the caller's to report, by its capacity.
        if (lp.growing)
            sayf(r.console, " rdmps : more than %lld %s: too many for one reading ",
                 static_cast<long long>(last_slot), table_words(table));
        return false;
    case Growth::no_memory:
        sayf(r.console, " rdmps : out of memory for %lld %s ", static_cast<long long>(slot),
             table_words(table));
        return false;
    }
    return false;
}

bool sort_names(Reading& r, std::int32_t k, const Name* names, std::int32_t* index) {
    std::int32_t duplicates = 0;
    r.indexes.long_names = &r.lp->long_names;
    if (!SORT(r.indexes, k, names, index, duplicates)) {
        sayf(r.console, " rdmps : out of memory for the name index of %d names ", k);
        return false;
    }
    for (std::int32_t i = 0; i < duplicates; ++i) say(r.console, " sort : duplicate entry ");
    return true;
}

}  // namespace lpstage
