/*
 * Runs the Instagram inbox: a conversation list that is loaded, polled, filtered by the server and
 * searched locally, with the chat beside it in a wide window or pushed as a page of its own in a
 * narrower one. Loads, polls and deletions put their rows through store(), which also renews the
 * poll's cursor and the unread total and redraws. m_selectedId says which chat is open beside the
 * list, and showPanel() has to follow a change of it to bring the panel in line. Deletions and
 * filter changes invalidate a poll under way, so its older answer cannot undo them.
 */
#include "features/inbox/inbox_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/session/store_roles.h"
#include "core/timings.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/menu_in_window.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/inbox/conversation_row_delegate.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/inbox/inbox_dialogs.h"
#include "features/inbox/inbox_models.h"
#include "core/widgets/inbox_quick_replies_sheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::inbox {

namespace {

constexpr int listWidth = 360;
constexpr std::chrono::milliseconds newMessageNotice{2000};

const QString needsReplyFilter = QStringLiteral("needs_reply");
const QString expiringFilter = QStringLiteral("expiring");

// The first filter comes from the page's creator, so an unknown value is turned into no filter.
// That leaves m_filter with three possible states, which the chips and listQuery() rely on.
std::optional<QString> knownFilter(const std::optional<QString>& filter)
{
    if (filter == needsReplyFilter || filter == expiringFilter)
        return filter;
    return std::nullopt;
}

} // namespace

InboxPage::InboxPage(SessionState& session, bool embedded, std::optional<QString> initialFilter, QWidget* parent)
    : AppPage(AppLocalizations::current().pick(QStringLiteral("اینباکس"), QStringLiteral("Inbox")), parent)
    , m_session(session)
    , m_filter(knownFilter(initialFilter))
{
    setObjectName(QStringLiteral("inboxPage"));
    setEmbedded(embedded);
    setStatesInContent(true);
    // The frame comes before the rest, because refreshChips(), showRows() and render() use the
    // widgets made in it.
    setContent(buildFrame(embedded));
    // Each run gets a mark, which poll() checks after its requests to learn whether invalidate()
    // was called in the meantime.
    m_poll = new PagePoll(this, &AppTimings::inboxListPoll, [this](quint64 mark) { return poll(mark); });
    refreshChips();
    reload(LoadMode::loud);
    m_poll->start();
}

InboxPage::~InboxPage() = default;

