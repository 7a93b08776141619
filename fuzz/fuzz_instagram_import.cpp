// Outside input of the Instagram and shop-site importers: what a user pastes
// through the Instagram link parser, captions through the caption reader,
// post pages and profile data through the public-page reader, and shop
// records through the site mappers. A refusal (ProductImportException for
// input the importer turns down, ApiException for a backend answer of the
// wrong shape) is an answer; any other exception or a crash is a finding.
//
// Input: the bytes are the pasted text, the caption and the post page, and,
// when they parse as JSON, the record every reader takes.
#include "core/api/api_exception.h"
#include "core/catalog/instagram_caption_parser.h"
#include "core/catalog/instagram_import_client.h"
#include "core/catalog/instagram_native_import_client.h"
#include "core/catalog/instagram_url_parser.h"
#include "core/catalog/masterkala_import_client.h"
#include "core/catalog/product_import_exception.h"
#include "core/catalog/shopfa_import_client.h"
#include "core/catalog/woocommerce_import_client.h"
#include "core/json.h"

#include <cstddef>
#include <cstdint>

namespace {

template<typename Step>
void refusalIsAnAnswer(Step step)
{
    try {
        step();
    } catch (const orvanta::ProductImportException&) {
    } catch (const orvanta::ApiException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvanta;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    refusalIsAnAnswer([&] {
        const InstagramUrlParseResult parsed = InstagramUrlParser::parse(text);
        // A post's canonical address reads back as the same post.
        if (parsed.postUrl && InstagramUrlParser::parse(*parsed.postUrl) != parsed)
            __builtin_trap();
    });
    const InstagramCaptionParsed caption = InstagramCaptionParser::parse(text);
    if (caption.name.size() > InstagramCaptionParser::maxNameLength + 1 || (caption.price && *caption.price <= 0))
        __builtin_trap();
    refusalIsAnAnswer([&] { (void)InstagramNativeImportClient::readPostPage(text, QStringLiteral("https://www.instagram.com/p/x/")); });
    refusalIsAnAnswer([&] { (void)WooCommerceImportClient::normalizeBaseUrl(text); });
    (void)ShopfaImportClient::productIdFromLink(text);

    if (const std::optional<Json> record = json::parse(bytes)) {
        refusalIsAnAnswer([&] { (void)InstagramNativeImportClient::readProfile(*record); });
        refusalIsAnAnswer([&] { (void)InstagramImportClient::readPostsPage(*record); });
        (void)InstagramImportPost::fromJson(*record).title();
        (void)InstagramResolveResult::fromJson(*record);
        (void)InstagramImportBatchResult::fromJson(*record);
        (void)WooCommerceImportClient::mapSearchHit(*record);
        refusalIsAnAnswer([&] { (void)WooCommerceImportClient::mapProductDetail(*record); });
        (void)ShopfaImportClient::mapSearchHit(*record);
        (void)MasterkalaImportClient::mapSearchHit(*record);
    }
    return 0;
}
