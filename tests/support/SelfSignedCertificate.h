#pragma once

#include <QSslConfiguration>
#include <QStringList>

// A fresh key and a self-signed certificate made at test time (no trust anchor knows it), as a
// server configuration for FakeHttpServer. `names` go into the subject alternative names (DNS
// names, or IP addresses when they parse as one).
QSslConfiguration selfSignedServerConfiguration(const QStringList& names);
