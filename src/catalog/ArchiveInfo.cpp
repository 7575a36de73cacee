#include "catalog/ArchiveInfo.h"

namespace {

// One letter per form in the text form; None has none.
constexpr char16_t formLetters[] = { u'-', u'x', u'd', u'a', u's', u'f' };

} // namespace

QString ArchiveInfo::toText() const
{
    if (form == Form::None)
        return QString();
    return QChar(formLetters[int(form)]) + QLatin1Char(' ') + QString::number(days) + QLatin1Char(' ')
        + source;
}

ArchiveInfo ArchiveInfo::fromText(QStringView text)
{
    ArchiveInfo archive;
    if (text.size() < 3 || text[1] != u' ')
        return archive;
    const qsizetype daysEnd = text.indexOf(u' ', 2);
    if (daysEnd < 0)
        return archive;
    bool ok = false;
    const int days = text.mid(2, daysEnd - 2).toInt(&ok);
    if (!ok)
        return archive;
    for (int form = 1; form < int(std::size(formLetters)); ++form) {
        if (text[0] == formLetters[form]) {
            archive.form = Form(form);
            archive.days = days;
            archive.source = text.mid(daysEnd + 1).toString();
            break;
        }
    }
    return archive;
}

ArchiveInfo::Form ArchiveInfo::formFromName(QStringView name)
{
    const QString lower = name.trimmed().toString().toLower();
    if (lower == u"default")
        return Form::Default;
    if (lower == u"append")
        return Form::Append;
    if (lower == u"shift")
        return Form::Shift;
    // "flussonic", and its variants that name the transport ("flussonic-hls", "flussonic-ts").
    if (lower == u"fs" || lower.startsWith(u"flussonic"))
        return Form::Flussonic;
    return Form::None;
}

std::optional<int> ArchiveInfo::daysFromText(QStringView text)
{
    // Whole days; a provider may write "7" or "7.0". Past a year is not an archive any more.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value != value || value < 0)
        return std::nullopt;
    return int(std::min(value, double(maxDays)));
}
