// The result's variables, described once: the MAT-file writer, the struct of
// lpstage_readmex and the Python dict all take their names, order, kinds and
// values from this table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lpstage/extended.h"
#include "lpstage/model.h"

namespace lpstage {

// How a variable is stored and given to a host.
enum class Kind {
    text,    // NAME: the NAME line, 1-by-80 characters (bytes in Python)
    scalar,  // a 1-by-1 double
    sparse,  // A: m-by-n sparse double, from the store's 0-based tables
    column,  // a k-by-1 double column
    name,    // one name: a 1-by-k char row (a str in Python)
    names,   // a list of names: a char matrix, a name a row (a cell of texts, a list of str)
};

// Where a variable's values lie: the store or the way back. Only the member
// of its kind is set (A is read from the store itself).
struct Values {
    const double* numbers = nullptr;  // scalar, column
    std::size_t count = 0;
    const char* text = nullptr;  // text
    std::size_t length = 0;
    const std::string* name = nullptr;               // name
    const std::vector<std::string>* list = nullptr;  // names
};

struct Variable {
    const char* name;
    Kind kind;
    bool with_names;  // given only by a reading with names: the way back
    Values (*values)(const LpModel& lp, const WayBack& back);
};

namespace values {
inline constexpr double big = BIG;
inline std::size_t count(std::int32_t k) { return static_cast<std::size_t>(k); }
inline Values numbers(const double* first, std::size_t count) { return {first, count}; }
inline Values numbers(const std::vector<double>& all) { return {all.data(), all.size()}; }
}  // namespace values

inline constexpr Variable result_variables[] = {
    // The NAME line of the file, blank-padded.
    {"NAME", Kind::text, false,
     [](const LpModel& lp, const WayBack&) {
         return Values{.text = lp.nameline, .length = sizeof lp.nameline};
     }},
    // 1e32, which stands for an infinite upper bound.
    {"BIG", Kind::scalar, false,
     [](const LpModel&, const WayBack&) { return values::numbers(&values::big, 1); }},
    // m-by-n: the rows of the file but the objective, slack columns first.
    {"A", Kind::sparse, false, [](const LpModel&, const WayBack&) { return Values{}; }},
    // The m right-hand sides.
    {"b", Kind::column, false,
     [](const LpModel& lp, const WayBack&) { return values::numbers(lp.b + 1, values::count(lp.m)); }},
    // The n costs, negated for a maximisation.
    {"c", Kind::column, false,
     [](const LpModel& lp, const WayBack&) { return values::numbers(lp.c + 1, values::count(lp.n)); }},
    // The n lower bounds.
    {"lbounds", Kind::column, false,
     [](const LpModel& lp, const WayBack&) { return values::numbers(lp.lbounds + 1, values::count(lp.n)); }},
    // The n upper bounds, BIG for none.
    {"ubounds", Kind::column, false,
     [](const LpModel& lp, const WayBack&) { return values::numbers(lp.ubounds + 1, values::count(lp.n)); }},
    // Pairs (free column, its split column), 1-based.
    {"ifree", Kind::column, false,
     [](const LpModel& lp, const WayBack&) {
         return values::numbers(lp.ifree + 1, values::count(lp.nfree));
     }},
    // The way back (lpstage/extended.h).
    {"rownames", Kind::names, true,
     [](const LpModel&, const WayBack& back) { return Values{.list = &back.rownames}; }},
    {"colnames", Kind::names, true,
     [](const LpModel&, const WayBack& back) { return Values{.list = &back.colnames}; }},
    {"objname", Kind::name, true,
     [](const LpModel&, const WayBack& back) { return Values{.name = &back.objname}; }},
    {"objsense", Kind::scalar, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(&back.objsense, 1); }},
    // The objective's constant, in the file's sense: objsense * c'x + objconstant.
    {"objconstant", Kind::scalar, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(&back.objconstant, 1); }},
    {"colkind", Kind::column, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(back.colkind); }},
    {"colorigin", Kind::column, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(back.colorigin); }},
    {"colshift", Kind::column, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(back.colshift); }},
    {"intcols", Kind::column, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(back.intcols); }},
    {"sccols", Kind::column, true,
     [](const LpModel&, const WayBack& back) { return values::numbers(back.sccols); }},
};

// How many variables a result has: the first eight, or all with the way back.
inline constexpr std::size_t variable_count(bool names) {
    std::size_t count = 0;
    for (const Variable& variable : result_variables) count += names || !variable.with_names;
    return count;
}

}  // namespace lpstage
