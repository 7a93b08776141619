#pragma once

#include "core/api/answer_reader.h"
#include "core/json.h"

#include <QString>

namespace orvanta::store {

// The store information record as the page edits it: the switch and the
// nine texts, read and written by the record's rules.
struct StoreInfoRecord
{
    bool enabled = false;
    QString title;
    QString body;
    QString phone;
    QString address;
    QString mapUrl;
    QString hours;
    QString linkLabel;
    QString linkUrl;
    QString imageUrl;

    // "enabled" is on only when exactly true; a text is the value's text, ""
    // for absent or null.
    static StoreInfoRecord fromJson(const Json& data);
    // All ten keys: texts trimmed, the phone's Persian and Arabic digits as ASCII.
    Json toBody() const;

    friend bool operator==(const StoreInfoRecord&, const StoreInfoRecord&) = default;
};

// Where the record sits in its answer: under "data", where a missing or null
// one is a store that never saved its information.
answer::RecordShape storeInfoShape();
// The record of an answer by that shape (empty when nothing is stored);
// any other answer throws ApiException (an unreadable answer).
Json storeInfoData(const Json& answer);

// The file name a picked picture is uploaded under: its name without its
// last extension, or "store_info" when the path ends in "\", then ".jpg".
QString storeInfoUploadName(const QString& pickedPath);

} // namespace orvanta::store
