// The order list and the customer list on the list core against a QListView
// over a QStringListModel of as many one-line rows, in the same run:
// - the first screen for 50, 500 and 5,000 orders at 1280 (table rows) and
//   500 wide (cards): the list built with its records, laid out and painted
//   once; budget 3x the QListView, and 5,000 within 1.3x of 50 (flat);
// - appending a page of 20 to each, laid out and painted: budget 3x;
// - heap per 1,000 rows, from the rows' difference between 1,000 and 5,000:
//   budget 2x. The records (as decoded from the backend) and the QListView's
//   strings are made beforehand and handed over, so each side counts what its
//   list adds; the records' own size is printed beside it, decoded and as the
//   list keeps them once packed, against their bytes on the wire: budget 3x.
// The records are the local backend's sample orders, customers and products
// under new ids; the customer list is timed for its first screen and an
// appended page. The product grid the same way, against the same QListView
// runs: one column of cards at 500 wide, three at 1280; thumbnails are the
// painted fallback tile (no image cache), so the cost is the grid's own.
// The activity log's list gets the same first screen and append, with
// entries of the log's own shape.
// The help desk's ticket list (cards) and a ticket's thread (bubbles of the
// three kinds) the same way, with records of their own shapes.
// The Instagram inbox's conversation list and a chat (text bubbles of both
// sides, photo tiles and assistant replies), the chat shown at its newest end.
// A bot broadcast's audience (inside its scrolling page, as tall as its rows):
// a page of 20 appended to 20 and to 500, against the QListView's append.
#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_theme_apply.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/record_list_view.h"
#include "dev_server.h"
#include "catalog_data.h"
#include "core/widgets/embedded_record_list.h"
#include "features/bots/audience_row_delegate.h"
#include "core/widgets/page_scroll_area.h"
#include "features/channels/widgets/instagram_comment_row_delegate.h"
#include "features/channels/widgets/keyword_rule_row_delegate.h"
#include "features/catalog/product_card_delegate.h"
#include "features/catalog/product_record.h"
#include "features/activity/activity_row_delegate.h"
#include "features/customers/customer_row_delegate.h"
#include "features/helpdesk/ticket_card_delegate.h"
#include "features/helpdesk/ticket_thread_delegate.h"
#include "features/inbox/chat_message_delegate.h"
#include "features/inbox/conversation_row_delegate.h"
#include "features/discounts/discount_row_delegate.h"
#include "features/inventory/inventory_row_delegate.h"
#include "features/orders/order_row_delegate.h"
#include "best_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include "features/engage/submission_row_delegate.h"
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace orvanta::inventory;
using namespace orvanta::helpdesk;
using namespace orvanta::discounts;
using namespace orvanta::channels;
using namespace orvanta::catalog;
using namespace orvanta::orders;
using namespace orvanta::customers;
using namespace orvanta::activity;

namespace {

using namespace orvanta;
using devserver::Json;

// Upper limits for the ratios that main computes and passes to check(). A ratio equal to its limit
// still passes, since the test is ratio <= budget.
constexpr double kScreenBudget = 3.0;
constexpr double kFlatBudget = 1.3;
constexpr double kAppendBudget = 3.0;
constexpr double kMemoryBudget = 2.0;
constexpr double kRecordsBudget = 3.0; // kept records over their bytes on the wire
// Rows in each appended page. The append benchmarks build a list of `count` rows outside the
// timing and then add this many, so a run at 500 ends with 520 rows.
constexpr int kPage = 20;

// The window each list is put into. main sets it before the benchmarks run and clears it before
// the window is destroyed; setWidth, showFrame and place use it without a null check, so none of
// them may run outside that span.
QWidget* root = nullptr;
// The sample arrays are filled once in main and only read afterwards. Their generators pick an
// element with a modulo by the array's size, so each array needs at least one element before its
// generator is called.
Json samples = Json::array();
Json customerSamples = Json::array();
Json productSamples = Json::array();
Json stockSamples = Json::array();
Json discountSamples = Json::array();

// Repeats the samples as often as needed to reach `count`, giving each copy an id of its own. Ids
// follow the row's place: orders(0, 50) ends at 500049 and orders(50, 20) starts at 500050, so an
// appended page shares no id with the rows already there.
Json orders(int first, int count)
{
    // At its own size: room left in the array would be the list's to give
    // back, and the heap per row would count it as the list's gain.
    Json list = Json::array();
    // The JSON value has no reserve of its own, so the call goes to the array inside it. get_ref
    // throws if the value is not an array, which is why the list starts as Json::array() and not
    // as a null value.
    list.get_ref<Json::array_t&>().reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // A copy, not a reference: the ids written below must not reach the shared samples.
        Json order = samples[size_t(first + i) % samples.size()];
        order["id"] = 500000 + first + i;
        order["display_id"] = 500000 + first + i;
        list.push_back(std::move(order));
    }
    return list;
}

// Works as orders() does, with ids from 700000. The array grows as it fills, which is fine here
// because perThousandRows measures the heap with orders only.
Json customers(int first, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json customer = customerSamples[size_t(first + i) % customerSamples.size()];
        customer["id"] = 700000 + first + i;
        list.push_back(std::move(customer));
    }
    return list;
}

Json products(int first, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json product = productSamples[size_t(first + i) % productSamples.size()];
        product["id"] = 600000 + first + i;
        list.push_back(std::move(product));
    }
    return list;
}

