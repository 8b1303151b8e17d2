// Token splitting and the locale-independent readers of a token's leading number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornak {

// Empties out and appends every maximal run of characters not in delimiters; returns the count.
int SplitTokens(std::string_view text, std::string_view delimiters, std::vector<std::string>& out);

// Leading integer: white space, optional sign, decimal digits; 0 when there are none. Values beyond
// the int32 range are clamped to it.
int TokenInt(std::string_view token);

// Leading decimal number: white space, optional sign, digits with an optional point, an optional
// exponent; 0 when there is none. No hexadecimal, "inf" or "nan" forms. A magnitude beyond the double
// range reads as an infinity with its sign, a tiny one as zero, as the C library's reader does.
double TokenNumber(std::string_view token);

// A token that is one decimal number in TokenNumber's form and nothing else; a magnitude beyond the
// double range reads as an infinity with its sign. False (value untouched) for anything else.
bool WholeTokenNumber(std::string_view token, double& value);

// The integer value of a version string (leading white space, optional sign, leading digits).
inline int VersionValue(std::string_view version) { return TokenInt(version); }

// Whole-field parsers of the dialogs: the text must hold one number and nothing but white space.
bool ParseIntField(std::string_view text, int& value);
bool ParseNumberField(std::string_view text, double& value);

}  // namespace vornak
