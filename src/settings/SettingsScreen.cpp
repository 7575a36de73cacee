/*
 * Connects the settings controls to the application controller. Reads combine the option lists
 * with the controller's present values, and the controller's listener turns its changes into
 * valuesChanged. Writes and the update check are coroutines that can outlast the screen or the
 * controller, so they hold QPointers and test them after waiting. The update check ends in a timed
 * message or an open offer, unless the viewer has left.
 */
#include "settings/SettingsScreen.h"

#include "BuildSettings.h"
#include "app/AppController.h"
#include "library/ParentalPinDialog.h"
#include "settings/SettingsChoices.h"
#include "update/UpdateOffer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Relies on the enum's order, 0 for Mode up to 4 for Buffer, and checks nothing: callers must stay
// below choiceCount, which has to change together with the enum.
SettingsChoice choiceAt(int index)
{
    return static_cast<SettingsChoice>(index);
}

QVariant currentValue(const AppController &controller, SettingsChoice choice)
{
    switch (choice) {
    case SettingsChoice::Mode:
        return controller.mode;
    case SettingsChoice::Subtitle:
        return controller.subtitleLanguage;
    case SettingsChoice::SubtitleSize:
        return controller.subtitleSize;
    case SettingsChoice::Audio:
        return controller.audioLanguage;
    case SettingsChoice::Buffer:
        break;
    }
    return controller.bufferMegabytes;
}

int indexOfValue(const QList<SettingsOption> &options, const QVariant &value)
{
    for (int i = 0; i < options.size(); ++i) {
        const QVariant &option = options.at(i).value;
        // Text is compared as it is; numbers go through double, so an option of qint64 32 matches
        // a stored 32 of another numeric type.
        if (option.typeId() == QMetaType::QString ? option == value : option.toDouble() == value.toDouble())
            return i;
    }
    return -1;
}

} // namespace

SettingsScreen::SettingsScreen(QObject *parent)
    : QObject(parent)
    , m_pinDialog(new ParentalPinDialog(this))
{
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(4000);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        Q_EMIT messageChanged();
    });
}

SettingsScreen::~SettingsScreen()
{
    // The pointer is null if the controller was destroyed first, and then there is no listener to
    // remove.
    if (m_controller)
        m_controller->removeListener(m_listener);
}

QObject *SettingsScreen::controller() const
{
    return m_controller.data();
}

void SettingsScreen::setController(QObject *controller)
{
    // An object of another type casts to null and so acts like clearing the controller.
    auto *appController = qobject_cast<AppController *>(controller);
    if (appController == m_controller)
        return;
    // The old listener must go while m_controller still names the controller it was added to;
    // otherwise the old one would keep triggering valuesChanged here.
    if (m_controller)
        m_controller->removeListener(m_listener);
    m_controller = appController;
    if (m_controller)
        m_listener = m_controller->addListener(this, [this] { Q_EMIT valuesChanged(); });
    // The dialog switches before the signals go out, so their handlers find both on the same
    // controller.
    m_pinDialog->setController(appController);
    Q_EMIT controllerChanged();
    Q_EMIT valuesChanged();
}

QStringList SettingsScreen::titles() const
{
    QStringList list;
    for (int i = 0; i < choiceCount; ++i)
        list.append(choiceTitle(choiceAt(i)));
    return list;
}

QVariantList SettingsScreen::labels() const
{
    QVariantList list;
    for (int i = 0; i < choiceCount; ++i) {
        QStringList labels;
        for (const SettingsOption &option : choiceOptions(choiceAt(i)))
            labels.append(option.label);
        // Each control's labels go in as one nested element, so the result is indexed first by
        // control, then by option.
        list.append(labels);
    }
    return list;
}

QVariantList SettingsScreen::currentIndexes() const
{
    QVariantList list;
    for (int i = 0; i < choiceCount; ++i)
        list.append(m_controller ? indexOfValue(choiceOptions(choiceAt(i)), currentValue(*m_controller, choiceAt(i))) : -1);
    return list;
}

// A stored value that none of the options names (a subtitle size of 30) shows as it is.
QStringList SettingsScreen::currentLabels() const
{
    QStringList list;
    for (int i = 0; i < choiceCount; ++i) {
        if (!m_controller) {
            list.append(QString());
            continue;
        }
        const QList<SettingsOption> &options = choiceOptions(choiceAt(i));
        const QVariant value = currentValue(*m_controller, choiceAt(i));
        const int index = indexOfValue(options, value);
        list.append(index >= 0 ? options.at(index).label : value.toString());
    }
    return list;
}

bool SettingsScreen::resumeOnLaunch() const
{
    return m_controller && m_controller->resumeOnLaunch;
}

QString SettingsScreen::deviceMac() const
{
    return m_controller ? m_controller->deviceMac : QString();
}

