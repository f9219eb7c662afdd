// Internet dates and decimal numbers, as every reader takes them from answers.

#include "readers/DecimalNumber.h"
#include "readers/InternetDate.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes that are not valid UTF-8 become replacement characters, so the parsers get a
    // well-formed string for every input.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto fraction : {InternetDate::Fraction::required, InternetDate::Fraction::forbidden,
                                InternetDate::Fraction::either}) {
        // Refusing the text is fine in each mode; a date that is returned must be valid before it
        // is rounded.
        if (const auto date = InternetDate::parse(text, fraction)) {
            if (!date->isValid()) {
                __builtin_trap();
            }
            InternetDate::roundedToMinute(*date);
        }
    }
    // No value is a fair answer, NaN is not; an infinity would pass this check.
    if (const auto number = DecimalNumber::parse(text)) {
        if (std::isnan(*number)) {
            __builtin_trap();
        }
    }
    return 0;
}
