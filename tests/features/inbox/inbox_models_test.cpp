// Reading the inbox's records: conversations, the list's merge and search,
// messages and what their bubbles show.
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/inbox_models.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"

#include "support/visual_order.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::inbox;

namespace {

// Checks the functions that read the inbox's Json records, with hand-written records and no server
// or page. Most tests walk a table of cases: a record goes in, the value read from it is compared,
// and the trace names the case that failed. The records are often malformed on purpose (null, text
// for a number, a missing key), because the readers must answer with a fallback. The two languages
// here are shared by the tests that compare texts.
const AppLocalizationsFa fa;
const AppLocalizationsEn en;

// Takes any Json value as the customer, not just an object, so a test can hand the title reader a
// plain string.
Json withCustomer(Json customer)
{
    return Json{{"id", 1}, {"customer", std::move(customer)}};
}

// The title falls from the trimmed name to the username with an "@", then to the language's word
// for a customer.
TEST(InboxModels, ACustomersTitleAndLetter)
{
    struct Case
    {
        Json customer;
        QString title;
        QString letter;
    };
    // A name of three spaces counts as missing, so " samira " is trimmed and shown as "@samira"
    // between the marks U+2066 and U+2069, which isolate it from the text around it. A numeric
    // name, 42, is written out as text.
    const Case cases[] = {
        {Json{{"name", "  سمیرا  "}, {"username", "samira"}}, QStringLiteral("سمیرا"), QStringLiteral("س")},
        // A handle keeps its "@" on the left in a Persian line; its letter is the "@".
        {Json{{"name", "   "}, {"username", " samira "}}, QStringLiteral("\u2066@samira\u2069"), QStringLiteral("@")},
        {Json{{"name", nullptr}, {"username", nullptr}}, QStringLiteral("مشتری"), QStringLiteral("م")},
        {Json("not an object"), QStringLiteral("مشتری"), QStringLiteral("م")},
        {Json{{"name", 42}}, QStringLiteral("42"), QStringLiteral("4")},
        // A letter is one user-perceived character, not one code unit.
        {Json{{"name", "👩🏽‍💻 Ava"}}, QStringLiteral("👩🏽‍💻 Ava"), QStringLiteral("👩🏽‍💻")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customer.dump());
        const QString title = listTitle(withCustomer(c.customer), fa);
        EXPECT_EQ(title, c.title);
        // The letter comes from the title, not from the record. For the handle it has to skip the
        // invisible U+2066 at the start to reach the "@".
        EXPECT_EQ(avatarLetter(title), c.letter);
    }
    // An empty customer object gives the same fallback as null fields, here in English.
    EXPECT_EQ(listTitle(withCustomer(Json::object()), en), QStringLiteral("Customer"));
}

// Loose values are read strictly for flags and leniently for counts.
TEST(InboxModels, ConversationFlags)
{
    struct Case
    {
        const char* what;
        Json conversation;
        qint64 unread;
        bool canReply;
        bool paused;
        bool checkout;
    };
    // Counts are cut down and never fall below zero: 2.7 reads as 2, "5" as 5, -3 and null as 0.
    // On Instagram a reply needs a real true, so null and the text "true" both refuse, while the
    // Telegram record may reply even with false. Pausing and checkout likewise reject "true" and
    // 1.
    const Case cases[] = {
        {"fraction and true", Json{{"channel", "instagram"}, {"unread_count", 2.7}, {"can_reply", true}, {"automation_paused", true},
                                   {"self_serve_checkout", Json{{"active", true}}}},
         2, true, true, true},
        {"nulls", Json{{"channel", "instagram"}, {"unread_count", nullptr}, {"can_reply", nullptr}, {"automation_paused", "true"},
                       {"self_serve_checkout", Json{{"active", 1}}}},
         0, false, false, false},
        {"negative, other channel", Json{{"channel", "telegram"}, {"unread_count", -3}, {"can_reply", false}}, 0, true, false, false},
        {"text count", Json{{"channel", "instagram"}, {"unread_count", "5"}, {"can_reply", "true"}}, 5, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unreadCount(c.conversation), c.unread);
        EXPECT_EQ(inbox::canReply(c.conversation), c.canReply);
        EXPECT_EQ(automationPaused(c.conversation), c.paused);
        EXPECT_EQ(selfServeActive(c.conversation), c.checkout);
    }
}

// Holds just the fields that the merge, the unread total and the newest time are tested on. The
// times are shortened to a date.
Json row(qint64 id, const char* at, int unread = 0)
{
    return Json{{"id", id}, {"last_message_at", at}, {"unread_count", unread}};
}

// Keeps the order of the rows, so one comparison checks both membership and sorting. Each row
// needs a numeric id, as a missing key is not handled here.
QList<qint64> ids(const Json& rows)
{
    QList<qint64> list;
    for (const Json& r : rows)
        list << r["id"].get<qint64>();
    return list;
}

TEST(InboxModels, APollsChangesReplaceAppendSortAndNeverRemove)
{
    // Already sorted newest first, so a change in order can only come from the delta.
    const Json current = Json::array({row(1, "2026-01-03"), row(2, "2026-01-02"), row(3, "2026-01-01")});
    struct Case
    {
        const char* what;
        Json delta;
        QList<qint64> order;
    };
    // Row 3 with the time 2026-01-04 passes row 1 (2026-01-03), which gives 3, 1, 2. Row 5 shares
    // its time with row 2 and lands after it, because the row already listed stays ahead on a tie.
    // The rows without an id or with id -1 would sort first by their time "2027", so their absence
    // shows they were dropped.
    const Case cases[] = {
        {"nothing", Json::array(), {1, 2, 3}},
        {"one moves up", Json::array({row(3, "2026-01-04", 1)}), {3, 1, 2}},
        {"a new one", Json::array({row(9, "2026-01-05", 1)}), {9, 1, 2, 3}},
        {"an old new one goes last", Json::array({row(8, "2025-12-01")}), {1, 2, 3, 8}},
        {"missing times last", Json::array({Json{{"id", 7}}}), {1, 2, 3, 7}},
        {"no id is left out", Json::array({Json{{"last_message_at", "2027"}}, row(-1, "2027")}), {1, 2, 3}},
        {"equal times keep their order", Json::array({row(5, "2026-01-02")}), {1, 2, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json merged = mergeConversations(current, c.delta);
        EXPECT_EQ(ids(merged), c.order);
    }
    // Row 2 comes back with the same time and 4 unread. It stays at index 1 with the new count,
    // and as the other rows have none, the total is 4 too.
    const Json merged = mergeConversations(current, Json::array({row(2, "2026-01-02", 4)}));
    EXPECT_EQ(unreadTotal(merged), 4);
    EXPECT_EQ(merged[1]["unread_count"], 4);
    EXPECT_EQ(newestMessageAt(merged), QStringLiteral("2026-01-03"));
    // An empty list has no newest time and gives an empty string instead of failing.
    EXPECT_EQ(newestMessageAt(Json::array()), QString());
}

TEST(InboxModels, TheSearchIgnoresCaseAndLooksAtNameUsernameAndPreview)
{
    // Row 2 has a null username, and row 3 has no customer and a number as its preview. The search
    // must pass over such gaps, yet still find 12 as text.
    const Json rows = Json::array({Json{{"id", 1}, {"customer", Json{{"name", "SARA"}, {"username", "s.a"}}}, {"preview", "سلام"}},
                                   Json{{"id", 2}, {"customer", Json{{"name", "نگار"}, {"username", nullptr}}}, {"preview", "قیمت مانتو؟"}},
                                   Json{{"id", 3}, {"preview", 12}}});
    // An empty search keeps every row, and the spaces around "sara" are trimmed before matching.
    // "S.A" is found in the username only, "مانتو" in the preview only.
    const std::pair<const char*, QList<qint64>> cases[] = {
        {"", {1, 2, 3}}, {"  sara ", {1}}, {"S.A", {1}}, {"مانتو", {2}}, {"12", {3}}, {"هیچ", {}},
    };
    for (const auto& [search, expected] : cases)
        EXPECT_EQ(ids(searched(rows, QString::fromUtf8(search))), expected) << search;
}

// The link and the kind are read separately, so a message can have one without the other.
TEST(InboxModels, AMessagesMediaLink)
{
    struct Case
    {
        const char* what;
        Json message;
        std::optional<QString> url;
        bool media;
        bool video;
    };
    // The link is looked for in meta, then in the attachment's payload, then on the attachment
    // itself, and an empty string counts as missing at each step. The kind comes from the
    // message's type or its attachment's: the record with link "b" names neither and is no media,
    // while the video with a broken attachment is media without a link.
    const Case cases[] = {
        {"meta url", Json{{"type", "image"}, {"meta", Json{{"url", "/m/1.jpg"}}}}, QStringLiteral("/m/1.jpg"), true, false},
        {"payload url", Json{{"type", "text"}, {"meta", Json{{"attachments", Json::array({Json{{"type", "image"}, {"payload", Json{{"url", "a"}}}}})}}}},
         QStringLiteral("a"), true, false},
        {"attachment url", Json{{"type", "x"}, {"meta", Json{{"attachments", Json::array({Json{{"type", "video"}, {"payload", Json{{"url", ""}}}, {"url", "v"}}})}}}},
         QStringLiteral("v"), true, true},
        {"empty meta url falls to the attachment", Json{{"meta", Json{{"url", ""}, {"attachments", Json::array({Json{{"url", "b"}}})}}}},
         QStringLiteral("b"), false, false},
        {"attachment not an object", Json{{"type", "video"}, {"meta", Json{{"attachments", Json::array({"x"})}}}}, std::nullopt, true, true},
        {"no meta", Json{{"type", "audio"}, {"body", "صدا"}}, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mediaUrl(c.message), c.url);
        EXPECT_EQ(isMedia(c.message), c.media);
        EXPECT_EQ(isVideo(c.message), c.video);
    }
}

// The second argument widens the set of words that stand for a missing caption.
TEST(InboxModels, PlaceholderWordsDependOnTheLanguage)
{
    const Json photo{{"type", "image"}, {"body", "Photo"}};
    const Json persian{{"type", "image"}, {"body", "تصویر"}};
    const Json caption{{"type", "image"}, {"body", "این رنگ"}};
    // "Photo" is a real caption until the flag is true, while the Persian word is hidden either
    // way. Text that is no placeholder is still shown with the flag on.
    EXPECT_TRUE(showsCaption(photo, false));
    EXPECT_FALSE(showsCaption(photo, true));
    EXPECT_FALSE(showsCaption(persian, false));
    EXPECT_FALSE(showsCaption(persian, true));
    EXPECT_TRUE(showsCaption(caption, true));
    // These words count without the flag, including the lower-case English "image" and "video".
    for (const char* word : {"تصویر", "ویدئو", "صدا", "فایل", "image", "video"})
        EXPECT_TRUE(isPlaceholderWord(QString::fromUtf8(word), false)) << word;
    EXPECT_FALSE(isPlaceholderWord(QStringLiteral("Audio"), false));
    EXPECT_TRUE(isPlaceholderWord(QStringLiteral("Audio"), true));
}

TEST(InboxModels, TheAssistantsUsageLine)
{
    struct Case
    {
        const char* what;
        Json message;
        std::optional<QString> fa;
        std::optional<QString> en;
    };
    // Tokens are the sum of both counts with the fraction cut: 812.9 gives 812, plus 64 is 876,
    // where rounding would give 877. In Persian the cost has Persian digits but the token count
    // keeps Latin ones. An outbound message from "smart_assistant" without usage still gets a
    // line, with zeros; an inbound one gets none.
    const Case cases[] = {
        {"usage", Json{{"direction", "outbound"}, {"meta", Json{{"ai_usage", Json{{"input_tokens", 812.9}, {"output_tokens", 64}, {"cost_toman", 420}}}}}},
         QStringLiteral("\u200FAI\u200F · 876 توکن · ۴۲۰ تومان"), QStringLiteral("AI · 876 tokens · 420 Toman")},
        {"source only", Json{{"direction", "outbound"}, {"meta", Json{{"source", "smart_assistant"}}}}, QStringLiteral("\u200FAI\u200F · 0 توکن · ۰ تومان"),
         QStringLiteral("AI · 0 tokens · 0 Toman")},
        {"inbound", Json{{"direction", "inbound"}, {"meta", Json{{"source", "smart_assistant"}}}}, std::nullopt, std::nullopt},
        {"staff", Json{{"direction", "outbound"}, {"meta", Json{{"source", "staff"}}}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(aiUsageLine(c.message, fa), c.fa);
    }
    // A Persian line reads from its right "AI", the dot, then the count beside
    // its word (a Persian word comes out reversed, read from the left).
    const QString line = test::visualOrder(*aiUsageLine(cases[0].message, fa));
    EXPECT_TRUE(line.endsWith(QStringLiteral("نکوت 876 · AI"))) << line.toStdString();

    // The Persian lines are checked above, before the current locale turns English. The
    // preferences are declared before the controller that uses them, so they are destroyed after
    // it.
    MemoryPrefs prefs;
    LocaleController english(prefs);
    english.setLocale(QStringLiteral("en"));
    english.registerAsCurrent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(aiUsageLine(c.message, en), c.en);
    }
}

TEST(InboxModels, ThePollsCursorAndItsMerge)
{
    // The large negative id is a temporary message's. The cursor is the highest server id, 9, even
    // though it is not the last entry.
    const Json messages = Json::array({Json{{"id", 5}}, Json{{"id", 9}}, Json{{"id", -1700000000000LL}}});
    EXPECT_EQ(pollCursor(messages), 9);
    EXPECT_EQ(pollCursor(Json::array()), std::nullopt);
    // With only negative or missing ids there is no cursor, rather than a zero or negative one.
    EXPECT_EQ(pollCursor(Json::array({Json{{"id", -3}}, Json{{"body", "x"}}})), std::nullopt);

    // 9 is already held, the second 10 repeats the first and "x" is not a record, which leaves 10
    // and 11.
    const Json unseen = unseenMessages(messages, Json::array({Json{{"id", 9}}, Json{{"id", 10}}, Json{{"id", 10}}, Json("x"), Json{{"id", 11}}}));
    EXPECT_EQ(ids(unseen), (QList<qint64>{10, 11}));

    // The server's copy replaces the temporary message; another copy of it goes.
    const Json polled = Json::array({Json{{"id", 5}}, Json{{"id", 12}, {"body", "poll"}}, Json{{"id", -7}, {"body", "temp"}}});
    // The poll brought message 12 before the send was answered, so 12 and the temporary -7 are the
    // same message. Replacing -7 must also drop the polled copy: three entries become two, and the
    // body "send" wins over "poll".
    const Json replaced = withReplacement(polled, -7, Json{{"id", 12}, {"body", "send"}});
    // Stops the test here on a wrong size, since the next line reads index 1.
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[1]["body"], "send");
    EXPECT_EQ(ids(withoutMessage(polled, -7)), (QList<qint64>{5, 12}));
}

TEST(InboxModels, TheLastInboundTextSkipsVoiceNotesAndBlanks)
{
    // Read from the newest back, the null body, the blank one and the word "audio" are skipped and
    // the outbound price does not count, so the first message is the answer, trimmed.
    const Json messages = Json::array({Json{{"direction", "inbound"}, {"body", " قیمت؟ "}}, Json{{"direction", "outbound"}, {"body", "۶۸۰"}},
                                       Json{{"direction", "inbound"}, {"body", "audio"}}, Json{{"direction", "inbound"}, {"body", "  "}},
                                       Json{{"direction", "inbound"}, {"body", nullptr}}});
    EXPECT_EQ(lastInboundText(messages), QStringLiteral("قیمت؟"));
    EXPECT_EQ(lastInboundText(Json::array({Json{{"direction", "outbound"}, {"body", "x"}}})), std::nullopt);
}

TEST(ChatMessageDelegate, WhatABubbleWrites)
{
    struct Case
    {
        Json message;
        QString label;
        QString text;
    };
    // Only an image's placeholder word is left out of the bubble. The audio and file records keep
    // theirs as text, and products and vitrines add a label above their own text.
    const Case cases[] = {
        {Json{{"type", "product"}, {"body", "کیف"}}, QStringLiteral("🛍 محصول"), QStringLiteral("کیف")},
        {Json{{"type", "vitrine"}, {"body", "ویترین"}}, QStringLiteral("ویترین چندمحصولی اینستاگرام"), QStringLiteral("ویترین")},
        {Json{{"type", "image"}, {"body", "تصویر"}}, QString(), QString()},
        {Json{{"type", "image"}, {"body", "این رنگ"}}, QString(), QStringLiteral("این رنگ")},
        {Json{{"type", "audio"}, {"body", "صدا"}}, QString(), QStringLiteral("صدا")},
        {Json{{"type", "file"}, {"body", "فایل"}}, QString(), QStringLiteral("فایل")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatMessageDelegate::kindLabel(c.message), c.label) << c.message.dump();
        EXPECT_EQ(ChatMessageDelegate::shownText(c.message), c.text) << c.message.dump();
    }
}

} // namespace
