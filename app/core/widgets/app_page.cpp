/*
 * Gives a page its frame and switches the body between a loading view, an error view and the
 * content. A change of the page state reaches applyState(), which picks the widget to show and
 * calls render() when that is the content; reload() launches the load() that is to bring the state
 * forward. Leaving goes through goBack(), which pops the page's route at once or, when input would
 * be lost, asks through confirmLeave() first. StoreFollower stands apart from this: it watches a
 * widget and the api client and runs a callback when the store differs from the one last handled.
 */
#include "core/widgets/app_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/focus_return.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <algorithm>
#include <optional>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// What the navigator holds for a page: the page, or the frame it stands in
// (the shell's bar above an embedded page); null when it holds neither.
QWidget* pushedRoute(const Navigator* navigator, QWidget* page)
{
    QWidget* route = page;
    // Climbs from the page through its parents until the navigator knows the widget; past the
    // top-level widget the route becomes null.
    while (navigator && route && navigator->indexOf(route) < 0)
        route = route->parentWidget();
    // Without a navigator the loop never ran and route is still the page, so null is returned
    // explicitly.
    return navigator ? route : nullptr;
}

// Runs its callback when the widget it watches is on screen with a store
// other than the one it last ran for.
class StoreFollower final : public QObject
{
public:
    // Starts from the store current at construction, so the callback does not run for that one. As
    // a child of the widget the follower is destroyed with it.
    StoreFollower(QWidget* widget, const ApiClient& api, std::function<void()> changed, bool hidesItself)
        : QObject(widget)
        , m_widget(widget)
        , m_api(&api)
        , m_store(api.storeId())
        , m_changed(std::move(changed))
        , m_hidesItself(hidesItself)
    {
        widget->installEventFilter(this);
        connect(&api, &ApiClient::storeIdChanged, this, [this] {
            // With the follower as context, a call still queued when it is destroyed is dropped.
            // Two changes in one turn queue two calls: the first takes the latest store, the
            // second finds nothing new.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isOnScreen())
                        check();
                },
                Qt::QueuedConnection);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show)
            check();
        return QObject::eventFilter(watched, event);
    }

private:
    bool isOnScreen() const
    {
        if (m_widget->isVisible())
            return true;
        const QWidget* host = m_widget->parentWidget();
        // A card that hid itself gets no show event from its host, so its host's visibility stands
        // in for its own; otherwise it would miss the change that could give it something to show.
        return m_hidesItself && m_widget->isHidden() && host && host->isVisible();
    }

    void check()
    {
        // Compares stores rather than counting changes: going from store 1 to 2 and back to 1
        // while hidden runs nothing.
        if (!m_api || m_api->storeId() == m_store)
            return;
        // Recorded before the callback, so a show event caused by the callback finds this store
        // already handled.
        m_store = m_api->storeId();
        m_changed();
    }

    QWidget* m_widget;
    // Becomes null if the client is destroyed before the widget; check() tests for that.
    QPointer<const ApiClient> m_api;
    std::optional<qint64> m_store;
    std::function<void()> m_changed;
    bool m_hidesItself;
};

} // namespace

void followStore(QWidget* widget, const ApiClient& api, std::function<void()> changed, bool hidesItself)
{
    if (widget && changed)
        new StoreFollower(widget, api, std::move(changed), hidesItself);
}

AppPage::AppPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_state(new PageState(this))
    , m_actions(new PageActions(this))
    , m_scaffold(new AppScaffold(nullptr, nullptr, this))
    , m_stack(new QStackedWidget)
    , m_loadingView(new AppLoading)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scaffold);
    m_stack->setObjectName(QStringLiteral("pageBody"));
    m_stack->addWidget(m_loadingView);
    m_scaffold->setBody(m_stack);
    ensureAppBar();

    connect(m_state, &PageState::changed, this, &AppPage::applyState);
    connect(m_state, &PageState::notice, this, &AppPage::showSnack);
    // A write's reload comes after any load that was on its way, which may
    // have read the record from before the write.
    m_actions->setReload([this] {
        m_state->invalidate();
        return load(LoadMode::background);
    });

    // Window-wide: only the visible page of a window takes them, wherever the
    // focus is.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { backKey(); });
    }
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Unlike the back keys, refresh needs the focus inside this page.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reload(m_state->hasContent() ? LoadMode::quiet : LoadMode::loud); });
    // Puts the body in line with the initial state. A virtual call from here reaches AppPage's own
    // render(), as the subclass is not constructed yet.
    applyState();
}

AppPage::~AppPage()
{
    // The subclass is gone by now: its handlers of changed() must not run.
    const QSignalBlocker quiet(m_state);
    m_state->invalidate();
}

AppBar* AppPage::appBar() const
{
    return m_scaffold->appBar();
}

