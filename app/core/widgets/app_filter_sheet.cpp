/*
 * Builds filter sheets and shows them in the shape that suits the window. showAppFilterSheet()
 * runs the caller's builder, wraps the result in a titled frame with a scroll area, and waits on a
 * bottom sheet or a dialog. showPickOneFilter() sits on top of it: it supplies a builder that
 * makes chips and a clear button, both ending in one step that closes the sheet and passes the
 * choice on.
 */
#include "core/widgets/app_filter_sheet.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Asks for the height of its content (a plain QScrollArea caps its hint at a
// few lines), so the sheet is as tall as the filters and scrolls beyond that.
class FitScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // The height is measured at the viewport's present width, because wrapping rows of chips grow
    // taller as they narrow; before the viewport has a width, the content's own hint stands in. If
    // the content needs 210 px at that width and there is no frame, the hint is 210 px high.
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {content->sizeHint().width() + frame, height + frame};
    }

    // A zero minimum lets the layout shrink the area below its content, which is when it scrolls.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

AppFilterSheetContent::AppFilterSheetContent(const QString& title, QWidget* filters, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_close(new QToolButton(this))
    , m_scroll(new FitScrollArea(this))
{
    setObjectName(QStringLiteral("appFilterSheet"));
    setWindowTitle(title);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setWordWrap(true);
    m_title->setProperty("textStyle", QStringLiteral("titleMedium"));

    m_close->setObjectName(QStringLiteral("filterSheetClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(AppAssets::icon(QStringLiteral("close")));
    m_close->setIconSize(QSize(24, 24));
    if (m_close->icon().isNull())
        m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("بستن"));
    connect(m_close, &QToolButton::clicked, this, [this] { closeSheet(this); });

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so its rows wrap; with the horizontal bar off,
    // anything wider would be cut.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The scroll area takes ownership of the filters here. With none given it stays empty and
    // sizeHint() falls back to the base class.
    if (filters)
        m_scroll->setWidget(filters);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(12);
    layout->addWidget(m_scroll, 1);
}

QCoro::Task<> showAppFilterSheet(QWidget* context, QString title, std::function<QWidget*()> buildContent)
{
    // The builder runs before the sheet opens, so the filters exist when its size is worked out.
    // An empty builder gives a sheet with only the header.
    auto* content = new AppFilterSheetContent(title, buildContent ? buildContent() : nullptr);
    if (AppBreakpoints::isCompact(context)) {
        BottomSheet::Options options;
        options.maxHeightFactor = 0.78;
        options.dragHandle = true;
        co_await showBottomSheet(context, content, options);
    } else {
        co_await showSheetDialog(context, content, QSize(420, 560), SheetDialog::Sizing::Fit);
    }
}

QCoro::Task<> showPickOneFilter(QWidget* context, PickOneFilter filter, std::function<void(std::optional<QString>)> choose)
{
    // The page can be destroyed while the sheet is open, so the choice is passed on only if this
    // pointer is still set.
    const QPointer<QWidget> alive(context);
    // References suffice because filter and choose stay in this coroutine's frame until the
    // awaited sheet has ended. The pick lambda below copies choose instead, as the button
    // connections keep it.
    auto build = [alive, &filter, &choose]() -> QWidget* {
        auto* filters = new QWidget;
        filters->setObjectName(filter.name);
        auto* layout = new QVBoxLayout(filters);
        layout->setContentsMargins(0, 0, 0, 0);
        // Closes the sheet, then chooses: the choice may reload the page under it.
        auto pick = [alive, filters, choose](std::optional<QString> value) {
            closeSheet(filters, true);
            if (alive)
                choose(std::move(value));
        };
        QList<QWidget*> chips;
        for (const PickOneFilter::Option& option : filter.options) {
            // Two empty optionals compare equal, so the option without a value is the selected one
            // while no filter is set.
            QPushButton* chip = ui::choiceChip(option.label, option.value == filter.current);
            chip->setObjectName(filter.chipPrefix + option.value.value_or(QStringLiteral("all")));
            // The value is copied into the handler, since the loop's reference does not outlast
            // its iteration.
            QObject::connect(chip, &QPushButton::clicked, filters, [pick, value = option.value] { pick(value); });
            chips.append(chip);
        }
        layout->addWidget(new AppFilterSection(filter.sectionTitle, chips));
        // Clearing passes on an empty optional, the same as the option without a value, so it is
        // offered only while there is something to clear.
        if (filter.current) {
            QPushButton* clear = ui::button(QStringLiteral("پاک کردن فیلترها"), ui::ButtonKind::text, QStringLiteral("filter_alt_off"), filters);
            clear->setObjectName(filter.clearName);
            QObject::connect(clear, &QPushButton::clicked, filters, [pick] { pick(std::nullopt); });
            layout->addWidget(clear, 0, Qt::AlignLeading);
        }
        return filters;
    };
    co_await showAppFilterSheet(context, filter.title, build);
}

AppFilterSection::AppFilterSection(const QString& title, const QList<QWidget*>& controls, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setProperty("textStyle", QStringLiteral("titleSmall"));
    m_title->setProperty("muted", true);

    // The wrapping layout gets a widget of its own, which keeps the title on a separate line above
    // the controls.
    auto* controlsBox = new QWidget(this);
    auto* flow = new FlowLayout(controlsBox, 8, 8);
    for (QWidget* control : controls)
        flow->addWidget(control);

    auto* layout = new QVBoxLayout(this);
    // The bottom margin sets a section apart from whatever follows it, such as the next section or
    // the clear button.
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    layout->addWidget(controlsBox);
}

} // namespace orvanta