// The baseline's text rows, numbered from 500000 like the orders, so row n carries the same number
// on both sides of the comparison.
QStringList lines(int first, int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("سفارش #%1 · مشتری نمونه · ۱۲۵٬۰۰۰ تومان").arg(500000 + first + i);
    return list;
}

// The height stays at 800 for each run; the width alone decides between the wide and the narrow
// layout. Handling events here gets the resize done before a benchmark starts its clock.
void setWidth(int width)
{
    root->resize(width, 800);
    QCoreApplication::processEvents();
}

// Lays the view out (a posted layout runs now) and paints the window once.
void showFrame(QAbstractItemView* view)
{
    // Events posted while the list was built or changed are handled first, so their cost falls
    // inside the frame being timed and not in a later one.
    QCoreApplication::processEvents();
    // The rectangle is thrown away. The call is made because a view must finish its pending item
    // layout before it can say where row 0 lies.
    view->visualRect(view->model()->index(0, 0));
    // grab() renders the window and its children into a pixmap at once, without waiting for a
    // paint event, so the painting is done when the function returns.
    root->grab();
}

// Adding the widget to the layout makes it a child of root. A child added to a window that is
// already visible stays hidden until it is shown, hence the show() before any frame is taken.
void place(QWidget* list)
{
    root->layout()->addWidget(list);
    list->show();
}

// Takes the widget that was handed to place(), so that nothing of it stays in root's layout to
// share the space with the next list. The benchmarks call it with the clock paused.
void drop(QWidget* list)
{
    delete list;
    // main never enters an event loop, and processEvents() by itself does not carry out
    // deleteLater() requests there. Without this line such objects would pile up between
    // iterations and count in the next heap reading.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Thousands of freed records are merged now, not in the next timed malloc.
    malloc_trim(0);
}

// Builds, fills, places and paints the list in one go; timeFirstScreen times this whole call. A
// width of 1280 gives table rows 6 apart, 500 gives cards 12 apart. The other builders below
// follow the same steps.
RecordListView* orderList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* rows = new OrderRowDelegate;
    const bool desktop = width >= 1024;
    rows->setLayout(desktop ? OrderRowDelegate::Layout::DesktopRow : OrderRowDelegate::Layout::MobileCard);
    rows->setRowGap(desktop ? 6 : 12);
    list->setRowDelegate(rows);
    list->setEndPadding(88);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Same switch at 1024 as orderList, with other gaps: 24 at 1280 and 12 at 500.
RecordListView* customerList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* rows = new CustomerRowDelegate;
    const bool desktop = width >= 1024;
    rows->setLayout(desktop ? CustomerRowDelegate::Layout::DesktopRow : CustomerRowDelegate::Layout::MobileCard);
    rows->setRowGap(desktop ? 24 : 12);
    list->setRowDelegate(rows);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Columns and gaps as the product page picks them for the width.
RecordListView* productGrid(Json records, int width)
{
    // 1280 gives three columns and 500 gives one. The two-column case covers 600 to 1023, which
    // neither benchmarked width reaches.
    const int columns = width >= 1024 ? 3 : width >= 600 ? 2 : 1;
    auto* list = new RecordListView;
    auto* cards = new ProductCardDelegate(nullptr);
    // Dense cards go with the single column, so with the 500 wide run only.
    cards->setDense(columns == 1);
    cards->setRowGap(width >= 1024 ? 24 : width >= 600 ? 16 : 12);
    list->setRowDelegate(cards);
    list->setColumns(columns);
    list->setSelectionKind(RecordListView::Selection::Multi);
    // Set before setRecords, so the reader is in place when the records arrive.
    list->records()->setIdReader([](const Json& product) { return product_record::idOf(product); });
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Entries depend on their absolute place n, not on their index in this call, so a page made with
// first = 50 carries on the pattern where the first 50 entries stopped.
Json activityEntries(int first, int count)
{
    static const char* const summaries[] = {
        "سفارش #۱۰۴۲ را تأیید کرد",
        "موجودی محصول «کاسه سفالی لعاب‌دار» را به ۱۲ عدد رساند",
        "کد رهگیری پستی سفارش #۱۰۳۸ را ثبت کرد و پیامک وضعیت سفارش برای مشتری فرستاده شد",
    };
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // A braced list of pairs whose first parts are strings becomes a JSON object. The actor is
        // null when n % 7 is 3 (n = 3, 10, 17), so entries without an actor are drawn as well;
        // both branches are Json because a conditional needs one common type.
        list.push_back(Json{{"id", n},
                            {"actor", n % 7 == 3 ? Json() : Json{{"id", 1 + n % 4}, {"name", "سارا احمدی"}}},
                            {"summary", summaries[n % 3]},
                            {"created_at", "2026-12-14T10:30:00Z"}});
    }
    return list;
}

RecordListView* activityList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* rows = new ActivityRowDelegate;
    rows->setDesktop(width >= 1024);
    rows->setRowGap(width >= 1024 ? 16 : 12);
    list->setRowDelegate(rows);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// The QListView counterpart of the builders above, with the same place and showFrame steps so that
// both sides pay for them. setModel does not take ownership, so the model is made a child of the
// list and goes with it in drop().
QListView* stringList(const QStringList& strings)
{
    auto* list = new QListView;
    auto* model = new QStringListModel(strings, list);
    list->setModel(model);
    place(list);
    showFrame(list);
    return list;
}

