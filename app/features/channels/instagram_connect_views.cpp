// The connect page's views: connected, on the waitlist, and how to connect.
#include "features/channels/instagram_connect_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_connect_walkthrough.h"

#include <QCoroTimer>
#include <array>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// The Instagram menu words emphasised, longer phrases first.
QString highlighted(const QString& text, const QColor& color)
{
    // Alternatives are tried from left to right, so "Professional Account" has to stand before
    // "Professional"; the other way round, only the first word of the phrase would turn bold.
    // There are no word boundaries, so a listed word also matches inside a longer one. Being
    // static, the pattern is built once and reused by later calls.
    static const QRegularExpression words(
        QStringLiteral("(Professional Account|Switch to professional account|Account type and tools|Settings and activity|Professional|Business|Creator|"
                       "Settings|تنظیمات)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    // End of the last match, as an offset into the raw text. Matching runs on the raw text and
    // each piece is escaped on its own, because escaping first would lengthen the string and let
    // the pattern see entities.
    qsizetype at = 0;
    auto it = words.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(at, match.capturedStart() - at).toHtmlEscaped();
        // Keeps the case the text was written in, since the captured words go out and not the
        // pattern's spelling. "Professional (Business/Creator)" gives three bold words, with the
        // brackets and the slash left plain between them.
        out += QStringLiteral("<b style=\"color:%1\">").arg(color.name()) + match.captured().toHtmlEscaped() + QStringLiteral("</b>");
        at = match.capturedEnd();
    }
    // The rest after the last match; with no match at all, at is still 0 and the whole text goes
    // out here, escaped.
    out += text.mid(at).toHtmlEscaped();
    // Has to follow the escaping, which would otherwise turn the inserted tags into visible text.
    // Without it the lines would run together, as rich text treats a newline as a space.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

} // namespace

// Builds the account row, the webhook row, the tool buttons and disconnect into one view appended
// to the column. The username and the webhook's icon, title and subtitle stay empty here and are
// kept in members to be filled later. The view is neither shown nor hidden here. Meant to run once
// per page: a second call would append four more buttons to m_tools and point the other members at
// the new widgets.
void InstagramConnectPage::buildConnected(QVBoxLayout* column)
{
    const AppColors& colors = AppContext::of(this).colors();
    m_connectedView = new QWidget;
    auto* box = new QVBoxLayout(m_connectedView);
    box->setContentsMargins(0, 0, 0, 0);
    auto* account = new QHBoxLayout;
    account->addWidget(new AppIconView(QStringLiteral("photo_camera"), 24, colors.primary));
    auto* texts = new QVBoxLayout;
    m_username = ui::label({}, ui::TextStyle::titleMedium, m_connectedView);
    m_username->setObjectName(QStringLiteral("instagramUsername"));
    texts->addWidget(m_username);
    texts->addWidget(ui::mutedLabel(connectText(QStringLiteral("نام کاربری اینستاگرام"), QStringLiteral("Instagram username")), ui::TextStyle::bodySmall));
    account->addLayout(texts, 1);
    // Joining the row to box also gives the icon, created without a parent, its parent widget.
    box->addLayout(account);
    // A widget of its own and not a bare layout, so the icon and both texts can be handled as one
    // through webhookRow(); a layout has no visibility of its own.
    m_webhook = new QWidget;
    m_webhook->setObjectName(QStringLiteral("webhookRow"));
    auto* hook = new QHBoxLayout(m_webhook);
    // A layout set on a widget takes the style's margins by default, while the nested account
    // layout above has none. Zero keeps the two rows in line.
    hook->setContentsMargins(0, 0, 0, 0);
    m_webhookIcon = new QLabel(m_webhook);
    hook->addWidget(m_webhookIcon);
    auto* hookTexts = new QVBoxLayout;
    m_webhookTitle = ui::label({}, ui::TextStyle::bodyLarge, m_webhook);
    m_webhookTitle->setObjectName(QStringLiteral("webhookTitle"));
    m_webhookSubtitle = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_webhook);
    hookTexts->addWidget(m_webhookTitle);
    hookTexts->addWidget(m_webhookSubtitle);
    hook->addLayout(hookTexts, 1);
    box->addWidget(m_webhook);
    // The position in this list is the tool's identity: the same index reaches openTool() on a
    // click and toolButton() from outside. Reordering or inserting an entry therefore has to be
    // matched in openTool() and in the callers of toolButton().
    const QList<std::pair<QString, const char*>> tools{{InstagramCopy::keywordReplies(), "chat"},
                                                       {InstagramCopy::commentToDm(), "forum"},
                                                       {InstagramCopy::checkout(), "shopping_cart_checkout"},
                                                       {InstagramCopy::menuVitrine(), "view_carousel"}};
    auto* toolRow = new QHBoxLayout;
    for (int i = 0; i < tools.size(); ++i) {
        QPushButton* button = ui::button(tools[i].first, ui::ButtonKind::tonal, QString::fromLatin1(tools[i].second), m_connectedView);
        // The four buttons share one object name, so a search by name can't tell them apart;
        // toolButton() does, by index.
        button->setObjectName(QStringLiteral("instagramTool"));
        // The index is captured by value, so each button keeps its own number, 0 to 3, after the
        // loop has ended.
        connect(button, &QPushButton::clicked, this, [this, i] { launch(this, openTool(i)); });
        m_tools << button;
        toolRow->addWidget(button);
    }
    toolRow->addStretch(1);
    box->addLayout(toolRow);
    m_disconnect = ui::button(connectText(QStringLiteral("قطع اتصال"), QStringLiteral("Disconnect")), ui::ButtonKind::outlined, QStringLiteral("link_off"),
                              m_connectedView);
    m_disconnect->setObjectName(QStringLiteral("instagramDisconnect"));
    // This is the page's own disconnect(), which hides the QObject overloads of that name inside
    // this class. Dropping a signal connection from here needs the QObject:: prefix.
    connect(m_disconnect, &QPushButton::clicked, this, [this] { launch(this, disconnect(), {.context = QStringLiteral("disconnect Instagram")}); });
    // The alignment keeps the button at its natural width instead of stretching it across the
    // column, and leading puts it on the right in a right-to-left layout.
    box->addWidget(m_disconnect, 0, Qt::AlignLeading);
    column->addWidget(m_connectedView);
}

