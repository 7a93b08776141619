/*
 * Shows one customer conversation and keeps it current, either beside the inbox list or inside a
 * page of its own. A load fetches the conversation and its messages together, stores them in
 * `m_conversation` and the list's record model, and `render()` redraws from those two and the page
 * state. Between loads, polling appends messages the model does not hold yet. Clicks start
 * coroutines, and `m_actions` says whether one is busy, which disables controls and delays the
 * panel's deletion. The bar buttons must exist before the header or the page's app bar can take
 * them in.
 */
#include "features/inbox/inbox_chat_panel.h"

#include "core/api/all_answers.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/media/media_url.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/menu_in_window.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/inbox/chat_composer.h"
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/inbox_models.h"
#include "features/inbox/pending_reply_banner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::inbox {

namespace {

// Side of the square avatar in pixels; half of it, 20, serves as the corner radius, which turns
// the square into a circle.
constexpr int avatarSide = 40;
// The reader follows new messages only from this close to the newest end.
constexpr int followDistance = 120;

// The object name doubles as the id in the style sheet's selector, so the colours apply to this
// label alone. It must therefore be a plain identifier, without spaces or punctuation.
QLabel* banner(const QString& text, const QColor& fill, const QColor& ink, const QString& name, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::bodyMedium, parent);
    label->setObjectName(name);
    label->setContentsMargins(16, 10, 16, 10);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; color: %3; }").arg(name, fill.name(), ink.name()));
    return label;
}

} // namespace

