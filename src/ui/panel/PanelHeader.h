#pragma once

#include <QWidget>

class PanelIconButton;
class QVariantAnimation;
class UpdatePill;
class UpdateStatus;

// The header's 6-pixel dot, green or orange, named by its help text.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The panel's top row: the name, a dot that says whether every tool is connected, the update
// pill, Refresh (its arrow spins while a refresh runs) and Settings.
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    PanelHeader(UpdateStatus& updater, QWidget* parent = nullptr);

    void setConnected(bool allConnected);
    // Spins the refresh arrow while `refreshing` and the header is on screen.
    void setRefreshing(bool refreshing);

    StatusDot& dot() const { return *dot_; }
    UpdatePill& pill() const { return *pill_; }
    PanelIconButton& refreshButton() const { return *refresh_; }
    PanelIconButton& settingsButton() const { return *settings_; }
    QVariantAnimation& spin() const { return *spin_; }

signals:
    void refreshClicked();
    void settingsClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followSpin();

    StatusDot* dot_;
    UpdatePill* pill_;
    PanelIconButton* refresh_;
    PanelIconButton* settings_;
    QVariantAnimation* spin_;
    QVariantAnimation* settle_;
    bool refreshing_ = false;
    double angle_ = 0;
};
