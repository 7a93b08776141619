// Arbitrary backend answers through the decode functions. ApiException is the
// expected way to reject one; any other exception or a crash is a finding.
//
// Input: two bytes of status (big-endian, folded into 0-599), one byte with the
// length of the content type, the content type, then the body.
#include "core/api/api_decode.h"
#include "core/api/api_exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int status = ((data[0] << 8) | data[1]) % 600;
    const size_t typeLength = std::min<size_t>(data[2], size - 3);
    const auto* text = reinterpret_cast<const char*>(data + 3);

    orvanta::HttpAnswer answer;
    answer.status = status;
    answer.contentType = QByteArray(text, qsizetype(typeLength));
    answer.body = QByteArray(text + typeLength, qsizetype(size - 3 - typeLength));

    try {
        orvanta::decodeJsonAnswer(answer);
    } catch (const orvanta::ApiException&) {
    }
    try {
        orvanta::decodeFileAnswer(answer);
    } catch (const orvanta::ApiException&) {
    }
    return 0;
}
