#pragma once

#include <QAbstractButton>

class QVariantAnimation;
class UpdateStatus;

// The header's capsule for a known update: "Update 2.1". A click installs an update that is
// already downloaded, or else asks the updater to check (which then shows its own result). With
// no known update the pill is hidden and takes no room. Tab reaches it; a light ring inside its
// edge marks the focus, and Space, Return or Enter clicks it.
class UpdatePill : public QAbstractButton {
    Q_OBJECT
public:
    explicit UpdatePill(UpdateStatus& updater, QWidget* parent = nullptr);

    QString label() const;
    // The label as drawn at the present width.
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // How far the pill has come in (0 gone … 1 fully there): it grows from its centre and
    // fades in when an update becomes known, and shrinks and fades out when it goes.
    double presence() const { return presence_; }
    QVariantAnimation& transition() const { return *transition_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    UpdateStatus& updater_;
    QString version_;
    bool hover_ = false;
    bool known_ = false;
    double presence_ = 0;
    QVariantAnimation* transition_;
};