// Baseline for each first-screen ratio. range(0) is the number of rows and range(1) the width. The
// clock runs for building and painting and is paused for the teardown.
void listViewFirstScreen(benchmark::State& state)
{
    setWidth(int(state.range(1)));
    // Made once, outside the loop. QStringList is implicitly shared, so handing it to the model
    // copies no text and the baseline times the view rather than the making of strings.
    const QStringList strings = lines(0, int(state.range(0)));
    for (auto _ : state) {
        QWidget* list = stringList(strings);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}
// ArgsProduct runs each count with each width, six runs in all. The arguments end up in the run's
// name as count/width, for instance 50/1280, and main looks the results up by that text.
BENCHMARK(listViewFirstScreen)->ArgsProduct({{50, 500, 5000}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

// Baseline for each append ratio. Appending changes the list, so each iteration needs a fresh one,
// built while the clock is paused.
void listViewAppendPage(benchmark::State& state)
{
    const int count = int(state.range(0));
    setWidth(int(state.range(1)));
    const QStringList strings = lines(0, count);
    const QStringList page = lines(count, kPage);
    for (auto _ : state) {
        state.PauseTiming();
        QListView* list = stringList(strings);
        // The cast holds because stringList() gives its view a QStringListModel and nothing
        // replaces it.
        auto* model = static_cast<QStringListModel*>(list->model());
        state.ResumeTiming();
        // QStringListModel has no append: insertRows at the end adds 20 empty strings and the loop
        // then fills them one by one. With count = 50 these are rows 50 to 69.
        model->insertRows(count, kPage);
        for (int i = 0; i < kPage; ++i)
            model->setData(model->index(count + i), page.at(i));
        showFrame(list);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}
// 20 is here for the audience append, which runs at 20 and 500; the other lists' appends use 50,
// 500 and 5000. Dropping a count leaves the matching ratio in main without its baseline.
BENCHMARK(listViewAppendPage)->ArgsProduct({{20, 50, 500, 5000}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

// Fields change at different paces so that neighbouring rows differ: status every 4, channel and
// subject every 3, the empty name every 5, the assignee every 2. The full pattern repeats after 60
// rows. Row 0 is open, with an empty name and a null assignee.
Json tickets(int first, int count)
{
    static const char* const subjects[] = {"سفارشم هنوز نرسیده", "سایز مانتو را اشتباه فرستادید و می‌خواهم عوض کنم، لطفاً راهنمایی کنید که چطور مرجوع کنم",
                                           "کد تخفیف کار نمی‌کند"};
    static const char* const statuses[] = {"open", "in_progress", "waiting_customer", "closed"};
    static const char* const channels[] = {"telegram", "bale", "instagram"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"id", n + 1},
                            {"number", 5200 + n},
                            {"status", statuses[n % 4]},
                            {"channel", channels[n % 3]},
                            {"subject", subjects[n % 3]},
                            {"customer", Json{{"name", n % 5 == 0 ? "" : "مریم کاظمی"}, {"phone", "09121110001"}}},
                            {"assignee_name", n % 2 ? Json("سارا احمدی") : Json()},
                            {"last_message_at", "2026-12-14T10:30:00Z"}});
    }
    return list;
}

// The stock list and the discount code list, the same first screen and append.
Json stockRows(int first, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = stockSamples[size_t(first + i) % stockSamples.size()];
        // The stock samples are assembled in main without an id, so this line adds the key; in
        // orders() and the like it replaces one that came with the sample.
        row["id"] = 800000 + first + i;
        list.push_back(std::move(row));
    }
    return list;
}

// Author and body both follow n % 3, so a thread runs customer, staff, staff note and over again,
// and a page of 20 holds all three kinds.
Json messages(int first, int count)
{
    static const char* const bodies[] = {"سلام، سفارشم هنوز نرسیده. لطفاً پیگیری کنید.", "سلام، وقت بخیر. در حال بررسی هستیم و به‌زودی خبر می‌دهیم.",
                                         "با انبار هماهنگ شد؛ فردا ارسال می‌شود."};
    static const char* const authors[] = {"customer", "staff", "staff_note"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"id", n + 1}, {"author_type", authors[n % 3]}, {"user_name", "سارا احمدی"}, {"body", bodies[n % 3]},
                            {"created_at", "2026-12-14T10:30:00Z"}});
    }
    return list;
}

Json discountCodes(int first, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json code = discountSamples[size_t(first + i) % discountSamples.size()];
        code["id"] = 900000 + first + i;
        list.push_back(std::move(code));
    }
    return list;
}

