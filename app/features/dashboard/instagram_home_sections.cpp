// The sections of the Instagram home: today's work, the account status and the tools.
#include "features/dashboard/instagram_home_page.h"
#include "features/dashboard/fa_text.h"
#include "core/widgets/app_icon_view.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/instagram_home_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::dashboard {

namespace {

// A tappable frame; dimmed and inert without an action.
class Tappable : public QFrame
{
public:
    // Whether the frame acts is settled here once: the action is never replaced later, so the
    // cursor needs setting only at construction. An empty function is a valid argument and gives a
    // frame that shows its content but ignores clicks.
    Tappable(std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        ui::takeClicksAnywhere(this);
    }
    bool isTappable() const { return bool(m_onTap); }
    void tap()
    {
        if (m_onTap)
            m_onTap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class sees the release first and the action runs last, so nothing in this
        // handler touches the frame once the action has started.
        QFrame::mouseReleaseEvent(event);
        // Qt sends the release to the widget that took the press, even when the pointer has since
        // left it. Testing the position, which is local to the frame, lets a user cancel by
        // dragging off before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }

private:
    std::function<void()> m_onTap;
};

// The colour is baked into the pixmap when the label is made, so a change of theme colours shows
// only after the label is built again.
QLabel* icon(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppAssets::icon(name, AppAssets::IconStyle::Outlined, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// These two colours are fixed and opaque (the leading FF is alpha), so unlike the rest of the
// cards a badge looks the same under every theme.
QLabel* badge(const QString& text, QWidget* parent)
{
    QLabel* label = ui::pill(text, QColor::fromRgba(0xFFE8F5E9), QColor::fromRgba(0xFF2E7D32), parent);
    label->setObjectName(QStringLiteral("toolBadge"));
    return label;
}

} // namespace

// Gives a widget in every case, never null. Without a work record it is an empty one with no
// margins, which still holds its place in the page.
QWidget* InstagramWorkspaceHomePage::workSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("instagramWorkToday"));
    // Attached before the early return below, so the tour key has a widget even when there is no
    // work record to show.
    m_keys.work.attach(section);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_workToday)
        return section;
    const AppContext& context = AppContext::of(this);
    layout->setSpacing(12);
    layout->addWidget(ui::label(context.l10n().pick(QStringLiteral("کار امروز"), QStringLiteral("Today's work")),
                                ui::TextStyle::titleSmall, section));
    auto* chips = new QWidget(section);
    auto* flow = new FlowLayout(chips, 12, 12);
    // The texts are bare pointers to literals, which outlive the array. The key serves twice: it
    // ends the frame's object name and it picks the count out of the work record, so renaming one
    // changes both.
    struct Chip
    {
        const char16_t* faText;
        const char* enText;
        const char* key;
        std::function<void()> tap;
    };
    // Stays empty when the page was given no callback or the Instagram mode has no inbox route.
    // The chip is still drawn with its count then, but does not react.
    std::function<void()> inbox;
    if (m_onOpenInbox && Routes::has(RouteId::inbox, WorkspaceMode::instagramDm))
        inbox = m_onOpenInbox;
    // The openers are made now, while the section is built, and not at the tap. Two chips lead to
    // the inbox: the unanswered one by the page's callback, the expiring one by a route with a
    // section.
    const Chip list[] = {
        {u"پرداخت\u200Cنشده", "Unpaid", "unpaid", opener(RouteId::orders, QStringLiteral("unpaid"))},
        {u"ارسال\u200Cنشده", "Unshipped", "unshipped", opener(RouteId::orders, QStringLiteral("unshipped"))},
        {u"دایرکت بی\u200Cجواب", "Unanswered DMs", "unanswered", inbox},
        {u"پنجره در حال اتمام", "Window expiring", "expiring_soon", opener(RouteId::inbox, QStringLiteral("expiring"))},
    };
    for (const Chip& chip : list) {
        auto* frame = new Tappable(chip.tap, chips);
        frame->setObjectName(QStringLiteral("workChip_") + QString::fromLatin1(chip.key));
        frame->setProperty("tappable", bool(chip.tap));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 6, 12, 6);
        row->setSpacing(8);
        QLabel* count = ui::pill(AppFormatters::integer(dashboard::countOf(*m_workToday, chip.key)),
                                 context.colors().primary, context.colors().onPrimary, frame);
        count->setObjectName(QStringLiteral("workChipCount"));
        row->addWidget(count);
        row->addWidget(ui::label(context.l10n().pick(QString::fromUtf16(chip.faText), QString::fromLatin1(chip.enText)),
                                 ui::TextStyle::bodyMedium, frame));
        // The rule names the frame by its id, as in QFrame#workChip_unpaid, because QLabel is a
        // QFrame too: a plain QFrame rule would draw the border round the count and the text as
        // well. The object name must therefore be set before this line.
        frame->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:16px;}")
                                 .arg(frame->objectName(), context.colors().outlineVariant.name()));
        flow->addWidget(frame);
    }
    layout->addWidget(chips);
    layout->addSpacing(4);
    return section;
}

