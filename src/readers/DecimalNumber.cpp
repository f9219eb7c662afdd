#include "readers/DecimalNumber.h"

namespace DecimalNumber {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Index just past the digits starting at `i`.
qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

}  // namespace

std::optional<double> parse(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    const qsizetype integerStart = i;
    i = skipDigits(text, i);
    qsizetype digits = i - integerStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fractionStart = i + 1;
        i = skipDigits(text, fractionStart);
        digits += i - fractionStart;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        const qsizetype exponentStart = i;
        i = skipDigits(text, i);
        if (i == exponentStart) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // Qt reads numbers in the C locale whatever the process locale is. Its "not ok" only
    // flags overflow (±infinity) and underflow (0) here, which are the values we want.
    bool ok = false;
    return text.toDouble(&ok);
}

}  // namespace DecimalNumber