// The order in the body matters: widgets are built, then `wire()` connects them, then polling
// starts, and the first load goes out last, when everything its answer touches exists.
InboxChatPanel::InboxChatPanel(SessionState& session, qint64 conversationId, std::optional<InboxSettings> settings, bool embedded,
                               Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_id(conversationId)
    , m_panelEmbedded(embedded)
    , m_state(new PageState(this))
    , m_actions(new PageActions(this))
    , m_callbacks(std::move(callbacks))
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("inboxChatPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Comes before `buildHeader()`, which puts these buttons and the checkout chip into its row.
    buildBarActions();
    if (m_panelEmbedded) {
        column->addWidget(buildHeader());
        column->addWidget(ui::divider(this));
    }
    column->addWidget(buildBody(), 1);
    wire();
    // A write's reload comes after any load that was on its way.
    m_actions->setReload([this] {
        m_state->invalidate();
        return load(LoadMode::background);
    });
    // The mark handed to `poll()` stands for the moment the poll began; `poll()` checks it again
    // once its answer is back.
    m_poll = new PagePoll(this, *m_state, *m_actions, &AppTimings::chatPoll, [this](quint64 mark) { return poll(mark); });
    m_poll->start();
    // Draws once before any answer is there, so the banners are hidden and the buttons that need a
    // conversation are disabled from the start.
    render();
    reload(LoadMode::loud);
}

InboxChatPanel::~InboxChatPanel() = default;

// Ends the panel without cutting off a running action, whose coroutine still uses the panel's
// members. When idle it is deleted on the next turn of the event loop; when busy it hides and
// waits for `busyChanged(false)`.
void InboxChatPanel::retire()
{
    if (!m_actions->isBusy()) {
        deleteLater();
        return;
    }
    // Out of what goes with the chat; the window's snack bar still tells.
    if (QWidget* top = window(); top && top != this)
        setParent(top);
    // `setParent()` hides a widget by itself, but it is skipped when the panel is its own window,
    // so that case needs this call.
    hide();
    connect(m_actions, &PageActions::busyChanged, this, [this](bool busy) {
        if (!busy)
            deleteLater();
    });
}

// The list's model is where the messages are kept, so drawing, polling and the click handlers read
// the same rows.
const Json& InboxChatPanel::messages() const
{
    return m_list->records()->records();
}

// The pending reply is held by its banner; a null value means there is none, which is what
// `poll()` tests before asking for one.
const Json& InboxChatPanel::pendingReply() const
{
    return m_pendingBanner->reply();
}

// False until a conversation has been loaded. The `inbox::` prefix is needed because this member
// hides the free function of the same name.
bool InboxChatPanel::canReply() const
{
    return m_conversation.is_object() && inbox::canReply(m_conversation);
}

// Missing settings are ignored, so known ones are not wiped by a caller that has none, and equal
// ones cause no rebuild. `load()` fills the settings only while there are none, so what is set
// here outlives later loads.
void InboxChatPanel::setSettings(const std::optional<InboxSettings>& settings)
{
    if (!settings || settings == m_settings)
        return;
    m_settings = settings;
    rebuildQuickReplies();
    refreshSelling();
}

// For conversation 42 and the suffix "/messages" this gives "/conversations/42/messages". The
// suffix is appended as it is, so it has to bring its own slash and any encoding it needs.
QString InboxChatPanel::path(const QString& suffix) const
{
    return QStringLiteral("/conversations/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(m_id))) + suffix;
}

// Creates the buttons, the menu and the chip as children of the panel without placing them. In the
// embedded form `buildHeader()` lays them out; otherwise `ConversationDetailPage` moves them to
// its app bar.
void InboxChatPanel::buildBarActions()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    m_profile = ui::iconButton(QStringLiteral("person"), l10n.pick(QStringLiteral("پروفایل مشتری"), QStringLiteral("Customer profile")), this);
    m_profile->setObjectName(QStringLiteral("customerProfileButton"));
    m_order = ui::iconButton(QStringLiteral("add_shopping_cart"), l10n.pick(QStringLiteral("ثبت سفارش"), QStringLiteral("Create order")), this);
    m_order->setObjectName(QStringLiteral("createOrderButton"));
    m_ticket = ui::iconButton(QStringLiteral("support_agent"),
                              l10n.pick(QStringLiteral("ساخت تیکت پشتیبانی"), QStringLiteral("Create support ticket")), this);
    m_ticket->setObjectName(QStringLiteral("supportTicketButton"));
    m_refresh = ui::iconButton(QStringLiteral("refresh"), l10n.pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")), this);
    m_refresh->setObjectName(QStringLiteral("chatRefreshButton"));
    m_menuButton = ui::iconButton(QStringLiteral("more_vert"), l10n.pick(QStringLiteral("بیشتر"), QStringLiteral("More")), this);
    m_menuButton->setObjectName(QStringLiteral("chatMenuButton"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("chatMenu"));
    // Usage is told beside the list only; a page of its own offers deleting.
    if (m_panelEmbedded) {
        m_usageAction = m_menu->addAction(l10n.pick(QStringLiteral("مصرف دستیار این گفتگو"), QStringLiteral("Assistant usage for this chat")));
        m_usageAction->setObjectName(QStringLiteral("usageAction"));
    }
    m_deleteAction = m_menu->addAction(l10n.pick(QStringLiteral("حذف گفتگو"), QStringLiteral("Delete chat")));
    m_deleteAction->setObjectName(QStringLiteral("deleteChatAction"));
    m_chip = ui::pill(l10n.pick(QStringLiteral("خرید در دایرکت"), QStringLiteral("Checkout in DM")), AppContext::of(this).colors().tertiaryContainer,
                      AppContext::of(this).colors().onTertiaryContainer, this);
    m_chip->setObjectName(QStringLiteral("checkoutChip"));
    // Stays hidden until `refreshHeader()` finds a loaded conversation with self-service checkout
    // active.
    m_chip->hide();
    if (!m_panelEmbedded) {
        // A page of its own puts this button in no layout, so left visible it would float over the
        // panel's top corner.
        m_refresh->hide();
        m_canned = ui::iconButton(QStringLiteral("bolt"), l10n.pick(QStringLiteral("پاسخ\u200Cهای آماده"), QStringLiteral("Canned replies")), this);
        m_canned->setObjectName(QStringLiteral("cannedRepliesButton"));
        m_canned->setEnabled(false);
        connect(m_canned, &QToolButton::clicked, this,
                [this] { launch(this, editQuickReplies(), {.context = QStringLiteral("canned replies")}); });
    }
}

// Called for the embedded form only. Elsewhere `m_header` stays null, and `refreshHeader()` uses
// that to skip the name, avatar and status.
QWidget* InboxChatPanel::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("chatHeader"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    const AppColors& colors = AppContext::of(this).colors();
    m_avatarLetter = new QLabel(m_header);
    m_avatarLetter->setObjectName(QStringLiteral("chatAvatarLetter"));
    m_avatarLetter->setFixedSize(avatarSide, avatarSide);
    m_avatarLetter->setAlignment(Qt::AlignCenter);
    m_avatarLetter->setTextFormat(Qt::PlainText);
    m_avatarLetter->setProperty("textStyle", QStringLiteral("titleMedium"));
    // The first `arg()` fills the two colours and the second the radius, because the overload
    // taking several strings does not accept a number.
    m_avatarLetter->setStyleSheet(QStringLiteral("QLabel#chatAvatarLetter { background: %1; color: %2; border-radius: %3px; }")
                                      .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name())
                                      .arg(avatarSide / 2));
    row->addWidget(m_avatarLetter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    m_name = ui::label({}, ui::TextStyle::titleMedium, m_header);
    m_name->setObjectName(QStringLiteral("chatName"));
    m_name->setWordWrap(false);
    first->addWidget(m_name);
    first->addWidget(m_chip);
    first->addStretch(1);
    texts->addLayout(first);
    m_status = ui::label({}, ui::TextStyle::bodySmall, m_header);
    m_status->setObjectName(QStringLiteral("chatStatus"));
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    // The casts give the braced list a single element type, without which the loop would not
    // compile if the button types differ. The list's order is the order on screen.
    for (QWidget* button : {static_cast<QWidget*>(m_profile), static_cast<QWidget*>(m_order), static_cast<QWidget*>(m_ticket),
                            static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_menuButton)})
        row->addWidget(button);
    return m_header;
}

// The stack holds the loading view and the chat; `render()` adds an error view when one is needed.
// Within the chat, the banners come first, then the messages, the review bar, the quick actions
// and the composer.
QWidget* InboxChatPanel::buildBody()
{
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    const AppLocalizations& l10n = context.l10n();
    m_bodyStack = new QStackedWidget(this);
    m_bodyStack->setObjectName(QStringLiteral("chatBody"));
    // Created without a parent because the stack takes ownership when the widget is added.
    m_loadingView = new AppLoading;
    m_bodyStack->addWidget(m_loadingView);

    m_chat = new QWidget;
    auto* column = new QVBoxLayout(m_chat);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_closedBanner = banner(l10n.pick(QStringLiteral("پنجره ۲۴ ساعته بسته است. مشتری باید دوباره پیام بدهد."),
                                      QStringLiteral("The 24-hour messaging window is closed. The customer must message again.")),
                            colors.errorContainer, colors.onErrorContainer, QStringLiteral("closedWindowBanner"), m_chat);
    column->addWidget(m_closedBanner);

    m_pausedBanner = new QFrame(m_chat);
    m_pausedBanner->setObjectName(QStringLiteral("automationPausedBanner"));
    m_pausedBanner->setStyleSheet(QStringLiteral("QFrame#automationPausedBanner { background: %1; }").arg(colors.secondaryContainer.name()));
    auto* paused = new QHBoxLayout(m_pausedBanner);
    paused->setContentsMargins(16, 8, 8, 8);
    paused->setSpacing(8);
    QLabel* pausedText = ui::label(
        l10n.pick(QStringLiteral("اتوماسیون این گفتگو متوقف است (چون از اینباکس جواب داده\u200cاید). با «سفارش»، کلیدواژه یا "
                                 "پیگیری/راهنما دوباره فعال می\u200cشود."),
                  QStringLiteral("Automation is paused for this chat because you replied from the inbox. It resumes on “order”, a keyword, "
                                 "or help/tracking.")),
        ui::TextStyle::bodySmall, m_pausedBanner);
    pausedText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSecondaryContainer.name()));
    m_resume = ui::button(l10n.pick(QStringLiteral("از سرگیری اتوماسیون"), QStringLiteral("Resume automation")), ui::ButtonKind::text, {},
                          m_pausedBanner);
    m_resume->setObjectName(QStringLiteral("resumeAutomationButton"));
    paused->addWidget(pausedText, 1);
    paused->addWidget(m_resume);
    column->addWidget(m_pausedBanner);

    m_pendingBanner = new PendingReplyBanner(m_chat);
    column->addWidget(m_pendingBanner);

    m_list = new RecordListView(m_chat);
    m_list->setObjectName(QStringLiteral("chatMessages"));
    m_bubbles = new ChatMessageDelegate(m_list);
    m_bubbles->setEmbedded(m_panelEmbedded);
    m_list->setRowDelegate(m_bubbles);
    // Temporary messages have negative ids: nothing here is selected by id.
    m_list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    m_list->records()->setAccessibleText([this](const Json& message) { return m_bubbles->accessibleText(message); });
    // Held at the newest end while rows are measured and messages come,
    // until the reader scrolls away from it.
    QScrollBar* bar = m_list->verticalScrollBar();
    // Only movement that did not come from this class decides whether the list stays pinned;
    // `m_placingScroll` marks the class's own. Up to 2 units from the end still counts as the end:
    // with a maximum of 1000, a value of 998 pins and 997 releases.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!m_placingScroll)
            m_pinnedToNewest = bar->maximum() - value <= 2;
    });
    // When rows are added or measured taller, the maximum grows but the value stays, which would
    // leave a pinned list short of the newest message. The flag keeps the handler above from
    // reading this correction as the reader's scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (!m_pinnedToNewest)
            return;
        m_placingScroll = true;
        bar->setValue(maximum);
        m_placingScroll = false;
    });
    // A short chat sits at the bottom, where the newest message is: the
    // list is no taller than its rows, under a stretch.
    m_thread = new QWidget(m_chat);
    m_thread->setObjectName(QStringLiteral("chatThread"));
    auto* thread = new QVBoxLayout(m_thread);
    thread->setContentsMargins(0, 0, 0, 0);
    thread->setSpacing(0);
    thread->addStretch(1);
    // With a stretch of 100 against 1, the list gets nearly all the height until `fitThread()`
    // caps it; the spacer above then takes what is left and pushes the rows down.
    thread->addWidget(m_list, 100);
    m_thread->installEventFilter(this);
    column->addWidget(m_thread, 1);
    // Waits for the next turn of the event loop, so the view has handled the same model signal
    // before its rows are measured. With the panel as context, the call is dropped if the panel is
    // deleted first.
    const auto refit = [this] { QTimer::singleShot(0, this, [this] { fitThread(); }); };
    connect(m_list->records(), &QAbstractItemModel::modelReset, this, refit);
    connect(m_list->records(), &QAbstractItemModel::rowsInserted, this, refit);
    connect(m_list->records(), &QAbstractItemModel::rowsRemoved, this, refit);
    connect(m_list->records(), &QAbstractItemModel::dataChanged, this, refit);

    column->addWidget(buildReviewBar());
    column->addWidget(buildQuickActions());
    m_composer = new ChatComposer(m_chat);
    column->addWidget(m_composer);
    m_bodyStack->addWidget(m_chat);
    return m_bodyStack;
}

