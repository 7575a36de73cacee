/*
 * Builds the demo provider's fixed offer once and answers lookups by id over it. The first call of
 * builtIn() fills one constant catalog through makeCatalog(), and later calls return the same
 * object, so callers share it by reference. The lookups scan the lists from the front and return
 * pointers into them, or a null pointer for an unknown id. Such a pointer stays good as long as
 * the catalog it came from lives unchanged.
 */
#include "DemoCatalog.h"

namespace demo {
namespace {

// The entries are positional aggregates, so their values must follow the field order of the
// structs in the header. A category id used by a channel, film or series has to appear in the
// matching category list, or categoryName() finds no name for it.
DemoCatalog makeCatalog()
{
    DemoCatalog catalog;
    catalog.liveCategories = {
        { QStringLiteral("1"), QStringLiteral("Notícias") },
        { QStringLiteral("2"), QStringLiteral("Desporto") },
        { QStringLiteral("3"), QStringLiteral("Entretenimento") },
        { QStringLiteral("4"), QStringLiteral("Rádios") },
        { QStringLiteral("5"), QStringLiteral("Adultos 18+") },
    };
    catalog.vodCategories = {
        { QStringLiteral("10"), QStringLiteral("Filmes portugueses") },
        { QStringLiteral("11"), QStringLiteral("Documentários") },
    };
    catalog.seriesCategories = {
        { QStringLiteral("20"), QStringLiteral("Séries de drama") },
    };
    // The channels cover the cases the rest of the demo tells apart. 101 is the only one that sets
    // archiveDays (2), while the others keep the default 0. 104 has an empty epgId, so the guide
    // makes up the id "orvo.cinema". 151 is a radio station by its category although it reports
    // "live", and 152 by its stream type. Both stations have no titles and so no programmes.
    catalog.channels = {
        { 101, QStringLiteral("noticias"), QStringLiteral("Orvo Notícias"), QStringLiteral("1"),
            QStringLiteral("orvo.noticias"), QStringLiteral("live"), false, false, 0, 440,
            { QStringLiteral("Jornal da Manhã"), QStringLiteral("Economia Hoje"),
                QStringLiteral("Meteorologia"), QStringLiteral("Grande Entrevista"),
                QStringLiteral("Jornal da Noite") },
            2 },
        { 102, QStringLiteral("desporto"), QStringLiteral("Orvo Desporto"), QStringLiteral("2"),
            QStringLiteral("orvo.desporto"), QStringLiteral("live"), false, false, 120, 523,
            { QStringLiteral("Liga em Direto"), QStringLiteral("Resumo da Jornada"),
                QStringLiteral("Ciclismo: Volta"), QStringLiteral("Bancada Central") } },
        { 103, QStringLiteral("musica"), QStringLiteral("Orvo Música"), QStringLiteral("3"),
            QStringLiteral("orvo.musica"), QStringLiteral("live"), false, false, 240, 587,
            { QStringLiteral("Fado ao Vivo"), QStringLiteral("Top Nacional"),
                QStringLiteral("Concerto de Verão") } },
        { 104, QStringLiteral("cinema"), QStringLiteral("Orvo Cinema"), QStringLiteral("3"), QString(),
            QStringLiteral("live"), false, false, 60, 659,
            { QStringLiteral("Sessão da Tarde"), QStringLiteral("Curtas Portuguesas"),
                QStringLiteral("Clássicos") } },
        { 105, QStringLiteral("noite"), QStringLiteral("Orvo Noite"), QStringLiteral("5"),
            QStringLiteral("orvo.noite"), QStringLiteral("live"), false, false, 300, 698,
            { QStringLiteral("Programa Noturno"), QStringLiteral("Madrugada") } },
        { 151, QStringLiteral("radio-orvo"), QStringLiteral("Rádio Orvo"), QStringLiteral("4"), QString(),
            QStringLiteral("live"), true, false, 0, 392, {} },
        { 152, QStringLiteral("orvo-fm"), QStringLiteral("Orvo FM"), QStringLiteral("3"), QString(),
            QStringLiteral("radio"), true, true, 0, 349, {} },
    };
    catalog.films = {
        { 201, QStringLiteral("o-farol"), QStringLiteral("O Farol"), QStringLiteral("10"), QStringLiteral("mp4"), 12,
            QStringLiteral("7.4"), QStringLiteral("Um faroleiro e a última noite antes da automatização."), 200 },
        { 202, QStringLiteral("noite-de-lisboa"), QStringLiteral("Noite de Lisboa"), QStringLiteral("10"),
            QStringLiteral("mkv"), 12, QStringLiteral("6.9"),
            QStringLiteral("Três amigos atravessam a cidade até ao nascer do sol."), 30 },
        { 203, QStringLiteral("mar-portugues"), QStringLiteral("Mar Português"), QStringLiteral("11"),
            QStringLiteral("mp4"), 10, QStringLiteral("8.1"), QStringLiteral("A costa de norte a sul, vista do mar."),
            160 },
    };
    // Episode ids are looked up across all series, without the series id, so they must be unique
    // in the whole catalog and not just within one series.
    catalog.series = {
        { 301, QStringLiteral("a-travessia"), QStringLiteral("A Travessia"), QStringLiteral("20"),
            QStringLiteral("Uma família muda-se para uma aldeia do interior."),
            {
                { 3011, 1, 1, QStringLiteral("A Chegada"), QStringLiteral("a-travessia-1-1"), 8 },
                { 3012, 1, 2, QStringLiteral("O Poço"), QStringLiteral("a-travessia-1-2"), 8 },
                { 3021, 2, 1, QStringLiteral("O Regresso"), QStringLiteral("a-travessia-2-1"), 8 },
            },
            90 },
    };
    return catalog;
}

} // namespace

const DemoCatalog &DemoCatalog::builtIn()
{
    // A local static is initialised on the first call, and the language makes that happen once
    // even when several threads call together.
    static const DemoCatalog catalog = makeCatalog();
    return catalog;
}

const Channel *DemoCatalog::channel(int id) const
{
    // The method is const, so the loop reads the shared list without detaching it, and the address
    // returned is that of the stored element, not of a copy.
    for (const Channel &channel : channels) {
        if (channel.id == id)
            return &channel;
    }
    return nullptr;
}

const Film *DemoCatalog::film(int id) const
{
    for (const Film &film : films) {
        if (film.id == id)
            return &film;
    }
    return nullptr;
}

const Series *DemoCatalog::findSeries(int id) const
{
    for (const Series &one : series) {
        if (one.id == id)
            return &one;
    }
    return nullptr;
}

// Searches the episodes of every series. The owner is written only on a match, so a caller's
// pointer keeps its earlier value when the id is unknown. Id 3021, for example, returns season 2,
// episode 1 and sets the owner to series 301.
const Episode *DemoCatalog::episode(int id, const Series **owner) const
{
    for (const Series &one : series) {
        for (const Episode &episode : one.episodes) {
            if (episode.id == id) {
                // The owner is optional, and the header's default is a null pointer.
                if (owner)
                    *owner = &one;
                return &episode;
            }
        }
    }
    return nullptr;
}

// Category ids are text, unlike the numeric ids of the other lookups, and the caller chooses which
// of the three lists to search. An id that is not in that list gives an empty name.
QString DemoCatalog::categoryName(const QList<Category> &categories, const QString &id) const
{
    for (const Category &category : categories) {
        if (category.id == id)
            return category.name;
    }
    return {};
}

} // namespace demo
