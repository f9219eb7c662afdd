#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The XML form of the property lists our sibling application reads and writes, limited to the
// kinds a settings file holds: dict (QVariantMap), array (QVariantList), string (QString),
// integer (qint64), real (double), true and false (bool). Dates and data are not spoken.
namespace PropertyList {

// A value of another kind (or holding one) gives nothing.
std::optional<QByteArray> toXml(const QVariant& value);

// Refuses anything but a well-formed document of the kinds above. Of document type declarations
// only the bare "plist" one that every such file carries passes: one that declares entities or
// anything else is an error, as is any entity reference other than XML's five; nothing is ever
// expanded. `error` receives a short reason.
std::optional<QVariant> fromXml(const QByteArray& xml, QString* error = nullptr);

}  // namespace PropertyList
