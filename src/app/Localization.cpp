#include "app/Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int installPortugueseLocale(QCoreApplication &application)
{
    const QLocale portugal(QLocale::Portuguese, QLocale::Portugal);
    QLocale::setDefault(portugal);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The toolkit ships a complete European catalogue only for its older texts; the Brazilian
    // catalogues fill the gaps. A catalogue installed later is searched first, so the European
    // one goes last.
    const QStringList catalogues { QStringLiteral("qtbase_pt_BR"), QStringLiteral("qtdeclarative_pt_BR"),
                                   QStringLiteral("qtbase_pt_PT"), QStringLiteral("qtdeclarative_pt_PT"),
                                   QStringLiteral("qt_pt_PT") };
    int installed = 0;
    for (const QString &name : catalogues) {
        auto *translator = new QTranslator(&application);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            ++installed;
        else
            delete translator;
    }
    return installed;
}