QWidget* InboxPage::buildFrame(bool embedded)
{
    const AppContext& context = AppContext::of(this);
    const AppLocalizations& l10n = context.l10n();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), embedded ? padding.top() : 12, padding.right(), padding.bottom());
    column->setSpacing(12);

    m_refresh = ui::iconButton(QStringLiteral("refresh"), l10n.pick(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")), content);
    m_refresh->setObjectName(QStringLiteral("inboxRefreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::quiet); });
    m_menuButton = ui::iconButton(QStringLiteral("more_vert"), l10n.pick(QStringLiteral("بیشتر"), QStringLiteral("More")), content);
    m_menuButton->setObjectName(QStringLiteral("inboxMenuButton"));
    m_canned = ui::iconButton(QStringLiteral("bolt"), l10n.pick(QStringLiteral("پاسخ\u200Cهای آماده"), QStringLiteral("Canned replies")), content);
    m_canned->setObjectName(QStringLiteral("inboxCannedRepliesButton"));
    connect(m_canned, &QToolButton::clicked, this, [this] { launch(this, editQuickReplies(), {.context = QStringLiteral("canned replies")}); });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("inboxMenu"));
    m_clearAction = m_menu->addAction(l10n.pick(QStringLiteral("خالی کردن تاریخچه"), QStringLiteral("Clear history")));
    m_clearAction->setObjectName(QStringLiteral("clearHistoryAction"));
    connect(m_menuButton, &QToolButton::clicked, this, [this] { ui::popupInWindow(m_menu, m_menuButton); });
    connect(m_clearAction, &QAction::triggered, this, [this] { launch(this, clearHistory(), {.context = QStringLiteral("clear the inbox")}); });
    // render() repeats this test, so a change in what the user may do in the store shows at the
    // next redraw.
    m_menuButton->setVisible(canClearHistory());

    // The same three buttons go either into a title row within the page or into the app bar, so
    // the rest of the page can use them without knowing where they are.
    if (embedded) {
        auto* titleRow = new QHBoxLayout;
        QLabel* title = ui::label(l10n.pick(QStringLiteral("اینباکس اینستاگرام"), QStringLiteral("Instagram inbox")), ui::TextStyle::titleLarge, content);
        title->setObjectName(QStringLiteral("inboxTitle"));
        titleRow->addWidget(title, 1);
        titleRow->addWidget(m_canned);
        titleRow->addWidget(m_refresh);
        titleRow->addWidget(m_menuButton);
        column->addLayout(titleRow);
    } else if (AppBar* bar = appBar()) {
        bar->addActionWidget(m_canned);
        bar->addActionWidget(m_refresh);
        bar->addActionWidget(m_menuButton);
    }

    m_frame = new QFrame(content);
    m_frame->setObjectName(QStringLiteral("inboxFrame"));
    auto* split = new QHBoxLayout(m_frame);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    m_listColumn = buildListColumn(m_frame);
    split->addWidget(m_listColumn);
    m_divider = new QFrame(m_frame);
    m_divider->setObjectName(QStringLiteral("inboxDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(context.colors().outlineVariant.name()));
    split->addWidget(m_divider);
    m_chatHost = new QStackedWidget(m_frame);
    m_chatHost->setObjectName(QStringLiteral("inboxChatHost"));
    // The prompt stays in the stack for good, and showPanel() falls back on it whenever there is
    // no chat panel.
    m_prompt = new AppEmptyState(l10n.pick(QStringLiteral("یک گفتگو را از لیست انتخاب کنید"), QStringLiteral("Select a conversation from the list")),
                                 QStringLiteral("forum"));
    m_prompt->setObjectName(QStringLiteral("selectConversationPrompt"));
    m_chatHost->addWidget(m_prompt);
    split->addWidget(m_chatHost, 1);
    column->addWidget(m_frame, 1);

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { applyWidth(); });
    // Called by hand once for the starting layout; later calls come from the watcher. It must
    // follow the creation of the list, the divider, the chat host and the watcher, since it uses
    // them all.
    applyWidth();
    return new AppContentFrame(content, 1280);
}

QWidget* InboxPage::buildListColumn(QWidget* parent)
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    auto* listColumn = new QWidget(parent);
    listColumn->setObjectName(QStringLiteral("inboxListColumn"));
    auto* column = new QVBoxLayout(listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search = new QLineEdit(listColumn);
    m_search->setObjectName(QStringLiteral("inboxSearch"));
    m_search->setPlaceholderText(l10n.pick(QStringLiteral("جستجو در گفتگوها…"), QStringLiteral("Search conversations…")));
    m_search->addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    followTypedDirection(m_search);
    // Typing only narrows the rows already at hand; no request is sent.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showRows(); });
    column->addWidget(m_search);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_needsReply = ui::choiceChip(l10n.pick(QStringLiteral("بی\u200cجواب"), QStringLiteral("Needs reply")), false, listColumn);
    m_needsReply->setObjectName(QStringLiteral("needsReplyChip"));
    m_expiring = ui::choiceChip(l10n.pick(QStringLiteral("پنجره در حال اتمام"), QStringLiteral("Window expiring")), false, listColumn);
    m_expiring->setObjectName(QStringLiteral("expiringChip"));
    // A chip chosen again clears the filter.
    connect(m_needsReply, &QPushButton::clicked, this, [this] {
        setFilter(m_filter == needsReplyFilter ? std::nullopt : std::optional<QString>(needsReplyFilter));
    });
    connect(m_expiring, &QPushButton::clicked, this, [this] {
        setFilter(m_filter == expiringFilter ? std::nullopt : std::optional<QString>(expiringFilter));
    });
    chips->addWidget(m_needsReply);
    chips->addWidget(m_expiring);
    chips->addStretch(1);
    column->addLayout(chips);

    m_list = new RecordListView(listColumn);
    m_list->setObjectName(QStringLiteral("conversationList"));
    m_rows = new ConversationRowDelegate(m_list);
    m_list->setRowDelegate(m_rows);
    m_list->setSelectionKind(RecordListView::Selection::Single);
    m_list->records()->setIdReader([](const Json& conversation) { return conversationId(conversation); });
    m_list->records()->setAccessibleText([this](const Json& conversation) { return m_rows->accessibleText(conversation); });
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        // The row number counts the rows shown, which a search may have narrowed, so the id comes
        // from the list's own records and not from m_conversations at that index.
        if (const std::optional<qint64> id = m_list->records()->idAt(row))
            select(*id);
    });
    m_list->setContextMenu([this](QMenu& menu, int row) {
        const std::optional<qint64> id = m_list->records()->idAt(row);
        if (!id)
            return;
        QAction* remove = menu.addAction(AppContext::of(this).l10n().pick(QStringLiteral("حذف گفتگو"), QStringLiteral("Delete chat")));
        remove->setObjectName(QStringLiteral("deleteConversationAction"));
        remove->setEnabled(!actions().isBusy());
        // The id is captured, not the row: a poll may reorder the list while the menu is open, and
        // the same row number could then mean another chat.
        connect(remove, &QAction::triggered, this, [this, id = *id] { launch(this, deleteConversation(id), {.context = QStringLiteral("delete a chat")}); });
    });
    column->addWidget(m_list, 1);
    return listColumn;
}

bool InboxPage::canClearHistory() const
{
    return StoreRoles::canManage(m_session.currentStore());
}

bool InboxPage::isSplit() const
{
    // The watcher is made late in buildFrame(); until then the page counts as narrow.
    return m_watcher && m_watcher->widthClass() == AppBreakpoints::WidthClass::Desktop;
}

void InboxPage::applyWidth()
{
    const bool split = isSplit();
    m_rows->setDense(split);
    // Follows setDense(), so that the rows are laid out in the form just chosen.
    m_list->relayoutRows();
    m_divider->setVisible(split);
    m_chatHost->setVisible(split);
    if (split) {
        m_listColumn->setFixedWidth(listWidth);
        m_frame->setStyleSheet(QStringLiteral("QFrame#inboxFrame { border: 1px solid %1; border-radius: 12px; }")
                                   .arg(AppContext::of(this).colors().outlineVariant.name()));
        m_listColumn->layout()->setContentsMargins(12, 12, 12, 0);
    } else {
        // setFixedWidth() had set both the minimum and the maximum, so both are released; with the
        // maximum left at 360 the list could not fill a narrow window.
        m_listColumn->setMinimumWidth(0);
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_frame->setStyleSheet({});
        m_listColumn->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // A panel already open is kept when the window gets narrow, only hidden with its host, so
    // widening it again brings back the same panel.
    showPanel();
}

// Loads and polls both start from this query, so a poll asks about the same selection of
// conversations that the list shows.
Query InboxPage::listQuery() const
{
    Query query{{QStringLiteral("channel"), QStringLiteral("instagram")}};
    if (m_filter == needsReplyFilter)
        query.append({QStringLiteral("needs_reply"), QStringLiteral("1")});
    else if (m_filter == expiringFilter)
        query.append({QStringLiteral("window"), QStringLiteral("expiring")});
    return query;
}

void InboxPage::setFilter(std::optional<QString> filter)
{
    // Set before the reload below, which builds its query from it.
    m_filter = knownFilter(filter);
    refreshChips();
    // The rows of the other filter go now: a poll on its way asked for them.
    m_poll->invalidate();
    reload(LoadMode::loud);
}

void InboxPage::refreshChips()
{
    ui::setChipSelected(m_needsReply, m_filter == needsReplyFilter);
    ui::setChipSelected(m_expiring, m_filter == expiringFilter);
}

OwnedTask<> InboxPage::load(LoadMode mode)
{
    // The request holds the client and a query made now, so a filter chosen while it runs does not
    // change what this load asks for.
    ApiClient* api = &m_session.api();
    auto request = [api, query = listQuery()]() -> QCoro::Task<Json> {
        // The channel list and the settings may fail without the list failing.
        QCoro::Task<Json> channels = api->get(QStringLiteral("/channels"));
        // QCoro tasks start as soon as they are created, so this request and the one for the
        // channels run beside the conversations request instead of after it.
        QCoro::Task<Json> settings = api->get(QStringLiteral("/channels/instagram/inbox-settings"));
        std::optional<ApiException> failure;
        Json rows;
        try {
            rows = co_await api->get(QStringLiteral("/conversations"), {.query = query});
        } catch (const ApiException& e) {
            // Kept and thrown only after both other requests have been awaited, so neither is
            // still running when this coroutine ends in an error.
            failure = e;
        }
        // A request that fails leaves its answer null. Without channels the page counts as not
        // connected, and without settings the canned replies cannot be edited.
        Json channelAnswer, settingsAnswer;
        try {
            channelAnswer = co_await std::move(channels);
        } catch (const ApiException&) {
        }
        try {
            settingsAnswer = co_await std::move(settings);
        } catch (const ApiException&) {
        }
        if (failure)
            throw *failure;
        co_return Json{{"channels", channelAnswer}, {"rows", rows}, {"settings", settingsAnswer}};
    };
    const auto read = [](const Json& answer) {
        Loaded loaded;
        loaded.rows = answer::dataList(answer["rows"]);
        const Json& channels = json::field(answer["channels"], "data");
        if (channels.is_array()) {
            for (const Json& channel : channels) {
                // Being listed is not enough: only an active Instagram channel counts as
                // connected.
                if (json::text(channel, "type") == QLatin1String("instagram") && json::field(channel, "is_active") == Json(true))
                    loaded.connected = true;
            }
        }
        const Json& settings = json::field(answer["settings"], "data");
        // An empty object is treated as no settings at all.
        if (settings.is_object() && !settings.empty())
            loaded.settings = InboxSettings::fromJson(settings);
        return loaded;
    };
    co_await state().load(mode, request, read, [this](Loaded&& loaded) {
        // Both are set before store(), because its redraw reads them for the empty state and the
        // canned replies button.
        m_connected = loaded.connected;
        m_settings = std::move(loaded.settings);
        store(std::move(loaded.rows));
        // A load that no longer lists the open conversation closes it.
        bool listed = false;
        // The selection is tested for a value first, so a row without an id never matches an empty
        // selection. As the query carries the filter, choosing a filter that leaves out the open
        // chat closes it too.
        for (const Json& conversation : m_conversations)
            listed = listed || (m_selectedId && conversationId(conversation) == m_selectedId);
        if (!listed && m_selectedId) {
            m_selectedId.reset();
            showPanel();
        }
        // Tested after showPanel(), which may just have retired the panel and cleared the pointer.
        if (m_panel)
            m_panel->setSettings(m_settings);
    });
}

// The cursor and the total are taken from the rows in the same step, so they always describe the
// list at hand; poll() compares the server's answer with them.
void InboxPage::store(Json rows)
{
    m_conversations = std::move(rows);
    m_newestMessageAt = inbox::newestMessageAt(m_conversations);
    m_unreadTotal = inbox::unreadTotal(m_conversations);
    showRows();
}

void InboxPage::showRows()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    // Read before the records are replaced, as that can move the bar.
    const int kept = bar->value();
    // m_conversations keeps the full list and only the searched rows go to the view, so clearing
    // the search brings the others back without a load.
    m_list->records()->setRecords(searched(m_conversations, m_search->text()));
    // The selection lives in m_selectedId and is handed on again with each new set of rows. A
    // search that hides the selected chat does not close it.
    if (m_selectedId)
        m_list->records()->setSelectedIds({*m_selectedId});
    m_rows->setSelectedId(m_selectedId);
    // The user's place in the list stays across a poll's changes.
    m_list->doItemsLayout();
    // setValue() clamps to the bar's range, so the layout above has to fit that range to the new
    // rows first. If the list got shorter than the kept place, the view ends at the bottom.
    bar->setValue(kept);
    // Comes after setRecords(), because render() decides by the row count whether to show the
    // empty state.
    render();
}

OwnedTask<> InboxPage::pollList()
{
    co_await m_poll->pollNow();
}

OwnedTask<> InboxPage::poll(quint64 mark)
{
    ApiClient& api = m_session.api();
    Query changed = listQuery();
    // With no cursor yet, as for an empty list, the query goes out without a time, and all that
    // the filter allows comes back as the delta.
    if (!m_newestMessageAt.isEmpty())
        changed.append({QStringLiteral("updated_after"), m_newestMessageAt});
    const Json delta = answer::dataList(co_await api.get(QStringLiteral("/conversations"), {.query = changed}));
    // The filter may have changed or a chat been deleted during the request. The answer then
    // belongs to rows that are gone and is dropped.
    if (m_poll->isStale(mark))
        co_return;
    if (delta.empty()) {
        // Nothing newer: a conversation may still have been read elsewhere.
        const Json rows = answer::dataList(co_await api.get(QStringLiteral("/conversations"), {.query = listQuery()}));
        if (m_poll->isStale(mark))
            co_return;
        // Reading a chat moves no message time but lowers the unread total, say from 3 to 1, so
        // both are compared. If neither differs, the rows stay and no redraw is needed.
        if (inbox::unreadTotal(rows) == m_unreadTotal && inbox::newestMessageAt(rows) == m_newestMessageAt)
            co_return;
        // A full answer replaces the rows instead of being merged, so conversations the server no
        // longer lists go as well; a merge would keep them.
        store(rows);
        co_return;
    }
    store(mergeConversations(m_conversations, delta));
    for (const Json& conversation : delta) {
        // The chat open beside the list is not announced, and the break keeps a delta with several
        // unread chats to a single notice.
        if (conversationId(conversation) != m_selectedId && unreadCount(conversation) >= 1) {
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->show(AppContext::of(this).l10n().pick(QStringLiteral("پیام اینستاگرام جدید دریافت شد"), QStringLiteral("New Instagram message received")),
                           newMessageNotice);
            break;
        }
    }
}

void InboxPage::select(qint64 id)
{
    // A narrow window has no room for a panel, so the chat becomes a page and m_selectedId is left
    // alone.
    if (!isSplit()) {
        launch(this, openConversation(id), {.context = QStringLiteral("open a chat")});
        return;
    }
    if (m_selectedId == id && m_panel)
        return;
    m_selectedId = id;
    m_list->records()->setSelectedIds({id});
    m_rows->setSelectedId(id);
    // The selected id was handed to the delegate directly, so the view is told to repaint by hand.
    m_list->viewport()->update();
    showPanel();
}

// Can be called after any change of width or selection: a panel that already fits is kept, one for
// another chat is given up, and a missing one is made only when the layout is split.
void InboxPage::showPanel()
{
    const bool wanted = isSplit() && m_selectedId;
    if (m_panel && (!m_selectedId || m_panel->conversationId() != *m_selectedId)) {
        m_chatHost->removeWidget(m_panel);
        // A send still on its way ends out of sight and is told then.
        m_panel->retire();
        // Forgetting the pointer lets the next step make a panel for the new selection in the same
        // call.
        m_panel = nullptr;
    }
    if (wanted && !m_panel) {
        const qint64 id = *m_selectedId;
        InboxChatPanel::Callbacks callbacks;
        // A retired panel may outlive the page.
        const QPointer<InboxPage> page(this);
        callbacks.onChanged = [page] {
            if (page)
                page->reload(LoadMode::background);
        };
        // The id is captured because another chat may be selected by the time the deletion is
        // reported; dropConversation() then removes the row but leaves that newer selection alone.
        callbacks.onDeleted = [page, id] {
            if (page)
                page->dropConversation(id);
        };
        m_panel = new InboxChatPanel(m_session, id, m_settings, true, std::move(callbacks));
        // The page is the connection's context, so Qt ends the connection with it and no guard is
        // needed here. Keeping the edited settings also means the next panel starts with them.
        connect(m_panel, &InboxChatPanel::settingsEdited, this, [this](const InboxSettings& settings) {
            m_settings = settings;
            render();
        });
        m_chatHost->addWidget(m_panel);
    }
    // The cast gives both branches a common type, as neither widget class converts to the other.
    m_chatHost->setCurrentWidget(m_panel ? static_cast<QWidget*>(m_panel) : m_prompt);
}

OwnedTask<> InboxPage::openConversation(qint64 id)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new ConversationDetailPage(m_session, id, m_settings));
    // What was done in the chat can change its row, its unread count for one, so the list is
    // loaded again afterwards.
    co_await load(LoadMode::quiet);
}

