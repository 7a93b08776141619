/*
 * Drives the FAQ administration page against the local backend and checks both what it shows and
 * which requests it sends. Each test opens a page and waits for its first load, then launches an
 * action, finds the dialog by its object name and confirms or rejects it. After a change the page
 * loads its list again, so the tests wait for that before they read the cards. The seeded store
 * has three categories, and replies scripted for one request stand in for an empty store or a
 * refusal.
 */
#include "features/helpdesk/faq_admin_page.h"

#include "core/async/launch.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "features/helpdesk/faq_category_card.h"
#include "features/helpdesk/faq_dialogs.h"
#include "helpdesk_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace orvanta::helpdesk;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class FaqAdminPageTest : public test::HelpdeskTest
{
protected:
    // A reply scripted for the first load has to be set up before this call, because it returns
    // only when that load is shown and the network is idle.
    FaqAdminPage* openPage()
    {
        auto* page = show(new FaqAdminPage(*session));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a page.
        EXPECT_TRUE(settled(page));
        return page;
    }

    // The latest load is shown (an older answer may still be held).
    static bool loaded(FaqAdminPage* page)
    {
        return test::waitUntil([page] {
            // Content alone is not enough, since the old list can still be showing while a new one
            // is fetched or while an action is running ahead of its reload.
            return page->listState().hasContent() && !page->listState().isFetching() && !page->actions().isBusy();
        });
    }
    // Also waits until no request is open. While a test holds a reply back this cannot come true,
    // so loaded() is used there.
    bool settled(FaqAdminPage* page) { return loaded(page) && waitForIdle(); }

    AppEmptyState* emptyView(FaqAdminPage* page)
    {
        // Gives null when the body shows something else, so a check for null also tells whether
        // the empty view is the current one.
        return qobject_cast<AppEmptyState*>(page->body()->currentWidget());
    }

    // The dialog must not be null. Tests that pass the result of shown() straight in rely on the
    // dialog having appeared.
    void clickConfirm(QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click(); }
};

TEST_F(FaqAdminPageTest, CardsShowCountsAndInactiveCategories)
{
    auto* page = openPage();
    ASSERT_EQ(page->cards().size(), 3);
    EXPECT_EQ(page->cards()[0]->countLabel()->text(), QStringLiteral("2 مقاله"));
    // Inactive and without articles.
    FaqCategoryCard* old = page->cards()[2];
    EXPECT_EQ(old->countLabel()->text(), QStringLiteral("0 مقاله (غیرفعال)"));
    // Only tells that the title of an inactive category is styled at all, without tying the test
    // to a certain look.
    EXPECT_FALSE(old->titleLabel()->styleSheet().isEmpty());
    old->setExpanded(true);
    EXPECT_TRUE(old->articles()->findChildren<QWidget*>(QStringLiteral("articleRow")).isEmpty());
    // A category without articles still offers the button, or its first article could not be added
    // from the card.
    EXPECT_NE(old->articles()->findChild<QPushButton*>(QStringLiteral("addArticle")), nullptr);
    // An inactive article looks like any other.
    FaqCategoryCard* returns = page->cards()[1];
    returns->setExpanded(true);
    EXPECT_EQ(returns->articles()->findChildren<QWidget*>(QStringLiteral("articleRow")).size(), 1);
}

