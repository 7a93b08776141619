// The shell's operations: adding a product, choosing, making or switching the
// mode of a store, the theme, signing out and the quick-setup wizard.

#include "features/shell/shell_page.h"

#include "core/api/api_exception.h"
#include "core/json.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "features/shell/shell_destinations.h"
#include "features/shell/shell_pages.h"
#include "features/shell/shell_sheets.h"

#include <optional>


namespace orvanta::shell {

namespace {

// SessionState's own failure when the new store came back without an id.
bool isCreatedWithoutId(const ApiException& e)
{
    return e.statusCode() == 500 && e.message() == QStringLiteral("فروشگاه ساخته شد اما شناسه نامعتبر است.");
}

std::optional<QString> messageOf(const std::optional<ApiException>& failure)
{
    return failure ? std::optional<QString>(failure->message()) : std::nullopt;
}

// Names the store create among the shell's writes while it is unsettled.
const QString newStoreKey = QStringLiteral("store");

} // namespace

OwnedTask<> ShellPage::openProductForm()
{
    const WorkspaceMode mode = workspaceMode();
    const bool manual = Routes::has(RouteId::productForm, mode);
    const bool import = Routes::has(RouteId::productImport, mode);
    if (!manual && !import)
        co_return;
    QCoro::Task<std::optional<AddProductWay>> sheet = showAddProductSheet(this, manual, import);
    const std::optional<AddProductWay> way = co_await std::move(sheet);
    if (!isMounted() || !way)
        co_return;
    const RouteId target = *way == AddProductWay::import ? RouteId::productImport : RouteId::productForm;
    Navigator* navigator = AppContext::of(this).navigator();
    QWidget* page = navigator ? Routes::build(target, pageArgs(false)) : nullptr;
    if (!page)
        co_return;
    const QVariant saved = co_await navigator->push(page);
    if (!isMounted())
        co_return;
    // Only a page that saved something makes the list reload.
    if (saved.typeId() == QMetaType::Bool && saved.toBool()) {
        m_session.noteProductsChanged();
        // The products tab reloads itself; any other tab is built again to show them.
        const std::optional<RouteId> shown =
            hasStore() ? ShellPages::routeOf(primaryDestinations().at(safePrimaryIndex()).id, workspaceMode()) : std::nullopt;
        if (shown != RouteId::products) {
            m_bodyKey = {};
            rebuild();
        }
    }
}

OwnedTask<std::optional<ApiException>> ShellPage::changeSession(std::function<QCoro::Task<>()> change)
{
    // Several requests and the session's own state: the shell is held busy.
    const BusyScope busy = m_sessionActions->hold();
    std::optional<ApiException> refusal;
    try {
        QCoro::Task<> task = change();
        co_await std::move(task);
    } catch (const ApiException& e) {
        refusal = e;
    }
    co_return refusal;
}

bool ShellPage::isSessionBusy() const
{
    return m_sessionActions->isBusy();
}

bool ShellPage::isQuickSetupOpen() const
{
    return m_wizard->isBusy();
}

OwnedTask<> ShellPage::switchStore()
{
    if (isSessionBusy())
        co_return;
    // A store whose answer was lost may have landed since the stores were
    // last read: they are read again, so the switch lists it. Unread, the
    // list it would show may lack it: the failure is told instead (a sheet
    // over the snack bar would hide it), and the button asks again.
    if (m_sessionActions->isUnsettled(newStoreKey)) {
        const std::optional<ApiException> failure = co_await changeSession([this] { return m_session.refreshStores(); });
        if (!isMounted())
            co_return;
        if (failure) {
            showSnack(failure->message());
            co_return;
        }
    }
    if (m_session.stores().empty()) {
        co_await maybeStartQuickSetup(true);
        co_return;
    }
    QCoro::Task<std::optional<qint64>> sheet = showStoreSwitchSheet(this, m_session.stores(), m_session.api().storeId());
    const std::optional<qint64> chosen = co_await std::move(sheet);
    if (!isMounted() || !chosen)
        co_return;
    if (*chosen == StoreSwitchSheet::newStore) {
        co_await createStore();
        co_return;
    }
    const qint64 id = *chosen;
    // After a refusal the previous store stays selected.
    const std::optional<ApiException> failure = co_await changeSession([this, id] { return m_session.selectStore(id); });
    if (!finishSessionChange(messageOf(failure)))
        co_return;
    co_await maybeStartQuickSetup(false);
}

OwnedTask<> ShellPage::createStore()
{
    if (isSessionBusy())
        co_return;
    const QString before = currentStoreKey();
    // Not a coroutine itself: the form may close before the request ends,
    // and the request lives in the shell's own coroutine. The form closes
    // when the shell goes.
    CreateStoreForm::Submit submit = [this](NewStoreRequest request) { return submitNewStore(std::move(request)); };
    QCoro::Task<bool> dialog = showCreateStoreDialog(this, std::move(submit));
    const bool closed = co_await std::move(dialog);
    if (!closed || !isMounted() || currentStoreKey() == before)
        co_return;
    co_await maybeStartQuickSetup(false);
}

OwnedTask<std::optional<ApiException>> ShellPage::submitNewStore(NewStoreRequest request)
{
    // A store goes out once: when its answer is lost it is looked for among
    // the user's stores (one of that name that was not there before), and
    // while that cannot be told, "create" looks again instead of sending.
    const BusyScope busy = m_sessionActions->hold();
    if (!busy)
        co_return ApiException(QStringLiteral("کار دیگری روی فروشگاه\u200Cها در جریان است؛ کمی بعد دوباره بزنید."), 0);
    std::optional<ApiException> failure;
    bool earlier = false;
    const std::optional<Json> made = co_await m_sessionActions->run(
        {.request = [session = &m_session, request] { return session->createStore(request.name, request.mode); },
         .reload = false,
         .onFailure = [&failure](const ApiException& e) { failure = e; },
         .lookup = [session = &m_session, request, known = m_session.storeIds()] {
             return session->findCreatedStore(request.name, request.mode, known);
         },
         .writeKey = newStoreKey,
         .sent = Json{{"name", request.name.toStdString()}, {"workspace_mode", workspaceModeToApi(request.mode).toStdString()}},
         .onEarlier = [&earlier](const Json&, const Json&) { earlier = true; }},
        busy);
    if (!made) {
        // The store exists on the server but could not be selected: sending
        // the form again would make a second one, so the form closes.
        if (failure && isCreatedWithoutId(*failure))
            co_return std::nullopt;
        if (earlier) {
            // The store sent before is the current one now; the form keeps
            // what the user changed since, not sent.
            if (isMounted()) {
                m_tabIndex = 0;
                rebuild();
            }
            co_return ApiException(PageActions::earlierArrivedText(), 0);
        }
        co_return failure.value_or(ApiException(PageActions::unsettledText(), 0, true));
    }
    if (isMounted()) {
        m_tabIndex = 0;
        rebuild();
    }
    co_return std::nullopt;
}

OwnedTask<> ShellPage::confirmSwitchWorkspaceMode()
{
    if (isSessionBusy() || !hasStore())
        co_return;
    const WorkspaceMode target = workspaceMode() == WorkspaceMode::instagramDm ? WorkspaceMode::full : WorkspaceMode::instagramDm;
    const bool confirmed = co_await showWorkspaceModeSwitchDialog(this, target);
    if (!confirmed || !isMounted())
        co_return;
    const std::optional<ApiException> failure =
        co_await changeSession([this, target] { return m_session.setWorkspaceMode(target); });
    finishSessionChange(messageOf(failure));
}

bool ShellPage::finishSessionChange(const std::optional<QString>& failure)
{
    if (!isMounted())
        return false;
    if (failure) {
        showSnack(*failure);
        return false;
    }
    m_tabIndex = 0;
    rebuild();
    return true;
}

OwnedTask<> ShellPage::showThemeMenu()
{
    co_await showThemeSheet(this, m_theme);
}

OwnedTask<> ShellPage::logout()
{
    // Kept aside: the root deletes the shell when told.
    const std::function<void()> done = m_onSessionChanged;
    {
        const BusyScope busy = m_sessionActions->hold();
        if (!busy)
            co_return;
        co_await m_session.logout();
    }
    if (done)
        done();
}

// ---- Quick setup ------------------------------------------------------------

OwnedTask<> ShellPage::maybeStartQuickSetup(bool resume)
{
    // One wizard at a time; a team member without the manager role never gets
    // it while a store is selected.
    if (!isMounted() || isQuickSetupOpen() || !m_session.isLoggedIn())
        co_return;
    if (hasStore() && !canManage())
        co_return;
    bool shown = false;
    {
        const BusyScope open = m_wizard->hold();
        shown = co_await runQuickSetupWizard(resume);
        if (shown && isMounted())
            co_await m_session.syncStoreSelection();
    }
    if (!isMounted())
        co_return;
    if (shown) {
        m_tabIndex = 0;
        rebuild();
        co_return;
    }
    // Until the wizard is wired, going on with the setup of a user without a
    // store means creating one.
    if (resume && !hasStore())
        co_await createStore();
}

OwnedTask<bool> ShellPage::runQuickSetupWizard(bool resume)
{
    RouteArgs args = pageArgs(false);
    args.resume = resume;
    args.onSessionChanged = whileMounted([](ShellPage& shell) { shell.rebuild(); });
    QCoro::Task<QVariant> wizard = Routes::open(RouteId::quickSetup, std::move(args));
    const QVariant shown = co_await std::move(wizard);
    co_return shown.toBool();
}

} // namespace orvanta::shell
