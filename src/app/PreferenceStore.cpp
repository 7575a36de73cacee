/*
 * Keeps typed preferences in a memory map backed by QSettings. Loading decodes every stored entry
 * into the map, and from then on the typed getters read the map alone, through find, which checks
 * the type. The setters go through store, which changes the map, writes the encoded form and
 * flushes it. Until load has run, the getters know only what was set in this run, so load belongs
 * before the first read.
 */
#include "app/PreferenceStore.h"

#include "net/Failure.h"

#include <QLocale>
#include <QSettings>


namespace {

const QString intTag = QStringLiteral("int");
const QString doubleTag = QStringLiteral("double");
const QString boolTag = QStringLiteral("bool");
const QString listTag = QStringLiteral("list");

Failure wrongType(const QString &key)
{
    return Failure(QStringLiteral("preference \"%1\" has an unexpected type").arg(key));
}

QString doubleText(double value)
{
    // The shortest digits that read back as exactly the same double, so 0.1 is stored as "0.1" and
    // loses nothing on the way.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
}

PreferenceStore::~PreferenceStore() = default;

QCoro::Task<void> PreferenceStore::load()
{
    if (m_loaded)
        co_return;
    // Syncing first makes the status below reflect an attempt to read the store, so an unreadable
    // one is reported instead of passing for empty.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw Failure(QStringLiteral("the preferences cannot be read"));
    QHash<QString, Entry> values;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        // An entry whose form this version does not know is kept as a value of no readable type:
        // every typed read of it fails, and a write replaces it.
        const std::optional<Entry> entry = decode(m_settings->value(key));
        values.insert(key, entry.value_or(Entry { Type::List, QVariant() }));
    }
    // The map is replaced in one step and the flag set last, so a load that throws earlier leaves
    // the previous values in place and can run again.
    m_values = std::move(values);
    m_loaded = true;
}

// Turns a stored variant back into an entry, or nothing when its form is not recognised. A
// hand-written list such as "a, b" is refused, because "a" is not a known tag.
std::optional<PreferenceStore::Entry> PreferenceStore::decode(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QString)
        return Entry { Type::Text, stored.toString() };
    if (stored.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList parts = stored.toStringList();
    if (parts.isEmpty())
        return std::nullopt;
    const QString tag = parts.takeFirst();
    if (tag == listTag) {
        // The count keeps lists of no or one element apart from plain text in the INI file.
        bool counted = false;
        // Taking the count out leaves just the elements to compare with it: "list, 2, a, b" gives
        // 2 against two remaining parts. A missing count leaves counted false and is refused.
        const qsizetype count = parts.isEmpty() ? -1 : parts.takeFirst().toLongLong(&counted);
        if (!counted || count != parts.size())
            return std::nullopt;
        return Entry { Type::List, parts };
    }
    // The scalar forms have exactly one part after the tag, as in "int, 32".
    if (parts.size() != 1)
        return std::nullopt;
    const QString &text = parts.constFirst();
    bool ok = false;
    if (tag == intTag) {
        const qint64 value = text.toLongLong(&ok);
        return ok ? std::optional(Entry { Type::Int, value }) : std::nullopt;
    }
    if (tag == doubleTag) {
        const double value = text.toDouble(&ok);
        return ok ? std::optional(Entry { Type::Double, value }) : std::nullopt;
    }
    // Only these two lower-case spellings are accepted; "True" falls through and is not decoded.
    if (tag == boolTag && (text == QLatin1String("true") || text == QLatin1String("false")))
        return Entry { Type::Bool, text == QLatin1String("true") };
    return std::nullopt;
}

// The inverse of decode; a change to a tag or layout here must be matched there, or entries
// written earlier become unreadable.
QVariant PreferenceStore::encode(const Entry &entry)
{
    switch (entry.type) {
    case Type::Text:
        return entry.value.toString();
    case Type::Bool:
        return QStringList { boolTag, entry.value.toBool() ? QStringLiteral("true") : QStringLiteral("false") };
    case Type::Int:
        return QStringList { intTag, QString::number(entry.value.toLongLong()) };
    case Type::Double:
        return QStringList { doubleTag, doubleText(entry.value.toDouble()) };
    case Type::List:
    {
        const QStringList values = entry.value.toStringList();
        // An empty list becomes "list, 0" and a single element "list, 1, a", so neither depends on
        // how many parts follow to be recognised.
        return QStringList { listTag, QString::number(values.size()) } + values;
    }
    }
    return {};
}

// Null means the key is absent, while a present key of another type throws. The pointer leads into
// the map and is good only until the map next changes, so the getters copy the value out at once.
const PreferenceStore::Entry *PreferenceStore::find(const QString &key, Type expected) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return nullptr;
    // An invalid value is the mark load leaves on an entry it could not decode. It carries the
    // List type, so without this second test getStringList would answer an empty list for it.
    if (it->type != expected || !it->value.isValid())
        throw wrongType(key);
    return &*it;
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const Entry *entry = find(key, Type::Text);
    return entry ? std::optional(entry->value.toString()) : std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const Entry *entry = find(key, Type::Bool);
    return entry ? std::optional(entry->value.toBool()) : std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const Entry *entry = find(key, Type::Int);
    return entry ? std::optional(entry->value.toLongLong()) : std::nullopt;
}

std::optional<double> PreferenceStore::getDouble(const QString &key) const
{
    const Entry *entry = find(key, Type::Double);
    return entry ? std::optional(entry->value.toDouble()) : std::nullopt;
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    const Entry *entry = find(key, Type::List);
    return entry ? std::optional(entry->value.toStringList()) : std::nullopt;
}

// Memory changes before the platform store, so when the flush throws, the new value is still
// readable in this run although it may not have been saved.
void PreferenceStore::store(const QString &key, const Entry &entry)
{
    m_values.insert(key, entry);
    m_settings->setValue(key, encode(entry));
    flush();
}

void PreferenceStore::flush()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw Failure(QStringLiteral("the preferences cannot be written"));
}

// Like the other setters, this never suspends: the write is done within the coroutine's first run,
// and a Failure reaches the caller when the task is awaited.
QCoro::Task<void> PreferenceStore::setString(QString key, QString value)
{
    store(key, Entry { Type::Text, value });
    co_return;
}

QCoro::Task<void> PreferenceStore::setBool(QString key, bool value)
{
    store(key, Entry { Type::Bool, value });
    co_return;
}

QCoro::Task<void> PreferenceStore::setInt(QString key, qint64 value)
{
    store(key, Entry { Type::Int, value });
    co_return;
}

QCoro::Task<void> PreferenceStore::setDouble(QString key, double value)
{
    store(key, Entry { Type::Double, value });
    co_return;
}

QCoro::Task<void> PreferenceStore::setStringList(QString key, QStringList value)
{
    store(key, Entry { Type::List, value });
    co_return;
}

QCoro::Task<void> PreferenceStore::remove(QString key)
{
    m_values.remove(key);
    m_settings->remove(key);
    flush();
    co_return;
}

QString PreferenceStore::location() const
{
    return m_settings->fileName();
}
