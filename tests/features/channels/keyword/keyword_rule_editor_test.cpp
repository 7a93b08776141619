/*
 * Tests the editor for one keyword rule, mostly on its own and in the last test inside the sheet
 * that returns its result. A rule given as JSON becomes a draft, the test changes it through the
 * editor's fields and methods, and then looks at the draft, at validate() or at normalized(), the
 * form meant for saving. The product pickers are global functions that tests replace with stubs,
 * so they have to be put back after each test. The posts come from scripted replies that are used
 * once each, which lets a test script page after page.
 */
#include "core/page/page_state.h"
#include "core/widgets/search_field.h"
#include "features/channels/widgets/instagram_keyword_rule_editor.h"
#include "features/channels/widgets/keyword_form_parts.h"
#include "keyword_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

// Holds at most one editor at a time and cleans up the global pickers that tests may have
// replaced.
class KeywordRuleEditorTest : public KeywordTest
{
protected:
    void TearDown() override
    {
        // The pickers outlive the test, and a stub may refer to its local variables. Leaving one
        // in place would hand it to the next test.
        keywordRulePickers() = defaultKeywordRulePickers();
        // Must come before the base TearDown: the editor is also a Qt child of the root, which
        // would delete it first and leave this pointer to delete it a second time.
        editor.reset();
        KeywordTest::TearDown();
    }

    // Replaces the previous editor, so pointers from an earlier call are no longer valid.
    InstagramKeywordRuleEditor* make(InstagramKeywordRuleDraft initial, InstagramKeywordRuleEditor::Options options = {})
    {
        editor.reset(new InstagramKeywordRuleEditor(*session, initial, std::move(options)));
        // Setting the parent hides a widget, hence show() comes after. As a window under the root,
        // the editor keeps its own frame but is still found among the root's children.
        editor->setParent(root.get(), Qt::Window);
        editor->show();
        return editor.get();
    }

    static InstagramKeywordRuleDraft draft(const char* json)
    {
        return InstagramKeywordRuleDraft::fromJson(Json::parse(json));
    }

    std::unique_ptr<InstagramKeywordRuleEditor> editor;
};

// The first problem found is the one reported: keyword, then content, with the content rule
// depending on the reply type. An attachment or a product is enough without a text.
TEST_F(KeywordRuleEditorTest, ValidationInOrder)
{
    struct Case
    {
        const char* rule;
        InstagramKeywordRuleEditor::Options options;
        std::optional<QString> problem;
    };
    const QList<InstagramVitrinePackOption> packs{{QStringLiteral("p1"), QStringLiteral("A")}};
    // Row five names a pack, but no packs are offered, so the editor falls back to choosing
    // products and asks for at least one. Row six has two products and passes although packs are
    // available.
    const Case cases[] = {
        {R"({"keyword": "  "})", {}, QStringLiteral("کلیدواژه را بنویسید")},
        {R"({"keyword": "k"})", {}, QStringLiteral("متن پاسخ یا پیوست لازم است")},
        {R"({"keyword": "k", "media_items": [{"type": "image", "url": "/a.jpg"}]})", {}, std::nullopt},
        {R"({"keyword": "k", "custom_text": " hi "})", {}, std::nullopt},
        {R"({"keyword": "k", "vitrine_id": "gone"})", {}, QStringLiteral("حداقل یک محصول برای ویترین انتخاب کنید")},
        {R"({"keyword": "k", "product_ids": [1, 2]})", {.vitrinePacks = packs}, std::nullopt},
        {R"({"keyword": "k", "product_id": 3})", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        InstagramKeywordRuleEditor* e = make(draft(c.rule), c.options);
        EXPECT_EQ(e->validate(), c.problem) << c.rule;
    }
    // A pack showcase without a pack chosen.
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k"})"), {.vitrinePacks = packs});
    e->setReplyType(InstagramReplyType::vitrine);
    e->setPickMode(InstagramVitrinePickMode::pack);
    EXPECT_EQ(e->validate(), QStringLiteral("یک بسته ویترین انتخاب کنید"));
    e->packBox()->setCurrentIndex(0);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the test
    // emits it to stand in for the click.
    emit e->packBox()->activated(0);
    EXPECT_EQ(e->validate(), std::nullopt);
    EXPECT_EQ(e->normalized().vitrineName, QStringLiteral("A"));
    e->setReplyType(InstagramReplyType::product);
    // The pack chosen before does not help here: a product reply needs a product of its own.
    EXPECT_EQ(e->validate(), QStringLiteral("یک محصول انتخاب کنید"));
}

