// Every dialog of the program in the theme's look: a surface card with rounded corners of 12,
// its title on the card, and the screen behind it darkened rather than washed with grey. Each
// dialog is opened by itself in a window of the program's look and its pixels are read.
#include "support/ScreenWindow.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <memory>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

const QColor surface(0x15, 0x21, 0x31);
const QColor background(0x0B, 0x11, 0x1C);

int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

    // Opens the dialog `type` of the views in `folder` alone, without the screen object it shows
    // (given as null through `property`), titled "Título"; the dialog, or null.
    QObject *openAlone(ScreenWindow &window, std::unique_ptr<QObject> &host, const QString &folder,
        const QString &type, const QString &property)
    {
        QQmlComponent component(&window.engine());
        component.setData(
            QStringLiteral("import QtQuick\nimport \"qrc:/qt/qml/Orvo/%1\"\nItem { %2 { %3: null } }")
                .arg(folder, type, property)
                .toUtf8(),
            QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/DialogHost.qml")));
        host.reset(component.beginCreate(window.engine().rootContext()));
        if (!host) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        qobject_cast<QQuickItem *>(host.get())->setParentItem(window.window()->contentItem());
        component.completeCreate();
        const QList<QObject *> children = host->children();
        QObject *dialog = children.isEmpty() ? nullptr : children.first();
        if (!dialog)
            return nullptr;
        dialog->setProperty("title", QStringLiteral("Título"));
        QMetaObject::invokeMethod(dialog, "open");
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void look_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("property");
        QTest::newRow("message") << "panel"
                                 << "MessageDialog"
                                 << "messageDialog"
                                 << "check";
        QTest::newRow("parental PIN") << "library"
                                      << "ParentalPinDialogView"
                                      << "pinDialog"
                                      << "dialog";
        QTest::newRow("payment") << "library"
                                 << "PaymentRequestDialogView"
                                 << "paymentDialog"
                                 << "dialog";
        QTest::newRow("update offer") << "update"
                                      << "UpdatePromptView"
                                      << "updatePrompt"
                                      << "prompt";
    }

    void look()
    {
        QFETCH(QString, folder);
        QFETCH(QString, type);
        QFETCH(QString, objectName);
        QFETCH(QString, property);
        ScreenWindow window(800, 600);
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        std::unique_ptr<QObject> host;
        QObject *dialog = openAlone(window, host, folder, type, property);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), objectName);
        QTRY_VERIFY(dialog->property("opened").toBool());
        window.saveScreenshot(QStringLiteral("dialog-") + type);

        auto *card = qvariant_cast<QQuickItem *>(dialog->property("background"));
        QVERIFY(card);
        QCOMPARE(card->property("radius").toReal(), 12.0);
        QCOMPARE(card->property("color").value<QColor>(), surface);

        const QImage image = window.window()->grabWindow();
        // Behind the dialog: darker than the screen's own background, not lighter.
        const QRgb behind = image.pixel(4, 4);
        QVERIFY2(brightness(behind) < brightness(background.rgb()), qPrintable(QColor(behind).name()));
        // The card's top corner is round: its very corner pixel is the darkened screen, the pixel
        // 12 in along the diagonal is the card.
        const QRectF rect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QPoint corner = rect.topLeft().toPoint();
        QCOMPARE(QColor(image.pixel(corner + QPoint(1, 1))).name(), QColor(behind).name());
        QCOMPARE(QColor(image.pixel(corner + QPoint(12, 12))).name(), surface.name());
        // The title sits on the card: nothing of another colour around it.
        auto *title = qvariant_cast<QQuickItem *>(dialog->property("header"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Título"));
        const QRectF titleRect = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        QCOMPARE(QColor(image.pixel(titleRect.topRight().toPoint() + QPoint(-14, 3))).name(), surface.name());
    }

    // A long text wraps and scrolls only vertically: a horizontal scroll bar (the unwrapped
    // width of the text) would lie over its last line like a selection band.
    void longTextScrollsOnlyVertically_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("textName");
        QTest::newRow("message") << "panel"
                                 << "MessageDialog"
                                 << "check"
                                 << "messageBody";
        QTest::newRow("update offer") << "update"
                                      << "UpdatePromptView"
                                      << "prompt"
                                      << "updatePromptText";
    }

    void longTextScrollsOnlyVertically()
    {
        QFETCH(QString, folder);
        QFETCH(QString, type);
        QFETCH(QString, property);
        QFETCH(QString, textName);
        ScreenWindow window(800, 600);
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        std::unique_ptr<QObject> host;
        QObject *dialog = openAlone(window, host, folder, type, property);
        QVERIFY(dialog);
        QQuickItem *text = window.find(textName);
        QVERIFY(text);
        text->setProperty("text",
            QStringLiteral(
                "Este dispositivo está ligado ao painel de demonstração. As listas, canais e guias que vês "
                "são gerados neste computador e não saem dele."));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::qWait(100);
        window.saveScreenshot(QStringLiteral("dialog-text-") + type);

        QVERIFY(text->height() > 2 * text->property("font").value<QFont>().pixelSize()); // wrapped
        int horizontalBars = 0;
        auto *view = qvariant_cast<QQuickItem *>(dialog->property("contentItem"));
        QVERIFY(view);
        const QList<QQuickItem *> items = view->childItems();
        for (QQuickItem *item : items) {
            if (!item->inherits("QQuickScrollBar") || item->property("orientation").toInt() != Qt::Horizontal)
                continue;
            ++horizontalBars;
            QVERIFY2(!item->isVisible() || item->property("size").toReal() >= 1.0,
                "a horizontal scroll bar over the text");
        }
        QCOMPARE(horizontalBars, 1);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
