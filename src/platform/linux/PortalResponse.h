#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

// Waits for the Response signal of one desktop-portal request, at the path the request
// announced.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    PortalResponse(QDBusConnection bus, QString service, QString path)
        : bus_(std::move(bus)), service_(std::move(service)), path_(std::move(path)) {
        bus_.connect(service_, path_, kInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    }
    ~PortalResponse() override {
        bus_.disconnect(service_, path_, kInterface, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
    }

    std::optional<QVariantMap> results;  // set when the user or desktop granted the request
    bool answered = false;

signals:
    void done();

public slots:
    void onResponse(uint response, const QVariantMap& values) {
        answered = true;
        if (response == 0) {
            results = values;
        }
        emit done();
    }

private:
    inline static const QString kInterface = QStringLiteral("org.freedesktop.portal.Request");

    QDBusConnection bus_;
    QString service_;
    QString path_;
};