// Connects everything once, so both build steps must have run. `start` is copied into each handler
// because the local is gone by the time of a click, and the task it gets is created on that click.
void InboxChatPanel::wire()
{
    const auto start = [this](OwnedTask<> task, const char* what) { launch(this, std::move(task), {.context = QString::fromLatin1(what)}); };
    connect(m_profile, &QToolButton::clicked, this, [this, start] { start(openCustomer(), "open the customer"); });
    connect(m_order, &QToolButton::clicked, this, [this, start] { start(createOrder(), "order from a chat"); });
    connect(m_ticket, &QToolButton::clicked, this, [this, start] { start(createSupportTicket(), "ticket from a chat"); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::loud); });
    connect(m_menuButton, &QToolButton::clicked, this, [this] { ui::popupInWindow(m_menu, m_menuButton); });
    // The action exists only in the embedded form; it is null on a page of its own.
    if (m_usageAction)
        connect(m_usageAction, &QAction::triggered, this, [this, start] { start(showAiUsage(), "assistant usage"); });
    connect(m_deleteAction, &QAction::triggered, this, [this, start] { start(deleteConversation(), "delete a chat"); });
    connect(m_resume, &QPushButton::clicked, this, [this, start] { start(resumeAutomation(), "resume automation"); });
    // Sending as it stands and sending after an edit share one coroutine; the flag tells them
    // apart.
    connect(m_pendingBanner, &PendingReplyBanner::sendRequested, this, [this, start] { start(approvePendingReply(false), "approve a reply"); });
    connect(m_pendingBanner, &PendingReplyBanner::editSendRequested, this, [this, start] { start(approvePendingReply(true), "approve a reply"); });
    connect(m_pendingBanner, &PendingReplyBanner::rejectRequested, this, [this, start] { start(rejectPendingReply(), "reject a reply"); });
    connect(m_composer, &ChatComposer::sendRequested, this, [this, start] { start(sendFromReplyBox(), "send a message"); });
    connect(m_composer, &ChatComposer::attachRequested, this, [this, start] { start(pickMedia(), "attach media"); });
    connect(m_composer, &ChatComposer::draftRequested, this, [this, start] { start(suggestDraft(), "assistant draft"); });
    connect(m_composer, &ChatComposer::clearMediaRequested, this, &InboxChatPanel::clearPendingMedia);
    connect(m_list, &RecordListView::rowPartClicked, this, [this](int row, int part) {
        if (part == ChatMessageDelegate::receiptPart) {
            launch(this, attachReceiptFromMessage(m_list->records()->record(row)), {.context = QStringLiteral("record a receipt")});
            return;
        }
        if (part != ChatMessageDelegate::mediaPart)
            return;
        const std::optional<QString> link = mediaUrl(m_list->records()->record(row));
        if (!link)
            return;
        // Links from a chat open only on the web.
        const QUrl url(resolveMediaUrl(*link));
        // Any other scheme, such as `file`, is dropped silently, as is an address that does not
        // parse.
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            launch(this, openExternalUrl(url));
    });
    m_list->setContextMenu([this](QMenu& menu, int row) {
        // Takes a copy of the record: a poll or a reload can change the rows while the menu is
        // open, so a row number kept for later could point at another message.
        const Json message = m_list->records()->record(row);
        // A long press on a customer's photo records it as the receipt.
        if (ChatMessageDelegate::offersReceipt(message) && !m_actions->isBusy()) {
            QAction* receipt = menu.addAction(QStringLiteral("ثبت به\u200Cعنوان رسید"));
            receipt->setObjectName(QStringLiteral("recordReceiptAction"));
            connect(receipt, &QAction::triggered, this,
                    [this, message] { launch(this, attachReceiptFromMessage(message), {.context = QStringLiteral("record a receipt")}); });
        }
        // The check comes after the receipt entry, so a photo without text still offers that entry
        // and only lacks the copy one.
        const QString text = ChatMessageDelegate::shownText(message);
        if (text.isEmpty())
            return;
        QAction* copy = menu.addAction(AppContext::of(this).l10n().pick(QStringLiteral("کپی متن"), QStringLiteral("Copy text")));
        copy->setObjectName(QStringLiteral("copyMessageText"));
        connect(copy, &QAction::triggered, this, [text] { QApplication::clipboard()->setText(text); });
    });
    // A change of page state redraws everything, while a change of the busy flag only alters what
    // is enabled, so it goes straight to `refreshControls()`.
    connect(m_state, &PageState::changed, this, &InboxChatPanel::render);
    connect(m_state, &PageState::notice, this, [this](const QString& text) { tell(text); });
    connect(m_actions, &PageActions::busyChanged, this, &InboxChatPanel::refreshControls);
}