void AppPage::ensureAppBar()
{
    if (m_embedded) {
        // Replacing the bar with null deletes it; a page that stops being embedded gets a new one
        // built from m_title.
        m_scaffold->setAppBar(nullptr);
        return;
    }
    if (!m_scaffold->appBar()) {
        auto* bar = new AppBar(m_title);
        bar->titleLabel()->setObjectName(QStringLiteral("pageTitle"));
        m_scaffold->setAppBar(bar);
    }
    updateBackButton();
}

void AppPage::setTitle(const QString& title)
{
    m_title = title;
    if (AppBar* bar = appBar())
        bar->setTitle(title);
}

void AppPage::setEmbedded(bool embedded)
{
    if (m_embedded == embedded)
        return;
    m_embedded = embedded;
    ensureAppBar();
}

void AppPage::setStatesInContent(bool inContent)
{
    m_statesInContent = inContent;
    applyState();
}

void AppPage::setContent(QWidget* content)
{
    // Setting the same widget again must stop here, or the delete below would destroy the content
    // about to be shown.
    if (m_content == content)
        return;
    delete m_content.data();
    m_content = content;
    if (content)
        m_stack->addWidget(content);
    applyState();
}

OwnedTask<> AppPage::load(LoadMode)
{
    m_state->setContent();
    co_return;
}

OwnedTask<> AppPage::openFromList(RecordListView* list, qint64 id, std::function<QWidget*()> makePage)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Taken before the push, because the reload below may reorder or remove rows.
    const RecordListView::Place before = list->place();
    co_await navigator->push(makePage());
    co_await load(LoadMode::quiet);
    // The rows the user left come back where they were; with the first of
    // them gone the list stays scrolled where the reload left it.
    list->restorePlace(before);
    // The record worked on may have moved out of view (a new message lifts
    // it): it is shown where it went, at the edge of the view it left by.
    const int row = list->records()->rowOf(id);
    const QRect rect = row >= 0 ? list->rowRect(row) : QRect();
    // A row that is still partly in view is left alone; a row that is gone has nothing to show.
    if (row >= 0 && !list->viewport()->rect().intersects(rect)) {
        // With a viewport 500 high and a row 80 high, a row now at -120 goes to the top edge (0)
        // and one at 700 to the bottom edge (420, passed on as -420). A row taller than the
        // viewport is put at the top.
        const int top = rect.top() < 0 ? 0 : qMax(0, list->viewport()->height() - rect.height());
        list->restorePlace({id, -top});
    }
}

void AppPage::reload(LoadMode mode)
{
    launch(this, load(mode), {.context = QStringLiteral("load ") + objectName()});
}

void AppPage::backKey()
{
    // The window's shortcut hears the key before what is open over the page:
    // an open list or menu closes first, then the sheet on top.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    const QList<BottomSheet*> sheets = window()->findChildren<BottomSheet*>();
    // Walks the sheets from the last child back, skipping finished ones. The first open sheet
    // takes the key even when it may not be dismissed, so the page beneath is not left.
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
        if (!(*it)->isFinished()) {
            if ((*it)->options().dismissible)
                (*it)->finish();
            return;
        }
    }
    goBack();
}

// True means the request was taken, not that the page is gone: it is also returned while the
// question is open. False means there is nothing to pop: no navigator, the bottom route (index 0),
// or a route that is not the current one.
bool AppPage::goBack()
{
    Navigator* navigator = Navigator::of(this);
    QWidget* route = pushedRoute(navigator, this);
    if (!navigator || !route || navigator->indexOf(route) <= 0 || !navigator->isCurrent(route))
        return false;
    if (!hasUnsavedInput())
        return navigator->popPage(route, popResult());
    // Pressing back again while the question is open must not open a second dialog; the flag is
    // cleared when the launched task ends.
    if (!m_askingToLeave) {
        m_askingToLeave = true;
        launch(this, confirmLeave(), {.context = QStringLiteral("leave ") + objectName(), .finally = [this] { m_askingToLeave = false; }});
    }
    return true;
}

OwnedTask<> AppPage::confirmLeave()
{
    const LeaveQuestion question = leaveQuestion();
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("leaveDialog"), question.title));
    dialog->addText(question.text);
    AppDialogActions* buttons = dialog->addConfirmActions(question.leave);
    if (!question.stay.isEmpty() && buttons->cancelButton())
        buttons->cancelButton()->setText(question.stay);
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Looked up again because the page may have been moved or covered while the dialog waited for
    // its answer.
    Navigator* navigator = Navigator::of(this);
    QWidget* route = pushedRoute(navigator, this);
    if (navigator && route && navigator->isCurrent(route))
        navigator->popPage(route, popResult());
}

AppPage::LeaveQuestion AppPage::leaveQuestion() const
{
    // Checked first: with both a dirty form and an unsettled write, the question is about the
    // write.
    if (hasUnsettledWrite())
        return unsettledLeaveQuestion();
    const AppLocalizations& l10n = AppLocalizations::current();
    return {l10n.pick(QStringLiteral("خروج بدون ذخیره؟"), QStringLiteral("Leave without saving?")),
            l10n.pick(QStringLiteral("آنچه وارد کرده‌اید ذخیره نشده است و از دست می‌رود."),
                      QStringLiteral("What you entered has not been saved and will be lost.")),
            l10n.pick(QStringLiteral("خروج"), QStringLiteral("Leave")),
            {}};
}