// Reads the connection state once, while building. A later change of m_connected or m_username
// reaches the screen only through a newly built card.
QWidget* InstagramWorkspaceHomePage::statusCard(QWidget* parent)
{
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("instagramStatusCard"));
    m_keys.status.attach(card);
    card->setStyleSheet(QStringLiteral("QFrame#instagramStatusCard{border-radius:16px;background:%1;}")
                            .arg((m_connected ? colors.primaryContainer : colors.surfaceContainerHighest).name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(icon(m_connected ? QStringLiteral("check_circle") : QStringLiteral("link_off"), colors.primary, 28, card));
    auto* texts = new QVBoxLayout;
    QLabel* title = ui::label(m_connected ? context.l10n().pick(QStringLiteral("اینستاگرام متصل است"),
                                                                QStringLiteral("Instagram is connected"))
                                          : context.l10n().pick(QStringLiteral("اینستاگرام متصل نیست"),
                                                                QStringLiteral("Instagram is not connected")),
                              ui::TextStyle::titleSmall, card);
    title->setObjectName(QStringLiteral("instagramStatusTitle"));
    // A connected account whose name is absent or empty is shown as the handle of "-", so the line
    // is never left without text. When not connected, the name is ignored and the prompt to
    // connect is shown.
    const QString subtitle = m_connected
        ? AppFormatters::handle(m_username && !m_username->isEmpty() ? *m_username : QStringLiteral("-"))
        : context.l10n().pick(fa(u"برای دریافت دایرکت، اینستاگرام را وصل کنید."), QStringLiteral("Connect Instagram to receive DMs."));
    QLabel* sub = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, card);
    sub->setObjectName(QStringLiteral("instagramStatusSubtitle"));
    texts->addWidget(title);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    if (canManage()) {
        // Two conditions must hold for the button: the user may manage, and the route gives an
        // action. With an empty opener there is no button at all, rather than one that does
        // nothing.
        if (std::function<void()> connectTap = opener(RouteId::instagramConnect, {}, true)) {
            QPushButton* button = ui::button(m_connected ? context.l10n().pick(QStringLiteral("مدیریت"), QStringLiteral("Manage"))
                                                         : context.l10n().pick(QStringLiteral("اتصال"), QStringLiteral("Connect")),
                                             ui::ButtonKind::tonal, {}, card);
            button->setObjectName(QStringLiteral("instagramConnectButton"));
            // The page is the connection's context, so the action is dropped when either the
            // button or the page is destroyed.
            connect(button, &QPushButton::clicked, this, connectTap);
            row->addWidget(button);
        }
    }
    return card;
}

