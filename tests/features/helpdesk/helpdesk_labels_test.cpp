/*
 * Checks the helpdesk helpers that turn filter choices, ticket and message JSON and phone numbers
 * into list queries, Persian labels, message captions and tel: addresses. The tests call the
 * helpers directly with literal input, so they need no page, session or backend. Most tests walk a
 * table of inputs and expected results and print the failing input. Much of the weight is on
 * fallbacks: null, absent, empty and unknown values each have a defined text.
 */
#include "features/helpdesk/helpdesk_labels.h"
#include "features/helpdesk/ticket_card_delegate.h"

#include <gtest/gtest.h>

using namespace orvanta::helpdesk;

using namespace orvanta;

namespace {

// Joins the pairs in the order the query iterates them, so comparing the result checks their order
// as well as their content. A query without pairs gives an empty string, which equals the {}
// expected in the table.
QString queryText(const Query& query)
{
    QStringList parts;
    for (const auto& [key, value] : query)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

TEST(HelpdeskLabelsTest, TicketQueryKeepsItsOrderAndLeavesOutAllAndBlankSearch)
{
    struct Case
    {
        const char* status;
        const char* channel;
        const char* assignee;
        QString search;
        QString expected;
    };
    // "all" leaves its key out, and the search is trimmed with its digits turned to ASCII: "  ۵۲۰۱
    // " becomes q=5201 after status, channel and assignee. Both the Persian and the Arabic forms
    // of the digits are covered, and a space inside the text stays.
    const Case cases[] = {
        {"all", "all", "all", {}, {}},
        {"all", "all", "all", QStringLiteral("   "), {}},
        {"open", "all", "all", {}, QStringLiteral("status=open")},
        {"closed", "bale", "unassigned", QStringLiteral("  ۵۲۰۱ "), QStringLiteral("status=closed&channel=bale&assignee=unassigned&q=5201")},
        {"all", "all", "all", QStringLiteral("٠٩١٢ مریم"), QStringLiteral("q=0912 مریم")},
        {"all", "instagram", "me", QStringLiteral("مریم"), QStringLiteral("channel=instagram&assignee=me&q=مریم")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(queryText(helpdesk::ticketQuery(QString::fromLatin1(c.status), QString::fromLatin1(c.channel), QString::fromLatin1(c.assignee), c.search)),
                  c.expected)
            << c.status << " " << c.channel << " " << c.assignee;
}

TEST(HelpdeskLabelsTest, CardTexts)
{
    // U+2066 and U+2069 isolate the phone as left-to-right text, so its digits and the brackets
    // keep their places inside a Persian line. An empty phone drops the brackets too, and a null
    // customer counts the same as an absent one.
    const std::pair<Json, QString> customers[] = {
        {Json{{"customer", {{"name", "مریم"}, {"phone", "0912"}}}}, QStringLiteral("مریم (\u20660912\u2069)")},
        {Json{{"customer", {{"name", "مریم"}, {"phone", ""}}}}, QStringLiteral("مریم")},
        {Json{{"customer", {{"phone", "0912"}}}}, QStringLiteral("\u20660912\u2069")},
        {Json{{"customer", nullptr}}, QStringLiteral("مشتری ناشناس")},
        {Json::object(), QStringLiteral("مشتری ناشناس")},
    };
    for (const auto& [ticket, line] : customers)
        EXPECT_EQ(helpdesk::customerLine(ticket), line) << ticket.dump();

    EXPECT_EQ(helpdesk::statusLabel(Json("waiting_customer")), QStringLiteral("در انتظار مشتری"));
    // A status without a label of its own is shown as it came, while a null one becomes a dash.
    EXPECT_EQ(helpdesk::statusLabel(Json("escalated")), QStringLiteral("escalated"));
    EXPECT_EQ(helpdesk::statusLabel(Json()), QStringLiteral("—"));
    EXPECT_EQ(helpdesk::statusColor(QStringLiteral("escalated")), helpdesk::statusColor(QStringLiteral("closed")));
    EXPECT_EQ(helpdesk::channelLabel(Json("whatsapp")), QStringLiteral("whatsapp"));
    EXPECT_EQ(helpdesk::channelLabel(Json()), QStringLiteral("—"));
    // An unknown channel keeps its raw name as label but borrows the icon that telegram has.
    EXPECT_EQ(helpdesk::channelIcon(Json("whatsapp")), helpdesk::channelIcon(Json("telegram")));
    EXPECT_EQ(helpdesk::subjectText(Json::object()), QStringLiteral("بدون موضوع"));
    EXPECT_EQ(TicketCardDelegate::assigneeTag(Json{{"assignee_name", ""}}), QStringLiteral("بدون مسئول"));
    EXPECT_EQ(TicketCardDelegate::assigneeTag(Json{{"assignee_name", "رضا"}}), QStringLiteral("مسئول: رضا"));
    // Without its last message time, the creation time.
    EXPECT_EQ(helpdesk::ticketTime(Json{{"created_at", "2026-03-21T10:00:00"}}),
              helpdesk::ticketTime(Json{{"last_message_at", nullptr}, {"created_at", "2026-03-21T10:00:00"}}));
    // Without this check the equality above would also pass if both calls gave the "-"
    // placeholder.
    EXPECT_NE(helpdesk::ticketTime(Json{{"created_at", "2026-03-21T10:00:00"}}), QStringLiteral("-"));
}

TEST(HelpdeskLabelsTest, MessageKindsAndCaptions)
{
    // The name is empty on purpose: a customer's message then falls back to the general word for a
    // customer, not to the phone.
    const Json ticket{{"customer", {{"name", ""}, {"phone", "0912"}}}};
    struct Case
    {
        Json message;
        helpdesk::MessageKind kind;
        QString caption;
    };
    const Case cases[] = {
        {Json{{"author_type", "customer"}}, helpdesk::MessageKind::customer, QStringLiteral("مشتری")},
        {Json{{"author_type", "staff"}, {"user_name", "سارا"}}, helpdesk::MessageKind::staff, QStringLiteral("سارا")},
        {Json{{"author_type", "staff"}}, helpdesk::MessageKind::staff, QStringLiteral("پشتیبانی")},
        {Json{{"author_type", "staff_note"}}, helpdesk::MessageKind::note, QStringLiteral("یادداشت داخلی همکاران (همکار)")},
        // "internal" makes a note whatever the author.
        {Json{{"author_type", "customer"}, {"direction", "internal"}, {"user_name", "رضا"}}, helpdesk::MessageKind::note,
         QStringLiteral("یادداشت داخلی همکاران (رضا)")},
        {Json{{"author_type", "staff"}, {"direction", "internal"}}, helpdesk::MessageKind::note, QStringLiteral("یادداشت داخلی همکاران (همکار)")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helpdesk::messageKind(c.message), c.kind) << c.message.dump();
        EXPECT_EQ(helpdesk::messageCaption(c.message, ticket), c.caption) << c.message.dump();
    }
    // A customer without a name gets the general word, but a ticket without a customer gets an
    // empty string, so callers can tell the two apart.
    EXPECT_EQ(helpdesk::customerName(ticket), QStringLiteral("مشتری"));
    EXPECT_EQ(helpdesk::customerName(Json::object()), QString());
}

TEST(HelpdeskLabelsTest, TelAddressHoldsOnlyDigitsAndALeadingPlus)
{
    // Characters other than digits are dropped rather than ending the number: "0912;ext=1?x=<b>"
    // gives 0912 plus the 1 of "ext=1", so 09121. A plus survives even when a space stands before
    // it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("09121110001"), QStringLiteral("tel:09121110001")},
        {QStringLiteral("۰۹۱۲ ۱۱۱-۰۰۰۱"), QStringLiteral("tel:09121110001")},
        {QStringLiteral(" +98 (912) 111 0001 "), QStringLiteral("tel:+989121110001")},
        {QStringLiteral("0912;ext=1?x=<b>"), QStringLiteral("tel:09121")},
        {QStringLiteral("٠٩١٢"), QStringLiteral("tel:0912")},
    };
    for (const auto& [phone, url] : cases) {
        const auto tel = helpdesk::telUrl(phone);
        ASSERT_TRUE(tel.has_value()) << phone.toStdString();
        EXPECT_EQ(tel->toString(), url) << phone.toStdString();
    }
    // Without a single digit there is no address at all; a lone plus is not enough.
    EXPECT_FALSE(helpdesk::telUrl(QStringLiteral("ندارد")).has_value());
    EXPECT_FALSE(helpdesk::telUrl(QStringLiteral("+")).has_value());
    EXPECT_FALSE(helpdesk::telUrl({}).has_value());
}

TEST(HelpdeskLabelsTest, AnswersAndTaskTitle)
{
    EXPECT_EQ(helpdesk::withAnswer({}, QStringLiteral("الف")), QStringLiteral("الف"));
    // The first answer goes in without a separator; a blank line appears only once there is text
    // before it.
    EXPECT_EQ(helpdesk::withAnswer(helpdesk::withAnswer({}, QStringLiteral("الف")), QStringLiteral("ب")), QStringLiteral("الف\n\nب"));
    // The ticket's own number wins over the id passed in (5203, not 3); the id, here 7, is used
    // only when the number is absent.
    EXPECT_EQ(helpdesk::taskTitle(Json{{"number", 5203}}, 3), QStringLiteral("پیگیری تیکت #5203"));
    EXPECT_EQ(helpdesk::taskTitle(Json::object(), 7), QStringLiteral("پیگیری تیکت #7"));
    EXPECT_EQ(helpdesk::detailStatus(Json::object()), QStringLiteral("open"));
}

} // namespace
