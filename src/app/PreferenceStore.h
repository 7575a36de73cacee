#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <memory>
#include <optional>

#include <QSettings>

// The preferences store: QSettings of organisation "Orvo", application "OrvoPlayer" (an INI file
// under the user's config folder on Linux, the registry on Windows), read once into memory.
//
// Text is stored as plain text, so a value written by hand or by an older version
// ("server=https://…") reads as it stands. Integers, doubles, bools and lists are stored as a list
// whose first element names the type ("int, 32", "double, 28", "bool, true", "list, 2, a, b": a list also names its length), so
// their type survives the INI file and is checked on every read. Reading a value with another
// type than it was stored with throws Failure: there is no conversion.
class PreferenceStore
{
public:
    // `settings` is the platform store; without one, the program's own store is used.
    explicit PreferenceStore(std::unique_ptr<QSettings> settings = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Reads every stored entry into memory. Later calls do nothing once a load has succeeded; a
    // failed load (Failure) may be retried.
    QCoro::Task<void> load();
    bool isLoaded() const { return m_loaded; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    // The new value is readable at once; the platform store is written before the task ends
    // (Failure when it cannot be written).
    QCoro::Task<void> setString(QString key, QString value);
    QCoro::Task<void> setBool(QString key, bool value);
    QCoro::Task<void> setInt(QString key, qint64 value);
    QCoro::Task<void> setDouble(QString key, double value);
    QCoro::Task<void> setStringList(QString key, QStringList value);
    QCoro::Task<void> remove(QString key);

    // Where the entries live (a file name, or a registry path on Windows).
    QString location() const;

private:
    enum class Type { Text, Bool, Int, Double, List };
    struct Entry
    {
        Type type;
        QVariant value; // QString, bool, qint64, double or QStringList
    };

    static std::optional<Entry> decode(const QVariant &stored);
    static QVariant encode(const Entry &entry);
    const Entry *find(const QString &key, Type expected) const;
    void store(const QString &key, const Entry &entry);
    void flush();

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, Entry> m_values;
    bool m_loaded = false;
};