QWidget* InstagramWorkspaceHomePage::toolsCard(QWidget* parent)
{
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("instagramToolsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#instagramToolsCard{border:1px solid %1;border-radius:14px;}")
                            .arg(colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(icon(QStringLiteral("apps"), colors.primary, 20, card));
    QLabel* title = ui::label(fa(u"ابزارهای اینستاگرام"), ui::TextStyle::titleSmall, card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    head->addWidget(ui::mutedLabel(fa(u"مدیریت و اتوماسیون"), ui::TextStyle::bodySmall, card));
    column->addLayout(head);

    const bool manager = canManage();
    // Without a status the badge helpers still run, on an empty object; withStatus then discards
    // whatever they return.
    const Json features = m_automation ? instagram_home::featuresOf(*m_automation) : Json::object();
    // Badges only when the automation status was read.
    auto withStatus = [this](std::optional<QString> text) { return m_automation ? text : std::nullopt; };
    // The route decides whether a row exists, managersOnly whether it reacts, and withRecord is
    // handed on to the opener.
    struct Tool
    {
        QString key;
        QString icon;
        QString title;
        QString subtitle;
        std::optional<QString> badge;
        RouteId route;
        bool managersOnly;
        bool withRecord;
    };
    // The order here is the order on screen. Only keywords and manualComments are open to users
    // who cannot manage, and only settings passes the record, as the button on the status card
    // does for the same route.
    const QList<Tool> tools{
        {"keywords", "chat", InstagramCopy::keywordReplies(), InstagramCopy::keywordRepliesHint(),
         withStatus(instagram_home::ruleBadge(features, "dm_automation")), RouteId::dmAutomation, false, false},
        {"commentToDm", "tag", InstagramCopy::commentToDm(), InstagramCopy::commentToDmHint(),
         withStatus(instagram_home::ruleBadge(features, "comment_automation")), RouteId::commentToDm, true, false},
        {"manualComments", "forum", InstagramCopy::manualComments(), InstagramCopy::manualCommentsHint(), std::nullopt,
         RouteId::manualComments, false, false},
        {"checkout", "shopping_cart_checkout", InstagramCopy::checkout(), InstagramCopy::checkoutHint(),
         withStatus(instagram_home::featureBadge(features, "self_serve")), RouteId::selfServeCheckout, true, false},
        {"engage", "view_carousel", InstagramCopy::menuVitrine(), InstagramCopy::menuVitrineHint(),
         withStatus(instagram_home::engageBadge(features)), RouteId::instagramEngage, true, false},
        {"smartAssistant", "auto_awesome", InstagramCopy::smartAssistant(), InstagramCopy::smartAssistantHint(),
         withStatus(instagram_home::featureBadge(features, "smart_assistant")), RouteId::smartAssistant, true, false},
        {"productImport", "download", fa(u"درون\u200Cریزی محصول از اینستاگرام"),
         fa(u"تبدیل سریع پست\u200Cها و ریلزهای پیج به محصولات فروشگاه"), std::nullopt, RouteId::productImport, true, false},
        {"settings", "photo_camera", InstagramCopy::settingsHub(),
         m_connected ? fa(u"مدیریت اتصال، وب\u200Cهوک و دسترسی\u200Cهای پیج اینستاگرام")
                     : fa(u"اتصال اکانت تجاری اینستاگرام و دسترسی\u200Cها"),
         std::nullopt, RouteId::instagramConnect, true, true},
    };
    // True until a row is really added. It keeps a divider from standing above the first row, and
    // at the end tells whether the card has rows. It is cleared after the route check, so if the
    // first two tools are skipped, the third still gets no divider.
    bool first = true;
    for (const Tool& tool : tools) {
        // A tool whose page is not in the app yet is left out.
        if (!Routes::has(tool.route, WorkspaceMode::instagramDm))
            continue;
        // For a user who cannot manage, the checkout row is still listed but gets an empty action
        // and the grey tone, while keywords works as usual.
        const bool enabled = manager || !tool.managersOnly;
        if (!first)
            column->addWidget(ui::divider(card));
        first = false;
        auto* tile = new Tappable(enabled ? opener(tool.route, {}, tool.withRecord) : std::function<void()>(), card);
        tile->setObjectName(QStringLiteral("tool_") + tool.key);
        tile->setProperty("tappable", enabled);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(12);
        const QColor tone = enabled ? colors.primary : colors.onSurfaceVariant;
        // Aligned to the top so that the icon stays beside the title when the hint wraps to a
        // second line.
        row->addWidget(icon(tool.icon, tone, 22, tile), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleRow = new QHBoxLayout;
        QLabel* name = ui::label(tool.title, ui::TextStyle::bodyLarge, tile);
        if (!enabled)
            name->setProperty("muted", true);
        titleRow->addWidget(name);
        if (tool.badge)
            titleRow->addWidget(badge(*tool.badge, tile));
        // Takes up the spare width, which keeps the badge next to the name instead of at the far
        // edge.
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        QLabel* hint = ui::mutedLabel(tool.subtitle, ui::TextStyle::bodySmall, tile);
        hint->setWordWrap(true);
        // Room for two lines and two pixels: with a line spacing of 16 the limit is 34. A longer
        // hint is cut off there, so keep the texts short.
        hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        row->addWidget(new AppIconView(QStringLiteral("chevron_right"), 18, colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, tile));
        column->addWidget(tile);
    }
    // No tool of this build yet: no card with a header alone.
    card->setVisible(!first);
    // Hidden, not null, when no row was added. The card needs a parent, since making a parentless
    // widget visible would open it as a window of its own.
    return card;
}

} // namespace orvanta::dashboard