// Compares what normalized() keeps after each change of reply type, so that a saved rule carries
// no leftovers from a type it no longer uses.
TEST_F(KeywordRuleEditorTest, SavingKeepsWhatTheReplyTypeUses)
{
    // A showcase switched to one product keeps only its first product.
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": " k ", "product_ids": [4, 5, 6], "product_names": ["a", "b", "c"],
                                                  "media_ids": ["9"], "custom_text": "x"})"));
    e->setReplyType(InstagramReplyType::product);
    InstagramKeywordRuleDraft saved = e->normalized();
    EXPECT_EQ(saved.keyword, QStringLiteral("k"));
    // Of the products 4, 5 and 6 only the first stays. The list of names is cut with it, so ids
    // and names keep matching by position.
    EXPECT_EQ(saved.productIds, (QList<qint64>{4}));
    EXPECT_EQ(saved.productNames, (QStringList{"a"}));
    EXPECT_EQ(saved.productName, QStringLiteral("a"));
    // Switched to text: the products and pack go, the text, attachments and posts stay.
    e->setReplyType(InstagramReplyType::text);
    saved = e->normalized();
    EXPECT_TRUE(saved.productIds.isEmpty());
    EXPECT_FALSE(saved.productId);
    EXPECT_EQ(saved.customText, QStringLiteral("x"));
    EXPECT_EQ(saved.mediaIds, (QStringList{"9"}));
    // Blank texts are none.
    e->customField()->setPlainText(QStringLiteral("   "));
    e->followField()->setPlainText(QStringLiteral("  "));
    saved = e->normalized();
    // Blank texts become absent values instead of empty strings, so they do not count as a reply.
    EXPECT_FALSE(saved.customText);
    EXPECT_FALSE(saved.followRequiredText);
}

// The title depends on the keyword alone: a blank one means a new rule, anything else an edit.
TEST_F(KeywordRuleEditorTest, TitleAndPackFallback)
{
    EXPECT_EQ(make(draft(R"({"keyword": "   "})"))->title(), QStringLiteral("قانون جدید"));
    EXPECT_EQ(make(draft(R"({"keyword": "x"})"))->title(), QStringLiteral("ویرایش قانون"));
    // A pack showcase opened without packs shows the product controls.
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k", "vitrine_id": "p1"})"));
    // Without packs there would be nothing to choose from in pack mode, so the draft itself is
    // switched to products and not just the controls on screen.
    EXPECT_EQ(e->draft().vitrinePickMode, InstagramVitrinePickMode::products);
    EXPECT_FALSE(e->packChoice()->isVisibleTo(e));
    EXPECT_TRUE(e->showcaseButton()->isVisibleTo(e));
    // With packs, the pack's name is taken from them.
    e = make(draft(R"({"keyword": "k", "vitrine_id": "p1"})"), {.vitrinePacks = {{QStringLiteral("p1"), QStringLiteral("Summer")}}});
    EXPECT_EQ(e->draft().vitrineName, QStringLiteral("Summer"));
    EXPECT_EQ(e->packBox()->currentIndex(), 0);
}