TEST_F(FaqAdminPageTest, SearchAndItsEmptyViews)
{
    auto* page = openPage();
    page->searchField()->setText(QStringLiteral("  رهگیری "));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    // The spaces around the word are trimmed before it is sent. The recorded query is still
    // percent-encoded, so it is decoded before the comparison.
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(sent("GET", "/faq").back().rawQuery)), QStringLiteral("q=رهگیری"));
    ASSERT_EQ(page->cards().size(), 1);

    page->searchField()->setText(QStringLiteral("هیچ‌چیز"));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    ASSERT_NE(emptyView(page), nullptr);
    // The view for a fruitless search has no button: the offer of the standard set belongs to a
    // store without any questions.
    EXPECT_TRUE(emptyView(page)->findChildren<QPushButton*>().isEmpty());

    // Spaces send no "q", and an empty answer still says "not found".
    scriptBoth("GET", "/faq", Reply::json(Json{{"data", Json::array()}}), 1);
    page->searchField()->setText(QStringLiteral("   "));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(sent("GET", "/faq").back().rawQuery.empty());
    ASSERT_NE(emptyView(page), nullptr);
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel* l : emptyView(page)->findChildren<QLabel*>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("مقاله‌ای با این عبارت یافت نشد.")));

    // The latest search wins.
    const auto hold = primary->hold("GET", "/faq");
    page->searchField()->setText(QStringLiteral("سایز"));
    page->submitSearch();
    // The search has to reach the server before it is cleared, or there would be no late answer to
    // test.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    page->clearSearch();
    // Not settled(): the held request is still open, so the network cannot be idle yet.
    ASSERT_TRUE(loaded(page));
    hold->release();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(page->cards().size(), 3);
}

TEST_F(FaqAdminPageTest, EmptyStoreOffersTheStandardSetAndSeedingReplacesTheList)
{
    scriptBoth("GET", "/faq", Reply::json(Json{{"data", Json::array()}}), 1);
    auto* page = openPage();
    ASSERT_NE(emptyView(page), nullptr);
    auto* seed = emptyView(page)->findChild<QPushButton*>();
    ASSERT_NE(seed, nullptr);

    // A search is submitted meanwhile; the seeded list shows whole.
    page->searchField()->setText(QStringLiteral("چیزی"));
    launch(page, page->seedDefaults());
    auto* confirm = shown<AppDialog>("faqSeedDialog");
    ASSERT_NE(confirm, nullptr);
    clickConfirm(confirm);
    ASSERT_TRUE(test::waitUntil([&] { return lastSnack() == QStringLiteral("سوالات متداول پیش‌فرض با موفقیت اضافه شدند."); }));
    ASSERT_TRUE(settled(page));
    // The two standard categories the store lacked join its three.
    EXPECT_EQ(page->cards().size(), 5);
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("چیزی"));
    // The request has an empty body, so which categories are added is up to the server.
    EXPECT_EQ(sent("POST", "/faq/seed-defaults").back().body, "");

    // A failed seeding keeps the list.
    clearSnacks();
    // Scripted for one request only. The message in the error reply is what the snack bar has to
    // show.
    scriptBoth("POST", "/faq/seed-defaults", Reply::error(500, "خطا در افزودن"), 1);
    launch(page, page->seedDefaults());
    clickConfirm(shown<AppDialog>("faqSeedDialog"));
    ASSERT_TRUE(test::waitUntil([&] { return lastSnack() == QStringLiteral("خطا در افزودن"); }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->cards().size(), 5);
}

