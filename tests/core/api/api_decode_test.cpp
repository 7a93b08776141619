/*
 * Pins how an HttpAnswer (status, content type, body, over-limit flag) becomes a payload or an
 * ApiException, in the JSON decoder and the file decoder. Each test builds its answers by hand, so
 * no network is involved, and either compares the returned payload or catches the exception
 * through thrown() and checks its status and message. The message of a refusal is text taken from
 * the body, the status message, the unreadable-answer message or the too-large message, and the
 * tables fix which one applies. The tests share no mutable state and can run in any order.
 */
#include "core/api/answer_reader.h"
#include "core/api/api_decode.h"
#include "core/api/api_exception.h"
#include "support/backend.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace orvanta;

namespace {

const QByteArray kJsonType = "application/json; charset=utf-8";

// The ApiException a decode throws; fails the test when it returns instead.
template<typename Decode>
std::optional<ApiException> thrown(Decode decode, const HttpAnswer& answer)
{
    // Only ApiException is caught. Another exception type leaves the helper, and gtest reports it
    // as a failure of the running test.
    try {
        decode(answer);
    } catch (const ApiException& e) {
        return e;
    }
    // An empty result fails nothing by itself: callers put ASSERT_TRUE on it before they
    // dereference it.
    return std::nullopt;
}

} // namespace

