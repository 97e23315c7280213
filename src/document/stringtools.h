#pragma once
#include <string>
#include <vector>

namespace sorvane {

// Cuts Text at every character of Delims; each delimiter ends exactly one
// token, so N delimiters give N + 1 tokens. An empty Text or Delims gives an
// empty list. A null List is left alone. Delims must be ASCII.
void SplitByChars(const std::string& Text, const std::string& Delims, std::vector<std::string>* List);

// Text as a locale-independent decimal number (blanks, sign, digits, ".",
// exponent), or Default when the whole text is no such number.
double TextToFloatDef(const std::string& Text, double Default);

// Strict conversions for key values: blanks around the number are allowed,
// anything else makes them fail. Infinity and NaN are no numbers.
bool TryParseFloat(const std::string& Text, double& Value);
// A decimal whole number within 32 bits.
bool TryParseInt(const std::string& Text, int& Value);

// A + (B - A) * T, T not clamped.
double Interpolate(double A, double B, double T);

// 1, 0 or -1; -0.0 gives 0.
int SignOf(double X);

// The number with a fixed count of decimals, "." as the point, ties to even on
// the exact binary value (as C's "%.Nf"), the same bytes on every platform;
// never a negative zero ("-0.0" is written "0.0").
std::string FormatFixed(double Value, int Decimals);

// Up to 15 significant digits without trailing zeros ("%.15g" style, no exponent
// for ordinary tempos).
std::string FormatGeneral(double Value);

}  // namespace sorvane
