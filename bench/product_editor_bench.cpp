// The product editor, against bare Qt in the same run:
// - a keystroke in an attribute name of a new variable product, which renames
//   every combination (10 and 100), against building as many bare rows of
//   three QLineEdits; compared per combination. Budget: 5x at both sizes.
// - preparing a 12-megapixel photo for upload (ImageOptimizer) against a bare
//   decode, scale to 1600 and JPEG encode of it. Budget: 1.3x.
#include "core/widgets/app_context.h"
#include "core/media/image_optimizer.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/navigator.h"
#include "features/catalog/product_form_page.h"
#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

using namespace orvanta::catalog;

namespace {

using namespace orvanta;

// The budgets are printed beside the measured ratios in main and do not affect the exit code.
constexpr double kRowBudget = 5.0;
constexpr double kPhotoBudget = 1.3;

// main fills these three before the benchmarks run. The two pointers own nothing: window points at
// main's root widget on the stack, and the one editor is shared by both sizes and all repetitions.
QWidget* window = nullptr;
ProductFormPage* editor = nullptr;
QByteArray photo;

// Finds fields by object name. An index past the last match gives a null pointer, so the attribute
// rows must exist first.
QLineEdit* nthField(const char* name, int index)
{
    return editor->findChildren<QLineEdit*>(QString::fromLatin1(name)).value(index);
}

// Comma-separated option text: values(3) gives "v0,v1,v2".
QString values(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("v%1").arg(i);
    return list.join(QLatin1Char(','));
}

// The matrix is n combinations: one attribute of n values (10), or two of 10 (100).
void prepare(int combinations)
{
    // The editor keeps its rows from one run to the next, so rows are added only until there are
    // two fields named attributeName.
    editor->setType(QStringLiteral("variable"));
    while (editor->findChildren<QLineEdit*>(QStringLiteral("attributeName")).size() < 2)
        editor->addAttributeRow();
    nthField("attributeName", 0)->setText(QStringLiteral("A"));
    nthField("attributeOptions", 0)->setText(values(10));
    nthField("attributeName", 1)->setText(QStringLiteral("B"));
    // For 100 the second attribute also gets ten values, 10 x 10 = 100. For 10 its options are
    // cleared, which also undoes an earlier run of 100.
    nthField("attributeOptions", 1)->setText(combinations >= 100 ? values(10) : QString());
    // Lets work queued by these edits finish before the timed loop starts.
    QCoreApplication::processEvents();
}

void keystrokeRebuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    prepare(n);
    // Looked up once outside the loop so that the search is not timed.
    QLineEdit* name = nthField("attributeName", 0);
    bool flip = false;
    for (auto _ : state) {
        // setText signals a change only when the text differs, so the name alternates. prepare
        // left "A", hence the first round sets "AB".
        name->setText(flip ? QStringLiteral("A") : QStringLiteral("AB"));
        flip = !flip;
        // Posted layout and paint work belongs to the cost of a keystroke, and bareRows counts it
        // in the same way.
        QCoreApplication::processEvents();
    }
    // Without this check, an editor that built too few combinations would look fast.
    if (editor->createVariantLabels().size() != n)
        state.SkipWithError("the matrix has the wrong size");
    state.SetItemsProcessed(state.iterations() * n);
}
// The Arg values become the "/10" and "/100" in the names that main looks up.
BENCHMARK(keystrokeRebuild)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void bareRows(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto* box = new QWidget(window);
        auto* column = new QVBoxLayout(box);
        for (int i = 0; i < n; ++i) {
            auto* row = new QHBoxLayout;
            for (int j = 0; j < 3; ++j)
                row->addWidget(new QLineEdit(QStringLiteral("0"), box));
            // The row layout is made without a parent and gets one here, so deleting box frees the
            // layouts along with the fields.
            column->addLayout(row);
        }
        // A child added to a window already on show stays hidden until shown, and hidden rows
        // would skip the painting.
        box->show();
        QCoreApplication::processEvents();
        // Teardown is timed as well, and it keeps rows from piling up in the window between
        // iterations.
        delete box;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(bareRows)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void optimizePhoto(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOptimizer::optimize(photo));
}
BENCHMARK(optimizePhoto)->Unit(benchmark::kMillisecond)->Repetitions(5);

void bareDecodeScaleEncode(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage image = QImage::fromData(photo);
        // Keeping the aspect ratio turns 4000x3000 into 1600x1200.
        const QImage scaled = image.scaled(1600, 1600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // Uses the optimizer's own default quality, so that the encoder setting does not skew the
        // ratio.
        scaled.save(&buffer, "JPEG", ImageOptimizer::defaultQuality);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(bareDecodeScaleEncode)->Unit(benchmark::kMillisecond)->Repetitions(5);

QByteArray makePhoto()
{
    // 4000 x 3000 is the 12 megapixels. The shapes come from fixed arithmetic, so each run gets
    // the same picture: ellipse 5 is centred at 4885 % 4000 = 885 and 3065 % 3000 = 65.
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
    // Painting must be finished before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin when constructed, so this must come first. A platform
    // already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt has already taken out its own arguments and this call removes the benchmark flags, so
    // whatever is left is unknown and ends the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AppAssets::loadFonts();
    photo = makePhoto();

    // Declared before root, so these outlive the widgets root owns: locals are destroyed in
    // reverse order.
    MemoryPrefs prefs;
    MemorySecretStore secrets;
    SessionState session(prefs, secrets);
    QWidget root;
    window = &root;
    auto* context = new AppContext(&root);
    AppContext::install(&root, context);
    applyTheme(AppTheme::light(), app);
    context->setTheme(AppTheme::light());
    root.setLayoutDirection(Qt::RightToLeft);
    auto* navigator = new Navigator(&root);
    context->setNavigator(navigator);
    auto* layout = new QHBoxLayout(&root);
    layout->addWidget(navigator);
    editor = new ProductFormPage(session);
    navigator->setRoot(editor);
    root.resize(1280, 900);
    root.show();
    QCoreApplication::processEvents();

    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A negative ratio means there is nothing to compare, and its line is left out.
    for (const char* size : {"10", "100"}) {
        const double ratio = reporter.ratio(std::string("keystrokeRebuild/") + size, std::string("bareRows/") + size);
        if (ratio >= 0)
            std::printf("ratio keystroke rebuild / bare rows, %s combinations = %.2f (budget %.2f)\n", size, ratio, kRowBudget);
    }
    if (const double ratio = reporter.ratio("optimizePhoto", "bareDecodeScaleEncode"); ratio >= 0)
        std::printf("ratio photo preparation / bare decode, scale and encode = %.2f (budget %.2f)\n", ratio, kPhotoBudget);
    return 0;
}
