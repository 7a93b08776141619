/*
 * Drives the comment automation page against scripted server answers and checks what its widgets
 * show and what it sends back. The settings answer, and where it matters the stats answer, is
 * scripted before the page is shown or reloaded, because the load reads both. Table tests keep one
 * page and reload it for each row, so they also check that nothing of the previous row stays
 * behind. Saves are judged by the recorded PUT bodies, after the page has gone idle.
 */
#include "features/channels/instagram_comment_automation_page.h"
#include "keyword_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace orvanta::channels;

namespace orvanta::test {
namespace {

// GET on this path loads the settings and PUT saves them; the stats are at the same path with
// "/stats" added.
const std::string commentSettingsPath = "/channels/instagram/comment-automations";

class CommentAutomationPageTest : public KeywordTest
{
protected:
    // The answer has to be scripted before show, since the load may ask for it at once. The
    // helpers use EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    InstagramCommentAutomationPage* open(Json settings)
    {
        scriptBoth("GET", commentSettingsPath, devserver::Reply::json(Json{{"data", settings}}));
        auto* page = show(new InstagramCommentAutomationPage(*session));
        EXPECT_TRUE(waitUntil([&] { return page->state().hasContent(); }));
        return page;
    }

    // Loads the open page afresh with these settings (a table's next row).
    InstagramCommentAutomationPage* reopen(InstagramCommentAutomationPage* page, Json settings)
    {
        if (!page)
            return open(std::move(settings));
        scriptBoth("GET", commentSettingsPath, devserver::Reply::json(Json{{"data", settings}}));
        page->reload();
        // The page may still hold the content of the load before, so hasContent alone could pass
        // too early; waiting for idle first makes sure the new answer was taken in.
        EXPECT_TRUE(waitForIdle());
        EXPECT_TRUE(page->state().hasContent());
        return page;
    }

    static QStringList texts(InstagramCommentAutomationPage* page)
    {
        QStringList out;
        for (QLineEdit* box : page->replyBoxes())
            out << box->text();
        return out;
    }

    // Gives the body of the latest PUT, or a null Json when none came, so back() is not called on
    // an empty list. A test that saves twice must call clearSent in between, or the first wait is
    // met by the older PUT.
    Json savedBody()
    {
        EXPECT_TRUE(waitUntil([&] { return !sent(commentSettingsPath, "PUT").empty(); }));
        EXPECT_TRUE(waitForIdle());
        const auto puts = sent(commentSettingsPath, "PUT");
        return puts.empty() ? Json() : puts.back().json();
    }
};

TEST_F(CommentAutomationPageTest, PublicReplyBoxesFromWhatWasStored)
{
    struct Case
    {
        Json settings;
        QStringList boxes;
    };
    Json ten = Json::array();
    for (int i = 1; i <= 10; ++i)
        ten.push_back("t" + std::to_string(i));
    // Ten stored texts are cut to eight boxes. With no key at all the three default texts appear.
    // A list of blanks counts as empty, so the single text is used, trimmed, and padded to three
    // boxes. In the last row " a " is trimmed, the number 5 becomes "5", and one empty box makes
    // up the three.
    const Case cases[] = {
        {Json{{"public_reply_texts", ten}}, {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}},
        {Json::object(), {"ارسال شد", "دایرکت شد ✅", "تو دایرکت فرستادم"}},
        {Json{{"public_reply_texts", Json::array({" ", ""})}, {"public_reply_text", " تنها "}}, {"تنها", "", ""}},
        {Json{{"public_reply_texts", Json::array({" a ", 5})}}, {"a", "5", ""}},
    };
    InstagramCommentAutomationPage* page = nullptr;
    for (const Case& c : cases) {
        page = reopen(page, c.settings);
        EXPECT_EQ(texts(page), c.boxes) << c.settings.dump();
        // Padded or cut to the boxes, what was loaded is not an edit (a reload fills them again).
        EXPECT_FALSE(page->form()->isDirty()) << c.settings.dump();
    }
}

TEST_F(CommentAutomationPageTest, SavesSixKeysWithTheTrimmedTexts)
{
    Json ten = Json::array();
    for (int i = 1; i <= 10; ++i)
        ten.push_back("t" + std::to_string(i));
    // The settings leave out the public reply and human delay flags, and both count as on: one
    // click turns the delay to false, while the untouched public reply is sent as true. The click
    // on the switch saves by itself, without the save button.
    InstagramCommentAutomationPage* page = open(Json{{"enabled", true}, {"public_reply_texts", ten}, {"rules", Json::array()}});
    page->humanDelaySwitch()->click();
    const Json body = savedBody();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // An ordered comparison: these six keys in this order, and no others.
    EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "public_reply_enabled", "human_delay_enabled", "public_reply_texts", "public_reply_text", "rules"}));
    EXPECT_EQ(body["public_reply_texts"].size(), 8u);
    EXPECT_EQ(body["human_delay_enabled"], false);
    EXPECT_EQ(body["public_reply_enabled"], true);
    EXPECT_EQ(body["enabled"], true);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("اتوماسیون کامنت ذخیره شد"));

    // Boxes emptied: nothing in the list, the default single text.
    clearSent();
    // Real key presses, not setText: Qt emits textEdited only for a user's edits. The sent
    // requests were cleared above so that savedBody waits for this second save.
    for (QLineEdit* box : page->replyBoxes()) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    page->saveButton()->click();
    const Json emptied = savedBody();
    EXPECT_EQ(emptied["public_reply_texts"], Json::array());
    EXPECT_EQ(emptied["public_reply_text"], "ارسال شد");
}

