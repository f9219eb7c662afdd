#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>

// Plays the browser against a loopback listener: sends raw bytes, returns everything the
// listener wrote before it closed the connection (empty when it never answered).
inline QByteArray exchange(quint16 port, const QByteArray& request, int waitMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(2000)) {
        return QByteArrayLiteral("<refused>");
    }
    socket.write(request);
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    received += socket.readAll();
    return received;
}

inline QByteArray get(quint16 port, const QByteArray& target) {
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}