// The common part of ticketList and threadList, which differ only in the delegate they pass.
// Neither depends on the width.
RecordListView* helpdeskList(Json records, RecordRowDelegate* rows)
{
    auto* list = new RecordListView;
    list->setRowDelegate(rows);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

RecordListView* stockList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* rows = new InventoryRowDelegate(InventoryRowDelegate::Kind::stock);
    rows->setWritable(true);
    rows->setRowGap(width >= 1024 ? 16 : 12);
    list->setRowDelegate(rows);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// The width is unnamed because these rows use the same setup at both widths; the parameter stays
// so that the function fits ListBench::build.
RecordListView* discountList(Json records, int)
{
    auto* list = new RecordListView;
    list->setRowDelegate(new DiscountRowDelegate);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Shared body of the first-screen benchmarks. `make` runs once per run and its result is kept as a
// master; the clock covers `build` alone, which creates the list, takes the records, places the
// list and paints it.
void timeFirstScreen(benchmark::State& state, Json (*make)(int, int), RecordListView* (*build)(Json, int))
{
    const int width = int(state.range(1));
    setWidth(width);
    const Json records = make(0, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // build() takes its records by value and moves them on, so each iteration needs a new
        // copy. Copying 5000 decoded records would otherwise swamp the first screen being timed,
        // hence the pause around it.
        Json copy = records;
        state.ResumeTiming();
        QWidget* list = build(std::move(copy), width);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}

// Shared body of the append benchmarks. The starting list is built and painted with the clock
// paused; what is timed is appendRecords and the frame after it.
void timeAppendPage(benchmark::State& state, Json (*make)(int, int), RecordListView* (*build)(Json, int))
{
    const int count = int(state.range(0));
    const int width = int(state.range(1));
    setWidth(width);
    const Json records = make(0, count);
    // Starts at `count`, so the page continues the numbering of the rows already in the list: for
    // 500 it holds rows 500 to 519.
    const Json page = make(count, kPage);
    for (auto _ : state) {
        state.PauseTiming();
        // Passing the const records copies them, which is harmless here because the clock is
        // paused.
        RecordListView* list = build(records, width);
        Json more = page;
        state.ResumeTiming();
        list->records()->appendRecords(std::move(more));
        showFrame(list);
        state.PauseTiming();
        drop(list);
        state.ResumeTiming();
    }
}


// Mixes the cases a row can show: an empty name when n % 4 is 1, unread messages when n % 5 is 0,
// and no reply allowed when n % 7 is 3. The null profile_pic gives the row no picture address to
// load.
Json inboxConversations(int first, int count)
{
    static const char* const names[] = {"سمیرا کریمی", "", "Sara Ahmadi", "پریسا امینی"};
    static const char* const previews[] = {"سلام، مانتو لینن سایز M موجوده؟", "تصویر",
                                           "قیمتش با ارسال به مشهد چند می‌شه؟ لطفاً زود جواب بدید که امروز سفارش بدم"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"id", n + 1},
                            {"channel", "instagram"},
                            {"customer", Json{{"id", 100 + n}, {"name", names[n % 4]}, {"username", "customer." + std::to_string(n)}, {"profile_pic", nullptr}}},
                            {"unread_count", n % 5 == 0 ? 2 : 0},
                            {"can_reply", n % 7 != 3},
                            {"preview", previews[n % 3]},
                            {"last_message_at", "2026-12-14T10:30:00.000Z"},
                            {"automation_paused", false},
                            {"self_serve_checkout", nullptr}});
    }
    return list;
}

RecordListView* inboxList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* rows = new inbox::ConversationRowDelegate(list);
    // Dense goes with the wide window here, the reverse of productGrid, where it goes with the
    // single narrow column.
    rows->setDense(width >= 1024);
    list->setRowDelegate(rows);
    list->setSelectionKind(RecordListView::Selection::Single);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Odd places are outbound and even ones inbound, so the two sides alternate. Plain text is the
// base, and some messages are then turned into photos or assistant replies.
Json chatMessages(int first, int count)
{
    static const char* const bodies[] = {"سلام، این مدل هنوز موجوده؟", "بله، از سایز S تا XL داریم و امروز ارسال می‌شود 🌸", "ممنون",
                                         "Can you ship to Tabriz by Friday?"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        Json message{{"id", n + 1}, {"direction", n % 2 ? "outbound" : "inbound"}, {"type", "text"}, {"body", bodies[n % 4]},
                     {"meta", nullptr}, {"sent_at", "2026-12-14T10:30:00.000Z"}};
        // Photos fall at n = 4, 15, 26 and so on, whichever side sent them. This test comes first
        // and wins: n = 37 meets the assistant's condition too and still becomes a photo.
        if (n % 11 == 4) {
            // A photo without a link: its tile, drawn without the network.
            message["type"] = "image";
            message["body"] = "تصویر";
        } else if (n % 2 && n % 9 == 1) {
            // Reached for odd n with n % 9 equal to 1, that is n = 1, 19, 55 and so on, so
            // assistant replies are outbound ones only.
            message["meta"] = Json{{"source", "smart_assistant"}, {"ai_usage", Json{{"input_tokens", 800}, {"output_tokens", 60}, {"cost_toman", 420}}}};
        }
        list.push_back(std::move(message));
    }
    return list;
}

RecordListView* chatList(Json records, int width)
{
    auto* list = new RecordListView;
    auto* bubbles = new inbox::ChatMessageDelegate(list);
    bubbles->setEmbedded(width >= 1024);
    list->setRowDelegate(bubbles);
    // Each message is reported as having no id, although its record carries one.
    list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    list->records()->setRecords(std::move(records));
    place(list);
    // Must come after the records are set and the list is placed, and before showFrame; otherwise
    // the timed frame would paint the oldest messages instead of the newest.
    list->scrollToBottom();
    showFrame(list);
    return list;
}

// Every third product has a price range and the others a single price: n = 0 runs from 290000 to
// 390000, while n = 1 has 290001 for both. Products with n % 5 equal to 0 are out of stock.
Json pickerProducts(int first, int count)
{
    static const char* const names[] = {"مانتو لینن طوسی", "شال نخی ترمه", "کیف دستی چرم", "Silk scarf"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // No picture addresses: the placeholder is drawn without the network.
        list.push_back(Json{{"id", n + 1}, {"name", names[n % 4]}, {"images", Json::array()}, {"min_price", 290000 + n},
                            {"max_price", n % 3 ? 290000 + n : 390000 + n}, {"in_stock", n % 5 != 0}});
    }
    return list;
}

