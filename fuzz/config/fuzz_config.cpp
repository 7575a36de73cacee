// The panel's configuration answer over arbitrary bytes: the body is decoded as every panel answer
// is, and the value read into what the controller would hold. Checked:
//   - nothing is read from an answer that is not an object;
//   - the reading stops exactly at the first member that is not of its form, with a failure text,
//     and reads all five members without one otherwise;
//   - every member read holds what the answer sent; every member not read holds nothing;
//   - a promotion, which the controller keeps in the preferences as JSON text, reads back the same.
#include "panel/PanelAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

using Member = DeviceConfiguration::Member;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

bool isObjectList(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return false;
    }
    return true;
}

QString memberName(Member member)
{
    switch (member) {
    case Member::Promotion:
        return QStringLiteral("promotion");
    case Member::Playlists:
        return QStringLiteral("playlists");
    case Member::Messages:
        return QStringLiteral("messages");
    case Member::Update:
        return QStringLiteral("update");
    case Member::Vpn:
        break;
    }
    return QStringLiteral("vpn");
}

// Whether the answer's member has a form the controller takes.
bool readable(const QJsonObject &answer, Member member)
{
    const QJsonValue value = answer.value(memberName(member));
    switch (member) {
    case Member::Promotion:
        return true; // anything that is not an object gives no promotion
    case Member::Playlists:
        return isObjectList(value);
    case Member::Messages:
        return absent(value) || isObjectList(value);
    case Member::Update:
    case Member::Vpn:
        break;
    }
    return absent(value) || value.isObject();
}

QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        objects.append(element.toObject());
    return objects;
}

std::optional<QJsonObject> objectOf(const QJsonValue &value)
{
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

void readConfiguration(const QJsonValue &answer)
{
    const DeviceConfiguration read = readDeviceConfiguration(answer);
    check(read.isObject == answer.isObject());
    check(read.readMembers >= 0 && read.readMembers <= DeviceConfiguration::memberCount);
    check(read.complete() == read.failure.isEmpty());

    const QJsonObject object = answer.toObject();
    int expected = 0;
    while (answer.isObject() && expected < DeviceConfiguration::memberCount && readable(object, Member(expected)))
        ++expected;
    check(read.readMembers == expected);
    check(answer.isObject() || read.readMembers == 0);

    const auto value = [&object](Member member) { return object.value(memberName(member)); };
    check(read.promotion == (read.has(Member::Promotion) ? objectOf(value(Member::Promotion)) : std::nullopt));
    check(read.playlists == (read.has(Member::Playlists) ? objectsOf(value(Member::Playlists)) : QList<QJsonObject>()));
    check(read.messages == (read.has(Member::Messages) ? objectsOf(value(Member::Messages)) : QList<QJsonObject>()));
    check(read.update == (read.has(Member::Update) ? objectOf(value(Member::Update)) : std::nullopt));
    check(read.vpn == (read.has(Member::Vpn) ? objectOf(value(Member::Vpn)) : std::nullopt));

    if (read.promotion) {
        const QByteArray stored = QJsonDocument(*read.promotion).toJson(QJsonDocument::Compact);
        check(QJsonDocument::fromJson(stored).object() == *read.promotion);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QJsonValue> answer = decodePanelAnswer(body);
    if (answer)
        readConfiguration(*answer);
    return 0;
}
