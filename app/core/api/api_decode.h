#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

namespace orvanta {

// One answer of the backend as it came off the wire.
struct HttpAnswer
{
    int status = 0;
    QByteArray contentType; // the Content-Type header; empty when absent
    QByteArray body;
    // The body passed the answer limit and was cut off unread.
    bool overLimit = false;
};

// Pure functions (no event loop, no application object), so that fuzzing and
// benchmarks can drive them directly.

// The payload of a JSON answer: null for an empty 2xx body. Any other status,
// any body that is not JSON and a body over the limit throw ApiException.
Json decodeJsonAnswer(const HttpAnswer& answer);

// The raw bytes of a file answer (a 2xx of a document content type within the
// limit); anything else throws ApiException.
QByteArray decodeFileAnswer(const HttpAnswer& answer);

// "خطای سرور (503)" and the like.
QString defaultErrorMessage(int status);

// What an answer cut off at the answer limit fails with: the server's answer
// was too large to read.
QString tooLargeMessage();

} // namespace orvanta
