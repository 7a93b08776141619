// A 4000×3000 JPEG picked for a channel post, against one bare read of it, in
// the same run:
// - ours: the composer's read of the file (decoded once no larger than it is
//   shown), handed to the form and the preview, both laid out and painted;
// - baseline: one QImageReader read of the same file scaled to the size the
//   composer draws it at, nothing shown.
// Budget: 2x.
#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/cover_image_view.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_post_preview.h"
#include "features/channels/picked_photo.h"
#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace orvanta::channels;

namespace {

using namespace orvanta;

constexpr double kBudget = 2.0;

QString photoPath;
QWidget* root = nullptr;
ChannelPostForm* form = nullptr;
ChannelPostPreview* preview = nullptr;

// A camera-sized photo with detail in it, so the JPEG is not trivially small.
bool writePhoto(const QString& path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(0x0f, 0x76, 0x6e));
    gradient.setColorAt(1, QColor(0xf5, 0x9e, 0x0b));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 160, 220));
        painter.drawEllipse(QPoint((i * 977) % 4000, (i * 613) % 3000), 40 + i % 90, 30 + i % 70);
    }
    painter.end();
    return image.save(path, "JPEG", 88);
}

void pickedInFormAndPreview(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<PickedPhoto> photo = PickedPhoto::read(photoPath);
        if (!photo) {
            state.SkipWithError("the photo could not be read");
            return;
        }
        form->photo->setImage(photo->image);
        preview->setImage(photo->image, std::nullopt);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(root->grab());
    }
}
BENCHMARK(pickedInFormAndPreview)->Unit(benchmark::kMillisecond)->Repetitions(5);

void bareScaledRead(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(photoPath);
        reader.setScaledSize(PickedPhoto::decodeSize(reader.size(), PickedPhoto::displayBound));
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(bareScaledRead)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AppAssets::loadFonts();

    QTemporaryDir dir;
    photoPath = dir.filePath(QStringLiteral("photo.jpg"));
    if (!dir.isValid() || !writePhoto(photoPath)) {
        std::fprintf(stderr, "photo_pick_bench: could not write the photo\n");
        return 1;
    }

    QWidget window;
    root = &window;
    auto* context = new AppContext(&window);
    AppContext::install(&window, context);
    applyTheme(AppTheme::light(), app);
    context->setTheme(AppTheme::light());
    window.setLayoutDirection(Qt::RightToLeft);
    auto* row = new QHBoxLayout(&window);
    form = new ChannelPostForm;
    preview = new ChannelPostPreview;
    row->addWidget(form, 1);
    row->addWidget(preview, 1);
    window.resize(1280, 900);
    window.show();
    QCoreApplication::processEvents();

    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const double ratio = reporter.ratio("pickedInFormAndPreview", "bareScaledRead"); ratio >= 0)
        std::printf("ratio picked photo in form and preview / bare scaled read = %.2f (budget %.2f)\n", ratio, kBudget);
    return 0;
}
