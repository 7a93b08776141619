// The walk of memory_walk_bench, a program of its own so that what it
// measures is the app alone (the bench links the local backend). Signs in
// through the sign-in page, then visits every registered route ten times
// over (lists scrolled through a few pages, a record opened, sheets and
// dialogs opened and closed) and prints "figure POINT RSS_KB HEAP_KB" after
// the sign-in, after the first pass and after the last.
//
// usage: memory_walk PRIMARY_BASE FALLBACK_BASE PASSES [--account] [--stop-at POINT]
//
// --stop-at ends the process at once after that figure, with everything it
// holds still allocated: under heaptrack, what is "leaked" is then what the
// app holds at that point.
// For QPixmapCache::totalUsed(), which Qt exports for its tests.
#define Q_TEST_QPIXMAPCACHE

#include "config/app_config.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/utils/loader_tables.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/routes.h"
#include "features/auth/login_page.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_pages.h"
#include "memory_probe.h"
#include "root/orvanta_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

using namespace orvanta::shell;
using namespace orvanta::auth;

namespace {

using namespace orvanta;

constexpr int kListPages = 3;

void report(const char* point)
{
    std::printf("figure %s %ld %ld\n", point, bench::rssKb(), bench::heapInUseKb());
    std::fflush(stdout);
}

// Runs the event loop for `ms`, deleting what was left for deletion.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < ms);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Input is made here rather than with QTest, whose library the app never loads.

// Types key by key, as a keyboard would.
void type(QWidget* field, const QString& text)
{
    field->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

// A left click at a point of the widget (its middle by default).
void click(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    const QPointF pos = at ? QPointF(*at) : QPointF(widget->rect().center());
    const QPointF global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class Walk
{
public:
    Walk(OrvantaApp& app, bool account, std::string stopAt)
        : m_app(app)
        , m_account(account)
        , m_stopAt(std::move(stopAt))
    {
    }

    bool signIn(const QString& phone, const QString& code);
    void pass();
    // Prints the figures of a point once the app is idle (and the account
    // with --account); ends the process there when asked to stop at it.
    void measure(const char* point);
    // What the passes so far went through.
    void tellSeen(int passes) const;

private:
    struct Seen
    {
        int menuEntries = 0;
        int routes = 0;
        int lists = 0;
        int morePages = 0;
        int records = 0;
        int sheets = 0;
    };

    ShellPage* shell() const { return qobject_cast<ShellPage*>(m_app.home()); }
    Navigator& navigator() const { return m_app.navigator(); }
    SessionState& session() const { return *m_app.session(); }
    void idle()
    {
        waitFor([this] { return !m_app.session() || m_app.session()->api().requestsInFlight() == 0; });
        settle(150);
    }
    // Whether a dialog was open.
    bool closeDialogs();
    void backToShell();
    void exercise(QWidget* page, bool openRecord);
    void openMenuEntry(ShellNavId id);
    void openRoute(const RouteEntry& entry);
    RouteArgs argsFor(RouteId id);
    std::optional<qint64> firstId(const QString& path);

    OrvantaApp& m_app;
    bool m_account;
    std::string m_stopAt;
    Seen m_seen;
    std::map<QString, std::optional<qint64>> m_ids;
};

void Walk::measure(const char* point)
{
    idle();
    settle(2000);
    report(point);
    if (m_account) {
        const char* top = std::getenv("ORVANTA_ACCOUNT_TOP");
        bench::printResidentAccount(point, top ? std::size_t(std::atoi(top)) : 16);
        // Qt's count is in whole megabytes, rounded up.
        std::printf("    Qt's pixmap cache: at most %d MB used of its %d KB\n", QPixmapCache::totalUsed(),
                    QPixmapCache::cacheLimit());
    }
    if (m_stopAt == point) {
        std::fflush(stdout);
        std::_Exit(0);
    }
}

void Walk::tellSeen(int passes) const
{
    std::fprintf(stderr,
                 "memory_walk: %d passes over %d menu entries and %d other routes: %d lists scrolled through %d "
                 "pages more, %d records opened, %d sheets and dialogs opened and closed\n",
                 passes, m_seen.menuEntries / passes, m_seen.routes / passes, m_seen.lists, m_seen.morePages,
                 m_seen.records, m_seen.sheets);
}

bool Walk::signIn(const QString& phone, const QString& code)
{
    LoginPage* login = nullptr;
    if (!waitFor([&] {
            login = qobject_cast<LoginPage*>(m_app.home());
            return login && login->isVisible() && login->isConfigLoaded();
        }))
        return false;
    type(login->phoneField(), phone);
    if (login->termsRow()->isVisible())
        click(login->termsCheckBox(), QPoint(8, login->termsCheckBox()->height() / 2));
    click(login->sendButton());
    if (!waitFor([&] { return login->step() == LoginPage::Step::code && !login->isBusy() && !login->isTransitioning(); })) {
        std::fprintf(stderr, "no code step after the phone \"%s\" (send enabled %d, terms shown %d ticked %d, busy %d)\n", qPrintable(login->phoneField()->text()), login->sendButton()->isEnabled(), login->termsRow()->isVisible(), login->termsCheckBox()->isChecked(), login->isBusy());
        return false;
    }
    type(login->codeField(), code);
    click(login->verifyButton());
    return waitFor([&] { return shell() && shell()->isVisible(); });
}

bool Walk::closeDialogs()
{
    bool any = false;
    for (int round = 0; round < 5; ++round) {
        bool closed = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) {
                dialog->reject();
                closed = true;
            }
        }
        if (!closed)
            return any;
        any = true;
        settle(50);
    }
    return any;
}

void Walk::backToShell()
{
    closeDialogs();
    navigator().popUntilRoot();
    idle();
}

// Scrolls each list on the page through a few pages and opens its first
// record (what a click on it opens), then comes back.
void Walk::exercise(QWidget* page, bool openRecord)
{
    if (!page)
        return;
    idle();
    // A page may build its lists again while it loads more.
    QList<QPointer<RecordListView>> lists;
    for (RecordListView* list : page->findChildren<RecordListView*>())
        lists.append(list);
    QPointer<RecordListView> first;
    for (const QPointer<RecordListView>& list : std::as_const(lists)) {
        if (!list || !list->isVisible())
            continue;
        ++m_seen.lists;
        for (int i = 0; i < kListPages && list && list->canLoadMore(); ++i) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            waitFor([&] { return !list || !list->isLoadingMore(); });
            idle();
            ++m_seen.morePages;
        }
        if (!list)
            continue;
        list->verticalScrollBar()->setValue(0);
        if (!first && list->records()->rowCount() > 0)
            first = list;
    }
    if (!openRecord || !first)
        return;
    const int depth = navigator().depth();
    click(first->viewport(), first->rowRect(0).center());
    idle();
    if (closeDialogs() || navigator().depth() > depth)
        ++m_seen.records;
    if (navigator().depth() > depth) {
        idle();
        navigator().pop();
        idle();
    }
}