TEST(ApiDecodeTest, SuccessPayloads)
{
    struct Case { const char* name; QByteArray contentType; QByteArray body; Json expected; };
    // An empty body is a success that decodes to a null Json, under a JSON type and a plain-text
    // one alike. A missing type does not stop a body from being parsed as JSON.
    const Case cases[] = {
        {"object", kJsonType, R"({"data":{"id":1}})", Json{{"data", Json{{"id", 1}}}}},
        {"list", kJsonType, R"([1,"a"])", Json::array({1, "a"})},
        {"empty body", kJsonType, "", Json()},
        {"no content type", "", R"({"a":1})", Json{{"a", 1}}},
        {"204-like", "text/plain", "", Json()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeJsonAnswer({200, c.contentType, c.body}), c.expected) << c.name;
    EXPECT_EQ(decodeJsonAnswer({204, {}, {}}), Json());
}

TEST(ApiDecodeTest, KeepsKeyOrderOfTheBody)
{
    // The keys are in neither ascending nor descending order, so a payload type that sorted them
    // would yield a, m, z and fail.
    const Json payload = decodeJsonAnswer({200, kJsonType, R"({"z":1,"a":2,"m":3})"});
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(ApiDecodeTest, CharsetOfTheContentType)
{
    // Letters outside ASCII make the charset matter: each of them takes two bytes in UTF-8, so a
    // wrong charset would change the text.
    const QString persian = QStringLiteral("سفارش ثبت شد");
    const QByteArray utf8Body = R"({"message":")" + persian.toUtf8() + R"("})";
    const Json expected{{"message", persian.toStdString()}};

    // JSON is UTF-8 unless the answer says otherwise.
    EXPECT_EQ(decodeJsonAnswer({200, "application/json", utf8Body}), expected);
    EXPECT_EQ(decodeJsonAnswer({200, "", utf8Body}), expected);
    // The charset value may be quoted and in capitals.
    EXPECT_EQ(decodeJsonAnswer({200, "application/json; charset=\"UTF-8\"", utf8Body}), expected);
    // An unknown charset falls back to UTF-8.
    EXPECT_EQ(decodeJsonAnswer({200, "application/json; charset=x-unknown", utf8Body}), expected);

    // A named charset is honoured.
    const QByteArray latin1 = QByteArray(R"({"name":"caf)") + char(0xE9) + R"("})";
    EXPECT_EQ(decodeJsonAnswer({200, "application/json; charset=ISO-8859-1", latin1}),
              (Json{{"name", "caf\u00e9"}}));
    // The encoder is created without the flag that writes a byte-order mark, so the bytes do not
    // announce UTF-16LE. The decoder has to take it from the content type, here in lower case and
    // with no space after the semicolon.
    QStringEncoder toUtf16(QStringConverter::Utf16LE);
    const QByteArray utf16 = toUtf16(QString::fromUtf8(utf8Body));
    EXPECT_EQ(decodeJsonAnswer({200, "application/json;charset=utf-16le", utf16}), expected);
}

TEST(ApiDecodeTest, ErrorMessages)
{
    struct Case { const char* name; int status; QByteArray body; QString message; };
    // The first item of the first field under errors beats message, and first means the order of
    // the body: phone wins over name, although sorting would pick name. If that first list is
    // empty, the next field is not tried and message is used. An error item that is a number is
    // printed, so 3 becomes "3", while a message that is a number is ignored. An empty message
    // still counts and gives an empty text. With nothing usable left, the status message is the
    // result.
    const Case cases[] = {
        {"message", 422, R"({"message":"نام الزامی است."})", QStringLiteral("نام الزامی است.")},
        {"empty message kept", 400, R"({"message":""})", QString()},
        {"message not a text", 400, R"({"message":5})", test::serverErrorMessage(400)},
        {"first error wins", 422,
         R"({"message":"کلی","errors":{"phone":["اول","دوم"],"name":["سوم"]}})", QStringLiteral("اول")},
        {"first field's list empty", 422, R"({"message":"کلی","errors":{"phone":[],"name":["سوم"]}})",
         QStringLiteral("کلی")},
        {"empty errors object", 422, R"({"errors":{}})", test::serverErrorMessage(422)},
        {"errors not an object", 422, R"({"message":"m","errors":["x"]})", QStringLiteral("m")},
        {"error item not a text", 422, R"({"errors":{"qty":[3]}})", QStringLiteral("3")},
        {"list body", 500, R"(["bad"])", test::serverErrorMessage(500)},
        {"text body", 500, R"("bad")", test::serverErrorMessage(500)},
        {"empty body", 404, "", test::serverErrorMessage(404)},
        {"null body", 404, "null", test::serverErrorMessage(404)},
    };
    for (const auto& c : cases) {
        const auto e = thrown(decodeJsonAnswer, {c.status, kJsonType, c.body});
        // This also guards the dereferences below. On failure it ends the whole test, so later
        // cases are not run.
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->statusCode(), c.status) << c.name;
        EXPECT_EQ(e->message(), c.message) << c.name;
    }
}

TEST(ApiDecodeTest, BodiesThatAreNotJson)
{
    // The page has 12 + 400 + 14 = 426 characters, which is over the length limit, and it is
    // markup besides.
    const QByteArray page = "<html><body>" + QByteArray(400, 'x') + "</body></html>";
    struct Case { const char* name; int status; QByteArray body; QString message; };
    // A body may serve as the message up to 299 characters; from 300 on the status message
    // replaces it. The letter in the last case takes two bytes in UTF-8, so 299 of them are 598
    // bytes and would be refused if bytes were counted.
    const Case cases[] = {
        // A proxy's page on a 2xx is a failure as well.
        {"short text on 200", 200, "Bad Gateway", QStringLiteral("Bad Gateway")},
        {"short markup on 502", 502, "<h1>502</h1>", test::serverErrorMessage(502)},
        {"299 characters", 400, QByteArray(299, 'a'), QString(299, QLatin1Char('a'))},
        {"300 characters", 400, QByteArray(300, 'a'), test::serverErrorMessage(400)},
        {"long page on 200", 200, page, test::serverErrorMessage(200)},
        // Characters, not bytes, are counted.
        {"299 Persian letters", 500, QStringLiteral("خ").repeated(299).toUtf8(), QStringLiteral("خ").repeated(299)},
    };
    for (const auto& c : cases) {
        const auto e = thrown(decodeJsonAnswer, {c.status, "text/html", c.body});
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->statusCode(), c.status) << c.name;
        EXPECT_EQ(e->message(), c.message) << c.name;
    }
}

// A body that starts as JSON and breaks off is no message: on a success it is
// an answer that could not be read, on a refusal the status tells.
TEST(ApiDecodeTest, CutJsonNeverShowsItsBytes)
{
    // The bodies break off inside an object, an array or a text. The last two put a byte-order
    // mark or white space first, which must not hide that JSON begins there.
    const QByteArray bodies[] = {
        R"({"data":[{"id":1,"name":"a")",
        R"({"data":[1,2)",
        "[1,",
        R"("half a text)",
        "\xef\xbb\xbf  {\"a\":",
        "\n\t{",
    };
    for (const QByteArray& body : bodies) {
        // A plain-text label must not turn a fragment into a message, though all of them are far
        // shorter than 300 characters.
        for (const QByteArray& type : {kJsonType, QByteArray("text/plain")}) {
            SCOPED_TRACE(body.toStdString() + " " + type.toStdString());
            const auto ok = thrown(decodeJsonAnswer, {200, type, body});
            ASSERT_TRUE(ok);
            EXPECT_EQ(ok->message(), answer::unreadableMessage());
            EXPECT_EQ(ok->statusCode(), 200);
            EXPECT_TRUE(answer::isUnreadable(*ok));
            const auto file = thrown(decodeFileAnswer, {200, type, body});
            ASSERT_TRUE(file);
            EXPECT_EQ(file->message(), answer::unreadableMessage());
            // Both decoders must agree on a refusal too, where the same fragments give the status
            // message instead of the unreadable one.
            for (const auto& refused : {thrown(decodeJsonAnswer, {502, type, body}), thrown(decodeFileAnswer, {502, type, body})}) {
                ASSERT_TRUE(refused);
                EXPECT_EQ(refused->message(), test::serverErrorMessage(502));
            }
        }
    }
}