// Starts a load without waiting for it, for button handlers and the constructor, which cannot
// await.
void InboxChatPanel::reload(LoadMode mode)
{
    launch(this, load(mode), {.context = QStringLiteral("load a chat")});
}

// Works in three steps handed to `m_state`: `request` fetches, `read` turns the answer into a
// `Loaded`, and the last lambda stores it in the panel. The work after that happens only if the
// result was applied.
OwnedTask<> InboxChatPanel::load(LoadMode mode)
{
    ApiClient* api = &m_session.api();
    // Settings are requested only while the panel has none, whether given by its owner or kept
    // from an earlier load.
    const bool askSettings = !m_settings;
    auto request = [api, askSettings, conversation = path(), messages = path(QStringLiteral("/messages"))]() -> QCoro::Task<Json> {
        std::optional<QCoro::Task<Json>> settings;
        // Started before the other two are awaited, so the settings do not add a round trip of
        // their own.
        if (askSettings)
            settings = api->get(QStringLiteral("/channels/instagram/inbox-settings"));
        // The order matters: the conversation is read back as `answers[0]` and the messages as
        // `answers[1]`.
        std::vector<QCoro::Task<Json>> both;
        both.push_back(api->get(conversation));
        both.push_back(api->get(messages));
        // The failure is kept and thrown later because `co_await` is not allowed inside a catch
        // block, and the settings request still has to be awaited before this coroutine ends.
        std::optional<ApiException> failure;
        Json answers;
        try {
            answers = co_await allAnswers(std::move(both));
        } catch (const ApiException& e) {
            failure = e;
        }
        // The chat loads without its settings when only they fail.
        Json settingsAnswer;
        if (settings) {
            try {
                settingsAnswer = co_await std::move(*settings);
            } catch (const ApiException&) {
            }
        }
        if (failure)
            throw *failure;
        // `settingsAnswer` is still null when settings were not asked for or their request failed;
        // `read` then leaves the loaded settings unset.
        co_return Json{{"conversation", answers[0]}, {"messages", answers[1]}, {"settings", settingsAnswer}};
    };
    const auto read = [](const Json& answer) {
        Loaded loaded;
        loaded.conversation = answer::dataObject(answer["conversation"]);
        loaded.messages = answer::dataList(answer["messages"]);
        const Json& settings = json::field(answer["settings"], "data");
        // An empty object counts as no settings, so a later load asks again.
        if (settings.is_object() && !settings.empty())
            loaded.settings = InboxSettings::fromJson(settings);
        return loaded;
    };
    const bool applied = co_await m_state->load(mode, request, read, [this](Loaded&& loaded) {
        m_conversation = std::move(loaded.conversation);
        // Checked again here because `setSettings()` may have delivered settings while the request
        // was on its way, and those take precedence.
        if (loaded.settings && !m_settings)
            m_settings = std::move(loaded.settings);
        setMessages(std::move(loaded.messages));
        rebuildQuickReplies();
    });
    if (!applied)
        co_return;
    render();
    // Forced, so every applied load ends at the newest message, background ones included, wherever
    // the reader was.
    scrollToNewest(true);
    emit headerChanged();
    // Awaited last so that the chat and its title appear without waiting for the pending reply.
    co_await loadPendingReply();
}