std::optional<qint64> Walk::firstId(const QString& path)
{
    const auto found = m_ids.find(path);
    if (found != m_ids.end())
        return found->second;
    std::optional<qint64> id;
    bool done = false;
    auto fetch = [](ApiClient& api, QString path, std::optional<qint64>* id, bool* done) -> QCoro::Task<> {
        try {
            const Json answer = co_await api.get(path);
            const Json& data = json::field(answer, "data");
            if (data.is_array() && !data.empty())
                *id = json::readId(json::field(data.front(), "id"));
        } catch (...) {
        }
        *done = true;
    };
    auto task = fetch(session().api(), path, &id, &done);
    waitFor([&] { return done; });
    m_ids[path] = id;
    return id;
}

RouteArgs Walk::argsFor(RouteId id)
{
    RouteArgs args;
    args.session = &session();
    args.context = shell();
    args.mode = shell()->workspaceMode();
    switch (id) {
    case RouteId::orderDetail:
        args.id = firstId(QStringLiteral("/orders")).value_or(0);
        break;
    case RouteId::customerDetail:
        args.id = firstId(QStringLiteral("/customers")).value_or(0);
        break;
    case RouteId::productForm:
        args.id = firstId(QStringLiteral("/products")).value_or(0);
        break;
    case RouteId::platformTicketDetail:
        args.id = firstId(QStringLiteral("/platform/tickets")).value_or(0);
        break;
    case RouteId::printInvoices:
    case RouteId::printLabels:
        if (const auto order = firstId(QStringLiteral("/orders")))
            args.ids = {*order};
        break;
    case RouteId::quickSetup:
        args.resume = true;
        break;
    default:
        break;
    }
    return args;
}