RecordListView* pickerList(Json records, int)
{
    auto* list = new RecordListView;
    list->setRowDelegate(new CatalogProductRowDelegate(list, true));
    list->records()->setIdReader(&catalog_picker::productId);
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

Json keywordRules(int first, int count)
{
    static const char* const keywords[] = {"قیمت", "موجودی", "price", "ارسال"};
    // Hides the function lines() inside this body; a call to it from here would not compile.
    static const char* const lines[] = {"محصول: مانتو لینن · متن سفارشی · 2 دکمه · فعال", "ویترین: 4 محصول · فالو اجباری · غیرفعال",
                                        "Text · 3 attachments · On"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // These records have no "id" key; "place" does that job, and keywordRuleList reads it
        // back. The number added to the keyword keeps the keywords distinct although there are
        // only four words.
        list.push_back(Json{{"place", n}, {"keyword", std::string(keywords[n % 4]) + " " + std::to_string(n)}, {"line", lines[n % 3]},
                            {"editTip", "ویرایش"}, {"deleteTip", "حذف"}});
    }
    return list;
}

RecordListView* keywordRuleList(Json records, int)
{
    auto* list = new RecordListView;
    auto* rows = new KeywordRuleRowDelegate;
    rows->setRowGap(8);
    list->setRowDelegate(rows);
    // Without this reader the number in "place" would not be taken for the record's id. "place"
    // equals the row's position, so an appended page continues it without repeats.
    list->records()->setIdReader([](const Json& record) { return json::count(json::field(record, "place")); });
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Row 0 is an anonymous author without likes; replies, marked by indent, fall at n = 5, 11, 17. As
// in keywordRules the records are keyed by "place", which commentList's reader relies on.
Json postComments(int first, int count)
{
    static const char* const texts[] = {"قیمت؟", "سایز L این مدل موجوده؟ برای ارسال به شیراز چقدر طول می‌کشه؟", "price please 😍"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"place", n},
                            {"author", n % 5 == 0 ? "کاربر ناشناس" : "@customer." + std::to_string(n)},
                            {"text", texts[n % 3]},
                            {"date", "۱۴۰۵/۰۹/۲۴ ۱۰:۳۰"},
                            {"likes", n % 4 ? "۳ لایک" : ""},
                            {"indent", n % 6 == 5},
                            {"selected", false}});
    }
    return list;
}

RecordListView* commentList(Json records, int)
{
    auto* list = new RecordListView;
    list->setRowDelegate(new InstagramCommentRowDelegate(list));
    list->records()->setIdReader([](const Json& record) { return json::count(json::field(record, "place")); });
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

RecordListView* ticketList(Json records, int)
{
    return helpdeskList(std::move(records), new TicketCardDelegate);
}

RecordListView* threadList(Json records, int)
{
    return helpdeskList(std::move(records), new TicketThreadDelegate);
}

// The number's last part is 1000 + n % 9000, which stays between 1000 and 9999, so a phone that is
// present has 11 digits for any n from 0 up. It is empty when n % 7 is 3, and the name is empty
// when n % 4 is 1.
Json audience(int first, int count)
{
    static const char* const names[] = {"مریم کاظمی", "", "Ali Rezaei", "نگار موسوی"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"id", 100000 + n},
                            {"name", names[n % 4]},
                            {"phone", n % 7 == 3 ? "" : "0912300" + std::to_string(1000 + n % 9000)},
                            {"external_id", std::to_string(540000000 + n * 131)},
                            {"orders_count", n % 5}});
    }
    return list;
}

// As the broadcast page holds it: the rows' height is the list's, inside the
// page's own scroll area (only what the window shows is painted).
RecordListView* audienceList(Json records, int)
{
    // The list ends up three levels down: page, its viewport, body, list. The function returns the
    // inner list, so whoever tears it down has to climb back up to the page.
    RecordListView* list = embeddedRecordList(new bots::AudienceRowDelegate);
    list->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    list->records()->setRecords(std::move(records));
    auto* page = new PageScrollArea;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(list);
    column->addStretch();
    page->setWidget(body);
    // The page goes into the window, not the list, which already sits in body's layout.
    place(page);
    // Comes after the records and the placing, so the height is worked out for the rows and the
    // window as they are. It has to be called again whenever rows are added, as timeAudienceAppend
    // does.
    fitRows(list);
    showFrame(list);
    return list;
}

// A version of timeAppendPage for a list inside a page: it refits the height after appending and
// removes the whole page afterwards. The 0 passed as the width is ignored by audienceList.
void timeAudienceAppend(benchmark::State& state)
{
    const int count = int(state.range(0));
    setWidth(int(state.range(1)));
    const Json records = audience(0, count);
    const Json page = audience(count, kPage);
    for (auto _ : state) {
        state.PauseTiming();
        RecordListView* list = audienceList(records, 0);
        Json more = page;
        state.ResumeTiming();
        list->records()->appendRecords(std::move(more));
        // Inside the timing on purpose of the comparison: a list as tall as its rows is not
        // finished until its height has followed the new ones, so this is part of what an append
        // costs.
        fitRows(list);
        showFrame(list);
        state.PauseTiming();
        // Three steps up lead from the list through body and the viewport to the page. Deleting
        // just the list would leave an empty page in root's layout for each iteration. A change to
        // the nesting in audienceList needs a change here.
        drop(list->parentWidget()->parentWidget()->parentWidget());
        state.ResumeTiming();
    }
}
// The name set here is the one main asks the reporter for. The counts 20 and 500 both have a run
// in listViewAppendPage to be compared with.
BENCHMARK(timeAudienceAppend)->Name("audienceAppendPage")->ArgsProduct({{20, 500}, {1280, 500}})->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

