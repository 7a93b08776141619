/*
 * Shows a foldable card for one platform's shop connection, with its address, token, last sync
 * times and the progress of a run. The constructor creates the widgets once; afterwards refresh()
 * works out text, visibility and enabled state from the stored State. Button clicks leave as
 * signals and change nothing in the card by themselves; new facts come back through setState().
 * The token text and the user's fold choice live outside State, and a change to either also runs
 * refresh().
 */
#include "features/channels/integration_card.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/ui.h"
#include "features/channels/sync_run.h"
#include "features/channels/widgets/sync_progress_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Clicks on the header toggle the card.
class HeaderClicks final : public QObject
{
public:
    // The parent owns the filter, so the stored callback lives no longer than the widget it is
    // installed on.
    HeaderClicks(QObject* parent, std::function<void()> onClick)
        : QObject(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Acts on release of the left button only; other events return false and go on to the
        // header as usual.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Builds the header first, then the body, and ends with refresh(), which touches widgets from both
// and so must not run before they all exist. The header's click handlers read m_body too, but they
// run only on a later click.
IntegrationCard::IntegrationCard(const QString& platform, QWidget* parent)
    : QFrame(parent)
    , m_platform(platform)
{
    // The platform is part of the name, so cards can be told apart: "mixin" gives
    // "integrationCard_mixin".
    setObjectName(QStringLiteral("integrationCard_") + platform);
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader());

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    const QString label = AppLabels::orderChannel(platform);
    m_docs = ui::button(QStringLiteral("راهنمای دریافت توکن ") + label, ui::ButtonKind::text, QStringLiteral("menu_book"), m_body);
    m_docs->setObjectName(QStringLiteral("docsButton"));
    connect(m_docs, &QPushButton::clicked, this, &IntegrationCard::docsRequested);
    body->addWidget(m_docs, 0, Qt::AlignLeading);

    body->addWidget(ui::fieldLabel(QStringLiteral("آدرس فروشگاه"), m_body));
    m_site = new QLineEdit(m_body);
    m_site->setObjectName(QStringLiteral("siteField"));
    m_site->setAccessibleName(QStringLiteral("آدرس فروشگاه"));
    m_site->setPlaceholderText(QStringLiteral("https://myshop.ir"));
    m_site->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // An address reads left to right even when the surrounding Persian interface runs right to
    // left.
    m_site->setLayoutDirection(Qt::LeftToRight);
    body->addWidget(m_site);

    // Created empty because the wording depends on the connection; refresh() fills it in.
    m_tokenLabel = ui::fieldLabel({}, m_body);
    body->addWidget(m_tokenLabel);
    m_token = new QLineEdit(m_body);
    m_token->setObjectName(QStringLiteral("tokenField"));
    // Shows mask characters in place of the token; text() still returns what was typed, which
    // refresh() relies on.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(QStringLiteral("فقط خود کلید — بدون Api-Key"));
    m_token->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_token->setLayoutDirection(Qt::LeftToRight);
    body->addWidget(m_token);
    if (platform == QLatin1String("mixin")) {
        body->addWidget(ui::mutedLabel(QStringLiteral("اگر از پنل میکسین کپی می\u200Cکنید، پیشوند Api-Key را نگذارید"),
                                       ui::TextStyle::bodySmall, m_body));
    }
    // A typed token on a connected card offers the connection again.
    connect(m_token, &QLineEdit::textChanged, this, [this] { refresh(); });

    m_result = ui::label({}, ui::TextStyle::bodyMedium, m_body);
    m_result->setObjectName(QStringLiteral("syncResultLabel"));
    m_result->setWordWrap(true);
    body->addWidget(m_result);
    m_lastSync = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_body);
    m_lastSync->setObjectName(QStringLiteral("lastSyncLabel"));
    body->addWidget(m_lastSync);
    m_progress = new SyncProgressBar(m_body);
    body->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_connect = ui::button(QStringLiteral("تست و اتصال"), ui::ButtonKind::filled, {}, m_body);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_sync = ui::button(QStringLiteral("همگام\u200Cسازی الان"), ui::ButtonKind::filled, QStringLiteral("sync"), m_body);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_pause = ui::button(QStringLiteral("توقف همگام\u200Cسازی"), ui::ButtonKind::outlined, QStringLiteral("pause"), m_body);
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_resume = ui::button(QStringLiteral("از سرگیری"), ui::ButtonKind::filled, QStringLiteral("play_arrow"), m_body);
    m_resume->setObjectName(QStringLiteral("resumeButton"));
    m_disconnect = ui::button(QStringLiteral("قطع اتصال"), ui::ButtonKind::outlined, {}, m_body);
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));
    // The five buttons share one row and refresh() shows the subset that fits the state. The
    // stretch after them takes the spare width.
    for (QPushButton* button : {m_connect, m_sync, m_pause, m_resume, m_disconnect})
        buttons->addWidget(button);
    buttons->addStretch(1);
    body->addLayout(buttons);
    connect(m_connect, &QPushButton::clicked, this, &IntegrationCard::connectRequested);
    connect(m_sync, &QPushButton::clicked, this, &IntegrationCard::syncRequested);
    connect(m_pause, &QPushButton::clicked, this, &IntegrationCard::pauseRequested);
    connect(m_resume, &QPushButton::clicked, this, &IntegrationCard::resumeRequested);
    connect(m_disconnect, &QPushButton::clicked, this, &IntegrationCard::disconnectRequested);
    column->addWidget(m_body);
    refresh();
}