// Replaces the whole list, unlike `poll()`, which adds to it.
void InboxChatPanel::setMessages(Json messages)
{
    m_list->records()->setRecords(std::move(messages));
}

// Goes through `m_poll` instead of calling `poll()` directly, because `poll()` needs a mark for
// its staleness check.
OwnedTask<> InboxChatPanel::pollMessages()
{
    co_await m_poll->pollNow();
}

// Asks for what came after the newest known message and appends it. With 57 as the last server id
// in conversation 42, the request is "/conversations/42/messages" with `after_id` 57. Without a
// cursor it asks with no `after_id`, and `unseenMessages()` compares the answer with the rows
// already held.
OwnedTask<> InboxChatPanel::poll(quint64 mark)
{
    GetOptions options;
    // After the last message the server gave: a send's temporary id is no cursor.
    if (const std::optional<qint64> cursor = pollCursor(messages()))
        options.query = Query{{QStringLiteral("after_id"), QString::number(*cursor)}};
    const Json answer = co_await m_session.api().get(path(QStringLiteral("/messages")), std::move(options));
    // The check has to follow the await: the list may have been reloaded meanwhile, and an
    // outdated answer must not be added to it.
    if (m_poll->isStale(mark))
        co_return;
    // Compared with the list as it is now, not as it was when the request left.
    Json unseen = unseenMessages(messages(), answer::dataList(answer));
    if (unseen.empty())
        co_return;
    // Measured before the rows are added, since they lengthen the scroll range and the distance
    // would no longer tell where the reader was.
    const bool follow = isNearNewest();
    m_list->records()->appendRecords(std::move(unseen));
    render();
    if (follow)
        scrollToNewest(true);
    changed();
    // Reached only when new messages came, so a quiet poll costs one request. A reply already
    // shown in the banner is not fetched again.
    if (pendingReply().is_null())
        co_await loadPendingReply();
}

