#pragma once

#include <QByteArray>
#include <QLocale>

// ICU's locale id for a QLocale ("en_US", "de_CH", "zh_Hant_TW"); "en" for the C locale.
namespace IcuLocale {
QByteArray id(const QLocale& locale);
}
