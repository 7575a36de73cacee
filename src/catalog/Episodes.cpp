/*
 * Turns a provider's answer about a series into episode items. buildEpisodes reads the same text
 * twice: Qt's JSON value supplies the episodes' fields, and a simdjson pass in answerOrder
 * recovers the season order and the numeric ids. The second reading only refines the first, so
 * where it breaks off or its counts differ, the work goes on with Qt's sorted keys and its own id
 * values. The episodes of all seasons end up as rows of one batch tied to the series' batch.
 */
#include "catalog/Episodes.h"

#include "catalog/AdultCategory.h"
#include "catalog/JsonNumber.h"
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "net/Failure.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

namespace {

namespace ondemand = simdjson::ondemand;

// What the JSON value of the answer loses: the season labels in the order the answer lists them
// (QJsonObject sorts its keys; a label given twice keeps its first place and its last value, as a
// map filled in document order would), and the episode ids that are numbers, as written (a JSON
// value holds no integer beyond the signed 64-bit range). An id that is no number is left null.
struct AnswerOrder
{
    QStringList labels;
    QHash<QString, QStringList> numberIds; // by season label, one per element of its list
};

// The ids of one season's episodes, placed so that an index here matches the index in Qt's array.
// A season that is no list gives an empty result.
QStringList numberIdsOf(ondemand::value season)
{
    QStringList ids;
    ondemand::array episodes;
    // simdjson's get returns an error code, so a true condition here and below means failure.
    if (season.get_array().get(episodes))
        return ids;
    for (auto element : episodes) {
        ondemand::object episode;
        QString id;
        // An element that is no object still adds a null id below; skipping it would shift the ids
        // after it.
        if (!std::move(element).get_object().get(episode)) {
            for (auto member : episode) {
                ondemand::field field;
                std::string_view key;
                // A broken element discards the whole list. Its length then differs from the
                // season's, and buildEpisodes uses the ids from the JSON value.
                if (std::move(member).get(field) || field.unescaped_key().get(key))
                    return {};
                ondemand::json_type type = ondemand::json_type::null;
                if (key != "id" || field.value().type().get(type))
                    continue;
                // Cleared first, so that when "id" occurs twice, a later one that is no number
                // does not leave the earlier number standing.
                id = QString();
                if (type == ondemand::json_type::number)
                    id = QString::fromStdString(jsonNumberText(field.value().raw_json_token()));
            }
        }
        ids.append(id);
    }
    return ids;
}

AnswerOrder answerOrder(const QByteArray &answer)
{
    AnswerOrder order;
    // simdjson reads a little past the end of its input and needs this padded copy, which must
    // outlive the document parsed from it.
    const simdjson::padded_string padded(answer.constData(), size_t(answer.size()));
    ondemand::parser parser;
    ondemand::document document;
    ondemand::object top;
    if (parser.iterate(padded).get(document) || document.get_object().get(top))
        return order;
    std::string episodes;
    for (auto member : top) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return order;
        if (key != "episodes")
            continue;
        ondemand::object object;
        std::string_view raw;
        // A repeated "episodes" key replaces the earlier one, even when the later value is no
        // object.
        episodes.clear();
        if (!field.value().get_object().get(object) && !object.raw_json().get(raw))
            episodes.assign(raw);
    }
    // The raw text was copied out because the parser is used again here, which ends the first
    // document. Without an "episodes" object the text is empty and parsing it fails, leaving the
    // order empty.
    const simdjson::padded_string paddedSeasons(episodes);
    ondemand::document seasonsDocument;
    ondemand::object seasons;
    if (parser.iterate(paddedSeasons).get(seasonsDocument) || seasonsDocument.get_object().get(seasons))
        return order;
    for (auto member : seasons) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return order;
        const QString label = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (!order.labels.contains(label))
            order.labels.append(label);
        order.numberIds.insert(label, numberIdsOf(field.value()));
    }
    return order;
}

} // namespace

