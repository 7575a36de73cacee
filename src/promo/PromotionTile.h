#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>

class AppController;

// The state behind the promotion tile of the home screen: which tile shows, the panel
// promotion's texts and picture, and the two links it can open. It follows the controller.
class PromotionTile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY contentChanged) // "builtin", "panel" or "none"
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QString offer READ offer NOTIFY contentChanged)
    Q_PROPERTY(QString price READ price NOTIFY contentChanged)
    Q_PROPERTY(QString button READ button NOTIFY contentChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY contentChanged)
    // The built-in tile's button shows only when there is a bot link to open.
    Q_PROPERTY(bool hasBotLink READ hasBotLink CONSTANT)

public:
    // Opens an address in an external application; true when it was opened. Tests replace it.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);
    // The built-in tile's bot link: the build setting unless replaced. Tests replace it.
    static void setBotLink(const QString &link);

    explicit PromotionTile(QObject *parent = nullptr);

    QObject *controller() const;
    void setController(QObject *controller);
    QString kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QString offer() const { return m_offer; }
    QString price() const { return m_price; }
    QString button() const { return m_button; }
    QUrl imageUrl() const { return m_imageUrl; }
    bool hasBotLink() const;

    // Open the panel promotion's "link" / the built-in tile's bot link; a refusal emits `failed`.
    Q_INVOKABLE void openLink();
    Q_INVOKABLE void openBotLink();

Q_SIGNALS:
    void controllerChanged();
    void contentChanged();
    void failed(const QString &message);

private:
    void refresh();
    static bool open(const QUrl &url);

    QPointer<AppController> m_controller;
    QMetaObject::Connection m_listener;
    QString m_kind = QStringLiteral("builtin");
    QString m_title;
    QString m_text;
    QString m_offer;
    QString m_price;
    QString m_button;
    QString m_link;
    QUrl m_imageUrl;
};
