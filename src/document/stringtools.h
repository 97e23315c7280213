#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "document/output_buffer.h"

namespace sorvane {

// Cuts Text at every character of Delims; each delimiter ends exactly one
// token, so N delimiters give N + 1 tokens. An empty Text or Delims gives an
// empty list. A null List is left alone. Delims must be ASCII.
void SplitByChars(const std::string& Text, const std::string& Delims, std::vector<std::string>* List);
// The same cut, the tokens as views into Text.
void SplitByChars(std::string_view Text, std::string_view Delims, std::vector<std::string_view>& List);

// The one way the program reads a number from text: the stores, the
// dialog's boxes and the plug-in file's keys all go through these.
// Blanks (space, tab) may stand before and after the number; one sign may
// lead it. Full-width digits and signs (０-９, ＋, －) and the minus sign
// U+2212 count as their ASCII forms, as an input method in full-width mode
// types them. Anything else makes the text no number: empty or blank text,
// a lone sign, two signs ("+-5"), a blank between sign and digits, letters,
// and values beyond the type (more than 32 bits, infinity, NaN).

// A decimal whole number within 32 bits.
bool TryParseInt(std::string_view Text, int& Value);
// A decimal number: digits with an optional "." and digits (either part may
// be empty, not both), an optional exponent ("e" or "E", sign, digits). The
// point is always "."; no locale applies.
bool TryParseFloat(std::string_view Text, double& Value);

// The decimal of up to 15 digits without exponent that starts at P (sign,
// digits, point, digits; no blanks, ASCII only): where it stops, with its
// value, the very double TryParseFloat gives for it; nullptr when none
// starts there. Lets a reader take a number and find the field's end in one
// pass.
const char* ScanShortDecimal(const char* P, const char* End, double& Value);

// The same, or Default when the text is no such number.
int TextToIntDef(std::string_view Text, int Default);
double TextToFloatDef(std::string_view Text, double Default);

// Text without the blanks (space, tab) at its start and end.
std::string_view TrimBlanks(std::string_view Text);

// The text with A-Z made a-z; every other byte as it is.
std::string AsciiLower(std::string Text);

// A + (B - A) * T, T not clamped.
double Interpolate(double A, double B, double T);

// 1, 0 or -1; -0.0 gives 0.
int SignOf(double X);

// The number with a fixed count of decimals, "." as the point, ties to even on
// the exact binary value (as C's "%.Nf"), the same bytes on every platform;
// never a negative zero ("-0.0" is written "0.0").
std::string FormatFixed(double Value, int Decimals);
// The same text formatted straight into Out's end.
void AppendFixed(TOutputBuffer& Out, double Value, int Decimals);
void AppendInt(TOutputBuffer& Out, long long Value);

// Up to 15 significant digits without trailing zeros ("%.15g" style, no exponent
// for ordinary tempos).
std::string FormatGeneral(double Value);

}  // namespace sorvane
