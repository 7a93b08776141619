/*
 * Sends GET requests to shop sites and turns every bad outcome into a ProductImportException with
 * a text for the user. The public request methods are thin: each copies the SiteRequest into a
 * free coroutine, which awaits `get`, checks the status with throwIfBad and only then decodes the
 * body. The copies let a request finish after the object that began it is gone.
 */
#include "core/catalog/site_request.h"

#include "core/catalog/marketplace_request.h"
#include "core/catalog/product_import_exception.h"

namespace orvanta {

namespace {

QCoro::Task<ImportHttpResponse> sendSiteGet(SiteRequest request, QUrl url, ImportHeaders headers)
{
    try {
        // The await has to stay inside the try block: returning the task unawaited would let its
        // ImportHttpError pass this handler.
        co_return co_await request.http->get(url, headers, request.limit);
    } catch (const ImportHttpError& e) {
        // A body past the limit is an answer that cannot be read, not a lost connection.
        throw ProductImportException(e.kind() == ImportHttpError::Kind::tooLarge ? SiteRequest::unreadableText()
                                                                                  : SiteRequest::connectionText());
    }
}

// The request is taken by value, so it lives in the coroutine's frame until the answer has been
// read.
QCoro::Task<Json> getSiteJson(SiteRequest request, QUrl url, ImportHeaders headers, QString notFound)
{
    const ImportHttpResponse response = co_await request.get(url, std::move(headers));
    // The status is judged before the body, so a 404 whose body is an HTML page gives the
    // not-found text and not the unreadable one.
    SiteRequest::throwIfBad(response, notFound);
    std::optional<Json> value = SiteRequest::readJson(response.body);
    if (!value)
        throw ProductImportException(SiteRequest::unreadableText());
    co_return std::move(*value);
}

QCoro::Task<QString> getSiteText(SiteRequest request, QUrl url, ImportHeaders headers, QString notFound)
{
    const ImportHttpResponse response = co_await request.get(url, std::move(headers));
    SiteRequest::throwIfBad(response, notFound);
    std::optional<QString> text = strictUtf8(response.body);
    // A page in another charset is reported like any unreadable answer.
    if (!text)
        throw ProductImportException(SiteRequest::unreadableText());
    co_return std::move(*text);
}

} // namespace

ImportHeaders SiteRequest::browserHeaders(const QByteArray& accept)
{
    return {{"Accept", accept},
            {"Accept-Language", "fa-IR,fa;q=0.9"},
            {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/122.0.0.0 Safari/537.36"}};
}

QString SiteRequest::connectionText()
{
    return QStringLiteral("اتصال به فروشگاه برقرار نشد. آدرس و دسترسی شبکه را بررسی کنید.");
}

QString SiteRequest::unreadableText()
{
    return QStringLiteral("پاسخ سایت قابل خواندن نبود.");
}

QString SiteRequest::invalidSearchText()
{
    return QStringLiteral("پاسخ جستجوی سایت نامعتبر بود.");
}

QString SiteRequest::notFoundText()
{
    return QStringLiteral("محصول در این سایت پیدا نشد.");
}

QCoro::Task<ImportHttpResponse> SiteRequest::get(QUrl url, ImportHeaders headers) const
{
    return sendSiteGet(*this, std::move(url), std::move(headers));
}

// Any status outside 200 to 299 throws, a redirect that reaches this point included. A 503, for
// example, ends up as "(503)" in the general text.
void SiteRequest::throwIfBad(const ImportHttpResponse& response, const QString& notFound)
{
    if (response.status >= 200 && response.status <= 299)
        return;
    if (response.status == 404)
        throw ProductImportException(notFound);
    if (response.status == 429)
        throw ProductImportException(QStringLiteral("فروشگاه موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید."));
    throw ProductImportException(QStringLiteral("دریافت اطلاعات از سایت ناموفق بود (%1).").arg(response.status));
}

// Invalid UTF-8 is rejected before parsing, so broken text cannot enter a draft. The result is
// empty on failure, and getSiteJson turns that into an exception.
std::optional<Json> SiteRequest::readJson(const QByteArray& body)
{
    if (!strictUtf8(body))
        return std::nullopt;
    return json::parse(body);
}

// Not a coroutine itself: `*this` is copied during the call, and nothing refers to this object
// afterwards.
QCoro::Task<Json> SiteRequest::getJson(QUrl url, ImportHeaders headers, QString notFound) const
{
    return getSiteJson(*this, std::move(url), std::move(headers), std::move(notFound));
}

QCoro::Task<QString> SiteRequest::getText(QUrl url, ImportHeaders headers, QString notFound) const
{
    return getSiteText(*this, std::move(url), std::move(headers), std::move(notFound));
}

// The id "a/b?c" becomes "a%2Fb%3Fc". Encoding leaves ASCII only, so reading it as Latin-1 loses
// nothing.
QString siteSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace orvanta