TEST_F(CommentAutomationPageTest, BoxesAddAndRemoveWithinThreeToEight)
{
    InstagramCommentAutomationPage* page = open(Json{{"public_reply_texts", Json::array({"a", "b", "c", "d"})}});
    // Four boxes are one above the minimum, so each has a delete button. Removing "b" leaves
    // three, and then no delete button is offered.
    EXPECT_EQ(page->replyBoxDeletes().size(), 4);
    page->replyBoxDeletes().at(1)->click();
    ASSERT_TRUE(drainEvents());
    EXPECT_EQ(texts(page), (QStringList{"a", "c", "d"}));
    EXPECT_TRUE(page->replyBoxDeletes().isEmpty());
    // Three boxes and six clicks would make nine; the fifth click reaches eight and the sixth adds
    // nothing.
    for (int i = 0; i < 6; ++i)
        page->addReplyBox()->click();
    EXPECT_EQ(page->replyBoxes().size(), 8);
    EXPECT_FALSE(page->addReplyBox()->isVisibleTo(page));
    EXPECT_EQ(page->replyBoxes().at(0)->maxLength(), 300);
    // Index 5 shows the third of the three default texts, which fits hints that repeat in turn (5
    // mod 3 is 2).
    EXPECT_EQ(page->replyBoxes().at(5)->placeholderText(), QStringLiteral("تو دایرکت فرستادم"));
    // Nothing of this was sent.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent(commentSettingsPath, "PUT").empty());
}

