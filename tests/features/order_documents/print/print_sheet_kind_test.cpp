/*
 * Checks the functions that turn an order into the texts of a print form and those texts back into
 * a request: prefilled fields, JSON bodies, paths, file names, titles and the shop's own party
 * details. The field lists go by position: name, phone, address, postal code and, for the label
 * alone, the tracking code fifth. Bodies are compared as dumped text, so a missing or extra key
 * fails just as a wrong value does. No test needs a window or a server, since all inputs are built
 * in place.
 */
#include "features/order_documents/print_sheet_kind.h"

#include <gtest/gtest.h>

using namespace orvanta::order_documents;

namespace orvanta {
namespace {

// Builds the order record that prefill reads. A discarded argument leaves its key out altogether,
// which is a different case from a key that holds null.
Json order(const Json& meta, const Json& customer)
{
    Json o = {{"id", 7}, {"shipping_address", "تهران، ولیعصر"}, {"postal_code", "1415893311"}, {"tracking_code", "2365"}};
    if (!meta.is_discarded())
        o["payment_meta"] = meta;
    if (!customer.is_discarded())
        o["customer"] = customer;
    return o;
}

const Json none = Json(Json::value_t::discarded);
const Json customer = {{"name", "مریم"}, {"phone", "09121110001"}};

// The fallback to the customer is made for each field apart. In "numbers as text" the payment meta
// holds just a phone, so the name still comes from the customer while the phone is 9121110001
// turned into text.
TEST(PrintSheetKindTest, RecipientComesFromPaymentMetaUnlessAbsentOrNull)
{
    struct Case
    {
        const char* what;
        Json meta;
        Json customer;
        QString name;
        QString phone;
    };
    const Case cases[] = {
        {"receiver given", Json{{"recipient_name", "علی"}, {"recipient_phone", "09350000000"}}, customer, "علی", "09350000000"},
        {"receiver absent", Json::object(), customer, "مریم", "09121110001"},
        {"receiver null", Json{{"recipient_name", nullptr}, {"recipient_phone", nullptr}}, customer, "مریم", "09121110001"},
        // An empty text is a receiver's name too: it stays empty.
        {"receiver empty", Json{{"recipient_name", ""}, {"recipient_phone", ""}}, customer, "", ""},
        {"meta not an object", Json("x"), customer, "مریم", "09121110001"},
        {"no meta", none, customer, "مریم", "09121110001"},
        {"customer not an object", Json::object(), Json(12), "", ""},
        {"neither", none, none, "", ""},
        {"numbers as text", Json{{"recipient_phone", 9121110001LL}}, customer, "مریم", "9121110001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PrintSheetKind* kind : {&PrintSheetKind::invoice(), &PrintSheetKind::label()}) {
            const QStringList texts = print_sheet::prefill(*kind, order(c.meta, c.customer));
            // value() gives an empty string past the end of the list, so a list that is too short
            // shows as a failed comparison instead of a crash. Where an empty text is expected it
            // can't tell a missing field, hence the size checks further down.
            EXPECT_EQ(texts.value(0), c.name);
            EXPECT_EQ(texts.value(1), c.phone);
            EXPECT_EQ(texts.value(2), QStringLiteral("تهران، ولیعصر"));
            EXPECT_EQ(texts.value(3), QStringLiteral("1415893311"));
        }
    }
    // Only the label carries the tracking code; an empty record prefills nothing.
    EXPECT_EQ(print_sheet::prefill(PrintSheetKind::invoice(), order(none, none)).size(), 4);
    EXPECT_EQ(print_sheet::prefill(PrintSheetKind::label(), order(none, none)).value(4), QStringLiteral("2365"));
    // Even with nothing to read, the label gets its five entries, so the positions stay valid for
    // whoever indexes them.
    EXPECT_EQ(print_sheet::prefill(PrintSheetKind::label(), Json::object()), QStringList(5, QString()));
}

TEST(PrintSheetKindTest, SingleBodiesKeepEveryKeyInOrderTrimmedWithAsciiDigits)
{
    // The phone is in Persian digits and the postal code in Arabic ones; both must come out as
    // ASCII. Trimming touches the ends only: the phone keeps its inner spaces and becomes "0912
    // 111 0001".
    const Json invoice = print_sheet::singleBody(PrintSheetKind::invoice(),
                                                 {QStringLiteral("  مریم "), QStringLiteral("۰۹۱۲ ۱۱۱ ۰۰۰۱"), QString(), QStringLiteral("١٤١٥٨")},
                                                 true, {QStringLiteral("گالری"), QString(), QString(), QString()});
    // A null QString is sent as "" and not as JSON null or a missing key.
    EXPECT_EQ(invoice.dump(), Json({{"buyer_name", "مریم"},
                                    {"buyer_phone", "0912 111 0001"},
                                    {"buyer_address", ""},
                                    {"buyer_postal", "14158"},
                                    {"save_to_order", true},
                                    {"seller_name", "گالری"},
                                    {"seller_phone", ""},
                                    {"seller_address", ""},
                                    {"seller_postal", ""}})
                                  .dump());

    // Addresses and names keep their Persian digits; codes go out in ASCII.
    const Json label = print_sheet::singleBody(PrintSheetKind::label(),
                                               {QStringLiteral("علی"), QString(), QStringLiteral("پلاک ۱۲\n"), QString(), QStringLiteral(" ۲۳۶۵ ")},
                                               false, {});
    // The party was passed as an empty list, yet its four sender keys are there with empty texts.
    // The tracking code is both trimmed and converted: " ۲۳۶۵ " becomes "2365".
    EXPECT_EQ(label.dump(), Json({{"recipient_name", "علی"},
                                  {"recipient_phone", ""},
                                  {"recipient_address", "پلاک ۱۲"},
                                  {"recipient_postal", ""},
                                  {"tracking_code", "2365"},
                                  {"save_to_order", false},
                                  {"sender_name", ""},
                                  {"sender_phone", ""},
                                  {"sender_address", ""},
                                  {"sender_postal", ""}})
                                .dump());
}

TEST(PrintSheetKindTest, BatchBodiesCarryTheIdsAsGivenAndOnlyTheParty)
{
    // These ids are in neither rising nor falling order, so sorting them either way would show in
    // the body.
    const QList<qint64> ids{1003, 1001, 1002};
    const Json body = print_sheet::batchBody(PrintSheetKind::label(), ids, {QStringLiteral(" گالری "), QString(), QString(), QString()});
    // In the Json type a braced list of pairs that each start with a string becomes an object, and
    // other lists become arrays. So "order_ids" is an array here and "overrides" an object.
    EXPECT_EQ(body.dump(), Json({{"order_ids", {1003, 1001, 1002}},
                                 {"overrides", {{"sender_name", "گالری"}, {"sender_phone", ""}, {"sender_address", ""}, {"sender_postal", ""}}}})
                               .dump());
    EXPECT_EQ(print_sheet::batchBody(PrintSheetKind::invoice(), {5, 6}, {})["overrides"].dump(),
              Json({{"seller_name", ""}, {"seller_phone", ""}, {"seller_address", ""}, {"seller_postal", ""}}).dump());
}

// The number of ids picks the form: one id puts itself into the path, the file name and the title,
// while several give a shared path and a title with their count. {3, 1, 2} leads to
// "/orders/invoices.pdf" and a 3 in the title.
TEST(PrintSheetKindTest, PathsFileNamesAndTitlesForOneOrderAndABatch)
{
    struct Case
    {
        const PrintSheetKind* kind;
        QList<qint64> ids;
        QString path;
        QString file;
        QString title;
    };
    const Case cases[] = {
        {&PrintSheetKind::invoice(), {1001}, "/orders/1001/invoice.pdf", "invoice-1001.pdf", "فاکتور سفارش #1001"},
        {&PrintSheetKind::invoice(), {3, 1, 2}, "/orders/invoices.pdf", "invoices.pdf", "چاپ فاکتور (3 سفارش)"},
        {&PrintSheetKind::label(), {42}, "/orders/42/shipping-label.pdf", "shipping-label-42.pdf", "برچسب پستی سفارش #42"},
        {&PrintSheetKind::label(), {1, 2, 3, 4, 5}, "/orders/shipping-labels.pdf", "shipping-labels.pdf", "چاپ برچسب (5 سفارش)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(print_sheet::requestPath(*c.kind, c.ids), c.path);
        EXPECT_EQ(print_sheet::fileName(*c.kind, c.ids), c.file);
        EXPECT_EQ(print_sheet::title(*c.kind, c.ids), c.title);
    }
}

TEST(PrintSheetKindTest, PartyDefaultsToleratePartsOfAnotherShape)
{
    const Json good = {{"data", {{"seller", {{"name", "گالری"}, {"phone", "021"}, {"postal_code", 1315693511}}}}}};
    // The address is missing from the record and comes back empty in its own place, so the postal
    // code stays fourth. That code is stored as a number and is returned as text.
    EXPECT_EQ(print_sheet::partyDefaults(PrintSheetKind::invoice(), good),
              (QStringList{QStringLiteral("گالری"), QStringLiteral("021"), QString(), QStringLiteral("1315693511")}));
    // Each value breaks off at another depth: no object at the root, "data" as text, and the party
    // as a list or a number. All of them must give four empty texts for both kinds.
    for (const Json& odd : {Json(), Json::array(), Json{{"data", "x"}}, Json{{"data", {{"seller", {1, 2}}}}}, Json{{"data", {{"sender", 3}}}}}) {
        EXPECT_EQ(print_sheet::partyDefaults(PrintSheetKind::invoice(), odd), QStringList(4, QString())) << odd.dump();
        EXPECT_EQ(print_sheet::partyDefaults(PrintSheetKind::label(), odd), QStringList(4, QString())) << odd.dump();
    }
}

} // namespace
} // namespace orvanta