AppPage::LeaveQuestion AppPage::unsettledLeaveQuestion()
{
    const AppLocalizations& l10n = AppLocalizations::current();
    return {l10n.pick(QStringLiteral("خروج پیش از روشن شدن نتیجه؟"), QStringLiteral("Leave before it is known?")),
            l10n.pick(QStringLiteral("معلوم نیست آخرین ارسال این صفحه رسید یا نه. پیش از آنکه دوباره بفرستید، ببینید ثبت شده است یا نه."),
                      QStringLiteral("It is not known whether this page's last send arrived. Before you send it again, check whether it was recorded.")),
            l10n.pick(QStringLiteral("خروج"), QStringLiteral("Leave")),
            {}};
}

// Searches the whole tree below the page, so the actions of nested parts count as well.
bool AppPage::hasUnsettledWrite() const
{
    const QList<PageActions*> all = findChildren<PageActions*>();
    return std::any_of(all.cbegin(), all.cend(), [](const PageActions* actions) { return actions->hasUnsettled(); });
}

bool AppPage::hasUnsavedInput() const
{
    // Only sessions that are direct children of the page count, whereas hasUnsettledWrite() looks
    // at every depth. A form parented deeper needs an override of this method.
    const QList<EditSession*> forms = findChildren<EditSession*>(Qt::FindDirectChildrenOnly);
    return hasUnsettledWrite() || std::any_of(forms.cbegin(), forms.cend(), [](const EditSession* form) { return form->isDirty(); });
}

bool AppPage::hasTypedText(const QWidget* root)
{
    if (!root)
        return false;
    for (const QLineEdit* field : root->findChildren<QLineEdit*>()) {
        // Text set by the program leaves no undo history, and a field typed into and then emptied
        // has nothing to lose; neither counts.
        if (field->isUndoAvailable() && !field->text().isEmpty())
            return true;
    }
    for (const QPlainTextEdit* field : root->findChildren<QPlainTextEdit*>()) {
        if (field->document()->isUndoAvailable() && !field->toPlainText().isEmpty())
            return true;
    }
    return false;
}

void AppPage::followStore(const ApiClient& api)
{
    // The qualified name is needed because the member function hides the free one. The callback
    // calls the virtual storeChanged(), so the subclass's version runs.
    orvanta::followStore(this, api, [this] { storeChanged(); });
}

void AppPage::showSnack(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text);
}

// Qt comes here for Tab and also when the focused widget is disabled, which is the case held back
// below.
bool AppPage::focusNextPrevChild(bool next)
{
    // A control going busy (its page's actions, a send in progress) keeps
    // the focus to come back to.
    if (holdFocusOfDisabled(this))
        return false;
    return QWidget::focusNextPrevChild(next);
}

void AppPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The back button depends on the route the page ended up in.
    updateBackButton();
}

void AppPage::updateBackButton()
{
    AppBar* bar = appBar();
    if (!bar)
        return;
    const Navigator* navigator = Navigator::of(this);
    // Index 0 is the bottom route with nothing to go back to, and a negative index means the
    // navigator does not hold this page.
    const bool pushed = navigator && navigator->indexOf(this) > 0;
    if (pushed && !bar->backButton()) {
        bar->showBackButton([this] { goBack(); });
        m_backIsNavigation = true;
    }
    // A back button its host gave the page (a dialog's close) stays as it is.
    if (m_backIsNavigation)
        bar->backButton()->setVisible(pushed);
}

void AppPage::applyState()
{
    // Here the content stays in front whatever the status, and render() has to draw loading and
    // error. Until content is set, the usual views below are used.
    if (m_statesInContent && m_content) {
        m_stack->setCurrentWidget(m_content);
        render();
        return;
    }
    switch (m_state->status()) {
    case PageState::Status::loading:
        m_stack->setCurrentWidget(m_loadingView);
        break;
    case PageState::Status::error: {
        // The message is fixed when the view is built, so each error state gets a new view. The
        // old one is deleted here, not when loading starts, and waits unseen in the stack until
        // then.
        delete m_errorView.data();
        auto* error = new AppErrorState(m_state->errorMessage(), [this] { reload(LoadMode::loud); });
        error->setObjectName(QStringLiteral("pageError"));
        m_errorView = error;
        m_stack->addWidget(error);
        m_stack->setCurrentWidget(error);
        break;
    }
    case PageState::Status::content:
        if (m_content)
            m_stack->setCurrentWidget(m_content);
        // Runs even when no content widget was set, so an override must not count on content()
        // being there.
        render();
        break;
    }
}

} // namespace orvanta
