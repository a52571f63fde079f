// A number field of an MPS record: 12 columns, blanks ignored anywhere, an
// optional exponent written with E, e, D or d, or as a bare sign after the
// digits; the value is the double nearest to the number written.
#pragma once

namespace lpstage {

enum class NumberRead { ok, not_a_number, too_large };

// Reads field[0..12). On ok, value is set; a value beyond the doubles is
// too_large, one nearer to zero than any double reads as zero.
NumberRead read_number(const char* field, double& value);

}  // namespace lpstage
