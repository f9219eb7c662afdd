#pragma once

#include <QLocale>
#include <QString>

// Money as the user's locale writes it, for any ISO 4217 currency: its symbol as that locale
// shows it ("$", "US$", "€"), placement, separators and the currency's usual number of decimals
// ("$1,234.50", "1.234,50 €", "¥1,234"). Safe from any thread.
namespace CurrencyFormat {

// `amount` in major units (dollars, not cents). A code that is not three letters still shows,
// written beside the number in the locale's currency pattern.
QString format(double amount, const QString& currencyCode, const QLocale& locale = QLocale());

}  // namespace CurrencyFormat
