// Outside input of the product importer: a shop page through the page parser
// and the HTML text, and marketplace records through the three mappers.
// Nothing here may fail: every reader gives less data for input it does not
// understand, so any exception or crash is a finding.
//
// Input: the bytes are the page's text, and, when they parse as JSON, the
// record every mapper reads.
#include "core/catalog/basalam_import_client.h"
#include "core/catalog/digikala_import_client.h"
#include "core/catalog/html_text.h"
#include "core/catalog/site_product_parser.h"
#include "core/catalog/torob_import_client.h"
#include "core/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvanta;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    (void)stripHtml(text);
    if (const auto product = SiteJsonLdProductParser::parse(text))
        (void)SiteJsonLdProductParser::toDraft(*product, QStringLiteral("سایت"));
    (void)SiteJsonLdProductParser::shopfaDomPriceToman(text);
    (void)DigikalaImportClient::parseProductId(text);
    (void)TorobImportClient::parseProductKey(text);
    (void)TorobImportClient::normalizeImageUrl(text);
    (void)BasalamImportClient::parseProductId(text);

    if (const std::optional<Json> record = json::parse(bytes)) {
        (void)DigikalaImportClient::mapProductDetail(*record);
        (void)DigikalaImportClient::hitFromSearch(*record);
        (void)TorobImportClient::mapProductDetail(*record);
        (void)TorobImportClient::mapSearchHit(*record);
        (void)BasalamImportClient::mapProductDetail(*record);
        (void)BasalamImportClient::mapSearchHit(*record);
    }
    return 0;
}
