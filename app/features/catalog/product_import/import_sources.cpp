/*
 * Holds the fixed table of import sources and the strip that shows their buttons in one sideways
 * scrolling row. The strip sizes the row itself: a resize, an added button or a layout request
 * from the row leads to fitRow, which also tells the parent layout when the need for a scroll bar
 * changes. Focus events of the buttons come through the same event filter and scroll the focused
 * one into view.
 */
#include "features/catalog/product_import/import_sources.h"

#include "core/l10n/app_formatters.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace orvanta::catalog {

namespace {

// "e.g. <word> or <example>": the example is a link or a handle, kept in its order in the Persian line.
QString exampleHint(const QString& start, const QString& example)
{
    return start + AppFormatters::leftToRight(example);
}

} // namespace

// Built on the first call and kept from then on, hints included. The entries must stay in the
// order of the ImportSource values, because importSourceInfo uses the value as an index.
const QList<ImportSourceInfo>& importSources()
{
    static const QList<ImportSourceInfo> sources{
        {ImportSource::digikala, QStringLiteral("دیجی‌کالا"), QStringLiteral("storefront"),
         QStringLiteral("جستجو یا لینک / کد dkp"), exampleHint(QStringLiteral("مثلاً آیفون یا "), QStringLiteral("https://www.digikala.com/product/dkp-123")),
         true},
        {ImportSource::torob, QStringLiteral("ترب"), QStringLiteral("compare_arrows"), QStringLiteral("جستجو یا لینک ترب"),
         exampleHint(QStringLiteral("مثلاً ساعت یا "), QStringLiteral("torob.com/...")), true},
        {ImportSource::site, QStringLiteral("سایت"), QStringLiteral("language"), QStringLiteral("جستجوی محصول"),
         QStringLiteral("مثلاً پاوربانک"), true},
        {ImportSource::basalam, QStringLiteral("باسلام"), QStringLiteral("shopping_bag"), QStringLiteral("جستجو یا لینک باسلام"),
         exampleHint(QStringLiteral("مثلاً کیف یا "), QStringLiteral("https://basalam.com/v/product/123")), true},
        {ImportSource::instagram, QStringLiteral("اینستا"), QStringLiteral("photo_camera"),
         QStringLiteral("لینک پست یا @پیج / آدرس پیج"), QStringLiteral("مثلاً ") + AppFormatters::leftToRight(QStringLiteral("https://www.instagram.com/p/...")) + QStringLiteral(" یا ")
             + AppFormatters::handle(QStringLiteral("shopname")),
         true},
    };
    return sources;
}

const ImportSourceInfo& importSourceInfo(ImportSource source)
{
    return importSources().at(int(source));
}

ImportSourceStrip::ImportSourceStrip(QWidget* parent)
    : QScrollArea(parent)
    , m_row(new QWidget)
    , m_layout(new QHBoxLayout(m_row))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // This stretch stays the last item and takes the spare width, which holds the buttons at the
    // start of the line.
    m_layout->addStretch(1);
    // Sized here, never below what its sources ask for: the style's minimum
    // width of a button would squeeze their labels otherwise.
    setWidget(m_row);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The page's background shows through.
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_row->installEventFilter(this);
}

void ImportSourceStrip::addSource(QPushButton* button)
{
    // Inserts before the closing stretch: with only the stretch there, count is 1 and the first
    // button goes to index 0.
    m_layout->insertWidget(m_layout->count() - 1, button);
    button->installEventFilter(this);
    fitRow();
}

void ImportSourceStrip::showSource(QWidget* source)
{
    if (!source || !m_row->isAncestorOf(source))
        return;
    // The row's own position, not the bar's value: the bar runs the other
    // way in right to left (and QScrollArea's own ensure-visible misses there).
    const int shown = viewport()->width();
    // With 300 shown and the row at 0, a source at 350 that is 100 wide moves the row to 300 - 350
    // - 100 = -150. A source already whole in view leaves rowX as it was.
    const int left = source->mapTo(m_row, QPoint()).x();
    int rowX = m_row->x();
    if (left + rowX < 0)
        rowX = -left;
    else if (left + source->width() + rowX > shown)
        rowX = shown - left - source->width();
    QScrollBar* bar = horizontalScrollBar();
    // For a row of 500 in a view of 300 the bar's maximum is 200, so a row at -150 is value 150
    // left to right and 50 right to left.
    const int value = layoutDirection() == Qt::RightToLeft ? bar->maximum() + rowX : -rowX;
    bar->setValue(qBound(bar->minimum(), value, bar->maximum()));
}

bool ImportSourceStrip::overflows() const
{
    return m_row->sizeHint().width() > viewport()->width();
}

QSize ImportSourceStrip::sizeHint() const
{
    const QSize row = m_row->sizeHint();
    return {row.width(), row.height() + (overflows() ? horizontalScrollBar()->sizeHint().height() : 0)};
}

// No minimum width, so the window can become narrower than the row; the height still covers the
// row and its bar.
QSize ImportSourceStrip::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void ImportSourceStrip::fitRow()
{
    const QSize row = m_row->sizeHint();
    // A row asking for 400 becomes 600 in a view of 600 and stays 400 in a view of 300, where it
    // scrolls.
    m_row->resize(qMax(row.width(), viewport()->width()), row.height());
    // The bar below the row when it scrolls, out of the row's way.
    if (overflows() != m_overflowed) {
        // The height in sizeHint depends on the bar, so the parent layout has to ask again, but
        // only when the overflow starts or ends and not at each resize.
        m_overflowed = overflows();
        updateGeometry();
    }
}

void ImportSourceStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitRow();
}

bool ImportSourceStrip::eventFilter(QObject* watched, QEvent* event)
{
    // The row is not resizable by the scroll area, so a button whose size hint changes, say by a
    // new label, is picked up here.
    if (watched == m_row && event->type() == QEvent::LayoutRequest)
        fitRow();
    else if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        showSource(static_cast<QWidget*>(watched));
    return QScrollArea::eventFilter(watched, event);
}

} // namespace orvanta::catalog
