/*
 * Exercises a confirm and cancel button pair for dialogs. Labels and callbacks are passed in, a
 * busy flag swaps the confirm label for a progress ring and blocks confirming, and the buttons
 * stack when the row gets too narrow. Without a cancel callback, cancel rejects the dialog around
 * the pair.
 */
#include "core/widgets/app_dialog_actions.h"

#include "core/widgets/progress_ring.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using orvanta::AppDialogActions;
using orvanta::ProgressRing;

TEST(AppDialogActionsTest, BusyIgnoresConfirmAndCancelStillCloses)
{
    QDialog dialog;
    int confirms = 0;
    // The empty cancel label and callback select the defaults: the Persian text checked below and
    // rejecting the dialog.
    auto* actions = new AppDialogActions(QStringLiteral("ذخیره"), [&] { ++confirms; }, {}, {}, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(actions);
    // Unlike exec, open returns at once, so the test can go on to press the buttons.
    dialog.open();
    ASSERT_TRUE(dialog.isVisible());

    EXPECT_EQ(actions->cancelButton()->text(), QStringLiteral("انصراف"));
    actions->setBusy(true);
    auto* ring = actions->confirmButton()->findChild<ProgressRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->size(), QSize(18, 18));
    EXPECT_TRUE(actions->confirmButton()->text().isEmpty());

    QTest::mouseClick(actions->confirmButton(), Qt::LeftButton);
    actions->confirmButton()->click(); // even a programmatic press does nothing
    EXPECT_EQ(confirms, 0);
    EXPECT_TRUE(actions->cancelButton()->isEnabled());

    QTest::mouseClick(actions->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(AppDialogActionsTest, ConfirmRunsWhenIdleAndTheLabelComesBack)
{
    int confirms = 0;
    int cancels = 0;
    AppDialogActions actions(QStringLiteral("Save"), [&] { ++confirms; }, QStringLiteral("Back"), [&] { ++cancels; });
    actions.show();
    // Being busy empties the label, so this round trip checks that the text is restored and
    // confirming works again.
    actions.setBusy(true);
    actions.setBusy(false);
    EXPECT_EQ(actions.confirmButton()->text(), QStringLiteral("Save"));
    QTest::mouseClick(actions.confirmButton(), Qt::LeftButton);
    QTest::mouseClick(actions.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(actions.cancelButton()->text(), QStringLiteral("Back"));
}

TEST(AppDialogActionsTest, StacksWhenTheRowDoesNotFit)
{
    AppDialogActions actions(QStringLiteral("تأیید و ارسال"), [] {});
    actions.show();
    // The narrowest width that holds both buttons side by side, with a gap of 8 between them. At
    // this width they share a line; one pixel less puts cancel below confirm.
    const int row = actions.confirmButton()->sizeHint().width() + 8 + actions.cancelButton()->sizeHint().width();
    actions.resize(row, actions.heightForWidth(row));
    // Runs the layout now, so the positions read next belong to the new size.
    actions.layout()->activate();
    EXPECT_EQ(actions.confirmButton()->y(), actions.cancelButton()->y());
    actions.resize(row - 1, actions.heightForWidth(row - 1));
    actions.layout()->activate();
    EXPECT_GT(actions.cancelButton()->y(), actions.confirmButton()->y());
}
