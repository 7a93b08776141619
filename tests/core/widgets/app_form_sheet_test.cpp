/*
 * Checks a form sheet from opening to result: a bottom sheet below a window width of 600, a dialog
 * from there up, and a move between the two while it is open. showAppFormSheet returns a task;
 * closeSheet gives it a value, while dismissing leaves an invalid one. The tests wait on that task
 * after closing, then read the result by moving the task into test::run. The remaining tests lay
 * out the form, its header and its action buttons without opening a sheet.
 */
#include "core/widgets/app_form_sheet.h"

#include "core/widgets/app_sheet_actions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta;

namespace {

// The window is shown in the constructor, so it already has its size when a sheet is opened on it
// and picks its shape.
struct Root
{
    explicit Root(QSize size)
    {
        window.resize(size);
        window.show();
    }
    QWidget window;
};

// Returns a form without a parent, to be handed to showAppFormSheet.
AppFormSheet* formWithBody(QLabel** body = nullptr)
{
    auto* label = new QLabel(QStringLiteral("فرم"));
    if (body)
        *body = label;
    return new AppFormSheet(QStringLiteral("ویرایش"), label);
}

} // namespace

TEST(AppFormSheetTest, CompactWindowGetsABottomSheetOf92PercentHeight)
{
    // 599 is the widest window that still gets the bottom sheet; the next test opens at 600 and
    // gets the dialog.
    Root root(QSize(599, 800));
    AppFormSheet* form = formWithBody();
    auto task = showAppFormSheet(&root.window, form);
    auto* sheet = root.window.findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(root.window.findChild<SheetDialog*>(), nullptr);
    // 92 percent of 800 is 736.
    EXPECT_EQ(sheet->panel()->height(), int(800 * 0.92));
    EXPECT_EQ(sheet->panel()->width(), 599);
    // QRect::bottom() is the last row inside the rectangle, so a panel that touches the lower edge
    // of an 800 high window ends at 799.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);

    // The window grows taller: the sheet keeps its share.
    root.window.resize(599, 1000);
    EXPECT_EQ(sheet->panel()->height(), 920);

    // The value passed here comes out of the task as its result, which is how a form reports what
    // was saved.
    ASSERT_TRUE(closeSheet(form, 42));
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(test::run(std::move(task)).toInt(), 42);
}

TEST(AppFormSheetTest, ExpandedWindowGetsABoundedDialog)
{
    Root root(QSize(600, 900));
    AppFormSheet* form = formWithBody();
    auto task = showAppFormSheet(&root.window, form);
    EXPECT_EQ(root.window.findChild<BottomSheet*>(), nullptr);
    auto* dialog = root.window.findChild<SheetDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LE(dialog->width(), 560);
    EXPECT_LE(dialog->height(), 720);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ویرایش"));

    // The header's close button dismisses: the result is empty.
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(test::run(std::move(task)).isValid());
}

// A form sheet open while its window crosses the compact width takes the
// shape it would have opened with there, with what was typed, and still
// gives its result to whoever opened it. A dialog opened from inside the
// form holds its shape until it closes.
TEST(AppFormSheetTest, AWindowCrossingTheCompactWidthMovesTheFormIntoTheOtherShape)
{
    Root root(QSize(1380, 900));
    auto* field = new QLineEdit;
    auto* form = new AppFormSheet(QStringLiteral("سؤال"), field);
    auto task = showAppFormSheet(&root.window, form);
    ASSERT_NE(root.window.findChild<SheetDialog*>(), nullptr);
    field->setText(QStringLiteral("ساعت کاری؟"));
    field->setFocus();

    // 500 is below the limit of 600, so the open form has to leave its dialog.
    root.window.resize(500, 850);
    // The move need not be finished when resize returns, so the test polls for the new shape.
    ASSERT_TRUE(test::waitUntil([&] { return root.window.findChild<BottomSheet*>() != nullptr; }));
    auto* sheet = root.window.findChild<BottomSheet*>();
    EXPECT_TRUE(sheet->isAncestorOf(form));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sheet->panel()->width(), 500);
    EXPECT_EQ(field->text(), QStringLiteral("ساعت کاری؟"));
    // The old dialog may outlive the move for a moment. Its going away must not complete the task,
    // which still belongs to the open form.
    ASSERT_TRUE(test::waitUntil([&] { return root.window.findChild<SheetDialog*>() == nullptr; }));
    EXPECT_FALSE(task.isReady()) << "the form is still open";

    root.window.resize(1380, 900);
    // All the conditions are polled together, because one of them alone could hold halfway through
    // the move, while the old sheet still exists or the dialog is not yet visible.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* dialog = root.window.findChild<SheetDialog*>();
        return dialog && dialog->isVisible() && dialog->isAncestorOf(form) && root.window.findChild<BottomSheet*>() == nullptr;
    }));
    EXPECT_EQ(field->text(), QStringLiteral("ساعت کاری؟"));

    // A question asked from inside the form: the form keeps its shape under it.
    auto* inner = new QDialog(form->window());
    // The inner dialog is a child of the dialog around the form, so replacing that dialog now
    // would take the question away with it.
    inner->open();
    root.window.resize(500, 850);
    // Nothing is expected to change here, so there is no condition to wait for. Draining the
    // events gives a queued move its chance to run before the shape is checked.
    test::drainEvents();
    EXPECT_NE(root.window.findChild<SheetDialog*>(), nullptr);
    EXPECT_EQ(root.window.findChild<BottomSheet*>(), nullptr);
    EXPECT_TRUE(inner->isVisible());
    inner->reject();
    delete inner;

    // The call starts from the field, not the form, so closeSheet has to find the sheet around a
    // nested widget. The result must reach the same task after the moves.
    ASSERT_TRUE(closeSheet(field, 7));
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(test::run(std::move(task)).toInt(), 7);
}