void InboxPage::dropConversation(qint64 id)
{
    // A poll under way may have been answered before the deletion and would put the row back.
    m_poll->invalidate();
    Json kept = Json::array();
    for (const Json& conversation : m_conversations) {
        if (conversationId(conversation) != id)
            kept.push_back(conversation);
    }
    // Cleared before store(), whose redraw would otherwise mark the deleted chat as selected.
    // showPanel() then retires its panel and shows the prompt.
    if (m_selectedId == id)
        m_selectedId.reset();
    store(std::move(kept));
    showPanel();
}

OwnedTask<> InboxPage::deleteConversation(qint64 id)
{
    if (!co_await confirmDeleteChat(this))
        co_return;
    ApiClient* api = &m_session.api();
    const QString path = QStringLiteral("/conversations/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
    // No reload is asked for, since dropConversation() takes the row out of the list at hand.
    co_await actions().run({.request = [api, path] { return api->del(path); },
                            .successText = AppContext::of(this).l10n().pick(QStringLiteral("گفتگو حذف شد"), QStringLiteral("Chat deleted")),
                            .onSuccess = [this, id](const Json&) { dropConversation(id); },
                            .reload = false});
}

OwnedTask<> InboxPage::clearHistory()
{
    // Tested here as well as in render(), because a load may have begun or the rows may have gone
    // since the menu was drawn.
    if (!canClearHistory() || m_conversations.empty() || state().isFetching())
        co_return;
    if (!co_await confirmClearHistory(this))
        co_return;
    ApiClient* api = &m_session.api();
    // The query names only the channel and not the chosen filter: with "Needs reply" on, the
    // conversations that filter hides are cleared too.
    co_await actions().run(
        {.request = [api] { return api->del(QStringLiteral("/conversations"), Query{{QStringLiteral("channel"), QStringLiteral("instagram")}}); },
         .successText = AppContext::of(this).l10n().pick(QStringLiteral("تاریخچه دایرکت خالی شد"), QStringLiteral("DM history cleared")),
         .onSuccess =
             [this](const Json&) {
                 // The same order as for a single chat: the poll is invalidated first so that it
                 // cannot bring rows back, and the selection goes before the redraw.
                 m_poll->invalidate();
                 m_selectedId.reset();
                 store(Json::array());
                 showPanel();
             },
         .reload = false});
}

OwnedTask<> InboxPage::editQuickReplies()
{
    if (!m_settings)
        co_return;
    const std::optional<QList<InboxQuickReply>> saved = co_await showInboxQuickRepliesSheet(this, m_settings->quickReplies, m_session);
    // The settings are tested again, because a load that ended while the sheet was open may have
    // left none.
    if (!saved || !m_settings)
        co_return;
    // The replies are put into the settings as they are now, not as they were when the sheet
    // opened, so other changes made meanwhile are kept.
    m_settings = m_settings->withQuickReplies(*saved);
    if (m_panel)
        m_panel->setSettings(m_settings);
    render();
}

OwnedTask<> InboxPage::openConnect()
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(RouteId::instagramConnect, std::move(args));
    // This load finds out whether the account is connected now, and with that which empty state
    // applies.
    co_await load(LoadMode::quiet);
}

