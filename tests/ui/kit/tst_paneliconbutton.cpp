#include "ui/kit/KitColors.h"
#include "ui/kit/PanelIconButton.h"

#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

namespace {

void finish(QVariantAnimation& animation) {
    animation.setCurrentTime(animation.duration());
}

QColor tileColour(PanelIconButton& button) {
    // A point of the tile away from the symbol and the border.
    return button.grab().toImage().pixelColor(4, 13);
}

}  // namespace

class PanelIconButtonTest : public QObject {
    Q_OBJECT

private slots:
    // At rest the tile is the card colour at 0.7 over what lies below; under the pointer it is
    // opaque; pressing shrinks it to 0.92 and releasing brings it back, without overshoot.
    void looks() {
        QWidget window;
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(20, 20, 22));  // a dark panel
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(100, 60);
        auto* button = new PanelIconButton(QStringLiteral("gearshape"), &window);
        button->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->size(), QSize(34, 26));

        const QColor card = KitColors::cardBackground.resolve(true);
        const QColor rest = tileColour(*button);
        QVERIFY2(rest.red() < card.red() && rest.red() > 20, qPrintable(rest.name()));

        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(button->hoverAnimation().duration(), 150);
        finish(button->hoverAnimation());
        QCOMPARE(button->hoverAmount(), 1.0);
        const QColor hover = tileColour(*button);
        QVERIFY2(std::abs(hover.red() - card.red()) <= 2, qPrintable(hover.name()));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        finish(button->hoverAnimation());
        QCOMPARE(button->hoverAmount(), 0.0);

        button->setDown(true);
        emit button->pressed();
        double lowest = 1;
        for (int t = 0; t <= button->pressAnimation().duration(); t += 10) {
            button->pressAnimation().setCurrentTime(t);
            lowest = std::min(lowest, button->scale());
        }
        finish(button->pressAnimation());
        QCOMPARE(button->scale(), PanelIconButton::kPressedScale);
        QVERIFY(lowest >= PanelIconButton::kPressedScale - 1e-9);  // no bounce past it
        emit button->released();
        finish(button->pressAnimation());
        QCOMPARE(button->scale(), 1.0);
    }

    // The whole tile clicks, the transparent margin around the symbol included.
    void clickInTheMargin_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("top-left corner") << QPoint(1, 1);
        QTest::newRow("right margin") << QPoint(32, 13);
        QTest::newRow("bottom margin") << QPoint(17, 25);
        QTest::newRow("centre") << QPoint(17, 13);
    }
    void clickInTheMargin() {
        QFETCH(QPoint, at);
        PanelIconButton button(QStringLiteral("arrow.clockwise"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, at);
        QCOMPARE(clicked.size(), 1);
    }
};

QTEST_MAIN(PanelIconButtonTest)
#include "tst_paneliconbutton.moc"