// Short bodies become the message only when a person can read them.
TEST(ApiDecodeTest, MarkupAndUnreadableBodiesGiveTheStatusMessage)
{
    // A missing text stands for the status message, which depends on the status of the inner loop
    // and so cannot be written into the table.
    struct Case { const char* name; QByteArray contentType; QByteArray body; std::optional<QString> text; };
    // E2 82 is the start of a three-byte sequence and C0 80 an overlong form, so both are invalid
    // UTF-8. EF BF BD is valid but encodes the replacement character itself, and is refused as
    // well. The NUL case passes its length, 3 + 1 + 7 = 11, because the literal would otherwise
    // end at the NUL. A lone < is not markup, and line breaks and tabs are allowed, unlike the
    // escape character.
    const Case cases[] = {
        {"HTML page", "text/html", "<html><body><h1>Welcome to nginx!</h1></body></html>", std::nullopt},
        {"doctype after white space", "text/html", "\r\n  <!DOCTYPE html><title>x</title>", std::nullopt},
        {"XML error", "application/xml", R"(<?xml version="1.0"?><Error>Denied</Error>)", std::nullopt},
        {"markup labelled as text", "text/plain", "Error: <b>quota</b> reached", std::nullopt},
        {"self-closing tag", "", "Line one<br/>line two", std::nullopt},
        {"bytes that are no UTF-8", "text/plain", "\xff\xfe\xfd", std::nullopt},
        {"sequence cut short", "text/plain", "Gateway \xe2\x82", std::nullopt},
        {"overlong NUL", "text/plain", "\xc0\x80", std::nullopt},
        {"replacement characters", "text/plain", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", std::nullopt},
        {"NUL inside", "text/plain", QByteArray("Bad\0Gateway", 11), std::nullopt},
        {"escape sequence", "text/plain", "\x1b[31mred", std::nullopt},
        {"Latin-1 byte in a UTF-8 answer", "text/plain; charset=utf-8", "caf\xe9", std::nullopt},
        // Still messages.
        {"plain text labelled as HTML", "text/html", "Service Unavailable", QStringLiteral("Service Unavailable")},
        {"a comparison", "text/plain", "limit: 3 < 5", QStringLiteral("limit: 3 < 5")},
        {"two lines", "text/plain", "first\r\nsecond\tend", QStringLiteral("first\r\nsecond\tend")},
        {"Persian", "text/plain", QStringLiteral("سرویس در دسترس نیست").toUtf8(), QStringLiteral("سرویس در دسترس نیست")},
        {"Latin-1 by its charset", "text/plain; charset=ISO-8859-1", "caf\xe9", QStringLiteral("caf\u00e9")},
    };
    for (const auto& c : cases) {
        for (const int status : {200, 502}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(status));
            const HttpAnswer answer{status, c.contentType, c.body};
            const QString expected = c.text.value_or(test::serverErrorMessage(status));
            const auto json = thrown(decodeJsonAnswer, answer);
            ASSERT_TRUE(json);
            EXPECT_EQ(json->message(), expected);
            const auto file = thrown(decodeFileAnswer, answer);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->message(), expected);
        }
    }
}