// Makes a new widget without a parent on each call; render() names it and passes it to the list.
QWidget* InboxPage::emptyState()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    if (m_connected)
        return new AppEmptyState(l10n.pick(QStringLiteral("پیام دایرکتی یافت نشد"), QStringLiteral("No direct messages found")), QStringLiteral("inbox"));
    AppEmptyState::Action connectAction;
    // Where the connect page has no route, the action stays empty and the text is shown without a
    // way to connect.
    if (Routes::has(RouteId::instagramConnect))
        connectAction = {l10n.pick(QStringLiteral("اتصال اینستاگرام"), QStringLiteral("Connect Instagram")),
                         [this] { launch(this, openConnect(), {.context = QStringLiteral("connect Instagram")}); }};
    return new AppEmptyState(l10n.pick(QStringLiteral("اینستاگرام متصل نیست. برای دریافت دایرکت، حساب را وصل کنید."),
                                       QStringLiteral("Instagram is not connected. Connect the account to receive DMs.")),
                             QStringLiteral("inbox"), connectAction);
}

void InboxPage::render()
{
    const bool busy = actions().isBusy();
    m_refresh->setEnabled(!state().isFetching());
    m_canned->setEnabled(m_settings.has_value());
    m_menuButton->setVisible(canClearHistory());
    // Clearing has to wait for a running load or action, and there must be something to clear.
    m_clearAction->setEnabled(!m_conversations.empty() && !state().isFetching() && !busy);
    // The order matters: during a first load there are no rows yet, so testing the row count first
    // would show an empty inbox in place of the loading state or an error.
    if (state().isLoading()) {
        m_list->showLoading();
    } else if (state().hasError()) {
        m_list->showError(state().errorMessage(), [this] { reload(LoadMode::loud); });
    } else if (m_list->records()->rowCount() == 0) {
        // The count is of the rows shown, so a search without a match ends here as well.
        QWidget* empty = emptyState();
        empty->setObjectName(QStringLiteral("inboxEmpty"));
        m_list->showEmpty(empty);
    } else {
        m_list->showContent();
    }
}

} // namespace orvanta::inbox