// Builds the waitlist card. The status line, the admin note and the submit button's label are
// created empty and filled later through their members; the two inputs are read back the same way.
// As with the other views, which body is on screen is not decided here.
void InstagramConnectPage::buildWaitlist(QVBoxLayout* column)
{
    const AppColors& colors = AppContext::of(this).colors();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("instagramWaitlist"));
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // also give the labels inside the card this background and radius. It has to stay equal to the
    // object name set above.
    card->setStyleSheet(QStringLiteral("QFrame#instagramWaitlist { background: %1; border-radius: 12px; }").arg(colors.surfaceContainerHigh.name()));
    m_waitlistView = card;
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(8);
    box->addWidget(ui::label(connectText(QStringLiteral("ثبت در صف اتصال"), QStringLiteral("Join the connection waitlist")), ui::TextStyle::titleMedium, card));
    QLabel* intro = ui::label(connectText(QStringLiteral("تا وقتی اپ اروانتا در متا منتشر شود، اتصال مستقیم ممکن نیست. آیدی پیج اینستاگرام و شماره موبایل را "
                                                  "بفرستید. به\u200Cمحض انتشار رسمی برایتان پیامک می\u200Cفرستیم تا خودتان حساب را وصل کنید. رمز عبور "
                                                  "اینستاگرام لازم نیست."),
                                   QStringLiteral("Until Orvanta is live on Meta, direct connect is unavailable. Send the Instagram page ID and a mobile "
                                                  "number. We SMS you after official launch so you can connect the account yourself. Instagram password "
                                                  "is not required.")),
                              ui::TextStyle::bodyMedium, card);
    intro->setWordWrap(true);
    box->addWidget(intro);
    m_waitStatus = ui::label({}, ui::TextStyle::labelLarge, card);
    m_waitStatus->setObjectName(QStringLiteral("waitlistStatus"));
    box->addWidget(m_waitStatus);
    m_waitSms = ui::label(connectText(QStringLiteral("وقتی پیامک آمد، همین صفحه را باز کنید و اتصال اینستاگرام را بزنید."),
                               QStringLiteral("When the SMS arrives, open this page and tap Connect Instagram.")),
                          ui::TextStyle::bodySmall, card);
    m_waitSms->setObjectName(QStringLiteral("waitlistSmsNote"));
    m_waitSms->setWordWrap(true);
    box->addWidget(m_waitSms);
    m_adminNote = ui::mutedLabel({}, ui::TextStyle::bodySmall, card);
    m_adminNote->setObjectName(QStringLiteral("waitlistAdminNote"));
    m_adminNote->setWordWrap(true);
    box->addWidget(m_adminNote);
    box->addWidget(ui::fieldLabel(connectText(QStringLiteral("آیدی پیج اینستاگرام"), QStringLiteral("Instagram page ID")), card));
    m_pageId = new QLineEdit(card);
    m_pageId->setObjectName(QStringLiteral("waitlistPageId"));
    m_pageId->setPlaceholderText(QStringLiteral("1784140…"));
    // The ID is a run of digits read from left to right, so the field keeps that direction even
    // when the page around it is right-to-left.
    m_pageId->setLayoutDirection(Qt::LeftToRight);
    // Input hints only guide on-screen keyboards. Typing on a hardware keyboard or pasting can
    // still put in other characters, Persian digits among them, so the field's text can't be taken
    // as plain ASCII digits.
    m_pageId->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    box->addWidget(m_pageId);
    box->addWidget(ui::mutedLabel(connectText(QStringLiteral("از تنظیمات حرفه\u200Cای اینستاگرام یا Meta Business"),
                                       QStringLiteral("From Instagram professional settings or Meta Business")),
                                  ui::TextStyle::bodySmall, card));
    box->addWidget(ui::fieldLabel(connectText(QStringLiteral("شماره موبایل برای پیامک"), QStringLiteral("Mobile number for SMS")), card));
    m_phone = new QLineEdit(card);
    m_phone->setObjectName(QStringLiteral("waitlistPhone"));
    m_phone->setPlaceholderText(QStringLiteral("0912…"));
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    box->addWidget(m_phone);
    box->addWidget(ui::mutedLabel(connectText(QStringLiteral("بعد از انتشار رسمی اپ، به این شماره خبر می\u200Cدهیم"),
                                       QStringLiteral("We notify this number after the app goes live")),
                                  ui::TextStyle::bodySmall, card));
    m_submit = new ui::BusyButton({}, ui::ButtonKind::filled, card);
    m_submit->setObjectName(QStringLiteral("waitlistSubmit"));
    // The glyph is made for the layout direction the page has at this moment, and in the colour
    // that goes on a filled button.
    m_submit->setIcon(ui::buttonGlyph(QStringLiteral("send"), colors.onPrimary, layoutDirection()));
    connect(m_submit, &QPushButton::clicked, this, [this] { launch(this, submitAccessRequest(), {.context = QStringLiteral("waitlist")}); });
    box->addWidget(m_submit, 0, Qt::AlignLeading);
    column->addWidget(card);
}

