#pragma once

#include <QWidget>

class PanelLabel;
class RemoteRules;

// The notice of the remote rules above the panel's content: an information symbol and the text,
// as written, wrapping to as many lines as it needs. Without a notice it takes no room.
class RemoteNoticeBanner : public QWidget {
    Q_OBJECT
public:
    explicit RemoteNoticeBanner(RemoteRules& rules, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    RemoteRules& rules_;
    PanelLabel* label_;
};
