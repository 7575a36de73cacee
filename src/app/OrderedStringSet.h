#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A set of texts that remembers the order in which they were added (the favourites).
class OrderedStringSet
{
public:
    OrderedStringSet() = default;
    // Duplicates in `values` collapse onto their first place.
    explicit OrderedStringSet(const QStringList &values)
    {
        for (const QString &value : values)
            insert(value);
    }

    bool contains(const QString &value) const { return m_members.contains(value); }
    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    // The members in insertion order.
    const QStringList &values() const { return m_order; }

    // False when `value` was already a member (its place is kept).
    bool insert(const QString &value)
    {
        if (m_members.contains(value))
            return false;
        m_members.insert(value);
        m_order.append(value);
        return true;
    }

    bool remove(const QString &value)
    {
        if (!m_members.remove(value))
            return false;
        m_order.removeOne(value);
        return true;
    }

    friend bool operator==(const OrderedStringSet &a, const OrderedStringSet &b) { return a.m_order == b.m_order; }

private:
    QStringList m_order;
    QSet<QString> m_members;
};
