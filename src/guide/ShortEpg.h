#pragma once

#include "catalog/CatalogItem.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class CatalogService;

// One guide line: "09:00 – 10:00 · Title". Either time may be empty.
QString guideLine(const QString &startText, const QString &endText, const QString &title);

// The lines of a decoded "get_short_epg" answer: one per element of its "epg_listings" array, in
// order; none when the answer has no such array. Times come from the epoch seconds in
// "start_timestamp"/"stop_timestamp" as local clock time, else from the ISO date and time in
// "start"/"end" as written (UTC clock time when it carries a zone), else are empty. Titles are
// Base64 of UTF-8; a title that is not is shown as it came.
QStringList shortEpgLinesFromAnswer(const QJsonValue &answer);

// A listing's text member: its text form decoded from Base64 and then as strict UTF-8, or the text
// form itself when either step fails.
QString decodedListingText(const QJsonValue &value);

// The short guide of a live channel of an Xtream account (at most 12 listings), asked of the
// account's hosts in turn; a host that answers is remembered by the item. Other items get no
// lines. Fails with the failure of the request.
QCoro::Task<QStringList> shortEpgLines(CatalogService &service, CatalogItem item);