// The answers are an object keyed by field, each holding its label and value. The name answer
// repeats customer_name, and two of the four names contain quotes or a comma.
Json submissions(int first, int count)
{
    static const char* const names[] = {"سارا احمدی", "Reza \"Rez\" K", "مریم, تهران", "Neda"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        list.push_back(Json{{"id", n + 1},
                            {"form_id", "form_signup"},
                            {"form_name", "ثبت‌نام باشگاه"},
                            {"customer_name", names[n % 4]},
                            {"igsid", "17841" + std::to_string(400000 + n)},
                            {"created_at", "2026-12-14T10:30:00.000Z"},
                            {"answers", Json{{"name", Json{{"label", "نام"}, {"value", names[n % 4]}}},
                                             {"phone", Json{{"label", "موبایل"}, {"value", "+989121234567"}}}}}});
    }
    return list;
}

RecordListView* submissionList(Json records, int)
{
    auto* list = new RecordListView;
    list->setRowDelegate(new engage::SubmissionRowDelegate(list));
    list->records()->setRecords(std::move(records));
    place(list);
    showFrame(list);
    return list;
}

// Every list of records: its first screen and a page appended to it, under
// the names the report reads.
struct ListBench
{
    const char* firstScreen;
    const char* appendPage;
    // Must give the same records for the same arguments and number them from `first`, since
    // timeAppendPage calls it twice, for the list and for the page that follows.
    Json (*make)(int first, int count);
    // Must return the very widget it gave to place(), already painted, because the timing
    // functions pass the result straight to drop(). audienceList returns an inner widget and so
    // cannot be used in this table.
    RecordListView* (*build)(Json records, int width);
};

// The names tie this table to main: apart from the orders, each is a prefix followed by
// FirstScreen or AppendPage, and main repeats the prefixes in a list of its own. An entry whose
// prefix is not added there is run but not held to any budget.
const ListBench listBenches[] = {
    {"firstScreen", "appendPage", orders, orderList},
    {"customerFirstScreen", "customerAppendPage", customers, customerList},
    {"gridFirstScreen", "gridAppendPage", products, productGrid},
    {"activityFirstScreen", "activityAppendPage", activityEntries, activityList},
    {"stockFirstScreen", "stockAppendPage", stockRows, stockList},
    {"discountFirstScreen", "discountAppendPage", discountCodes, discountList},
    {"ticketFirstScreen", "ticketAppendPage", tickets, ticketList},
    {"threadFirstScreen", "threadAppendPage", messages, threadList},
    {"inboxFirstScreen", "inboxAppendPage", inboxConversations, inboxList},
    {"chatFirstScreen", "chatAppendPage", chatMessages, chatList},
    {"pickerFirstScreen", "pickerAppendPage", pickerProducts, pickerList},
    {"submissionFirstScreen", "submissionAppendPage", submissions, submissionList},
    {"keywordRuleFirstScreen", "keywordRuleAppendPage", keywordRules, keywordRuleList},
    {"commentFirstScreen", "commentAppendPage", postComments, commentList},
};

void registerListBenches()
{
    for (const ListBench& list : listBenches) {
        // The entry is captured by value, so the stored function does not depend on the loop
        // variable. Iterations and repetitions equal those of the QListView runs, so both sides of
        // a ratio get the same number of tries.
        benchmark::RegisterBenchmark(list.firstScreen, [list](benchmark::State& state) { timeFirstScreen(state, list.make, list.build); })
            ->ArgsProduct({{50, 500, 5000}, {1280, 500}})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8)
            ->Repetitions(5);
        benchmark::RegisterBenchmark(list.appendPage, [list](benchmark::State& state) { timeAppendPage(state, list.make, list.build); })
            ->ArgsProduct({{50, 500, 5000}, {1280, 500}})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8)
            ->Repetitions(5);
    }
}

// Counts bytes in live malloc blocks, not the memory held by the process, so blocks that were
// freed but not yet returned to the system do not show up.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Heap that building a list of `count` rows adds, its input made beforehand.
template<typename Input>
double heapOf(const std::function<Input(int)>& make, const std::function<QWidget*(Input)>& build, int count)
{
    // The input exists before the first reading, so its own bytes are in both readings and cancel
    // out. What is left is what the list adds, less whatever it frees of the input it was given.
    Input input = make(count);
    const size_t before = heapInUse();
    QWidget* list = build(std::move(input));
    const size_t after = heapInUse();
    // After the second reading, so the teardown does not affect the result, yet before returning,
    // so the next measurement starts without this list.
    drop(list);
    // Each reading is converted before subtracting: the values are unsigned, and a list that frees
    // more of its input than it allocates would otherwise wrap round to a huge number.
    return double(after) - double(before);
}

struct Memory
{
    double ours = 0;    // bytes per 1,000 rows
    double theirs = 0;
    double records = 0; // the records themselves, per 1,000
    double strings = 0;
    // A difference, not a size: the records are already on the heap when it is taken, so it is
    // negative if packing saves memory. The size the list ends up with is records + kept; 900 KB
    // of records and a change of -500 KB would mean 400 KB.
    double kept = 0;    // the records as the list keeps them, packed
    double wire = 0;    // their bytes on the wire
};

