#pragma once

#include "readers/RemoteReader.h"

#include <QMap>
#include <QString>

// The readers among downloaded JSON texts (tool id to text) that decode; the others are left
// out, so those tools keep their built-in mapping.
QMap<QString, RemoteReader> decodeReaders(const QMap<QString, QString>& texts);

// Decodes the texts, then swaps them in as the whole reader table: the readers on other threads
// wait on the table's lock only for the swap.
void installReaders(const QMap<QString, QString>& texts);
