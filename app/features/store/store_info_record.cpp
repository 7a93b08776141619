/*
 * Translates the store information between the backend's JSON and StoreInfoRecord, and names the
 * picture uploaded with it. storeInfoData takes the record out of an answer, in the form fromJson
 * reads, and toBody builds the JSON for the way back.
 */
#include "features/store/store_info_record.h"

#include "core/api/answer_reader.h"
#include "core/l10n/app_formatters.h"

namespace orvanta::store {

StoreInfoRecord StoreInfoRecord::fromJson(const Json& data)
{
    StoreInfoRecord r;
    r.enabled = json::field(data, "enabled") == Json(true);
    r.title = json::text(data, "title");
    r.body = json::text(data, "body");
    r.phone = json::text(data, "phone");
    r.address = json::text(data, "address");
    r.mapUrl = json::text(data, "map_url");
    r.hours = json::text(data, "hours");
    r.linkLabel = json::text(data, "link_label");
    r.linkUrl = json::text(data, "link_url");
    r.imageUrl = json::text(data, "image_url");
    return r;
}

Json StoreInfoRecord::toBody() const
{
    // Trimming happens here and not in the record: a title of " Shop " stays so in the record and
    // goes out as "Shop".
    const auto text = [](const QString& value) { return json::toStd(value.trimmed()); };
    return Json{{"enabled", enabled},
                {"title", text(title)},
                {"body", text(body)},
                {"phone", text(AppFormatters::toEnDigits(phone))},
                {"address", text(address)},
                {"map_url", text(mapUrl)},
                {"hours", text(hours)},
                {"link_label", text(linkLabel)},
                {"link_url", text(linkUrl)},
                {"image_url", text(imageUrl)}};
}

answer::RecordShape storeInfoShape()
{
    return {.missingIsEmpty = true};
}

Json storeInfoData(const Json& answer)
{
    return answer::formRecord(answer, storeInfoShape()).value;
}

QString storeInfoUploadName(const QString& pickedPath)
{
    // A path without a backslash comes back whole here, so "pics/a.png" passes on to the name
    // below.
    const QString lastPiece = pickedPath.section(QLatin1Char('\\'), -1);
    if (lastPiece.trimmed().isEmpty())
        return QStringLiteral("store_info.jpg");
    // The picked file's name: what follows the last separator of either kind.
    QString name = pickedPath.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    // Cutting at the last dot turns "shop.front.png" into "shop.front.jpg"; "photo" has none and
    // becomes "photo.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + QStringLiteral(".jpg");
}

} // namespace orvanta::store
