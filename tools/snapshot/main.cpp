// Renders one screen of the app offscreen into a PNG, for looking at screens
// without a display:
//   snapshot --screen login --width 800 --lang fa --theme light --out login.png
//   snapshot --list
#include "snapshot_registry.h"

#include "config/app_config.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/app_context.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/prefs/secret_store.h"
#include "core/session/session_state.h"
#include "core/theme/theme_controller.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_style.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/wheel_guard.h"
#include "dev_server.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace orvanta;

namespace {

// The root window, with every other window open over it (a dialog, a popup,
// a combo box's list) drawn at its place, dialogs under popups.
QPixmap composed(QWidget& root)
{
    // grab() renders the root and its child widgets only; separate top-level windows have to be
    // painted on afterwards.
    QPixmap shot = root.grab();
    QPainter painter(&shot);
    // Subtracting this turns a global position into one inside the picture: with the root at (100,
    // 50), a dialog at (300, 200) is drawn at (200, 150).
    const QPoint origin = root.mapToGlobal(QPoint(0, 0));
    // Popups go last so they are drawn over the windows they belong to.
    QList<QWidget*> windows;
    QList<QWidget*> popups;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The root is already in the picture, and closed or not yet shown windows can still be
        // listed as top-level widgets.
        if (window == &root || !window->isVisible())
            continue;
        (window->windowType() == Qt::Popup ? popups : windows).append(window);
    }
    windows.append(popups);
    for (QWidget* window : std::as_const(windows))
        painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab());
    return shot;
}

} // namespace

// Sets up the app around a local backend, builds the chosen screen, lets it run for a fixed time
// and saves the picture. Exit code 2 means unusable arguments, 1 a backend that did not start or a
// file that could not be written.
int main(int argc, char** argv)
{
    // Has to precede QApplication, which loads the platform plugin. A platform the caller has set
    // stays in force.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the screens"));
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("Screen name"), QStringLiteral("name"));
    // Option defaults are text, converted where used. With only --screen and --out given, the
    // result is a 1280 by 800 window in fa and light, taken after 1500 ms.
    const QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("Width"), QStringLiteral("px"), QStringLiteral("1280"));
    const QCommandLineOption heightOption(QStringLiteral("height"), QStringLiteral("Height"), QStringLiteral("px"), QStringLiteral("800"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("fa or en"), QStringLiteral("code"), QStringLiteral("fa"));
    const QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("Milliseconds to let the screen load"), QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file"), QStringLiteral("file"));
    parser.addOptions({listOption, screenOption, widthOption, heightOption, langOption, themeOption, settleOption, outOption});
    // process() ends the program itself on --help or an unknown option, so the code below runs
    // only with arguments that parsed.
    parser.process(app);

    // Answered before the backend and the window exist, so listing needs neither --screen nor
    // --out.
    if (parser.isSet(listOption)) {
        QTextStream(stdout) << snapshot::screenNames().join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    const snapshot::ScreenBuilder build = snapshot::screen(parser.value(screenOption));
    if (!build || !parser.isSet(outOption)) {
        std::fprintf(stderr, "snapshot: give --out and one of --screen %s\n",
                     qPrintable(snapshot::screenNames().join(QLatin1Char('|'))));
        return 2;
    }

    AppAssets::loadFonts();
    WheelGuard::install();
    AppStyle::install();
    devserver::DevServer server;
    if (server.start() <= 0) {
        std::fprintf(stderr, "snapshot: the local backend did not start\n");
        return 1;
    }
    // The server's address is read only after start() has succeeded.
    AppConfig::overrideForTesting({QString::fromStdString(server.baseUrl())});

    MemoryPrefs prefs;
    MemorySecretStore secrets;
    Prefs::setCurrent(&prefs);
    // The language and theme options travel as stored preferences, so they must be written before
    // the two load() calls below.
    prefs.setString(QString::fromLatin1(LocaleController::prefKey), parser.value(langOption));
    prefs.setString(QString::fromLatin1(ThemeController::prefKey), parser.value(themeOption));
    ThemeController theme(prefs);
    LocaleController locale(prefs);
    locale.registerAsCurrent();
    theme.load();
    locale.load();
    SessionState session(prefs, secrets);

    // Declared after the server, session and controllers, so it is destroyed before them, and its
    // child widgets go while those objects still exist.
    QWidget root;
    // Qt then treats the window as shown, with layout and visibility as usual, without putting it
    // on a display, whatever the platform.
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    auto* context = new AppContext(&root);
    AppContext::install(&root, context);
    context->setTheme(theme.theme());
    applyTheme(theme.theme(), app);
    // The application's direction reaches windows outside the root too, such as dialogs.
    app.setLayoutDirection(locale.textDirection());
    root.setLayoutDirection(locale.textDirection());
    auto* navigator = new Navigator(&root);
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    context->setNavigator(navigator);
    context->setSnackBars(new SnackBarHost(&root));
    context->setSession(&session);
    root.show();

    snapshot::Environment env{server, session, root, *navigator, theme, locale, prefs};
    // On a null page the navigator stays as the builder left it.
    if (QWidget* page = build(env))
        navigator->setRoot(page);

    QElapsedTimer settle;
    settle.start();
    // Events have to keep running here, since a sleep would stall the page's loading. The loop
    // lasts the full time even if the page is ready sooner; a --settle that is not a number
    // converts to 0 and skips it.
    while (settle.elapsed() < parser.value(settleOption).toInt())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QString out = parser.value(outOption);
    // Composed only now, so windows opened while settling are included. The format is PNG whatever
    // the file's extension.
    if (!composed(root).save(out, "PNG")) {
        std::fprintf(stderr, "snapshot: could not write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