QWidget* IntegrationCard::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("integrationHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    m_icon = new AppIconView(QStringLiteral("link_off"), 24, {}, AppAssets::IconStyle::Outlined, m_header);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ui::label(AppLabels::orderChannel(m_platform), ui::TextStyle::titleMedium, m_header);
    m_subtitle = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_header);
    m_subtitle->setObjectName(QStringLiteral("integrationSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_arrow = ui::iconButton(QStringLiteral("expand_more"), QStringLiteral("باز و بسته کردن"), m_header);
    m_arrow->setObjectName(QStringLiteral("expandButton"));
    connect(m_arrow, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // The header is the filter's parent, so the captured this is not used after the card is gone.
    m_header->installEventFilter(new HeaderClicks(m_header, [this] { setExpanded(!isExpanded()); }));
    ui::takeClicksAnywhere(m_header);
    return m_header;
}

void IntegrationCard::setState(const State& state)
{
    // Replaces the whole state at once. A fold choice or a half-typed token is kept, since neither
    // is part of it.
    m_state = state;
    refresh();
}

bool IntegrationCard::isConnected() const
{
    // Only a value equal to JSON true counts as connected.
    return json::field(m_state.record, "connected") == Json(true);
}

bool IntegrationCard::isRunning() const
{
    // Without a run the first test already gives false, so the optional is not dereferenced while
    // empty.
    return m_state.run && sync_run::inProgress(*m_state.run);
}

bool IntegrationCard::isPaused() const
{
    return m_state.run && sync_run::isPaused(*m_state.run);
}

bool IntegrationCard::isExpanded() const
{
    // Asks whether the body was hidden explicitly. isVisible() would also be false while the
    // card's window or page is not shown, and the next toggle would then go the wrong way.
    return !m_body->isHidden();
}

void IntegrationCard::setExpanded(bool expanded)
{
    // From here on the stored choice overrides the automatic folding in refresh(), even when a run
    // starts or ends.
    m_userExpanded = expanded;
    refresh();
}

void IntegrationCard::refresh()
{
    const bool connected = isConnected();
    const bool running = isRunning();
    const bool paused = isPaused();
    // A paused run does not lock the card, so the token field and Disconnect stay usable during a
    // pause.
    const bool locked = m_state.acting || running;
    const AppColors& c = AppContext::of(this).colors();

    // The icon's name and colour are given at construction, so it is replaced on each refresh.
    // Deleting it also takes it out of the layout, and index 0 puts the new one back before the
    // texts.
    delete m_icon;
    m_icon = new AppIconView(connected ? QStringLiteral("link") : QStringLiteral("link_off"), 24,
                             connected ? c.primary : c.outline, AppAssets::IconStyle::Outlined, m_header);
    static_cast<QHBoxLayout*>(m_header->layout())->insertWidget(0, m_icon, 0, Qt::AlignVCenter);

    QString subtitle;
    // Either flag being true means a run exists, which makes the dereference below valid. The
    // run's own message wins over the fixed wording.
    if (running || paused) {
        subtitle = json::text(*m_state.run, "message");
        if (subtitle.isEmpty())
            subtitle = paused ? QStringLiteral("همگام\u200Cسازی متوقف شد") : QStringLiteral("در حال همگام\u200Cسازی…");
    } else if (connected) {
        subtitle = json::text(m_state.record, "site_url");
        if (subtitle.isEmpty())
            subtitle = QStringLiteral("متصل");
    } else {
        subtitle = QStringLiteral("برای اتصال توکن API لازم است");
    }
    m_subtitle->setText(subtitle);

    // A run just ended stays open on its result.
    const bool result = connected && !running && !paused && !m_state.result.isEmpty();
    m_result->setVisible(result);
    m_result->setText(result ? m_state.result : QString());
    // Without a user choice, a connected idle card with no result gives false and folds, while a
    // disconnected one gives true and opens. If the user folded it, value_or returns false in both
    // cases.
    const bool expanded = m_userExpanded.value_or(running || paused || !connected || result);
    m_body->setVisible(expanded);
    m_arrow->setIcon(AppAssets::icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));

    // The address is fixed while connected; the token stays editable so that it can be replaced.
    m_site->setEnabled(!connected && !locked);
    m_token->setEnabled(!locked);
    m_tokenLabel->setText(connected ? QStringLiteral("توکن جدید (اختیاری)") : QStringLiteral("توکن API"));
    m_lastSync->setVisible(connected);
    m_lastSync->setText(QStringLiteral("آخرین sync محصولات: ")
                        + AppFormatters::jalaliFromIso(json::field(m_state.record, "last_product_sync_at"), true)
                        + QStringLiteral("\nآخرین sync سفارش\u200Cها: ")
                        + AppFormatters::jalaliFromIso(json::field(m_state.record, "last_order_sync_at"), true));
    // Depends on a run being present, not on it being active, so a finished run still in the state
    // keeps its bar.
    m_progress->setVisible(m_state.run.has_value());
    if (m_state.run)
        m_progress->setRun(*m_state.run);

    // Trimming keeps stray spaces from counting: on a connected card "  " leaves Connect hidden,
    // while "abc" shows it beside the buttons for the current state.
    const bool newToken = connected && !m_token->text().trimmed().isEmpty();
    m_connect->setVisible(!connected || newToken);
    m_connect->setEnabled(!locked);
    m_sync->setVisible(connected && !running && !paused);
    m_sync->setEnabled(!locked);
    m_pause->setVisible(connected && running);
    m_resume->setVisible(connected && paused);
    // Uses acting alone instead of locked, as the button is shown only for a paused run.
    m_resume->setEnabled(!m_state.acting);
    m_disconnect->setVisible(connected);
    m_disconnect->setEnabled(!locked);
}

} // namespace orvanta::channels