// Checks adding buttons, the warning for a button no rule answers, and the limit of thirteen.
TEST_F(KeywordRuleEditorTest, QuickRepliesStopAtThirteenAndWarnWhenUnknown)
{
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k"})"), {.knownPayloads = {QStringLiteral("Price")}, .showQuickReplies = true});
    e->moreOptions()->setExpanded(true);
    e->quickReplyField()->setText(QStringLiteral(" پیگیری "));
    e->addQuickReply();
    e->quickReplyField()->setText(QStringLiteral("PRICE"));
    e->addQuickReply();
    // Both buttons are recognised: the first without being among the known payloads given here,
    // and "PRICE" because the comparison with "Price" ignores case.
    EXPECT_FALSE(e->hasUnmatchedQuickReply());
    EXPECT_TRUE(e->quickReplyField()->text().isEmpty());
    e->quickReplyField()->setText(QStringLiteral("چیز دیگر"));
    e->addQuickReply();
    EXPECT_TRUE(e->hasUnmatchedQuickReply());
    EXPECT_TRUE(e->quickReplyWarning()->isVisibleTo(e));
    // Three buttons exist already, so twelve more would make fifteen; ten are accepted and the
    // last two are ignored. Repeating the same label is allowed.
    for (int i = 0; i < 12; ++i) {
        e->quickReplyField()->setText(QStringLiteral("سفارش"));
        e->addQuickReply();
    }
    EXPECT_EQ(e->draft().quickReplies.size(), 13);
    EXPECT_FALSE(e->quickReplyAddRow()->isVisibleTo(e));
    EXPECT_EQ(e->quickReplyField()->maxLength(), 20);
    // Without quick replies offered no button is ever unmatched.
    InstagramKeywordRuleEditor* comment = make(draft(R"({"keyword": "k", "quick_replies": [{"label": "x"}]})"), {.showPostScope = true});
    EXPECT_FALSE(comment->hasUnmatchedQuickReply());
}

TEST_F(KeywordRuleEditorTest, WhatOpensOrGrowsInTheScrollingSheetComesIntoView)
{
    // As in its sheet: the editor scrolls inside a short view.
    auto area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    auto* e = new InstagramKeywordRuleEditor(*session, draft(R"({"keyword": "k", "custom_text": "t"})"), {.showQuickReplies = true});
    // The scroll area takes ownership of the editor, which is why this test does not use make()
    // and its owning pointer.
    area->setWidget(e);
    area->setParent(root.get(), Qt::Window);
    area->resize(520, 360);
    area->show();
    // Lets the layout settle, so that the positions measured below are the real ones.
    ASSERT_TRUE(drainEvents());
    const auto inView = [&](QWidget* w) {
        const QRect rect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return rect.top() >= 0 && rect.bottom() <= area->viewport()->height();
    };
    QToolButton* header = e->moreOptions()->header();
    // Without this the header might be visible from the start, and opening the section would prove
    // no scrolling.
    ASSERT_FALSE(inView(header)) << "the section starts below the fold";
    header->click();
    ASSERT_TRUE(e->moreOptions()->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return inView(header); }));
    // Each added button pushes the field down; it stays in view for the next.
    for (int i = 0; i < 8; ++i) {
        e->quickReplyField()->setText(QStringLiteral("سفارش"));
        e->addQuickReply();
        ASSERT_TRUE(waitUntil([&] { return inView(e->quickReplyAddRow()); })) << i;
    }
    EXPECT_EQ(e->draft().quickReplies.size(), 8);
}