TEST_F(FaqAdminPageTest, CategoryDialogValidatesInsideAndStaysOpenUntilSaved)
{
    auto* page = openPage();
    launch(page, page->addOrEditCategory());
    auto* dialog = shown<FaqCategoryDialog>("faqCategoryDialog");
    ASSERT_NE(dialog, nullptr);
    // A new category has no switch for being active, so there is none to find. The edit dialog
    // further down has one.
    EXPECT_EQ(dialog->activeSwitch(), nullptr);
    dialog->titleField()->setText(QStringLiteral("  "));
    clickConfirm(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->fieldError()->isVisibleTo(dialog));
    // The blank title is caught inside the dialog: two spaces count as empty and no request is
    // sent.
    EXPECT_TRUE(sent("POST", "/faq/categories").empty());

    // Refuses only the first save. The second confirm, with the same title, reaches the backend's
    // own handling and succeeds.
    scriptBoth("POST", "/faq/categories", Reply::validation("title", "این عنوان تکراری است."), 1);
    dialog->titleField()->setText(QStringLiteral(" هدیه "));
    clickConfirm(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLabel()->text() == QStringLiteral("این عنوان تکراری است."); }));
    EXPECT_TRUE(dialog->isVisible());
    // The field keeps the text as typed, with its spaces, so the owner can go on from there. Only
    // the request is trimmed: " هدیه " is sent as "هدیه".
    EXPECT_EQ(dialog->titleField()->text(), QStringLiteral(" هدیه "));
    clickConfirm(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return page->cards().size() == 4; }));
    // New: no active flag goes out.
    EXPECT_EQ(sent("POST", "/faq/categories").back().json(), (Json{{"title", "هدیه"}}));

    // Index 2 is the inactive category, whose id is 3: the list is addressed by position and the
    // request by id.
    launch(page, page->addOrEditCategory(page->categories()[2]));
    auto* edit = shown<FaqCategoryDialog>("faqCategoryDialog");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->activeSwitch(), nullptr);
    EXPECT_FALSE(edit->activeSwitch()->isChecked());
    edit->activeSwitch()->setChecked(true);
    clickConfirm(edit);
    ASSERT_TRUE(test::waitUntil([&] { return !sent("PATCH", "/faq/categories/3").empty(); }));
    ASSERT_TRUE(settled(page));
    // The title goes out with the flag although only the switch was changed.
    EXPECT_EQ(sent("PATCH", "/faq/categories/3").back().json(), (Json{{"title", "تخفیف‌های قدیمی"}, {"is_active", true}}));
}

TEST_F(FaqAdminPageTest, ArticlesAreCreatedEditedAndDeleted)
{
    auto* page = openPage();
    // The 1 is the category's id, sent below as faq_category_id, and not a position in the list.
    launch(page, page->addOrEditArticle(1));
    auto* dialog = shown<FaqArticleDialog>("faqArticleDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->questionField()->setText(QStringLiteral("بسته‌بندی هدیه دارید؟"));
    dialog->answerField()->setPlainText(QStringLiteral("   "));
    clickConfirm(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(sent("POST", "/faq/articles").empty());
    dialog->answerField()->setPlainText(QStringLiteral(" بله، رایگان. "));
    clickConfirm(dialog);
    // The cards may be rebuilt while this polls, so the list is checked for being empty before its
    // first card is read. Two seeded articles and the new one make 3.
    ASSERT_TRUE(test::waitUntil([&] { return !page->cards().isEmpty() && page->cards()[0]->countLabel()->text() == QStringLiteral("3 مقاله"); }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(sent("POST", "/faq/articles").back().json(),
              (Json{{"faq_category_id", 1}, {"question", "بسته‌بندی هدیه دارید؟"}, {"answer", "بله، رایگان."}}));
    EXPECT_EQ(page->cards()[0]->countLabel()->text(), QStringLiteral("3 مقاله"));

    launch(page, page->addOrEditArticle(2, page->categories()[1]["articles"][0]));
    auto* edit = shown<FaqArticleDialog>("faqArticleDialog");
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->activeSwitch()->isChecked());
    clickConfirm(edit);
    ASSERT_TRUE(test::waitUntil([&] { return !sent("PATCH", "/faq/articles/3").empty(); }));
    // The default of true makes the check fail if the flag is missing. Saving an inactive article
    // unchanged must send false and not switch it on.
    EXPECT_EQ(sent("PATCH", "/faq/articles/3").back().json().value("is_active", true), false);
    ASSERT_TRUE(settled(page));

    // Deleting asks first; cancelling sends nothing.
    launch(page, page->deleteArticle(3));
    auto* ask = shown<AppDialog>("faqDeleteDialog");
    ASSERT_NE(ask, nullptr);
    ask->reject();
    // Only once the network is idle does an empty record prove that cancelling sent no DELETE.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("DELETE", "/faq/articles/3").empty());
    launch(page, page->deleteCategory(2));
    // Both deletions ask with a dialog of the same name. shown() takes visible ones only, so the
    // rejected dialog is not picked up once it is hidden.
    clickConfirm(shown<AppDialog>("faqDeleteDialog"));
    ASSERT_TRUE(test::waitUntil([&] { return page->cards().size() == 2; }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->cards().size(), 2);
}

} // namespace
