/*
 * Loads one briefing by its id and shows it inside a form sheet as a loading, error, empty or full
 * page. The constructor ties the page state's change signal to rebuild() and then starts fetch(),
 * which stores the parsed record in m_briefing. From there rebuild() is the one place that turns
 * state and record into widgets: it empties the stack and puts a single new page in it.
 * buildBody() lays out the full page from what the briefing model reads out of the record, using
 * the small card builders at the top.
 */
#include "features/dashboard/briefing_sheet.h"

#include "core/page/page_state.h"
#include "features/dashboard/fa_text.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/ui.h"
#include "features/dashboard/briefing_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta::dashboard {

namespace {

// Starts from the bodyMedium label's own font and changes just weight and size, so the family
// stays that of the theme. The size is in pixels and replaces the one the text style brought.
QLabel* bold(const QString& text, int pixelSize, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::bodyMedium, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// The Ignored policy lets the layout make the label narrower than its text; without it a long
// figure would widen its whole grid column. The same label is returned so that calls can be
// nested.
QLabel* elided(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    // One line, cut at the card's edge, never wrapped under itself.
    label->setWordWrap(false);
    return label;
}

QWidget* metricCard(const briefing::Metric& metric, QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The metric's key makes the name distinct for each key. It also ends up in the style selector
    // below, so it has to consist of characters that a style sheet id accepts.
    card->setObjectName(QStringLiteral("briefingMetric_") + metric.key);
    const AppColors& colors = AppContext::of(parent).colors();
    // The rule is bound to the object name because QLabel derives from QFrame: a plain QFrame rule
    // would draw a border around the labels inside the card too.
    card->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:10px;}")
                            .arg(card->objectName(), colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* icon = new QLabel(card);
    icon->setPixmap(AppAssets::icon(metric.icon, AppAssets::IconStyle::Outlined, metric.color).pixmap(14, 14));
    line->addWidget(icon);
    QLabel* label = elided(ui::mutedLabel(metric.label, ui::TextStyle::labelSmall, card));
    // The stretch hands the label the width the icon leaves over. It is needed because an Ignored
    // label makes no claim on width by its own hint.
    line->addWidget(label, 1);
    column->addLayout(line);
    QLabel* value = elided(bold(metric.value, 12, card));
    value->setObjectName(QStringLiteral("briefingMetricValue"));
    column->addWidget(value);
    return card;
}

QWidget* actionCard(const briefing::Action& action, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("briefingAction"));
    // Lets the priority be read from the widget as a dynamic property. The style below does not
    // select on it but takes the border colour straight from action.high.
    card->setProperty("high", action.high);
    const AppColors& colors = AppContext::of(parent).colors();
    card->setStyleSheet(QStringLiteral("QFrame#briefingAction{border:1px solid %1;border-radius:10px;background:%2;}")
                            .arg(action.high ? QStringLiteral("#F57C00") : colors.outlineVariant.name(), colors.surface.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(AppAssets::icon(QStringLiteral("check_circle"), AppAssets::IconStyle::Outlined, QColor::fromRgb(0x0078F5))
                        .pixmap(18, 18));
    // Aligned to the top so that the icon stays beside the first line when the title or
    // description wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* title = ui::label(action.title, ui::TextStyle::bodyMedium, card);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(13);
    title->setFont(font);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("briefingActionTitle"));
    texts->addWidget(title);
    // No label is made for an empty description, since even an empty one would add the column's
    // spacing of 4 below the title.
    if (!action.description.isEmpty()) {
        QLabel* description = ui::mutedLabel(action.description, ui::TextStyle::bodySmall, card);
        description->setWordWrap(true);
        texts->addWidget(description);
    }
    row->addLayout(texts, 1);
    return card;
}

} // namespace

BriefingDetailSheet::BriefingDetailSheet(SessionState& session, qint64 briefingId, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_id(briefingId)
    , m_state(new PageState(this))
{
    setObjectName(QStringLiteral("briefingDetailSheet"));
    // Connected before the load is launched, so that the state changes it causes reach rebuild().
    connect(m_state, &PageState::changed, this, [this] { rebuild(); });
    // The order matters: the form is given the stack, and rebuild() uses both m_stack and m_form,
    // so both must exist before its first call. That call puts up a page from the state's initial
    // values before a reply can have arrived.
    m_stack = new QStackedWidget;
    m_form = new AppFormSheet(fa(u"گزارش تحلیلی هوش مصنوعی"), m_stack, nullptr, {}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    rebuild();
    launch(this, fetch(), {.context = QStringLiteral("load a briefing")});
}

bool BriefingDetailSheet::isLoading() const
{
    return m_state->isLoading();
}

// Wrapping the message keeps a failure with an empty text distinct from no failure, which gives
// nullopt.
std::optional<QString> BriefingDetailSheet::error() const
{
    return m_state->hasError() ? std::optional(m_state->errorMessage()) : std::nullopt;
}

// Hands the page state three steps: the request, the reading of its reply and the storing of the
// result. A reply that holds no record is stored as an empty m_briefing, which rebuild() shows as
// the empty page rather than as an error. The error page's retry runs this same coroutine again.
OwnedTask<> BriefingDetailSheet::fetch()
{
    co_await m_state->load(
        LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/coo/briefings/") + QString::number(m_id)); },
        [](const Json& reply) { return briefing::record(reply); },
        [this](std::optional<Json>&& record) { m_briefing = std::move(record); });
}

void BriefingDetailSheet::rebuild()
{
    // removeWidget() takes a page out of the stack without deleting it, so it has to be disposed
    // of here. Deletion is deferred because the rebuild may have been set off from the old page
    // itself, for instance by its retry button.
    while (m_stack->count() > 0) {
        QWidget* old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    QWidget* view = nullptr;
    // The order of the tests decides what wins: loading before error, and error before the record.
    // A record kept from an earlier load is therefore not shown as the body while a new load runs
    // or after it failed.
    if (isLoading()) {
        view = new AppLoading(fa(u"در حال دریافت گزارش بریفینگ..."));
        view->setContentsMargins(32, 32, 32, 32);
    } else if (m_state->hasError()) {
        view = new AppErrorState(m_state->errorMessage(), [this] { launch(this, fetch()); });
        view->setObjectName(QStringLiteral("briefingError"));
    } else if (!m_briefing) {
        view = new AppEmptyState(fa(u"گزارش یافت نشد یا در دسترس نیست."), QStringLiteral("inbox"));
        view->setObjectName(QStringLiteral("briefingEmpty"));
    } else {
        view = buildBody();
    }
    // The title depends on the record alone and not on the page chosen above, so a record that is
    // still held keeps its title during a reload.
    m_form->setTitle(m_briefing ? briefing::title(*m_briefing) : fa(u"گزارش تحلیلی هوش مصنوعی"));
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

// Needs m_briefing to be set; rebuild() calls it only after testing that. Sections whose data is
// missing are left out together with their gaps.
QWidget* BriefingDetailSheet::buildBody()
{
    const Json& record = *m_briefing;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("briefingBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    // Zero spacing because the gaps are added by hand after each section, so a skipped one leaves
    // no double gap.
    column->setSpacing(0);
    const QColor accent = QColor::fromRgb(0x0078F5);

    auto* head = new QHBoxLayout;
    QLabel* chip = bold(briefing::chipText(record), 12, body);
    chip->setObjectName(QStringLiteral("briefingChip"));
    // The background is the accent colour 0x0078F5 written out as 0, 120, 245, with an alpha of 26
    // out of 255, about a tenth. A change of accent has to be made in both places.
    chip->setStyleSheet(QStringLiteral("color:%1;background:rgba(0,120,245,26);border-radius:10px;padding:4px 10px;")
                            .arg(accent.name()));
    head->addWidget(chip);
    head->addStretch(1);
    QLabel* time = ui::mutedLabel(briefing::createdAtText(record), ui::TextStyle::bodySmall, body);
    time->setObjectName(QStringLiteral("briefingTime"));
    head->addWidget(time);
    column->addLayout(head);
    column->addSpacing(16);

    const QString summary = json::text(record, "summary");
    if (!summary.isEmpty()) {
        auto* box = new QFrame(body);
        box->setObjectName(QStringLiteral("briefingSummary"));
        const AppColors& colors = AppContext::of(this).colors();
        box->setStyleSheet(QStringLiteral("QFrame#briefingSummary{border:1px solid %1;border-radius:12px;background:%2;}")
                               .arg(colors.outlineVariant.name(), colors.surfaceContainerLow.name()));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(14, 12, 14, 12);
        inner->setSpacing(10);
        inner->addWidget(bold(fa(u"🤖 تحلیل دستیار هوشمند (COO)"), 13, box));
        QLabel* text = ui::label(summary, ui::TextStyle::bodyMedium, box);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setObjectName(QStringLiteral("briefingSummaryText"));
        inner->addWidget(text);
        column->addWidget(box);
        column->addSpacing(16);
    }

    const Json& metrics = json::field(record, "metrics");
    // The heading depends on the raw map, the grid on the cards the model makes of it, so the two
    // are tested separately.
    if (metrics.is_object() && !metrics.empty()) {
        QLabel* heading = bold(fa(u"شاخص\u200Cهای کلیدی"), 14, body);
        heading->setObjectName(QStringLiteral("briefingMetricsHeading"));
        column->addWidget(heading);
        column->addSpacing(8);
        const QList<briefing::Metric> cards = briefing::metrics(metrics);
        if (!cards.isEmpty()) {
            auto* grid = new QGridLayout;
            grid->setSpacing(8);
            // Compact by the sheet's own width: on a wide window it is a dialog
            // narrower than the compact limit.
            const QWidget* root = AppBreakpoints::rootWindow(this);
            const int rootWidth = root ? root->width() : 0;
            // On a compact window the sheet is taken to be as wide as the window, otherwise as
            // wide as the dialog. The width is read once per build, so resizing the window does
            // not change the columns until the next rebuild().
            const int available = AppBreakpoints::isCompact(rootWidth) ? rootWidth : formSheetDialogWidth;
            const int columns = AppBreakpoints::isCompact(available) ? 2 : 4;
            // Fills row by row: card 3 lands in row 1, column 1 with two columns, and in row 0,
            // column 3 with four.
            for (int i = 0; i < cards.size(); ++i)
                grid->addWidget(metricCard(cards[i], body), i / columns, i % columns);
            column->addLayout(grid);
        }
        column->addSpacing(16);
    }

    const QList<briefing::Action> actions = briefing::actions(json::field(record, "suggested_actions"));
    if (!actions.isEmpty()) {
        column->addWidget(bold(fa(u"اقدامات پیشنهادی برای امروز"), 14, body));
        column->addSpacing(8);
        for (const briefing::Action& action : actions) {
            column->addWidget(actionCard(action, body));
            column->addSpacing(8);
        }
    }
    // Takes up spare height at the bottom, so that a short briefing stays at the top of the page.
    column->addStretch(1);
    return body;
}

// The sheet keeps a reference to the session, which must therefore outlive it, and starts loading
// in its constructor, before it is shown.
QCoro::Task<> showBriefingDetailSheet(QWidget* context, qint64 briefingId, SessionState& session)
{
    co_await showAppFormSheet(context, new BriefingDetailSheet(session, briefingId));
}

} // namespace orvanta::dashboard