// Returns the block without a parent, so the caller has to put it into a layout at once to give it
// an owner. It sets no members: whether the troubleshooting part is open lives only in the
// visibility of its details widget.
QWidget* InstagramConnectPage::guideBlock()
{
    const AppColors& colors = AppContext::of(this).colors();
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame* tile = ui::card(block);
    tile->setObjectName(QStringLiteral("walkthroughTile"));
    auto* row = new QHBoxLayout(tile);
    row->addWidget(new AppIconView(QStringLiteral("help"), 28, colors.primary));
    auto* texts = new QVBoxLayout;
    texts->addWidget(ui::label(QStringLiteral("راهنمای تصویری مراحل اتصال (۵ گام ساده)"), ui::TextStyle::titleSmall, tile));
    texts->addWidget(ui::mutedLabel(QStringLiteral("آموزش تنظیمات پیج، دسترسی دایرکت و ریپلای استوری"), ui::TextStyle::bodySmall, tile));
    row->addLayout(texts, 1);
    QPushButton* view = ui::button(QStringLiteral("مشاهده"), ui::ButtonKind::tonal, {}, tile);
    view->setObjectName(QStringLiteral("walkthroughOpen"));
    connect(view, &QPushButton::clicked, this, [this] { launch(this, openWalkthrough()); });
    row->addWidget(view);
    column->addWidget(tile);

    QFrame* help = ui::card(block);
    auto* helpColumn = new QVBoxLayout(help);
    QPushButton* expander = ui::button(connectText(QStringLiteral("اگر خطا گرفتید"), QStringLiteral("If you see an error")), ui::ButtonKind::text,
                                       QStringLiteral("info"), help);
    expander->setObjectName(QStringLiteral("troubleshootingToggle"));
    helpColumn->addWidget(expander, 0, Qt::AlignLeading);
    helpColumn->addWidget(ui::mutedLabel(QStringLiteral("راهنمای رفع مشکلات رایج اتصال"), ui::TextStyle::bodySmall, help));
    auto* details = new QWidget(help);
    details->setObjectName(QStringLiteral("troubleshooting"));
    auto* detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QLabel(details);
    // Set explicitly because highlighted() returns markup; the default mode would guess from the
    // text whether it is rich.
    lines->setTextFormat(Qt::RichText);
    lines->setWordWrap(true);
    lines->setText(highlighted(connectText(QStringLiteral("• حساب باید Professional (Business/Creator) باشد\n• با همان حساب فروشگاه وارد شوید، نه حساب شخصی دیگر\n"
                                                   "• بعد از تأیید دسترسی به اپ برگردید و در صورت نیاز «بروزرسانی وضعیت» را بزنید\n"
                                                   "• پیام\u200Cهای قدیمی همگام نمی\u200Cشوند؛ یک دایرکت جدید بفرستید"),
                                    QStringLiteral("• The account must be Professional (Business/Creator)\n• Sign in with the store account, not a different "
                                                   "personal account\n• After granting access, return to the app and tap Refresh status if needed\n"
                                                   "• Old messages are not synced; send a new DM")),
                               colors.primary));
    detailColumn->addWidget(lines);
    QLabel* tip = ui::label(connectText(QStringLiteral("اگر وسط کار گیر کردید: حساب حرفه\u200Cای باشد، با همان حساب فروشگاه وارد شوید، و بعد از اتصال یک پیام تست جدید "
                                                "بفرستید."),
                                 QStringLiteral("If you get stuck: use a professional account, sign in as the store, and send a new test message after "
                                                "connecting.")),
                            ui::TextStyle::bodySmall, details);
    tip->setWordWrap(true);
    tip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 8px;").arg(colors.surfaceContainerHighest.name()));
    detailColumn->addWidget(tip);
    // An explicit hide outlasts the showing of the parent, so the details start folded when the
    // page first appears.
    details->hide();
    helpColumn->addWidget(details);
    // With details as the context object, the connection ends when that widget is destroyed and
    // the captured pointer is not used afterwards. isVisible() is also false while a parent is
    // hidden, so the toggle folds and unfolds only while the block is on screen; a click made from
    // code on a page not yet shown just opens it.
    connect(expander, &QPushButton::clicked, details, [details] { details->setVisible(!details->isVisible()); });
    column->addWidget(help);
    return block;
}