// Caps the list at the height of its rows when they do not fill the thread, and lifts the cap
// otherwise. If the rows with their gap need 308 pixels and the frame 2, a thread of 600 gives a
// list of 310 with 290 free above it; a thread of 300 leaves the list uncapped and scrolling.
void InboxChatPanel::fitThread()
{
    const int rows = m_list->records()->rowCount();
    int wanted = QWIDGETSIZE_MAX;
    // While some row heights are still estimates their sum could cut off rows, so the list stays
    // uncapped until they are measured.
    if (rows > 0 && !m_list->hasEstimatedRows()) {
        // Forces the layout now, so that `rowRect()` gives current positions.
        m_list->doItemsLayout();
        const QRect last = m_list->rowRect(rows - 1);
        // `bottom()` is the last pixel inside the row, hence the 1. The scroll value is added
        // because the rectangle is relative to the visible part, not to the start of the content.
        const int content = last.bottom() + 1 + m_list->verticalScrollBar()->value() + m_list->rowDelegate()->rowGap();
        const int frame = 2 * m_list->frameWidth();
        if (content + frame < m_thread->height())
            wanted = content + frame;
    }
    // Setting the height triggers another layout, so it is done only on a real change. The scroll
    // is not forced, so a reader further up stays there.
    if (m_list->maximumHeight() != wanted) {
        m_list->setMaximumHeight(wanted);
        scrollToNewest(false);
    }
}

// The filter sees the resize before the thread has laid out its children, so the fitting waits for
// the next turn of the event loop. The event itself is passed on as usual.
bool InboxChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thread && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] {
            fitThread();
            refreshSelling();
        });
    return QWidget::eventFilter(watched, event);
}

// With a maximum of 1000, a value of 880 is still near and 879 is not. This is wider than the 2
// units that keep the list pinned.
bool InboxChatPanel::isNearNewest() const
{
    const QScrollBar* bar = m_list->verticalScrollBar();
    return bar->maximum() - bar->value() <= followDistance;
}

// Without `force` it moves only a reader who is already near the end. It also pins the list, so
// the `rangeChanged` handler keeps it there as rows are measured.
void InboxChatPanel::scrollToNewest(bool force)
{
    if (!force && !isNearNewest())
        return;
    m_pinnedToNewest = true;
    QScrollBar* bar = m_list->verticalScrollBar();
    m_placingScroll = true;
    m_list->scrollToBottom();
    m_placingScroll = false;
    // Laid out later (a panel not shown yet): the range's change brings it there.
    QTimer::singleShot(0, m_list, [this, bar] {
        // The reader may have scrolled away since the timer was set; that clears the pin, and the
        // position is left alone.
        if (!m_pinnedToNewest)
            return;
        m_placingScroll = true;
        bar->setValue(bar->maximum());
        m_placingScroll = false;
    });
}