// Replaces both pickers with stubs that answer at once, then checks how their loosely typed
// results become products.
TEST_F(KeywordRuleEditorTest, PickersFillTheProducts)
{
    keywordRulePickers().product = [](QWidget*, SessionState&) -> QCoro::Task<std::optional<Json>> {
        co_return Json{{"id", "21"}, {"name", "گلدان"}};
    };
    keywordRulePickers().showcase = [](QWidget*, SessionState&, QList<qint64>) -> QCoro::Task<std::optional<Json>> {
        // Traced: 3 is taken with its name, "x" is no id, the second 3 is a repeat, and 4.0 is
        // read as 4. Having no name, that one is shown as "#4".
        co_return Json::array({Json{{"id", 3}, {"name", "a"}}, Json{{"id", "x"}}, Json{{"id", 3}}, Json{{"id", 4.0}}});
    };
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k"})"));
    e->setReplyType(InstagramReplyType::product);
    run(e->pickProduct());
    EXPECT_EQ(e->draft().productId, 21);
    EXPECT_EQ(e->productButton()->text(), QStringLiteral("محصول: گلدان"));
    EXPECT_TRUE(e->removeProductButton()->isVisibleTo(e));
    e->removeProductButton()->click();
    EXPECT_FALSE(e->draft().productId);

    e->setReplyType(InstagramReplyType::vitrine);
    run(e->pickShowcase());
    EXPECT_EQ(e->draft().productIds, (QList<qint64>{3, 4}));
    EXPECT_EQ(e->draft().productNames, (QStringList{"a", "#4"}));
    e->removeShowcaseProduct(0);
    // The single product follows the head of the list: with 3 removed, product 4 moves up and
    // takes its place.
    EXPECT_EQ(e->draft().productId, 4);
    EXPECT_EQ(e->draft().productName, QStringLiteral("#4"));

    // At ten products the picker is not opened.
    int opened = 0;
    keywordRulePickers().showcase = [&opened](QWidget*, SessionState&, QList<qint64>) -> QCoro::Task<std::optional<Json>> {
        ++opened;
        co_return std::nullopt;
    };
    InstagramKeywordRuleEditor* full = make(draft(R"({"keyword": "k", "product_ids": [1,2,3,4,5,6,7,8,9,10]})"));
    EXPECT_FALSE(full->showcaseButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method keeps the limit of ten
    // itself.
    run(full->pickShowcase());
    EXPECT_EQ(opened, 0);
}

// Follows the list of posts through two pages, then the search and the ways to choose a post.
TEST_F(KeywordRuleEditorTest, PostScopePagesAndFilters)
{
    auto post = [](const std::string& id, const std::string& caption) { return Json{{"id", id}, {"caption", caption}, {"media_type", "video"}}; };
    scriptBoth("GET", "/channels/instagram/recent-media",
               devserver::Reply::json(Json{{"data", Json::array({post("101", "Summer sale"), post("102", ""), "bad"})},
                                           {"meta", Json{{"after", "c1"}, {"has_more", true}}}}),
               1);
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k", "media_ids": ["99887766554433"]})"), {.showPostScope = true});
    e->moreOptions()->setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return e->recentMedia().size() == 2; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(queryOf(sent("/channels/instagram/recent-media").front())["limit"], "20");
    // A chosen post that is not in the loaded list has no caption to show, so its chip uses the
    // last eight digits of the id.
    EXPECT_EQ(e->postChipLabel(QStringLiteral("99887766554433")), QStringLiteral("پست 66554433"));
    EXPECT_EQ(e->postChipLabel(QStringLiteral("101")), QStringLiteral("Summer sale"));
    EXPECT_EQ(InstagramKeywordRuleEditor::postListLabel(post("102", "")), QStringLiteral("پست بدون کپشن (102)"));
    EXPECT_TRUE(e->loadMorePosts()->isVisibleTo(e));

    // The next page repeats a post: only the new one joins; an empty cursor ends paging.
    scriptBoth("GET", "/channels/instagram/recent-media",
               devserver::Reply::json(Json{{"data", Json::array({post("102", "dup"), post("103", "sale two"), post("", "no id")})},
                                           {"meta", Json{{"after", ""}, {"has_more", true}}}}),
               1);
    run(e->loadMoreMedia());
    ASSERT_TRUE(waitForIdle());
    // Post 102 is already listed and the post without an id is skipped, so only 103 joins: two
    // plus one makes three.
    ASSERT_EQ(e->recentMedia().size(), 3u);
    EXPECT_EQ(queryOf(sent("/channels/instagram/recent-media").back())["after"], "c1");
    EXPECT_FALSE(e->loadMorePosts()->isVisibleTo(e));
    // With no cursor there is no next page to ask for, even though has_more is still true. The
    // call sends nothing and the count stays at two.
    run(e->loadMoreMedia());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("/channels/instagram/recent-media").size(), 2u);

    e->postSearch()->setText(QStringLiteral(" SALE "));
    // The search is trimmed and ignores case, so it finds "Summer sale" and "sale two".
    EXPECT_EQ(e->filteredPosts().size(), 2u);
    e->postSearch()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(e->postMessage()->text(),
              QStringLiteral("با این جستجو پستی در لیست بارگذاری‌شده نیست. «بیشتر» را بزنید یا شناسه را دستی وارد کنید."));
    e->togglePost(QStringLiteral("101"));
    e->togglePost(QStringLiteral(""));
    EXPECT_EQ(e->draft().mediaIds, (QStringList{"99887766554433", "101"}));
    e->manualPostField()->setText(QStringLiteral(" ۱۰۱ "));
    e->addManualPostId();
    // The Persian digits are read as 101, which is chosen already. Adding by hand does not toggle,
    // so the post stays chosen and the count remains two.
    EXPECT_EQ(e->draft().mediaIds.size(), 2);
    EXPECT_TRUE(e->manualPostField()->text().isEmpty());
}