// A menu entry as the user picks it: a tab shows in the shell, anything
// else is pushed over it.
void Walk::openMenuEntry(ShellNavId id)
{
    ++m_seen.menuEntries;
    ShellPage* home = shell();
    const int depth = navigator().depth();
    home->handleNav(id);
    idle();
    if (navigator().depth() > depth)
        exercise(navigator().currentPage(), true);
    else
        exercise(shell() ? shell()->bodyPage() : nullptr, true);
    backToShell();
}

// A route no menu entry leads to: a page pushed with a sample record, or a
// sheet opened and closed.
void Walk::openRoute(const RouteEntry& entry)
{
    ++m_seen.routes;
    auto task = Routes::open(entry.id, argsFor(entry.id));
    idle();
    if (entry.page)
        exercise(navigator().currentPage(), false);
    settle(100);
    if (closeDialogs())
        ++m_seen.sheets;
    backToShell();
    waitFor([&] { return task.isReady(); }, 5000);
}

void Walk::pass()
{
    ShellPage* home = shell();
    if (!home)
        return;
    const WorkspaceMode mode = home->workspaceMode();
    std::set<RouteId> visited;
    for (int i = 0; i < shellNavIdCount; ++i) {
        const auto id = ShellNavId(i);
        const std::optional<RouteId> route = ShellPages::routeOf(id, mode);
        if (!route || !Routes::has(*route, mode))
            continue;
        openMenuEntry(id);
        visited.insert(*route);
    }
    for (const RouteEntry& entry : Routes::entries()) {
        if (visited.count(entry.id) || (entry.onlyIn && *entry.onlyIn != mode))
            continue;
        openRoute(entry);
    }
    // Back on the first tab, as the day began.
    if (ShellPage* again = shell())
        again->setCurrentTab(0);
    idle();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: memory_walk PRIMARY_BASE FALLBACK_BASE PASSES [--account]\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int passes = std::max(1, std::atoi(argv[3]));
    bool account = false;
    std::string stopAt;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--account") == 0)
            account = true;
        else if (std::strcmp(argv[i], "--stop-at") == 0 && i + 1 < argc)
            stopAt = argv[++i];
    }
    AppConfig::overrideForTesting({QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2])});
    MemoryPrefs prefs;
    MemorySecretStore secrets;
    Prefs::setCurrent(&prefs);
    // As the module's entry point starts it: the regular faces before the
    // first frame, the other weights and the loader tables' release after it.
    AppAssets::loadRegularFonts();
    const OrvantaApp::StartGate afterFirstFrame = [](std::function<void()> start) {
        QTimer::singleShot(0, [start = std::move(start)] {
            AppAssets::loadFonts();
            releaseLoaderTables();
            start();
        });
    };
    auto* root = new OrvantaApp(prefs, secrets, afterFirstFrame);
    root->resize(1280, 720);
    root->show();

    Walk walk(*root, account, stopAt);
    if (!walk.signIn(QStringLiteral("09120000001"), QStringLiteral("12345"))) {
        std::fprintf(stderr, "memory_walk_bench: the sign-in did not reach the shell\n");
        return 1;
    }
    walk.measure("signed-in");
    // ORVANTA_WALK_TRACE=1: the heap after every pass, with and without Qt's pixmap cache.
    const bool trace = qEnvironmentVariableIntValue("ORVANTA_WALK_TRACE") == 1;
    for (int pass = 1; pass <= passes; ++pass) {
        walk.pass();
        if (pass == 1)
            walk.measure("first-pass");
        if (trace) {
            const long heap = bench::heapInUseKb();
            QPixmapCache::clear();
            std::fprintf(stderr, "pass %d: resident %ld KB, heap %ld KB, %ld KB without the pixmap cache, %lld widgets\n", pass,
                         bench::rssKb(), heap, bench::heapInUseKb(), static_cast<long long>(QApplication::allWidgets().size()));
            if (qEnvironmentVariableIntValue("ORVANTA_WALK_TRACE_WIDGETS") == 1) {
                std::map<std::string, int> classes;
                for (QWidget* widget : QApplication::allWidgets())
                    ++classes[widget->metaObject()->className()];
                for (const auto& [name, count] : classes)
                    std::fprintf(stderr, "  %5d %s\n", count, name.c_str());
            }
        }
    }
    walk.tellSeen(passes);
    walk.measure("last-pass");
    delete root;
    Prefs::setCurrent(nullptr);
    return 0;
}