TEST_F(CommentAutomationPageTest, RateLimitCard)
{
    struct Case
    {
        Json limit;
        QString line;
        int bar;
        bool paused;
        QString noteStart;
    };
    // The bar counts in tenths of a percent, with the percent held between 0 and 100: 150 gives
    // 1000, -5 gives 0 and 50 gives 500. The used count drops its fraction (120.7 reads 120) and
    // is 0 when missing; a missing limit reads 750. Only a boolean true pauses, so the text "true"
    // in the last row does not, even with a paused_until beside it.
    const Case cases[] = {
        {Json{{"used_this_hour", 120.7}, {"limit", 750}, {"percent", 150}}, QStringLiteral("120 از 750 فراخوانی در این ساعت"), 1000, false,
         QStringLiteral("سقف Meta")},
        {Json{{"used_this_hour", 3}, {"percent", -5}, {"is_paused", true}}, QStringLiteral("3 از 750 فراخوانی در این ساعت"), 0, true,
         QStringLiteral("اتوماسیون تا ساعت بعد متوقف است.")},
        {Json{{"is_paused", "true"}, {"paused_until", "14:00"}, {"percent", 50}}, QStringLiteral("0 از 750 فراخوانی در این ساعت"), 500, false,
         QStringLiteral("سقف Meta")},
    };
    InstagramCommentAutomationPage* page = nullptr;
    for (const Case& c : cases) {
        scriptBoth("GET", commentSettingsPath + "/stats", devserver::Reply::json(Json{{"data", Json{{"rate_limit", c.limit}}}}));
        // These settings carry no rate_limit, so the card has to take its figures from the stats.
        page = reopen(page, Json{{"rules", Json::array()}});
        EXPECT_EQ(page->rateLine()->text(), c.line);
        EXPECT_EQ(page->rateBar()->value(), c.bar);
        EXPECT_EQ(page->rateCard()->property("paused").toBool(), c.paused);
        EXPECT_TRUE(page->rateNote()->text().startsWith(c.noteStart)) << page->rateNote()->text().toStdString();
    }
}

// The pause shows wherever the load found its figures: the settings' own
// first, then the stats'. A reload of the stats says what the throttle is
// now: its figures, or none (no pause) when it carries none.
TEST_F(CommentAutomationPageTest, ThePauseShowsFromEitherSource)
{
    const Json paused{{"used_this_hour", 750}, {"percent", 100}, {"is_paused", true}, {"paused_until", "14:00"}};
    const Json running{{"used_this_hour", 3}, {"percent", 1}};
    struct Case
    {
        const char* name;
        // Null in settings or stats means the rate_limit key is left out of that answer, not sent
        // as null.
        Json settings;
        Json stats;
    };
    // In the last row the two disagree, and the paused figures of the settings must win over the
    // running ones of the stats.
    const Case cases[] = {
        {"settings only", paused, Json()},
        {"stats only", Json(), paused},
        {"both", paused, running},
    };
    const QString pausedNote = QStringLiteral("اتوماسیون تا 14:00 متوقف است.");
    InstagramCommentAutomationPage* page = nullptr;
    for (const Case& c : cases) {
        Json stats{{"total_sent", 1}};
        if (!c.stats.is_null())
            stats["rate_limit"] = c.stats;
        scriptBoth("GET", commentSettingsPath + "/stats", devserver::Reply::json(Json{{"data", stats}}));
        Json settings{{"rules", Json::array()}};
        if (!c.settings.is_null())
            settings["rate_limit"] = c.settings;
        page = reopen(page, settings);
        EXPECT_EQ(page->rateLine()->text(), QStringLiteral("750 از 750 فراخوانی در این ساعت")) << c.name;
        EXPECT_TRUE(page->rateCard()->property("paused").toBool()) << c.name;
        EXPECT_TRUE(page->rateNote()->text().startsWith(pausedNote)) << c.name << " " << page->rateNote()->text().toStdString();
    }

    // Reloaded stats with figures of their own replace the pause; stats
    // without any clear a pause that was shown.
    scriptBoth("GET", commentSettingsPath + "/stats", devserver::Reply::json(Json{{"data", Json{{"rate_limit", running}}}}));
    // The page still shows the pause from the "both" row, whose stats were already running.
    // Reloading the stats alone lets them override the settings' figures.
    run(page->reloadStats());
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(page->rateCard()->property("paused").toBool());
    EXPECT_EQ(page->rateLine()->text(), QStringLiteral("3 از 750 فراخوانی در این ساعت"));
    // Brings the pause back through the settings, so that the next stats have something to clear.
    page = reopen(page, Json{{"rules", Json::array()}, {"rate_limit", paused}});
    ASSERT_TRUE(page->rateCard()->property("paused").toBool());
    scriptBoth("GET", commentSettingsPath + "/stats", devserver::Reply::json(Json{{"data", Json{{"total_sent", 2}}}}));
    run(page->reloadStats());
    ASSERT_TRUE(waitForIdle());
    // The new total shows that the second stats answer arrived, so the pause below went because of
    // it.
    EXPECT_EQ(page->statValues().at(0)->text(), QStringLiteral("۲"));
    EXPECT_FALSE(page->rateCard()->property("paused").toBool());
    EXPECT_FALSE(page->rateNote()->text().startsWith(QStringLiteral("اتوماسیون تا")));
    EXPECT_EQ(page->rateLine()->text(), QStringLiteral("0 از 750 فراخوانی در این ساعت"));
}