Memory perThousandRows(int width)
{
    setWidth(width);
    // Spelled out as std::function because heapOf deduces Input from that type and could not
    // deduce it from a bare lambda.
    const std::function<Json(int)> makeRecords = [](int n) { return orders(0, n); };
    const std::function<QWidget*(Json)> buildOurs = [width](Json r) { return orderList(std::move(r), width); };
    const std::function<QStringList(int)> makeStrings = [](int n) { return lines(0, n); };
    const std::function<QWidget*(QStringList)> buildTheirs = [](QStringList s) { return stringList(s); };
    // Once first, so caches of glyphs, icons and styles are filled for both.
    heapOf(makeRecords, buildOurs, 1000);
    heapOf(makeStrings, buildTheirs, 1000);
    Memory m;
    // Subtracting the smaller list removes the cost that does not grow with the rows. A list with
    // 100 KB fixed and 40 KB per 1,000 rows measures 300 KB and 140 KB, and (300 - 140) / 4 gives
    // back the 40.
    m.ours = (heapOf(makeRecords, buildOurs, 5000) - heapOf(makeRecords, buildOurs, 1000)) / 4;
    m.theirs = (heapOf(makeStrings, buildTheirs, 5000) - heapOf(makeStrings, buildTheirs, 1000)) / 4;
    // What make() creates must outlive the second reading, or it would be freed and measure as
    // nothing. That is why its results are assigned to variables declared outside the lambdas.
    const auto sizeOf = [](const std::function<void()>& make) {
        const size_t before = heapInUse();
        make();
        return double(heapInUse()) - double(before);
    };
    Json kept;
    QStringList keptStrings;
    m.records = sizeOf([&] { kept = orders(0, 1000); });
    m.strings = sizeOf([&] { keptStrings = lines(0, 1000); });
    // The length of the records as compact JSON text. It has to be taken before the records are
    // moved into the model below.
    m.wire = double(kept.dump().size());
    // Created before the measurement, so the empty model itself is not counted as part of the
    // records.
    RecordListModel model;
    m.kept = sizeOf([&] {
        model.setRecords(std::move(kept));
        // Packing takes place between the two readings, so the figure is for packed records.
        model.packNow();
    });
    return m;
}

} // namespace

