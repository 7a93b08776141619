#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvanta {

class ApiClient;

// Attaches images to a product the backend stores: prepared bytes hash
// first (the bytes go up only when the backend does not know the digest),
// remote addresses at most 6, one after another in the addresses' order.
class ImportImageUploader final
{
public:
    static constexpr int maxRemote = 6;

    // The image record; ApiException when the backend refuses (a digest
    // refusal other than 404 sends nothing) or the upload's answer has no
    // "data" object.
    static QCoro::Task<Json> attachOptimizedJpeg(ApiClient& api, QString filename, QByteArray bytes, qint64 productId);

    struct Callbacks
    {
        std::function<void(int done, int total)> onProgress;
        std::function<void(const Json& image)> onAttached;
    };
    // The number attached; a failing address only counts as not attached.
    QCoro::Task<int> attachRemoteUrls(ApiClient& api, qint64 productId, QStringList urls, Callbacks callbacks = {});

    // The addresses attachRemoteUrls would send, in order, before the cap:
    // absolute http and https ones ("//" taken as https). A relative address
    // is the source's to resolve (it alone knows its page), so none is sent.
    static QStringList usableUrls(const QStringList& urls);
    // The uploader's own check: "//" made https, only http and https kept.
    static std::optional<QString> httpsOnly(const QString& text);
};

} // namespace orvanta