// Builds the view for a store that can connect directly, top to bottom in the order of use:
// connect, the guide, then the status refresh with its note. Both busy buttons get their icon here
// but no label, so the text has to be set through m_connect and m_refresh.
void InstagramConnectPage::buildConnectView(QVBoxLayout* column)
{
    const AppColors& colors = AppContext::of(this).colors();
    m_connectView = new QWidget;
    auto* box = new QVBoxLayout(m_connectView);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    m_connect = new ui::BusyButton({}, ui::ButtonKind::filled, m_connectView);
    m_connect->setObjectName(QStringLiteral("instagramConnectButton"));
    m_connect->setIcon(ui::buttonGlyph(QStringLiteral("link"), colors.onPrimary, layoutDirection()));
    connect(m_connect, &QPushButton::clicked, this, [this] { launch(this, connectOAuth(), {.context = QStringLiteral("connect Instagram")}); });
    box->addWidget(m_connect);
    // The box already belongs to m_connectView, so the parentless block gets its owner in this
    // same statement.
    box->addWidget(guideBlock());
    m_refresh = new ui::BusyButton({}, ui::ButtonKind::outlined, m_connectView);
    m_refresh->setObjectName(QStringLiteral("instagramRefreshStatus"));
    m_refresh->setIcon(ui::buttonGlyph(QStringLiteral("refresh"), colors.primary, layoutDirection()));
    connect(m_refresh, &QPushButton::clicked, this, [this] { launch(this, refreshStatus(), {.context = QStringLiteral("Instagram status")}); });
    box->addWidget(m_refresh);
    QLabel* note = ui::mutedLabel(connectText(QStringLiteral("اگر اتصال را کامل کرده\u200Cاید ولی هنوز همین صفحه را می\u200Cبینید، وضعیت را بروزرسانی کنید."),
                                       QStringLiteral("If you already finished connecting but still see this screen, refresh the status.")),
                                  ui::TextStyle::bodySmall, m_connectView);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    box->addWidget(note);
    // Until this call the view has no parent; the column's widget takes ownership of it and of
    // everything built inside.
    column->addWidget(m_connectView);
}

} // namespace orvanta::channels
