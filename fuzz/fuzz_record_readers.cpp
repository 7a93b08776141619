// Backend answers of any shape through the readers the pages use: the answer
// is decoded as the client decodes it, then every object in it goes through
// every record reader and every value through the number readers and the
// formatters (record_sweep). Under UBSan a bad cast is a crash; a reader
// that hands out a value out of its range is one too.
#include "record_sweep.h"

#include "core/api/api_decode.h"
#include "core/api/api_exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvanta;
    HttpAnswer answer;
    answer.status = 200;
    answer.contentType = "application/json";
    answer.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    Json payload;
    try {
        payload = decodeJsonAnswer(answer);
    } catch (const ApiException&) {
        return 0;
    }
    record_sweep::sweep(payload);
    return 0;
}
