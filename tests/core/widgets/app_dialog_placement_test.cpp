/*
 * Opens several kinds of dialog over a window, resizes and moves that window while they are open,
 * and checks that they stay within it. A dialog is paired with the coroutine task that waits for
 * it; after the geometry checks the test closes the dialog and waits for the task to finish. The
 * checks that follow a resize or move of the window do not run the event loop first, so placement
 * has to react while the window's change is being handled.
 */
#include "core/widgets/app_dialog_placement.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/ui_runtime.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace orvanta;

namespace {

// What a dialog of each kind is, opened over `window`: the dialog, and the
// task that waits for it.
struct Opened
{
    QDialog* dialog;
    QCoro::Task<QVariant> closed;
};

// Wraps the result in a QVariant, which gives these dialogs the same task type as a sheet. The
// tests do not show the dialog themselves; awaiting it brings it up.
QCoro::Task<QVariant> awaited(QDialog* dialog)
{
    co_return QVariant(co_await awaitDialog(dialog));
}

// Returns an empty string when the dialog fits, and otherwise a text with both rectangles, so a
// failed comparison prints the numbers. The dialog is measured with its frame, so a title bar
// counts, while the window is measured without its own.
QString inside(const QWidget& window, const QDialog& dialog)
{
    const QRect area = window.geometry();
    const QRect outer = dialog.frameGeometry();
    if (area.contains(outer))
        return {};
    return QStringLiteral("dialog at %1,%2 %3x%4 outside the window at %5,%6 %7x%8")
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace

// A dialog opened on a wide window, left open while the window narrows to a
// phone's width and widens again, stays inside it all the way, and goes along
// when the window moves.
TEST(AppDialogPlacementTest, ADialogStaysInsideItsWindowAsTheWindowChanges)
{
    installUiRuntime();
    const struct
    {
        const char* name;
        std::function<Opened(QWidget* page)> open;
    } kinds[] = {
        {"a dialog of the app",
         [](QWidget* page) {
             auto* dialog = new AppDialog(page, QStringLiteral("taskDialog"), QStringLiteral("کار جدید"));
             dialog->body()->addWidget(new QLineEdit(dialog));
             // Wrapping makes the height depend on the width, so narrowing the window changes
             // both.
             dialog->addText(QStringLiteral("توضیحی که در پنجرهٔ باریک به چند سطر می‌شکند و جای بیشتری می‌خواهد."))->setWordWrap(true);
             dialog->addConfirmActions(QStringLiteral("ایجاد"));
             return Opened{dialog, awaited(dialog)};
         }},
        {"a plain dialog awaited",
         [](QWidget* page) {
             auto* dialog = new QDialog(page);
             auto* label = new QLabel(QStringLiteral("متن"), dialog);
             label->setMinimumWidth(380);
             (new QVBoxLayout(dialog))->addWidget(label);
             return Opened{dialog, awaited(dialog)};
         }},
        {"a dialog sheet",
         [](QWidget* page) {
             auto* content = new QLabel(QStringLiteral("انتخاب"));
             auto task = showSheetDialog(page, content, QSize(480, 520), SheetDialog::Sizing::Fit);
             // The sheet call returns just the task, so the dialog is found as the window of the
             // content. This has to come after the call, which is what puts the content into a
             // dialog.
             return Opened{qobject_cast<QDialog*>(content->window()), std::move(task)};
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        AppContext::install(&window, new AppContext(&window));
        auto* page = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.setGeometry(60, 40, 1380, 900);
        window.show();
        Opened opened = kind.open(page);
        QDialog* dialog = opened.dialog;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        // Lets pending events run before the size is recorded below, as that size is the reference
        // for the widened window.
        test::drainEvents();
        EXPECT_EQ(inside(window, *dialog), QString()) << "as it opens";
        const QSize wide = dialog->size();

        window.resize(500, 850);
        EXPECT_EQ(inside(window, *dialog), QString()) << "narrowed";
        // The margin is kept free on both sides, hence twice.
        EXPECT_LE(dialog->width(), 500 - 2 * AppDialogPlacement::margin);
        // Centred over the window, as it opened.
        EXPECT_LE(std::abs(dialog->frameGeometry().center().x() - window.geometry().center().x()), 1);

        // The narrow size is a passing limit. Once there is room again the dialog has to return to
        // its recorded size and not keep the one it was squeezed to.
        window.resize(1380, 900);
        EXPECT_EQ(inside(window, *dialog), QString()) << "widened again";
        EXPECT_EQ(dialog->size(), wide) << "back to the size it opened with";

        // The dialog has to move by the same offset as the window, 120 across and 30 down, which
        // keeps its place relative to it.
        const QPoint before = dialog->pos();
        window.move(window.pos() + QPoint(120, 30));
        EXPECT_EQ(dialog->pos(), before + QPoint(120, 30));
        EXPECT_EQ(inside(window, *dialog), QString()) << "moved";

        // A sheet ends itself; the others belong to whoever opened them.
        auto* sheet = qobject_cast<SheetDialog*>(dialog);
        if (sheet)
            sheet->finish();
        else
            dialog->reject();
        // The coroutine was waiting on this dialog, so it has to finish before the dialog is
        // deleted below.
        ASSERT_TRUE(test::waitUntil([&] { return opened.closed.isReady(); }));
        if (!sheet)
            delete dialog;
    }
}

// A dialog opened over a window already narrower than it asks for takes
// the room there is.
TEST(AppDialogPlacementTest, ADialogOpenedOnANarrowWindowFitsInIt)
{
    installUiRuntime();
    QWidget window;
    AppContext::install(&window, new AppContext(&window));
    window.setGeometry(30, 30, 360, 700);
    window.show();
    auto* dialog = new QDialog(&window);
    auto* label = new QLabel(QStringLiteral("متن"), dialog);
    label->setMinimumWidth(200);
    (new QVBoxLayout(dialog))->addWidget(label);
    // Qt does not let a widget be narrower than its minimum, and 520 is more than the window's
    // 360. To fit, the dialog's minimum has to be lowered for as long as the window is narrow.
    dialog->setMinimumWidth(520);
    auto closed = awaited(dialog);
    // Waits for both conditions together, since being visible does not yet mean being fitted. On a
    // timeout the message gives the rectangles.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible() && inside(window, *dialog).isEmpty(); })) << inside(window, *dialog).toStdString();
    EXPECT_LE(dialog->width(), 360 - 2 * AppDialogPlacement::margin);
    // Wide enough again, it asks for its own minimum.
    window.resize(900, 700);
    // At 900 the window has room for 520 again, so the minimum the caller set has to be back
    // unchanged.
    EXPECT_EQ(dialog->minimumWidth(), 520);
    EXPECT_EQ(inside(window, *dialog), QString());
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return closed.isReady(); }));
    delete dialog;
}
