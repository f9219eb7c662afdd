/*
 * Formats an amount with ICU's currency formatter when the code is three capital ASCII letters,
 * and with QLocale for other codes or when ICU fails. Each call opens its own formatter and closes
 * it on return, so calls share no state here.
 */
#include "platform/CurrencyFormat.h"

#include "platform/IcuLocale.h"

#include <unicode/unum.h>

#include <memory>

namespace CurrencyFormat {

namespace {

// Checks the shape only, not whether such a currency exists: "USD" passes, "usd" and "US" do not.
bool isIsoCode(const QString& code) {
    if (code.size() != 3) {
        return false;
    }
    for (const QChar c : code) {
        if (c < u'A' || c > u'Z') {
            return false;
        }
    }
    return true;
}

struct FormatCloser {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};

}  // namespace

QString format(double amount, const QString& currencyCode, const QLocale& locale) {
    if (isIsoCode(currencyCode)) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UNumberFormat, FormatCloser> formatter(unum_open(
            UNUM_CURRENCY, nullptr, 0, IcuLocale::id(locale).constData(), nullptr, &status));
        if (U_SUCCESS(status) && formatter) {
            // ICU takes the code through a non-const pointer, though it only reads it.
            std::u16string code = currencyCode.toStdU16String();
            UChar* const codeText = code.data();
            std::u16string text(64, u'\0');
            int32_t length =
                unum_formatDoubleCurrency(formatter.get(), amount, codeText, text.data(),
                                          static_cast<int32_t>(text.size()), nullptr, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                // Huge amounts spell out every digit; ICU told us how much room it needs.
                status = U_ZERO_ERROR;
                // The buffer now fits the text exactly, leaving no room for a terminator; ICU
                // reports that as a warning, which U_SUCCESS accepts. The status had to be reset
                // first, as ICU calls do nothing when handed a failure.
                text.assign(static_cast<size_t>(length), u'\0');
                length =
                    unum_formatDoubleCurrency(formatter.get(), amount, codeText, text.data(),
                                              static_cast<int32_t>(text.size()), nullptr, &status);
            }
            if (U_SUCCESS(status) && length >= 0 && length <= static_cast<int32_t>(text.size())) {
                // The first buffer is usually longer than the text, so the unused zeros are cut
                // off.
                return QString::fromStdU16String(text.substr(0, static_cast<size_t>(length)));
            }
        }
    }
    return locale.toCurrencyString(amount, currencyCode);
}

}  // namespace CurrencyFormat