// Returns 0 when each checked ratio is within its budget, 1 for an unknown argument and 2 when at
// least one ratio is over.
int main(int argc, char** argv)
{
    // Has to come before QApplication is created, as that is when the platform plugin is chosen. A
    // platform set by the caller is kept; a variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAssets::loadFonts();
    applyTheme(AppTheme::light(), app);
    app.setLayoutDirection(Qt::RightToLeft);

    // Benchmarks registered at run time must be in place before RunSpecifiedBenchmarks; the ones
    // declared with BENCHMARK register themselves at start-up.
    registerListBenches();
    // Removes the benchmark flags it knows from argv, so whatever is left after the program's name
    // is reported as unrecognized below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        devserver::DevServer seeded;
        // Held while the server's data is read. Declared after the server, it is released before
        // the server is destroyed at the end of this block; the samples are copies and outlive
        // both.
        std::lock_guard lock(seeded.mutex());
        // Only store 1's records are taken. A record without a store_id reads as 0 and is skipped.
        for (const Json& order : seeded.data()["orders"])
            if (order.value("store_id", 0LL) == 1)
                samples.push_back(order);
        for (const Json& customer : seeded.data()["customers"])
            if (customer.value("store_id", 0LL) == 1)
                customerSamples.push_back(customer);
        for (const Json& product : devserver::catalog::products(seeded))
            if (product.value("store_id", 0LL) == 1)
                productSamples.push_back(devserver::catalog::listItem(product));
        // A second pass over the products themselves rather than their list items, to make one
        // stock row per variant and warehouse stock: a product with 2 variants of 3 stocks each
        // gives 6 rows. A variant without stocks gives none.
        for (const Json& product : devserver::catalog::products(seeded)) {
            if (product.value("store_id", 0LL) != 1)
                continue;
            for (const Json& variant : product.value("variants", Json::array())) {
                for (const Json& stock : variant.value("stocks", Json::array()))
                    stockSamples.push_back(Json{{"variant_id", variant.value("id", Json())},
                                                {"warehouse_id", stock.value("warehouse_id", Json())},
                                                {"on_hand", stock.value("on_hand", Json())},
                                                {"reserved", stock.value("reserved", Json())},
                                                {"available", stock.value("available", Json())},
                                                {"variant", Json{{"sku", variant.value("sku", Json())},
                                                                 {"barcode", variant.value("barcode", Json())},
                                                                 {"low_stock_threshold", 5},
                                                                 {"product", Json{{"name", product.value("name", Json())}}}}},
                                                {"warehouse", stock.value("warehouse", Json())}});
            }
        }
        // Taken by value, so setting the status changes the copy and not the server's data. With
        // the same status on each code, the rows do not vary by it.
        for (Json code : seeded.data()["discount_codes"]) {
            code["status"] = "active";
            discountSamples.push_back(std::move(code));
        }
    }
    // A window as the app has one: the context gives the rows their theme.
    auto window = std::make_unique<QWidget>();
    root = window.get();
    auto* context = new AppContext(root);
    AppContext::install(root, context);
    context->setTheme(AppTheme::light());
    auto* layout = new QVBoxLayout(root);
    // Without margins a list gets the full width of the window, so 1280 and 500 are the widths the
    // rows are really laid out at.
    layout->setContentsMargins(0, 0, 0, 0);
    root->resize(1280, 800);
    root->show();
    QCoreApplication::processEvents();

    orvanta::bench::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool within = true;
    const auto check = [&](const char* what, double ratio, double budget) {
        // A negative ratio means there is no figure to judge, as with the -1 passed further down
        // when a divisor is not positive. Nothing is printed and the outcome is unchanged.
        if (ratio < 0)
            return;
        std::printf("%-44s %.2f (budget %.1f)%s\n", what, ratio, budget, ratio <= budget ? "" : "  OVER");
        // Going over a budget does not stop the report; it is remembered here and decides the exit
        // code at the end.
        within = within && ratio <= budget;
    };
    for (const char* width : {"1280", "500"}) {
        for (const char* count : {"50", "500", "5000"}) {
            // The same count/width order as in ArgsProduct. Swapping the two would make the names
            // miss their runs.
            const std::string args = std::string(count) + "/" + width;
            std::printf("%4s orders at %4s wide: first screen %.2f ms (QListView %.2f ms), append %.2f ms (QListView %.2f ms)\n",
                        count, width, reporter.best("firstScreen/" + args), reporter.best("listViewFirstScreen/" + args),
                        reporter.best("appendPage/" + args), reporter.best("listViewAppendPage/" + args));
            check(("first screen / QListView, " + args).c_str(),
                  reporter.ratio("firstScreen/" + args, "listViewFirstScreen/" + args), kScreenBudget);
            check(("append / QListView append, " + args).c_str(),
                  reporter.ratio("appendPage/" + args, "listViewAppendPage/" + args), kAppendBudget);
        }
        const std::string w(width);
        // Compares the list with itself and not with QListView: a first screen of 5,000 rows may
        // take at most 1.3 times as long as one of 50, so work done for each row up front shows
        // here.
        check(("first screen 5000 / 50, " + w).c_str(),
              reporter.ratio("firstScreen/5000/" + w, "firstScreen/50/" + w), kFlatBudget);
    }
    // The prefixes used in listBenches, without the orders, which have no prefix and are handled
    // above. All of them share the same two QListView baselines.
    for (const char* list : {"customer", "grid", "activity", "stock", "discount", "ticket", "thread", "inbox", "chat", "picker", "submission", "keywordRule", "comment"}) {
        for (const char* width : {"1280", "500"}) {
            const std::string name(list);
            for (const char* count : {"50", "500", "5000"}) {
                const std::string args = std::string(count) + "/" + width;
                std::printf("%4s %s rows at %4s wide: first screen %.2f ms, append %.2f ms\n", count, list, width,
                            reporter.best(name + "FirstScreen/" + args), reporter.best(name + "AppendPage/" + args));
                check((name + " first screen / QListView, " + args).c_str(),
                      reporter.ratio(name + "FirstScreen/" + args, "listViewFirstScreen/" + args), kScreenBudget);
                check((name + " append / QListView append, " + args).c_str(),
                      reporter.ratio(name + "AppendPage/" + args, "listViewAppendPage/" + args), kAppendBudget);
            }
            check((name + " first screen 5000 / 50, " + width).c_str(),
                  reporter.ratio(name + "FirstScreen/5000/" + width, name + "FirstScreen/50/" + width), kFlatBudget);
        }
    }
    // The audience is checked for its append only; it has no first-screen run.
    for (const char* width : {"1280", "500"}) {
        for (const char* count : {"20", "500"}) {
            const std::string args = std::string(count) + "/" + width;
            std::printf("%4s audience rows at %4s wide: append %.2f ms (QListView %.2f ms)\n", count, width,
                        reporter.best("audienceAppendPage/" + args), reporter.best("listViewAppendPage/" + args));
            check(("audience append / QListView append, " + args).c_str(),
                  reporter.ratio("audienceAppendPage/" + args, "listViewAppendPage/" + args), kAppendBudget);
        }
    }
    for (int width : {1280, 500}) {
        const Memory m = perThousandRows(width);
        // The "as the list keeps them" figure adds m.kept to m.records because m.kept is only the
        // change that packing brings.
        std::printf("heap per 1,000 rows at %4d wide: list %.1f KB, QListView %.1f KB; the records %.1f KB decoded, "
                    "%.1f KB as the list keeps them, %.1f KB on the wire; the strings %.1f KB\n",
                    width, m.ours / 1024, m.theirs / 1024, m.records / 1024, (m.records + m.kept) / 1024, m.wire / 1024,
                    m.strings / 1024);
        // The divisor is a difference of heap readings and could come out as zero or less; -1 then
        // makes check() skip the line.
        check(("heap per 1,000 rows / QListView, " + std::to_string(width)).c_str(),
              m.theirs > 0 ? m.ours / m.theirs : -1, kMemoryBudget);
        check(("records kept / their bytes, " + std::to_string(width)).c_str(),
              m.wire > 0 ? (m.records + m.kept) / m.wire : -1, kRecordsBudget);
    }
    // Cleared first so that root does not point at a destroyed window. The window goes while the
    // QApplication still exists, which widgets require.
    root = nullptr;
    window.reset();
    benchmark::Shutdown();
    return within ? 0 : 2;
}
