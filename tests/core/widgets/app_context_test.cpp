/*
 * Covers the context that is installed on a root widget and looked up from the widgets below it,
 * dialogs included. The two lookups differ on a miss: find returns null, while of falls back to
 * the app's context, or to defaults once the root is gone. Through the context widgets reach the
 * navigator, theme, language and snack bars.
 */
#include "core/widgets/app_context.h"

#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>

using namespace orvanta;

TEST(AppContextTest, WidgetsUnderTheRootAndItsDialogsFindIt)
{
    QWidget root;
    auto* context = new AppContext;
    AppContext::install(&root, context);
    EXPECT_EQ(context->parent(), &root);
    EXPECT_EQ(context->root(), &root);

    auto* deep = new QWidget(new QWidget(new QWidget(&root)));
    EXPECT_EQ(AppContext::find(deep), context);
    EXPECT_EQ(&AppContext::of(deep), context);

    // A dialog is a window of its own, so the lookup has to follow parents across the window's
    // edge.
    auto* dialog = new QDialog(&root);
    auto* inDialog = new QWidget(dialog);
    EXPECT_EQ(AppContext::find(inDialog), context);

    // Widgets built before they are placed read the app's context.
    QWidget outside;
    EXPECT_EQ(AppContext::find(&outside), nullptr);
    EXPECT_EQ(&AppContext::of(&outside), context);
    EXPECT_EQ(AppContext::find(nullptr), nullptr);
}

TEST(AppContextTest, HoldsWhatTheRootOwns)
{
    QWidget root;
    root.resize(1300, 800);
    auto* context = new AppContext;
    AppContext::install(&root, context);
    auto* navigator = new Navigator(&root);
    context->setNavigator(navigator);
    auto* child = new QWidget(&root);

    const AppContext& of = AppContext::of(child);
    EXPECT_EQ(of.navigator(), navigator);
    // The root is 1300 wide, which is in the desktop class, hence 32 and 24.
    EXPECT_EQ(of.pagePadding(child), QMargins(32, 24, 32, 24));
    EXPECT_EQ(of.colors().primary, AppTheme::light().colors.primary);
    EXPECT_TRUE(of.l10n().isFa());
    EXPECT_EQ(of.session(), nullptr);

    context->setTheme(AppTheme::dark());
    EXPECT_EQ(AppContext::of(child).colors().surface, AppTheme::dark().colors.surface);

    // Asking again gives the same host, and looking from a child leads to it too, so messages
    // under one root share one place.
    SnackBarHost* host = context->snackBars();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->root(), &root);
    EXPECT_EQ(context->snackBars(), host);
    EXPECT_EQ(SnackBarHost::of(child), host);
}

TEST(AppContextTest, ForgetsARootThatIsGone)
{
    // The root is on the heap so it can be deleted halfway through. The context goes with it as
    // its child, which the QPointer makes visible.
    auto* root = new QWidget;
    QPointer<AppContext> context = new AppContext;
    AppContext::install(root, context);
    auto* child = new QWidget(root);
    EXPECT_EQ(AppContext::find(child), context.data());
    delete root;
    EXPECT_TRUE(context.isNull());
    QWidget fresh;
    EXPECT_EQ(AppContext::find(&fresh), nullptr);
    // The default stands in: light theme, nothing the root owned.
    EXPECT_EQ(AppContext::of(&fresh).navigator(), nullptr);
    EXPECT_EQ(AppContext::of(&fresh).colors().primary, AppTheme::light().colors.primary);
}
