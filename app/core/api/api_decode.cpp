#include "core/api/api_decode.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

namespace orvanta {

namespace {

// A body text this long or longer is a page, not a message.
constexpr qsizetype kMessageTextLimit = 300;

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The charset parameter of a Content-Type, lower case; empty when none is named.
QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value.toLower();
    }
    return {};
}

// The body as UTF-8. JSON is UTF-8 unless the answer names another charset;
// UTF-8 bodies are passed through untouched so the parser reads them directly.
QByteArray utf8Body(const HttpAnswer& answer)
{
    const QByteArray charset = charsetOf(answer.contentType);
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return answer.body;
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return answer.body;
    const QString text = decoder.decode(answer.body);
    return text.toUtf8();
}

// Copying and printing a Json value recurse, so a hostile body nested deep
// enough would overflow the stack here or in any caller; no real answer comes close.
constexpr int kMaxNesting = 512;

bool nestsTooDeep(const QByteArray& utf8)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = utf8.constData(), *end = p + utf8.size(); p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Nesting beyond kMaxNesting counts as not JSON.
std::optional<Json> parseJson(const QByteArray& utf8)
{
    if (nestsTooDeep(utf8))
        return std::nullopt;
    Json payload = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, /*allow_exceptions=*/false);
    if (payload.is_discarded())
        return std::nullopt;
    return payload;
}

// Dart-like text form of a value inside an error list.
QString textForm(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("null");
    return json::text(value);
}

// The message of an error payload: "message" when it is a text, overridden by
// the first item of the first field of a non-empty "errors" object.
QString messageOf(const Json& payload, int status)
{
    QString message = defaultErrorMessage(status);
    if (!payload.is_object())
        return message;
    const auto text = payload.find("message");
    if (text != payload.end() && text->is_string())
        message = QString::fromStdString(text->get_ref<const std::string&>());
    const auto errors = payload.find("errors");
    if (errors != payload.end() && errors->is_object() && !errors->empty()) {
        const Json& first = errors->begin().value();
        if (first.is_array() && !first.empty())
            message = textForm(first.front());
    }
    return message;
}

// Each field of a non-empty "errors" object with the first text of its list.
QList<ApiException::FieldError> fieldErrorsOf(const Json& payload)
{
    QList<ApiException::FieldError> errors;
    if (!payload.is_object())
        return errors;
    const auto found = payload.find("errors");
    if (found == payload.end() || !found->is_object())
        return errors;
    for (const auto& [key, reasons] : found->items()) {
        if (reasons.is_array() && !reasons.empty())
            errors.append({QString::fromStdString(key), textForm(reasons.front())});
        else if (reasons.is_string())
            errors.append({QString::fromStdString(key), textForm(reasons)});
    }
    return errors;
}

[[noreturn]] void throwRefusal(const Json& payload, int status)
{
    ApiException refusal(messageOf(payload, status), status);
    refusal.setFieldErrors(fieldErrorsOf(payload));
    throw refusal;
}

// A page of a proxy or a server (HTML, XML), not words written for the user.
// Judged by the text: proxies label plain "Bad Gateway" as text/html too.
bool looksLikeMarkup(QStringView text)
{
    return text.trimmed().startsWith(u'<') || text.contains(u"</") || text.contains(u"/>");
}

// Text a person can read: no replacement character (the body had bytes that
// are no text) and no control character but line breaks and tabs.
bool isReadable(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || u == 0x7F)
            return false;
    }
    return true;
}

// The start of a JSON value (after white space and a byte-order mark): a body
// that begins so but does not parse was cut off or broken on the way, and
// its bytes are no message for a person.
bool startsLikeJson(const QByteArray& utf8)
{
    QByteArrayView text(utf8);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    text = text.trimmed();
    return !text.isEmpty() && (text.front() == '{' || text.front() == '[' || text.front() == '"');
}

// The body text itself when it is a short readable message, else the default.
QString shortTextOrDefault(const QByteArray& utf8, int status)
{
    // Every three bytes give at least one character: a long body needs no conversion.
    if (!utf8.isEmpty() && utf8.size() < kMessageTextLimit * 3) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(utf8);
        if (!decoder.hasError() && !text.isEmpty() && text.size() < kMessageTextLimit && isReadable(text)
            && !looksLikeMarkup(text))
            return text;
    }
    return defaultErrorMessage(status);
}

bool isFileContentType(const QByteArray& contentType)
{
    const QByteArray type = contentType.toLower();
    for (const char* marker : {"pdf", "spreadsheet", "excel", "octet-stream"}) {
        if (type.contains(marker))
            return true;
    }
    return false;
}

} // namespace

QString defaultErrorMessage(int status)
{
    return QStringLiteral("خطای سرور (") + QString::number(status) + QLatin1Char(')');
}

QString tooLargeMessage()
{
    return QStringLiteral("پاسخ سرور بیش از اندازه بزرگ بود و خوانده نشد.");
}

Json decodeJsonAnswer(const HttpAnswer& answer)
{
    if (answer.overLimit)
        throw ApiException(tooLargeMessage(), answer.status);
    const QByteArray utf8 = utf8Body(answer);
    if (utf8.isEmpty()) {
        if (isSuccess(answer.status))
            return Json();
        throw ApiException(defaultErrorMessage(answer.status), answer.status);
    }
    std::optional<Json> payload = parseJson(utf8);
    if (!payload) {
        // A success whose JSON cannot be read is an unreadable answer, never its raw bytes.
        if (startsLikeJson(utf8))
            throw ApiException(isSuccess(answer.status) ? answer::unreadableMessage() : defaultErrorMessage(answer.status),
                               answer.status);
        throw ApiException(shortTextOrDefault(utf8, answer.status), answer.status);
    }
    if (isSuccess(answer.status))
        return std::move(*payload);
    throwRefusal(*payload, answer.status);
}

QByteArray decodeFileAnswer(const HttpAnswer& answer)
{
    if (answer.overLimit)
        throw ApiException(tooLargeMessage(), answer.status);
    if (isSuccess(answer.status) && isFileContentType(answer.contentType))
        return answer.body;
    const QByteArray utf8 = utf8Body(answer);
    const std::optional<Json> payload = utf8.isEmpty() ? std::nullopt : parseJson(utf8);
    if (payload && payload->is_object())
        throwRefusal(*payload, answer.status);
    if (!payload && startsLikeJson(utf8))
        throw ApiException(isSuccess(answer.status) ? answer::unreadableMessage() : defaultErrorMessage(answer.status),
                           answer.status);
    throw ApiException(shortTextOrDefault(utf8, answer.status), answer.status);
}

} // namespace orvanta