// Said in Persian as what it is, not as "server error (200)".
TEST(ApiDecodeTest, AnswerOverTheLimitSaysTheAnswerWasTooLarge)
{
    for (const int status : {200, 404, 503}) {
        SCOPED_TRACE(status);
        // Whatever part of the body had arrived and whatever type it claims.
        const HttpAnswer json{.status = status, .contentType = kJsonType, .body = R"({"data":1})", .overLimit = true};
        // With status 200 this would be returned as a document, and the answer above as a payload,
        // so overLimit has to be looked at before the type and the body.
        const HttpAnswer pdf{.status = status, .contentType = "application/pdf", .body = "%PDF", .overLimit = true};
        for (const HttpAnswer& answer : {json, pdf}) {
            const auto asJson = thrown(decodeJsonAnswer, answer);
            const auto asFile = thrown(decodeFileAnswer, answer);
            ASSERT_TRUE(asJson && asFile);
            // The literal pins the wording, while tooLargeMessage() in the next check ties the
            // file decoder to the shared text.
            EXPECT_EQ(asJson->message(), QStringLiteral("پاسخ سرور بیش از اندازه بزرگ بود و خوانده نشد."));
            EXPECT_EQ(asFile->message(), tooLargeMessage());
            EXPECT_EQ(asJson->statusCode(), status);
            EXPECT_EQ(asFile->statusCode(), status);
            EXPECT_FALSE(asFile->outcomeUnknown());
        }
    }
}

TEST(ApiDecodeTest, FileAnswersOfDocumentTypes)
{
    // Nine characters of text plus 00 and FF make 11, and the explicit length keeps the NUL in the
    // array. FF is not valid UTF-8, so a trip through text would change the bytes.
    const QByteArray bytes("%PDF-1.7\n\x00\xff", 11);
    for (const QByteArray type : {"application/pdf", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                                  "application/vnd.ms-excel", "application/octet-stream", "Application/PDF"})
        EXPECT_EQ(decodeFileAnswer({200, type, bytes}), bytes) << type.constData();
}

