// The import page's Instagram grid filled with a page's posts whose pictures
// are 1080 × 1350 JPEGs served locally, scrolled from top to bottom, with 30
// posts and with 300, in the same run:
// - ours: the heap the grid holds at its peak over the scroll, per tile the
//   screen shows;
// - baseline: the bytes of one decoded thumbnail (a tile's side squared, four
//   bytes a pixel).
// Budget: 4×, for 30 posts and for 300 alike: the grid keeps what the view
// needs, not what the page lists.
#include "core/catalog/import_http_client.h"
#include "core/catalog/import_remote_image.h"
#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_theme_apply.h"
#include "features/catalog/product_import/instagram_post_grid.h"
#include "memory_probe.h"
#include "shop_sites.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ORVANTA_BENCH_ASAN 1
#endif
#endif

using namespace orvanta::catalog;

namespace {

using namespace orvanta;

constexpr double kBudget = 4.0;

// The heap in use; under AddressSanitizer (whose allocator mallinfo does not
// see) its own count, so the check also runs in the sanitizer build.
long heapKb()
{
#ifdef ORVANTA_BENCH_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return bench::heapInUseKb();
#endif
}

QList<InstagramImportPost> postsOf(const QString& origin, int count, int run)
{
    QList<InstagramImportPost> posts;
    for (int i = 0; i < count; ++i) {
        InstagramImportPost post;
        post.id = QStringLiteral("%1-%2").arg(run).arg(i);
        // Thirty pictures, drawn and kept by the local server before anything is
        // measured (it runs in this process); an address of its own for each post.
        post.imageUrls << QStringLiteral("%1/media/Pic%2.jpg?post=%3-%4").arg(origin).arg(i % 30).arg(run).arg(i);
        posts << post;
    }
    return posts;
}

// Waits until every tile on screen has its picture (or its failure).
bool settle(ImportRemoteImage& images, const catalog::InstagramPostGrid& grid, const QList<InstagramImportPost>& posts,
            const QRect& visible)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool done = true;
        for (int i = 0; i < posts.size(); ++i) {
            if (grid.tileRect(i).intersects(visible) && images.state(posts.at(i).imageUrls.first()) == ImportRemoteImage::State::loading)
                done = false;
        }
        if (done)
            return true;
    }
    return false;
}

struct Outcome
{
    double perTileBytes = 0;
    double thumbBytes = 0;
    int visibleTiles = 0;
};

std::optional<Outcome> scrollThrough(QScrollArea& scroll, const QString& origin, int count, int run)
{
    // Each run on a client and a cache of its own, as each import page has.
    auto http = ImportHttpClient::create();
    auto images = std::make_unique<ImportRemoteImage>(http, catalog::InstagramPostGrid::keptPictures);
    auto* grid = new catalog::InstagramPostGrid(images.get());
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(grid);
    layout->addStretch(1);
    scroll.setWidget(column);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const long before = heapKb();
    const QList<InstagramImportPost> posts = postsOf(origin, count, run);
    grid->setPosts(posts);
    QCoreApplication::processEvents();
    long peak = before;
    int visibleTiles = 0;
    QScrollBar* bar = scroll.verticalScrollBar();
    for (int y = 0;; y += scroll.viewport()->height() / 2) {
        bar->setValue(y);
        QCoreApplication::processEvents();
        const QRect visible(grid->mapFrom(scroll.viewport(), QPoint(0, 0)), scroll.viewport()->size());
        if (!settle(*images, *grid, posts, visible))
            return std::nullopt;
        grid->repaint();
        int shown = 0;
        for (int i = 0; i < posts.size(); ++i)
            shown += grid->tileRect(i).intersects(visible) ? 1 : 0;
        visibleTiles = std::max(visibleTiles, shown);
        peak = std::max(peak, heapKb());
        if (bar->value() >= bar->maximum())
            break;
    }
    const double side = grid->tileRect(0).width() * grid->devicePixelRatioF();
    Outcome outcome;
    outcome.visibleTiles = visibleTiles;
    outcome.thumbBytes = side * side * 4;
    outcome.perTileBytes = double(peak - before) * 1024 / std::max(1, visibleTiles);
    scroll.takeWidget()->deleteLater();
    QCoreApplication::processEvents();
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    devserver::DevServer web(devserver::DevServer::Options{.seed = false});
    devserver::sites::registerInstagramWeb(web);
    if (web.start() <= 0) {
        std::fprintf(stderr, "instagram_grid_bench: the local pages did not start\n");
        return 1;
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(web.port());

    QWidget window;
    auto* context = new AppContext(&window);
    AppContext::install(&window, context);
    applyTheme(AppTheme::light(), app);
    context->setTheme(AppTheme::light());
    window.setLayoutDirection(Qt::RightToLeft);
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    window.resize(640, 900);
    window.show();
    QCoreApplication::processEvents();

    // The pictures drawn once by the local server before anything is measured.
    (void)scrollThrough(*scroll, origin, 30, 0);
    int failures = 0;
    for (const int count : {30, 300}) {
        const std::optional<Outcome> outcome = scrollThrough(*scroll, origin, count, count);
        if (!outcome) {
            std::fprintf(stderr, "instagram_grid_bench: the pictures of %d posts did not load\n", count);
            return 1;
        }
        const double ratio = outcome->perTileBytes / outcome->thumbBytes;
        std::printf("ratio grid of %d posts, peak heap per tile shown (%d shown) / one decoded thumbnail = %.2f (budget %.2f)\n", count,
                    outcome->visibleTiles, ratio, kBudget);
        failures += ratio > kBudget ? 1 : 0;
    }
    return failures == 0 ? 0 : 2;
}
