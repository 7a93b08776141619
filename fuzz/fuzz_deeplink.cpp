// Links come from outside the program: whatever the bytes, reading them must
// neither crash nor hang.
#include "core/deeplink/deep_link_coordinator.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // As the engine hands it over, and leniently read so that odd components
    // reach the parser too.
    (void)orvanta::DeepLinkCoordinator::parseRoute(text);
    if (const auto action = orvanta::DeepLinkCoordinator::parseUri(QUrl(text)))
        (void)action->toString();
    return 0;
}