void InboxChatPanel::changed()
{
    if (m_callbacks.onChanged)
        m_callbacks.onChanged();
}

// The host is looked up from the panel's current place on each call, so a retired panel that was
// moved to the window can still find one there.
void InboxChatPanel::tell(const QString& text, std::chrono::milliseconds duration)
{
    if (text.isEmpty())
        return;
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text, duration);
}

// Only a null name falls back to a generic word, which differs by place: "Conversation" as a page
// title, "Customer" in the header.
QString InboxChatPanel::displayName(bool pageTitle) const
{
    const Json& name = json::field(customerOf(m_conversation), "name");
    if (name.is_null())
        return pageTitle ? AppContext::of(this).l10n().pick(QStringLiteral("گفتگو"), QStringLiteral("Conversation"))
                         : AppContext::of(this).l10n().pick(QStringLiteral("مشتری"), QStringLiteral("Customer"));
    return json::text(name);
}

QString InboxChatPanel::pageTitle() const
{
    return displayName(true);
}

void InboxChatPanel::refreshHeader()
{
    const bool loaded = m_conversation.is_object() && !m_conversation.empty();
    // These three are updated before the header check because they exist in both forms; on a page
    // of its own they sit in the app bar.
    m_chip->setVisible(loaded && selfServeActive(m_conversation));
    m_profile->setVisible(customerId(m_conversation).has_value() && Routes::has(RouteId::customerDetail));
    m_order->setVisible(Routes::has(RouteId::orderForm));
    if (!m_header)
        return;
    if (!loaded) {
        m_name->clear();
        m_status->clear();
        return;
    }
    const AppContext& context = AppContext::of(this);
    const QString name = displayName(false);
    m_name->setText(name);
    const QString picture = profilePicture(m_conversation);
    // `render()` runs after each poll that brings messages, so the picture is rebuilt only when
    // its address has changed.
    if (picture != m_avatarUrl) {
        // Deleting the widget also takes it out of the row. The pointer must be cleared, as the
        // letter's visibility below depends on it.
        delete m_avatarPicture;
        m_avatarPicture = nullptr;
        m_avatarUrl = picture;
        if (!picture.isEmpty()) {
            AppCachedImage::Options options;
            options.fit = ImageFit::Cover;
            options.width = avatarSide;
            options.height = avatarSide;
            options.cornerRadius = avatarSide / 2.0;
            m_avatarPicture = new AppCachedImage(picture, options, m_header);
            m_avatarPicture->setObjectName(QStringLiteral("chatAvatarPicture"));
            m_avatarPicture->setFixedSize(avatarSide, avatarSide);
            // The cast relies on `buildHeader()` giving the header a `QHBoxLayout`. At index 0 the
            // picture takes the place of the letter, which is then hidden.
            static_cast<QHBoxLayout*>(m_header->layout())->insertWidget(0, m_avatarPicture);
        }
    }
    m_avatarLetter->setVisible(!m_avatarPicture);
    m_avatarLetter->setText(avatarLetter(name));
    QStringList parts;
    if (const QString username = json::text(customerOf(m_conversation), "username"); !username.isEmpty())
        parts << AppFormatters::handle(username);
    const bool open = inbox::canReply(m_conversation);
    // Only Instagram conversations show the window's state; others show just the handle, or
    // nothing without a username.
    if (isInstagram(m_conversation))
        parts << (open ? context.l10n().pick(QStringLiteral("پنجره ۲۴ ساعته باز است"), QStringLiteral("24-hour window is open"))
                       : context.l10n().pick(QStringLiteral("پنجره بسته"), QStringLiteral("Window closed")));
    m_status->setText(parts.join(QStringLiteral(" · ")));
    const AppColors& colors = context.colors();
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg((open ? colors.primary : colors.tertiary).name()));
}

// Sets what can be pressed, after each render and whenever the busy flag changes. Creating an
// order needs only a loaded conversation, while the ticket button and the menu also wait for a
// running action. Refresh depends on loading, not on the busy flag.
void InboxChatPanel::refreshControls()
{
    const bool loaded = m_conversation.is_object() && !m_conversation.empty();
    const bool busy = m_actions->isBusy();
    m_order->setEnabled(loaded);
    m_ticket->setEnabled(loaded && !busy);
    m_menuButton->setEnabled(loaded && !busy);
    m_refresh->setEnabled(!m_state->isLoading());
    m_resume->setEnabled(!busy);
    m_pendingBanner->setBusy(busy);
    m_composer->setControls(canReply(), busy);
    refreshSelling();
}

