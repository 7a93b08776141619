/*
 * Builds a bordered card from one automation status record: a title, a row per automation, then a
 * line per warning. All of it is laid out once in the constructor from the status handed in; the
 * card keeps no copy of that record, so new data needs a new card. The instagram_home functions
 * turn the JSON into rows and warning texts, and the widgets here only draw them. A click on a row
 * runs a callback that launches openRow(), which opens the row's page and afterwards calls the
 * owner's onChanged.
 */
#include "features/dashboard/instagram_automation_card.h"
#include "core/widgets/app_icon_view.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/dashboard/instagram_home_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvanta::dashboard {

namespace {

// One automation: its state, label, detail and a chevron; tappable when its page exists.
class FeatureRowWidget final : public QFrame
{
public:
    // An empty onTap makes a plain row: no pointing hand, no chevron, and mouseReleaseEvent() does
    // nothing with a click.
    FeatureRowWidget(const instagram_home::FeatureRow& row, std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        // The key ends up in the object name, so the row with key "welcome" is found as
        // automationRow_welcome.
        setObjectName(QStringLiteral("automationRow_") + row.key);
        setProperty("on", row.on);
        const AppColors& colors = AppContext::of(this).colors();
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(10);
        auto* state = new QLabel(this);
        state->setPixmap(AppAssets::icon(row.on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                         row.on ? AppAssets::IconStyle::Filled : AppAssets::IconStyle::Outlined,
                                         row.on ? colors.primary : colors.outline)
                             .pixmap(20, 20));
        layout->addWidget(state);
        layout->addWidget(ui::label(row.label, ui::TextStyle::bodyMedium, this), 1);
        if (row.detail) {
            QLabel* detail = ui::mutedLabel(*row.detail, ui::TextStyle::bodySmall, this);
            detail->setObjectName(QStringLiteral("automationDetail"));
            layout->addWidget(detail);
        }
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
            ui::takeClicksAnywhere(this);
            layout->addWidget(new AppIconView(QStringLiteral("chevron_right"), 18, colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, this));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        // A release counts as a tap only with the left button and while the pointer is still
        // inside the row, so pressing and then dragging out cancels it. Both rect() and position()
        // are in the row's own coordinates.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The parameters are taken by value, so the coroutine frame holds its own onChanged across the
// co_await. The session and the widgets are plain pointers and are not owned here.
OwnedTask<> openRow([[maybe_unused]] QObject* owner, SessionState* session, QWidget* context, RouteId route, std::function<void()> onChanged)
{
    RouteArgs args;
    args.session = session;
    args.context = context;
    co_await Routes::open(route, args);
    if (onChanged)
        onChanged();
}

} // namespace

InstagramAutomationStatusCard::InstagramAutomationStatusCard(SessionState& session, const Json& status,
                                                             std::function<void()> onChanged, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("instagramAutomationCard"));
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    // The selector names this one object. A bare QFrame rule would also put the border on the rows
    // and labels inside, which are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#instagramAutomationCard{border:1px solid %1;border-radius:14px;}")
                      .arg(colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(0);
    column->addWidget(ui::label(context.l10n().pick(QStringLiteral("وضعیت اتوماسیون دایرکت"),
                                                    QStringLiteral("DM automation status")),
                                ui::TextStyle::titleSmall, this));
    column->addSpacing(12);
    for (const instagram_home::FeatureRow& row : instagram_home::automationRows(status, context.isFa())) {
        // Stays empty when the route has no page, which is how the row learns that it is not
        // tappable.
        std::function<void()> tap;
        if (Routes::has(row.route)) {
            // The route is copied because row refers into a temporary list that is gone after the
            // loop, long before a tap.
            const RouteId route = row.route;
            tap = [this, route] { launch(this, openRow(this, &m_session, this, route, m_onChanged)); };
        }
        column->addWidget(new FeatureRowWidget(row, tap, this));
    }
    const QStringList warnings = instagram_home::automationWarnings(status);
    if (!warnings.isEmpty())
        column->addSpacing(12);
    // A palette without a valid tertiary colour falls back to its secondary one.
    const QColor warningColor = colors.tertiary.isValid() ? colors.tertiary : colors.secondary;
    for (const QString& message : warnings) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 8);
        line->setSpacing(8);
        auto* icon = new QLabel(this);
        icon->setPixmap(AppAssets::icon(QStringLiteral("warning"), AppAssets::IconStyle::Outlined, warningColor).pixmap(16, 16));
        // The text beside it may wrap over several lines; top alignment keeps the icon next to the
        // first.
        line->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = ui::mutedLabel(message, ui::TextStyle::bodySmall, this);
        text->setObjectName(QStringLiteral("automationWarning"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addLayout(line);
    }
}

} // namespace orvanta::dashboard
