#pragma once

#include <QAbstractButton>

class UpdateStatus;

// The header's capsule for a known update: "Update 2.1". A click installs an update that is
// already downloaded, or else asks the updater to check (which then shows its own result). With
// no known update the pill is hidden and takes no room.
class UpdatePill : public QAbstractButton {
    Q_OBJECT
public:
    explicit UpdatePill(UpdateStatus& updater, QWidget* parent = nullptr);

    QString label() const;
    // The label as drawn at the present width.
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    UpdateStatus& updater_;
    QString version_;
    bool hover_ = false;
};