TEST_F(KeywordRuleEditorTest, AFailedPostLoadShowsItsMessageAndRetriesOnExpand)
{
    // Fails just one request. The retry then gets the backend's own posts, without a new script.
    scriptBoth("GET", "/channels/instagram/recent-media", devserver::Reply::error(503, "اینستاگرام پاسخ نداد"), 1);
    InstagramKeywordRuleEditor* e = make(draft(R"({"keyword": "k"})"), {.showPostScope = true});
    e->moreOptions()->setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return e->mediaState().hasError(); }));
    EXPECT_EQ(e->postMessage()->text(), QStringLiteral("اینستاگرام پاسخ نداد"));
    // Closing and opening the section is the retry: a failed load must not be remembered as done.
    e->moreOptions()->setExpanded(false);
    e->moreOptions()->setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return !e->recentMedia().empty(); }));
}

TEST_F(KeywordRuleEditorTest, TheSheetReturnsTheSavedRuleOrNothing)
{
    auto* host = show(new QWidget);
    // The outer optional tells whether the sheet has returned at all, the inner one whether it
    // returned a rule. A cancelled sheet therefore differs from one still open.
    std::optional<std::optional<InstagramKeywordRuleDraft>> result;
    const auto openEditor = [&] {
        result.reset();
        // The coroutine gets everything as parameters and captures nothing: captures live in the
        // temporary lambda, which is gone by the time the coroutine resumes.
        launch(host, [](QWidget* h, SessionState& s, std::optional<std::optional<InstagramKeywordRuleDraft>>* out) -> OwnedTask<> {
            *out = co_await showInstagramKeywordRuleEditor(h, s, InstagramKeywordRuleDraft::empty(), {}, false, true, {});
        }(host, *session, &result));
    };
    openEditor();
    InstagramKeywordRuleEditor* e = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (e = root->findChild<InstagramKeywordRuleEditor*>()) && e->isVisible(); }));
    // A refused submit leaves the sheet open, so the same editor is filled in and submitted again
    // below.
    EXPECT_FALSE(e->submit());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("کلیدواژه را بنویسید"));
    e->keywordField()->setText(QStringLiteral(" قیمت "));
    e->customField()->setPlainText(QStringLiteral("سلام"));
    ASSERT_TRUE(e->submit());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->keyword, QStringLiteral("قیمت"));

    openEditor();
    ASSERT_TRUE(waitUntil([&] { return (e = root->findChild<InstagramKeywordRuleEditor*>()) && e->isVisible(); }));
    e->findChild<QPushButton*>(QStringLiteral("ruleCancel"));
    // Looked up from the root, as the cancel button has to be found wherever the sheet places it.
    root->findChild<QPushButton*>(QStringLiteral("ruleCancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

} // namespace
} // namespace orvanta::test
