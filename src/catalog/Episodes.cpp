#include "catalog/Episodes.h"

#include "catalog/AdultCategory.h"
#include "catalog/StreamAddress.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

namespace {

namespace ondemand = simdjson::ondemand;

// The season labels in the order the answer lists them (QJsonObject sorts its keys). A label
// given twice keeps its first place, as a map filled in document order would.
QStringList seasonOrder(const QByteArray &answer)
{
    QStringList labels;
    const simdjson::padded_string padded(answer.constData(), size_t(answer.size()));
    ondemand::parser parser;
    ondemand::document document;
    ondemand::object top;
    if (parser.iterate(padded).get(document) || document.get_object().get(top))
        return labels;
    std::string episodes;
    for (auto member : top) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return labels;
        if (key != "episodes")
            continue;
        ondemand::object object;
        std::string_view raw;
        episodes.clear();
        if (!field.value().get_object().get(object) && !object.raw_json().get(raw))
            episodes.assign(raw);
    }
    const simdjson::padded_string paddedSeasons(episodes);
    ondemand::document seasonsDocument;
    ondemand::object seasons;
    if (parser.iterate(paddedSeasons).get(seasonsDocument) || seasonsDocument.get_object().get(seasons))
        return labels;
    for (auto member : seasons) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return labels;
        const QString label = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (!labels.contains(label))
            labels.append(label);
    }
    return labels;
}

} // namespace

QList<CatalogItem> buildEpisodes(const CatalogItem &series, const QByteArray &answerText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answerText, &error);
    if (error.error != QJsonParseError::NoError)
        throw Failure(QStringLiteral("invalid JSON: ") + error.errorString());
    const QJsonValue seasons = document.object().value(QLatin1String("episodes"));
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
    QStringList labels = seasonOrder(answerText);
    if (labels.size() != seasonMap.size())
        labels = seasonMap.keys();
    for (const QString &label : std::as_const(labels)) {
        const QJsonValue season = seasonMap.value(label);
        if (!season.isArray())
            continue;
        const QJsonArray episodes = season.toArray();
        for (const QJsonValue &element : episodes) {
            if (!element.isObject())
                throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
            const QJsonObject episode = element.toObject();
            const QString episodeId = jsonText(episode.value(QLatin1String("id")));
            const QJsonValue titleValue = episode.value(QLatin1String("title"));
            const QString episodeTitle = (titleValue.isNull() || titleValue.isUndefined())
                ? QStringLiteral("Episódio ") + jsonText(episode.value(QLatin1String("episode_num")))
                : jsonText(titleValue);
            const QJsonValue extensionValue = episode.value(QLatin1String("container_extension"));
            const QString extension = (extensionValue.isNull() || extensionValue.isUndefined())
                ? QStringLiteral("mp4")
                : jsonText(extensionValue);

            CatalogRow row;
            row.kind = ItemKind::Series;
            row.streamId = batch->addSide(seriesId % u':' % episodeId);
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