QList<CatalogItem> buildEpisodes(const CatalogItem &series, const QByteArray &answerText)
{
    const QJsonDocument document = parseJsonAnswer(answerText);
    const QJsonValue seasons = document.object().value(QLatin1String("episodes"));
    // An answer without a seasons object is an error, while an empty seasons object passes and
    // yields no rows.
    if (!document.isObject() || !seasons.isObject())
        throw Failure(QStringLiteral("Não há episódios disponíveis."));

    const PlaylistEntry entry = series.playlist().value_or(PlaylistEntry());
    const QString seriesId = series.id();
    const QString seriesTitle = series.title();
    const QString seriesLogo = series.logo();
    const bool adult = series.adult() || isAdultCategory(series.category());

    CatalogBatchPointer batch(new CatalogBatch);
    batch->source = CatalogBatch::Source::Explicit;
    batch->categories.push_back({ seriesTitle, 0 });
    // Episodes share the series item's own playlist copy: a host found for one of them is the
    // series' host too.
    batch->owner = CatalogBatchPointer(const_cast<CatalogBatch *>(series.batch()));
    batch->ownerRow = series.row();

    const QJsonObject seasonMap = seasons.toObject();
    const AnswerOrder order = answerOrder(answerText);
    QStringList labels = order.labels;
    // Differing counts mean the simdjson pass stopped early, so its labels are not complete. The
    // fallback is sorted as text: seasons 1, 2 and 10 then come as 1, 10, 2.
    if (labels.size() != seasonMap.size())
        labels = seasonMap.keys();
    for (const QString &label : std::as_const(labels)) {
        const QJsonValue season = seasonMap.value(label);
        // A season that is no list is passed over, but an element in a list that is no object
        // fails the whole answer.
        if (!season.isArray())
            continue;
        const QJsonArray episodes = season.toArray();
        const QStringList numberIds = order.numberIds.value(label);
        for (qsizetype index = 0; index < episodes.size(); ++index) {
            const QJsonValue element = episodes.at(index);
            if (!element.isObject())
                throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
            const QJsonObject episode = element.toObject();
            // Equal lengths show that both readings saw the same elements. A null entry means the
            // id was not written as a number, and the JSON value's text is used.
            const bool numberId = numberIds.size() == episodes.size() && !numberIds.at(index).isNull();
            const QString episodeId
                = numberId ? numberIds.at(index) : jsonText(episode.value(QLatin1String("id")));
            const QJsonValue titleValue = episode.value(QLatin1String("title"));
            // Only a missing or null title gets the numbered substitute; an empty one is kept. The
            // extension below follows the same rule, with mp4 as its substitute.
            const QString episodeTitle = (titleValue.isNull() || titleValue.isUndefined())
                ? QStringLiteral("Episódio ") + jsonText(episode.value(QLatin1String("episode_num")))
                : jsonText(titleValue);
            const QJsonValue extensionValue = episode.value(QLatin1String("container_extension"));
            const QString extension = (extensionValue.isNull() || extensionValue.isUndefined())
                ? QStringLiteral("mp4")
                : jsonText(extensionValue);

            CatalogRow row;
            row.kind = ItemKind::Series;
            // The row's id joins both ids, as in "12:345" for episode 345 of series 12, while the
            // address below needs the episode's id alone.
            row.streamId = batch->addSide(seriesId % u':' % episodeId);
            // Episode "Piloto" of season 1 is shown as "T1 · Piloto".
            row.title = batch->addSide(u'T' % label % u" · " % episodeTitle);
            row.url = batch->addSide(streamUrl(entry, ItemKind::Series, episodeId, extension));
            row.logo = batch->addSide(seriesLogo);
            if (adult)
                row.flags |= CatalogRow::Adult;
            batch->rows.push_back(row);
        }
    }
    return itemsOfBatch(batch);
}