QString SettingsScreen::pinLine() const
{
    return QStringLiteral("PIN inicial: ") + QStringLiteral(ORVO_DEFAULT_PIN)
        + QStringLiteral(". Protege Adultos e Filmes XXX.");
}

QString SettingsScreen::versionLine() const
{
    return QStringLiteral("Orvo Player ") + QStringLiteral(ORVO_VERSION);
}

void SettingsScreen::choose(int choice, int option)
{
    applyChoice(choice, option);
}

QCoro::Task<void> SettingsScreen::applyChoice(int choice, int option)
{
    // The range is tested before choiceAt casts the number to the enum.
    if (!m_controller || choice < 0 || choice >= choiceCount)
        co_return;
    const QList<SettingsOption> &options = choiceOptions(choiceAt(choice));
    if (option < 0 || option >= options.size())
        co_return;
    const QVariant value = options.at(option).value;
    // Only the chosen control's field is filled in; the others keep their defaults.
    SettingsChange change;
    switch (choiceAt(choice)) {
    case SettingsChoice::Mode:
        change.mode = value.toString();
        break;
    case SettingsChoice::Subtitle:
        change.subtitle = value.toString();
        break;
    case SettingsChoice::SubtitleSize:
        change.subtitleSize = value.toDouble();
        break;
    case SettingsChoice::Audio:
        change.audio = value.toString();
        break;
    case SettingsChoice::Buffer:
        change.buffer = value.toLongLong();
        break;
    }
    // The controller lives for the whole run; only its stores can fail here, and a failed write
    // keeps the new value for this run.
    QPointer<AppController> controller = m_controller;
    try {
        // From here on the coroutine uses only its own locals and parameters, not the screen's
        // members, so the screen may be gone when it resumes.
        co_await controller->updateSettings(change);
        // Only a new device type goes on to the orientation rule and a refresh; the controller is
        // tested again because it may have been destroyed during the wait.
        if (choiceAt(choice) != SettingsChoice::Mode || !controller)
            co_return;
        co_await controller->applyOrientationRule();
        if (controller)
            co_await controller->refreshConfiguration(true);
    } catch (const std::exception &) {
    }
}

void SettingsScreen::setResume(bool on)
{
    if (!m_controller)
        return;
    // The lambda captures nothing: its parameters are copied into the coroutine's frame, whereas
    // captures would vanish with the temporary lambda while the write is still waiting.
    [](QPointer<AppController> controller, bool value) -> QCoro::Task<void> {
        try {
            co_await controller->setResumeOnLaunch(value);
        } catch (const std::exception &) {
        }
    }(m_controller, on);
}

void SettingsScreen::openParentalControl()
{
    // The dialog's answer changes nothing here.
    m_pinDialog->ask(ParentalPinDialog::Mode::Change);
}

void SettingsScreen::copyDeviceMac()
{
    if (m_controller)
        QGuiApplication::clipboard()->setText(m_controller->deviceMac);
}

void SettingsScreen::checkForUpdates()
{
    runUpdateCheck();
}

QCoro::Task<void> SettingsScreen::runUpdateCheck()
{
    if (!m_controller)
        co_return;
    // After the wait self must be tested before m_left, since reading a member of a deleted screen
    // would be invalid.
    QPointer<SettingsScreen> self(this);
    QPointer<AppController> controller = m_controller;
    co_await controller->refreshConfiguration(false);
    // Left or gone meanwhile: the check ends without a word.
    if (!self || !controller || m_left)
        co_return;
    // Tested before the offer, so a failed refresh is not announced as being up to date.
    if (controller->lastError) {
        showMessage(QStringLiteral("Não foi possível verificar. Confirma a ligação e tenta novamente."));
        co_return;
    }
    const std::optional<QJsonObject> offer = currentUpdateOffer(*controller);
    if (!offer) {
        showMessage(QStringLiteral("O Orvo Player está atualizado."));
        co_return;
    }
    // The offer is stored before the signal, because updateOpen and updateOffer share it and are
    // read together.
    m_updateOffer = offer->toVariantMap();
    m_updateOpen = true;
    Q_EMIT updateChanged();
}

void SettingsScreen::leave()
{
    // A running check reads this flag after its refresh and returns before setting a message or an
    // offer.
    m_left = true;
}

void SettingsScreen::updateClosed()
{
    if (!m_updateOpen)
        return;
    // Only the open flag is dropped; the offer stays readable until a later check replaces it.
    m_updateOpen = false;
    Q_EMIT updateChanged();
}

void SettingsScreen::showMessage(const QString &text)
{
    m_message = text;
    Q_EMIT messageChanged();
    // Starting a running timer restarts it, so a message that replaces another still gets its full
    // four seconds.
    m_messageTimer.start();
}