TEST_F(CommentAutomationPageTest, SimulatorSendsTheTrimmedPostId)
{
    InstagramCommentAutomationPage* page = open(Json{{"rules", Json::array()}});
    page->simulateField()->setText(QStringLiteral("قیمت"));
    // A blank post id must leave media_id out of the body altogether, and a padded one is sent as
    // "1790".
    for (const QString& media : {QStringLiteral("  "), QStringLiteral(" 1790 ")}) {
        page->simulatePostField()->setText(media);
        run(page->runSimulate());
        ASSERT_TRUE(waitForIdle());
    }
    const auto posts = sent("/channels/instagram/automations/simulate", "POST");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].json(), (Json{{"channel", "comment"}, {"text", "قیمت"}}));
    EXPECT_EQ(posts[1].json(), (Json{{"channel", "comment"}, {"text", "قیمت"}, {"media_id", "1790"}}));
}

// Counts on a rule's card are in the screen's digits, joined without a dot
// that would read as a Persian zero.
TEST_F(CommentAutomationPageTest, RuleCardsCountPostsAndAttachmentsInPersianDigits)
{
    // Twelve ids give a two-digit count. The ids hold ASCII digits themselves, so the check below
    // would also catch an id printed on the card.
    Json ids = Json::array();
    for (int i = 1; i <= 12; ++i)
        ids.push_back(std::to_string(1000 + i));
    InstagramCommentAutomationPage* page = open(Json{
        {"rules", Json::array({Json{{"id", "kw_1"}, {"keyword", "قیمت"}, {"custom_text", "سلام"}, {"media_ids", ids},
                                    {"media_items", Json::array({Json{{"type", "image"}, {"url", "/a.jpg"}}})}}})}});
    const Json& cards = page->ruleList()->records()->records();
    ASSERT_EQ(cards.size(), 1u);
    const QString line = QString::fromStdString(cards[0]["line"].get<std::string>());
    EXPECT_TRUE(line.contains(QStringLiteral("۱۲ پست، ۱ پیوست · "))) << line.toStdString();
    // No ASCII digit, and no middle dot beside a Persian one.
    EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("[0-9]|[۰-۹] ·|· [۰-۹]")))) << line.toStdString();
}

TEST_F(CommentAutomationPageTest, NoRecipientsSaysSo)
{
    // Scripted before open, as the first load already asks for the stats.
    scriptBoth("GET", commentSettingsPath + "/stats", devserver::Reply::json(Json{{"data", Json{{"recipients", Json::array()}}}}));
    InstagramCommentAutomationPage* page = open(Json{{"rules", Json::array()}});
    auto* none = page->findChild<QLabel*>(QStringLiteral("noRecipients"));
    ASSERT_NE(none, nullptr);
    // isHidden tells whether the label itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(none->isHidden());
    EXPECT_EQ(page->statValues().size(), 4);
}

} // namespace
} // namespace orvanta::test
