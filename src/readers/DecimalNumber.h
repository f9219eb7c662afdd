#pragma once

#include <QStringView>

#include <optional>

// Reads a number written the C way ("42", "-0.5", "1e3", ".5"): optional sign, digits with an
// optional decimal point, optional exponent, and nothing else: no white space, no thousands
// separators, no hexadecimal, no "inf" or "nan". A value too large for a double reads as
// infinity, so callers that need a finite number check for it.
namespace DecimalNumber {

std::optional<double> parse(QStringView text);

}  // namespace DecimalNumber
