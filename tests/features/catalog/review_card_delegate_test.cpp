// The catalog review's card as painted: every run of text it draws lies
// inside the card's padding, whatever the card's width.
#include "core/catalog/digikala_import_client.h"
#include "core/catalog/import_fixture.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_context.h"
#include "features/catalog/product_import/review_card_delegate.h"

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Where each run of text is drawn, whatever clip it is drawn under: a run
// wider than its box would be cut at the box's edge on a screen.
struct DrawnRun
{
    QString text;
    qreal left;
    qreal right;
};

class TextRecorder final : public QPaintEngine
{
public:
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const qreal x = at.x() + painter()->transform().dx();
        runs.push_back({item.text(), x, x + item.width()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnRun> runs;
};

class RecordingDevice final : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<DrawnRun>& runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        }
        return 0;
    }

private:
    QSize m_size;
    mutable TextRecorder m_engine;
};

} // namespace

// A marketplace's description keeps its line breaks; the card shows it on
// its lines in right to left, none of them cut at the card's left edge.
TEST(ReviewCardDelegateTest, NoLineOfTheCardRunsPastItsPadding)
{
    AppAssets::loadFonts();
    QWidget view;
    AppContext::install(&view, new AppContext(&view));
    catalog::ReviewCardDelegate delegate(nullptr, &view);
    const ProductImportDraft draft = DigikalaImportClient::mapProductDetail(sampleProduct("digikala", "id", 3120041));
    ASSERT_TRUE(draft.description.contains(QLatin1Char('\n'))) << "a description written on several lines";
    const Json record{{"heading", "محصول ۱"},
                      {"source", draft.sourceLabel.toStdString()},
                      {"name", draft.name.toStdString()},
                      {"description", draft.description.trimmed().toStdString()},
                      {"price", "قیمت: ۱۲۵٬۰۰۰ تومان"}};
    RecordRowState state;
    state.rightToLeft = true;
    int cut = 0;
    for (int width = 300; width <= 720; ++width) {
        const int height = delegate.rowHeight(record, width);
        RecordingDevice device(QSize(width, height));
        QPainter painter(&device);
        painter.setLayoutDirection(Qt::RightToLeft);
        delegate.paintRow(&painter, QRect(0, 0, width, height), record, state, &view);
        painter.end();
        ASSERT_TRUE(std::any_of(device.runs().begin(), device.runs().end(),
                                [](const DrawnRun& run) { return run.text.contains(QStringLiteral("ضدضربه")); }))
            << "the description's last words are drawn at " << width;
        // The card's padding is 16 on each side.
        for (const DrawnRun& run : device.runs()) {
            if (run.left < 16 - 0.5 || run.right > width - 16 + 0.5) {
                ADD_FAILURE() << "at " << width << ": \"" << run.text.toStdString() << "\" from " << run.left << " to " << run.right;
                ++cut;
            }
        }
        if (cut > 5)
            break;
    }
}