// A picker wraps its form sheet in a widget of its own: the window still
// takes the form's title, never the app's name.
TEST(AppFormSheetTest, ADialogIsNamedAfterTheFormInsideItsContent)
{
    Root root(QSize(900, 900));
    auto* picker = new QWidget;
    auto* layout = new QVBoxLayout(picker);
    layout->addWidget(new AppFormSheet(QStringLiteral("انتخاب مشتری"), new QLabel(QStringLiteral("…"))));
    // The content handed over is the picker, so the title has to be found in a form further down.
    auto task = showAppFormSheet(&root.window, picker);
    auto* dialog = root.window.findChild<SheetDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("انتخاب مشتری"));
    ASSERT_TRUE(closeSheet(picker, 1));
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
}

TEST(AppFormSheetTest, DismissingTheBottomSheetGivesNothing)
{
    Root root(QSize(400, 700));
    auto task = showAppFormSheet(&root.window, formWithBody());
    auto* sheet = root.window.findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    // At 92 percent of 700 the panel is 644 high and starts at row 56, so a click at row 10 misses
    // it.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 10)); // on the scrim above the panel
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(test::run(std::move(task)).isValid());
}

TEST(AppFormSheetTest, CloseActionLoadingAndLayout)
{
    int closes = 0;
    QLabel* body = nullptr;
    auto* label = new QLabel(QStringLiteral("body"));
    body = label;
    auto* footer = new QPushButton(QStringLiteral("ذخیره"));
    // The last two arguments are the close callback and the initial loading state. The form stands
    // on its own here, so the callback is what shows that the button works.
    AppFormSheet form(QStringLiteral("<i>title</i>"), body, footer, [&] { ++closes; }, true);
    form.resize(500, 600);
    form.show();
    EXPECT_TRUE(form.isLoading());
    // While loading, the body is hidden although the form itself is shown.
    EXPECT_FALSE(body->isVisible());
    form.setLoading(false);
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(form.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(body->mapTo(form.scrollArea()->widget(), QPoint(0, 0)).x(), 20);
    // Counts the free rows under the footer: in a form 600 high, a footer whose last row is 583
    // leaves 600 - 583 - 1 = 16.
    EXPECT_EQ(form.height() - footer->geometry().bottom() - 1, 16);
    QTest::mouseClick(form.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

// The close button and the title sit together at the leading edge: on the
// right in Persian, mirrored on the left in English.
TEST(AppFormSheetTest, HeaderMirrorsWithTheDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        AppFormSheet form(QStringLiteral("عنوان"), new QLabel(QStringLiteral("body")));
        form.setLayoutDirection(direction);
        form.resize(500, 600);
        form.show();
        QLabel* title = form.titleLabel();
        QToolButton* close = form.closeButton();
        // Qt flips a plain AlignLeft in a right-to-left widget, so the stored flag alone does not
        // tell the side. visualAlignment resolves it to the side that is drawn.
        const Qt::Alignment shown = QStyle::visualAlignment(title->layoutDirection(), title->alignment());
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(close->x(), title->x());
            // With a width of 500 the last column is 499, and a margin of at most 12 puts the
            // button's right edge at 487 or beyond.
            EXPECT_GE(close->geometry().right(), form.width() - 12 - 1);
            EXPECT_TRUE(shown & Qt::AlignRight);
        } else {
            EXPECT_LT(close->x(), title->x());
            EXPECT_LE(close->x(), 12);
            EXPECT_TRUE(shown & Qt::AlignLeft);
        }
    }
}

TEST(AppSheetActionsTest, StackedOnCompactRowAtTheEndOtherwise)
{
    QWidget window;
    window.resize(500, 400);
    auto* a = new QPushButton(QStringLiteral("انصراف"));
    auto* b = new QPushButton(QStringLiteral("ذخیره"));
    auto* actions = new AppSheetActions({a, b}); // placed later, as forms do
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(actions);
    layout->addStretch(1);
    window.show();
    // Activating the layout places the buttons now instead of at the next layout event, so their
    // geometry can be read.
    actions->layout()->activate();
    EXPECT_TRUE(actions->isStacked());
    EXPECT_EQ(a->width(), 500);
    // Subtracting the extra 1 turns the distance between edges into the count of empty rows
    // between the buttons.
    EXPECT_EQ(b->y() - a->geometry().bottom() - 1, 8);

    window.resize(800, 400);
    EXPECT_FALSE(actions->isStacked());
    // The outer layout goes first, since it gives the actions their new width; the inner one then
    // places the buttons within it.
    layout->activate();
    actions->layout()->activate();
    EXPECT_EQ(a->y(), b->y());
    EXPECT_EQ(b->geometry().right(), 799); // aligned to the end (left to right here)
    EXPECT_EQ(b->x() - a->geometry().right() - 1, 8);
}
