/*
 * Supplies the wording and the option lists of the settings controls. Each list pairs a stored
 * value with its label, and SettingsScreen reaches an option by its position, so reordering a list
 * changes what an index means. Text and numeric values differ in the type their variant holds,
 * which the screen uses to decide how to compare them.
 */
#include "settings/SettingsChoices.h"

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QList<SettingsOption> textOptions(std::initializer_list<std::pair<const char *, const char *>> options)
{
    QList<SettingsOption> list;
    for (const auto &[value, label] : options)
        list.append({ QVariant(utf8(value)), utf8(label) });
    return list;
}

} // namespace

QString choiceTitle(SettingsChoice choice)
{
    switch (choice) {
    case SettingsChoice::Mode:
        return QStringLiteral("Tipo de dispositivo");
    case SettingsChoice::Subtitle:
        return QStringLiteral("Legendas preferidas");
    case SettingsChoice::SubtitleSize:
        return QStringLiteral("Tamanho das legendas");
    case SettingsChoice::Audio:
        return utf8("Áudio preferido");
    case SettingsChoice::Buffer:
        return QStringLiteral("Buffer de reprodução");
    }
    // Reached only by a value outside the enum, which gets a null title.
    return {};
}

const QList<SettingsOption> &choiceOptions(SettingsChoice choice)
{
    // All five lists are built once, on the first call, whichever choice is asked for; callers
    // then share them through references that stay valid while the program runs.
    static const QList<SettingsOption> mode = textOptions(
        { { "auto", "Automático" }, { "phone", "Telemóvel / tablet" }, { "box", "Box / televisão" } });
    static const QList<SettingsOption> subtitle = textOptions({ { "pt-PT", "Português de Portugal" },
                                                                { "pt-BR", "Português do Brasil" },
                                                                { "en", "Inglês" },
                                                                { "es", "Espanhol" },
                                                                { "fr", "Francês" },
                                                                { "off", "Desativadas" } });
    static const QList<SettingsOption> subtitleSize {
        { 18.0, QStringLiteral("Pequeno") }, { 24.0, utf8("Médio") },        { 28.0, QStringLiteral("Normal") },
        { 36.0, QStringLiteral("Grande") },  { 44.0, QStringLiteral("Muito grande") }, { 56.0, utf8("Máximo") },
    };
    static const QList<SettingsOption> audio = textOptions({ { "pt", "Português" },
                                                             { "en", "Inglês" },
                                                             { "es", "Espanhol" },
                                                             { "fr", "Francês" },
                                                             { "auto", "Original / automático" } });
    static const QList<SettingsOption> buffer {
        { qint64(16), utf8("16 MB · arranque rápido") },
        { qint64(32), utf8("32 MB · equilibrado") },
        { qint64(64), utf8("64 MB · ligação instável") },
        { qint64(128), utf8("128 MB · buffer maior") },
    };
    switch (choice) {
    case SettingsChoice::Mode:
        return mode;
    case SettingsChoice::Subtitle:
        return subtitle;
    case SettingsChoice::SubtitleSize:
        return subtitleSize;
    case SettingsChoice::Audio:
        return audio;
    // Leaves the switch for the return below, so a value outside the enum also gets the buffer
    // list.
    case SettingsChoice::Buffer:
        break;
    }
    return buffer;
}