TEST(ApiDecodeTest, FileAnswerFailures)
{
    struct Case { const char* name; int status; QByteArray contentType; QByteArray body; QString message; };
    // A 200 is not enough for a file: JSON or a missing type still throws. A document type does
    // not help an error status either, so the short body of the 500 is read as text. One rule
    // differs from decodeJsonAnswer, which answers a list body with the status message.
    const Case cases[] = {
        {"200 with JSON message", 200, kJsonType, R"({"message":"گزارشی نیست"})", QStringLiteral("گزارشی نیست")},
        {"200 with JSON, no message", 200, kJsonType, R"({"data":[]})", test::serverErrorMessage(200)},
        {"200 without content type", 200, "", "", test::serverErrorMessage(200)},
        {"validation error", 422, kJsonType, R"({"errors":{"from":["تاریخ نامعتبر"]}})",
         QStringLiteral("تاریخ نامعتبر")},
        {"pdf type on an error status", 500, "application/pdf", "%PDF", QStringLiteral("%PDF")},
        {"plain text error", 403, "text/plain", "Forbidden", QStringLiteral("Forbidden")},
        {"299 characters of text", 403, "text/plain", QByteArray(299, 'b'), QString(299, QLatin1Char('b'))},
        {"300 characters of text", 403, "text/plain", QByteArray(300, 'b'), test::serverErrorMessage(403)},
        // Valid JSON that is not an object: its text is the message when short.
        {"list body", 400, kJsonType, "[1,2]", QStringLiteral("[1,2]")},
        {"empty body", 500, kJsonType, "", test::serverErrorMessage(500)},
    };
    for (const auto& c : cases) {
        const auto e = thrown(decodeFileAnswer, {c.status, c.contentType, c.body});
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->statusCode(), c.status) << c.name;
        EXPECT_EQ(e->message(), c.message) << c.name;
    }
}

TEST(ApiDecodeTest, DeeplyNestedBodiesAreNotPayloads)
{
    // nested(2) is [[]], well-formed at any depth, so a refusal can only be due to the depth.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_TRUE(decodeJsonAnswer({200, kJsonType, nested(500)}).is_array());

    // A million levels could exhaust the stack of code that recurses once per level. The test
    // fixes 500 as accepted and this as refused, not where between them the limit lies.
    const auto tooDeep = thrown(decodeJsonAnswer, {200, kJsonType, nested(1000000)});
    ASSERT_TRUE(tooDeep);
    EXPECT_EQ(tooDeep->message(), answer::unreadableMessage());
    // The message of an error body prints its first error item.
    const auto deepError =
        thrown(decodeJsonAnswer, {422, kJsonType, R"({"errors":{"a":[)" + nested(1000000) + "]}}"});
    ASSERT_TRUE(deepError);
    EXPECT_EQ(deepError->message(), test::serverErrorMessage(422));

    // Brackets inside texts are not nesting.
    const QByteArray text = R"({"a":"\")" + QByteArray(2000, '[') + R"("})";
    // The text starts with an escaped quote; a depth check that took it for the end of the text
    // would count 2000 levels. The value is that quote plus 2000 brackets, hence 2001.
    EXPECT_EQ(decodeJsonAnswer({200, kJsonType, text})["a"].get<std::string>().size(), 2001u);
}

TEST(ApiDecodeTest, HostileBodiesOnlyEverThrowApiException)
{
    // The bodies strain different steps: bytes that are no UTF-8, a lead byte C3 cut off by the
    // closing quote, nesting that is never closed, 5000 levels inside an error item, a number too
    // large for a double, and a byte-order mark.
    const QByteArray bodies[] = {
        QByteArray("\xff\xfe\x00{", 4),
        QByteArray(R"({"message":")") + char(0xC3) + R"("})",
        QByteArray(100000, '['),
        R"({"errors":{"a":[)" + QByteArray(5000, '[') + QByteArray(5000, ']') + "]}}",
        "1e999999",
        "\xef\xbb\xbf{\"a\":1}",
    };
    for (const QByteArray& body : bodies) {
        for (int status : {200, 404, 503}) {
            // Returning a payload and throwing ApiException are both accepted here; only another
            // exception type fails the test.
            try {
                decodeJsonAnswer({status, kJsonType, body});
            } catch (const ApiException&) {
            }
            try {
                // The charset contradicts the bytes. Read as UTF-16, the 15-byte message body even
                // ends in half a code unit.
                decodeFileAnswer({status, "text/html; charset=utf-16", body});
            } catch (const ApiException&) {
            }
        }
    }
    // A byte-order mark before JSON is not an error.
    EXPECT_EQ(decodeJsonAnswer({200, kJsonType, "\xef\xbb\xbf{\"a\":1}"}), (Json{{"a", 1}}));
}