// Redraws from stored state alone and requests nothing, so it can be repeated after any change.
void InboxChatPanel::render()
{
    switch (m_state->status()) {
    case PageState::Status::loading:
        m_bodyStack->setCurrentWidget(m_loadingView);
        break;
    case PageState::Status::error: {
        // Each render in the error state builds a new view so that it carries the current message;
        // deleting the old one also removes it from the stack.
        delete m_errorView;
        auto* error = new AppErrorState(m_state->errorMessage(), [this] { reload(LoadMode::loud); });
        error->setObjectName(QStringLiteral("chatError"));
        m_errorView = error;
        m_bodyStack->addWidget(error);
        m_bodyStack->setCurrentWidget(error);
        break;
    }
    case PageState::Status::content:
        m_bodyStack->setCurrentWidget(m_chat);
        break;
    }
    const bool loaded = m_conversation.is_object() && !m_conversation.empty();
    // The conversation must be loaded first, or the banner would claim a closed window before
    // anything is known about it.
    m_closedBanner->setVisible(loaded && isInstagram(m_conversation) && !inbox::canReply(m_conversation));
    m_pausedBanner->setVisible(loaded && automationPaused(m_conversation));
    if (messages().empty()) {
        // The label is created only when no state widget is up, so repeated renders of an empty
        // chat do not build a new one each time.
        if (!m_list->stateWidget()) {
            QLabel* empty = ui::mutedLabel(AppContext::of(this).l10n().pick(QStringLiteral("هنوز پیامی رد و بدل نشده"), QStringLiteral("No messages yet")),
                                           ui::TextStyle::bodyMedium);
            empty->setObjectName(QStringLiteral("noMessages"));
            empty->setAlignment(Qt::AlignCenter);
            m_list->showEmpty(empty);
        }
    } else {
        m_list->showContent();
    }
    refreshHeader();
    refreshControls();
}

// Wraps the panel in its non-embedded form, which builds no header; the title and buttons go to
// the page's app bar instead.
ConversationDetailPage::ConversationDetailPage(SessionState& session, qint64 conversationId, std::optional<InboxSettings> settings,
                                               QWidget* parent)
    : AppPage(AppLocalizations::current().pick(QStringLiteral("گفتگو"), QStringLiteral("Conversation")), parent)
    , m_panel(new InboxChatPanel(session, conversationId, std::move(settings), false))
{
    setObjectName(QStringLiteral("conversationDetailPage"));
    setContent(m_panel);
    // The page counts as having content at once, because the panel shows its own loading and error
    // views.
    state().setContent();
    // Without an app bar the buttons stay children of the panel. Refresh is left out of the list,
    // as the panel hides it in this form.
    if (AppBar* bar = appBar()) {
        for (QWidget* action : {static_cast<QWidget*>(m_panel->checkoutChip()), static_cast<QWidget*>(m_panel->profileButton()),
                                static_cast<QWidget*>(m_panel->cannedRepliesButton()), static_cast<QWidget*>(m_panel->orderButton()), static_cast<QWidget*>(m_panel->ticketButton()),
                                static_cast<QWidget*>(m_panel->menuButton())})
            bar->addActionWidget(action);
    }
    // The title is generic until the first applied load emits `headerChanged`, after which it
    // follows the customer's name.
    connect(m_panel, &InboxChatPanel::headerChanged, this, [this] { setTitle(m_panel->pageTitle()); });
}

// When idle, the panel is deleted with the page as its child. When busy, it has to be moved out
// here, in the destructor's body, because the base class destroys the remaining children
// afterwards.
ConversationDetailPage::~ConversationDetailPage()
{
    // A send still on its way is told after the page went: the panel goes on
    // without the page, with the buttons it lent the page's app bar.
    if (!m_panel->actions().isBusy())
        return;
    for (QWidget* action : {static_cast<QWidget*>(m_panel->checkoutChip()), static_cast<QWidget*>(m_panel->profileButton()),
                            static_cast<QWidget*>(m_panel->cannedRepliesButton()), static_cast<QWidget*>(m_panel->orderButton()),
                            static_cast<QWidget*>(m_panel->ticketButton()), static_cast<QWidget*>(m_panel->menuButton())}) {
        action->hide();
        // The app bar would take these buttons with it, but `refreshControls()` and
        // `refreshHeader()` still use them when the action ends. As children of the panel they
        // live exactly as long as it does.
        action->setParent(m_panel);
    }
    m_panel->retire();
}

// Leaves loading and errors to the panel: the page's own state is set to content and the mode is
// passed on.
OwnedTask<> ConversationDetailPage::load(LoadMode mode)
{
    state().setContent();
    co_await m_panel->load(mode);
}

} // namespace orvanta::inbox
