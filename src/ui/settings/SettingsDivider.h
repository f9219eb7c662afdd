#pragma once

#include <QWidget>

// A hairline between rows (horizontal) or beside the sidebar (vertical), in the secondary colour.
class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(Qt::Orientation orientation, QWidget* parent = nullptr,
                             double opacity = 0.2);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};
