/*
 * Drives the product import page the way a user would and checks what it shows, sends and hands
 * on. A test scripts the server's replies where it needs its own, opens the page, runs a search
 * for one source, then ticks or taps hits. From there a single hit goes to the editor, while a
 * ticked set goes through the continue button to the review page. Replies have to be scripted or
 * held before the search that uses them, and events drained before positions are read. The pointer
 * tests note check box positions in window coordinates and compare them after each change, so any
 * shift of the cards shows up as a difference.
 */
#include "import_page_fixture.h"

#include "core/l10n/app_formatters.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

using namespace orvanta;
using namespace orvanta::test;
using catalog::ImportSource;

namespace {

// Scripting, holding and counting digikala searches all use this one path, so a test's reply and
// its request count speak of the same route.
const std::string kDigikalaSearch = "/market/digikala/v1/search/";

// The full refusal text, with its number passed through AppFormatters::integer so the digits match
// those on the page. The 30 goes with the tests that fill the selection and then try a 31st
// product; a changed limit has to change in all of them.
QString tooMany()
{
    return QStringLiteral("حداکثر ") + AppFormatters::integer(30) + QStringLiteral(" محصول در هر بار.");
}

// Holds no state of its own. The helpers look the widgets up on each call, so they work for
// whichever page openImport() opened last.
class ProductImportPageTest : public ImportPageTest
{
protected:
    // isVisibleTo asks whether the widget is hidden anywhere between itself and the page, without
    // needing the page itself to be on screen. A name that matches no child gives false as well,
    // so a check for false relies on the name being spelled right.
    bool shown(const char* name) const
    {
        auto* widget = importPage->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(importPage);
    }

    QScrollArea* scroll() const { return importPage->findChild<QScrollArea*>(QStringLiteral("importScroll")); }

    // Where a hit's check box is in the window now.
    QPoint checkBoxInWindow(int row) const
    {
        RecordListView* list = importPage->hitList();
        const QRect rect = list->rowRect(row);
        // The check box sits 26 pixels in from the leading edge, which is the right one in a
        // right-to-left layout. For a row from x = 0 that is 400 wide, right() is 399, giving x =
        // 373; left to right it would be 26. The mapping to the window takes in the current scroll
        // offset, so the result holds only until the page scrolls or is laid out again.
        const bool rtl = list->layoutDirection() == Qt::RightToLeft;
        return list->viewport()->mapTo(list->window(), QPoint(rtl ? rect.right() - 26 : rect.left() + 26, rect.center().y()));
    }

    // Whether a point of the window shows the scrolling page, clear of the
    // bar's room at its bottom.
    bool inOpenView(const QPoint& at) const
    {
        QWidget* view = scroll()->viewport();
        // The size hint is used because it can be asked for while the bar is hidden, before the
        // first tick. With a hint of 60 and a viewport 700 high, the upper 600 pixels count as
        // open.
        const int barRoom = importPage->findChild<QWidget*>(QStringLiteral("importContinueBar"))->sizeHint().height() + 40;
        const QRect open(view->mapTo(view->window(), QPoint(0, 0)), QSize(view->width(), view->height() - barRoom));
        return open.contains(at);
    }

    // A click as the pointer makes it, at a point of the window.
    void clickAt(const QPoint& at)
    {
        // The click goes to the window and not to a chosen widget, so Qt delivers it to whatever
        // lies at that point, including a bar covering the card. It needs a native window to
        // exist. A failing ASSERT in here leaves only this helper; the calling test goes on.
        QTest::mouseClick(importPage->window()->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(drainEvents());
    }
};

TEST_F(ProductImportPageTest, ItOpensWithNoSourceAndTheChosenOneTappedAgainEmptiesTheChoice)
{
    openImport();
    EXPECT_EQ(importPage->title(), QStringLiteral("افزودن سریع محصول"));
    EXPECT_FALSE(importPage->source());
    EXPECT_EQ(importPage->findChildren<QWidget*>(QStringLiteral("importNotice")).size(), 2);
    EXPECT_FALSE(shown("importQuery"));
    for (const ImportSource source : {ImportSource::digikala, ImportSource::torob, ImportSource::site, ImportSource::basalam,
                                      ImportSource::instagram})
        EXPECT_TRUE(importPage->sourceButton(source)->isVisibleTo(importPage));

    search(ImportSource::digikala, QStringLiteral("گلدان"));
    EXPECT_TRUE(shown("importQuery"));
    EXPECT_EQ(importPage->queryField()->placeholderText(),
              QStringLiteral("مثلاً آیفون یا ") + AppFormatters::leftToRight(QStringLiteral("https://www.digikala.com/product/dkp-123")));
    ASSERT_EQ(importPage->hits().size(), 1);
    EXPECT_TRUE(shown("importHits"));
    EXPECT_EQ(importPage->findChild<QLabel*>(QStringLiteral("importResultsTitle"))->text(),
              QStringLiteral("نتایج (") + AppFormatters::integer(1) + QStringLiteral(")"));

    // search() left digikala chosen, so this click lands on the chosen source and has to clear the
    // source, the hits and the query field together.
    importPage->sourceButton(ImportSource::digikala)->click();
    EXPECT_FALSE(importPage->source());
    EXPECT_TRUE(importPage->hits().isEmpty());
    EXPECT_FALSE(shown("importQuery"));
    EXPECT_FALSE(shown("importHits"));
}

// Latin letters of text outside a direction isolate (LRI, RLI or FSI up to its PDI).
QString latinOutsideIsolates(const QString& text)
{
    QString outside;
    // Isolates can nest, hence a count and not a flag. It stops at 0 so that a stray closing mark
    // can't push it to -1, where letters outside would go uncounted and those in the next isolate
    // would be taken for outside ones. Text made of "a", LRI, "b", PDI, "c" gives "ac".
    int depth = 0;
    for (const QChar c : text) {
        if (c == QChar(0x2066) || c == QChar(0x2067) || c == QChar(0x2068))
            ++depth;
        else if (c == QChar(0x2069))
            depth = qMax(0, depth - 1);
        else if (depth == 0 && c.isLetter() && c.script() == QChar::Script_Latin)
            outside += c;
    }
    return outside;
}

TEST_F(ProductImportPageTest, EachSourcesExampleReadsInItsOwnOrderInThePersianHint)
{
    openImport();
    for (const ImportSource source : {ImportSource::digikala, ImportSource::torob, ImportSource::site, ImportSource::basalam,
                                      ImportSource::instagram}) {
        importPage->sourceButton(source)->click();
        const QString hint = importPage->queryField()->placeholderText();
        SCOPED_TRACE(hint.toStdString());
        ASSERT_FALSE(hint.isEmpty());
        // A link or an @handle sits in an isolate: "@shopname" never reads "shopname@".
        EXPECT_EQ(latinOutsideIsolates(hint).toStdString(), "");
        // The second click empties the choice again, so each source is picked from the same
        // starting state.
        importPage->sourceButton(source)->click();
    }
    importPage->sourceButton(ImportSource::instagram)->click();
    EXPECT_TRUE(importPage->queryField()->placeholderText().contains(AppFormatters::handle(QStringLiteral("shopname"))));
}

TEST_F(ProductImportPageTest, TheSignedInSessionNeverReachesAMarketplace)
{
    openImport();
    search(ImportSource::basalam, QStringLiteral("دست"));
    EXPECT_EQ(importPage->hits().size(), 4);
    const auto sent = requestsUnder("/market/");
    // Without a request on record the loop below would check nothing and pass.
    ASSERT_FALSE(sent.empty());
    for (const auto& request : sent) {
        EXPECT_FALSE(request.header("authorization")) << request.path;
        EXPECT_FALSE(request.header("x-store-id")) << request.path;
        EXPECT_FALSE(request.header("cookie")) << request.path;
    }
}

TEST_F(ProductImportPageTest, TheSelectionStopsAtThirtyAndASourceChangeResetsIt)
{
    // One hit more than the limit, so that there is a product left to refuse.
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(31)));
    openImport();
    search(ImportSource::digikala, QStringLiteral("آزمایشی"));
    ASSERT_EQ(importPage->hits().size(), 31);
    // The check box of the first row, then the rest by their ids.
    clickHit(0, true);
    ASSERT_EQ(importPage->selectedIds(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(importPage->continueButton()->isVisibleTo(importPage));
    // Starts at 2 because id 1 is already ticked and a toggle would take it off: 1 + 29 makes the
    // full 30.
    for (int i = 2; i <= 30; ++i)
        importPage->toggleHitSelection(QString::number(i));
    EXPECT_EQ(importPage->continueButton()->text(),
              QStringLiteral("ادامه با ") + AppFormatters::integer(30) + QStringLiteral(" محصول انتخاب‌شده"));
    importPage->toggleHitSelection(QStringLiteral("31"));
    EXPECT_EQ(importPage->selectedIds().size(), 30);
    EXPECT_EQ(importPage->errorText(), tooMany());
    // The next selection that goes through clears the line.
    importPage->toggleHitSelection(QStringLiteral("5"));
    // Taking 5 off brought the count from 30 to 29, so 31 now fits and fills it up again. It is
    // this tick that clears the line; taking a product off leaves it standing, as
    // TheRefusalLineMovesNoCard checks.
    importPage->toggleHitSelection(QStringLiteral("31"));
    EXPECT_EQ(importPage->selectedIds().size(), 30);
    EXPECT_EQ(importPage->selectedIds().last(), QStringLiteral("31"));
    EXPECT_TRUE(importPage->errorText().isEmpty());

    // No search follows, so the emptied hits and selection come from the change of source alone.
    importPage->chooseSource(ImportSource::torob);
    EXPECT_TRUE(importPage->selectedIds().isEmpty());
    EXPECT_TRUE(importPage->hits().isEmpty());
    EXPECT_FALSE(importPage->inSelectionMode());
    EXPECT_FALSE(importPage->continueButton()->isVisibleTo(importPage));
}

// Ticks made where the cards were land on those cards: the continue bar
// coming and going moves nothing, at the top of the list and at its end.
TEST_F(ProductImportPageTest, TicksLandOnTheCardsThatWereUnderThePointer)
{
    root->resize(500, 900);
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(8)));
    openImport();
    search(ImportSource::digikala, QStringLiteral("آزمایشی"));
    ASSERT_EQ(importPage->hits().size(), 8);
    QScrollBar* bar = scroll()->verticalScrollBar();
    // The scroll range is known only once the hits are laid out. With a maximum of 0 the top and
    // the end would be the same place and the second pass would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "at the end" : "at the top");
        bar->setValue(atEnd ? bar->maximum() : 0);
        ASSERT_TRUE(drainEvents());
        // The first two cards in view, clear of where the bar comes.
        int first = 0;
        // Looks for the first row that is in open view together with the one after it. If there is
        // none, first ends at 7 and the assertion below fails, since 7 + 1 is not under 8.
        while (first + 1 < 8 && !(inOpenView(checkBoxInWindow(first)) && inOpenView(checkBoxInWindow(first + 1))))
            ++first;
        ASSERT_LT(first + 1, 8);
        const QString a = importPage->hits().at(first).id;
        const QString b = importPage->hits().at(first + 1).id;
        const QPoint atA = checkBoxInWindow(first);
        const QPoint atB = checkBoxInWindow(first + 1);
        // Ticks A, ticks B, then takes off A and B, all at the points measured beforehand. The
        // selection goes 1, 2, 1, 0, so the bar comes with the first click and goes with the last.
        // Ending empty also gives the pass at the end of the list a clean start.
        const struct
        {
            QPoint at;
            QStringList selected;
        } clicks[] = {{atA, {a}}, {atB, {a, b}}, {atA, {b}}, {atB, {}}};
        for (const auto& click : clicks) {
            clickAt(click.at);
            EXPECT_EQ(importPage->selectedIds(), click.selected);
            EXPECT_EQ(checkBoxInWindow(first), atA);
            EXPECT_EQ(checkBoxInWindow(first + 1), atB);
        }
    }
}

// Quick ticks down the first cards, each where its card was before the
// first, the last one's check box just above the bottom of the view (a window
// as tall as that): the continue bar that comes with the first tick covers
// none of them, so every tick lands on its card and none on the bar's button.
TEST_F(ProductImportPageTest, TicksDownTheFirstCardsTickThemAllAndOpenNothing)
{
    const struct
    {
        int width;
        int cards;
    } windows[] = {{500, 3}, {1380, 4}};
    // Each of the two window sizes runs one search, hence the 2.
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(12)), 2);
    for (const auto& window : windows) {
        SCOPED_TRACE(window.width);
        root->resize(window.width, 900);
        openImport();
        search(ImportSource::digikala, QStringLiteral("آزمایشی"));
        ASSERT_EQ(importPage->hits().size(), 12);
        ASSERT_TRUE(drainEvents());
        QWidget* view = scroll()->viewport();
        // A lambda, because the bottom edge has to be read again after the resize.
        const auto viewBottom = [&] { return view->mapTo(view->window(), QPoint(0, view->height())).y(); };
        const int last = window.cards - 1;
        root->resize(window.width, root->height() + checkBoxInWindow(last).y() + 20 - viewBottom());
        ASSERT_TRUE(drainEvents());
        ASSERT_EQ(scroll()->verticalScrollBar()->value(), 0);
        ASSERT_EQ(viewBottom() - checkBoxInWindow(last).y(), 20);
        QList<QPoint> points;
        QStringList ids;
        for (int row = 0; row <= last; ++row) {
            // All points are taken before the first click. Measuring again between clicks would
            // follow a card that moved and hide the very shift this test looks for.
            points << checkBoxInWindow(row);
            ids << importPage->hits().at(row).id;
        }
        for (const QPoint& at : std::as_const(points))
            clickAt(at);
        // An editor opened by a stray tap may come only after pending work is done, so the checks
        // that nothing opened wait for that.
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(importPage->selectedIds(), ids);
        EXPECT_TRUE(editorCalls.empty());
        EXPECT_EQ(navigator->currentPage(), importPage);
        // Closes this page so that the next size starts on a new one with nothing ticked.
        navigator->pop();
        ASSERT_TRUE(drainEvents());
    }
}

// The line refusing a 31st product comes above the list and goes with the
// next tick that goes through: the cards stay under the pointer all the same.
TEST_F(ProductImportPageTest, TheRefusalLineMovesNoCard)
{
    root->resize(500, 900);
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(31)));
    openImport();
    search(ImportSource::digikala, QStringLiteral("آزمایشی"));
    ASSERT_EQ(importPage->hits().size(), 31);
    for (int i = 1; i <= 30; ++i)
        importPage->toggleHitSelection(QString::number(i));
    // The bar and the cards must have settled with 30 ticks before positions are measured.
    ASSERT_TRUE(drainEvents());
    int row = 0;
    // Kept under 30 so that both rows are among the ticked ones, ids 1 to 30 being rows 0 to 29. A
    // click on either then takes a tick off. If no pair is in view, row ends at 29 and the
    // assertion below fails.
    while (row + 1 < 30 && !(inOpenView(checkBoxInWindow(row)) && inOpenView(checkBoxInWindow(row + 1))))
        ++row;
    ASSERT_LT(row + 1, 30);
    const QPoint atRow = checkBoxInWindow(row);
    const QPoint atNext = checkBoxInWindow(row + 1);
    importPage->toggleHitSelection(QStringLiteral("31"));
    ASSERT_EQ(importPage->errorText(), tooMany());
    EXPECT_EQ(checkBoxInWindow(row), atRow);
    // A tick off, then on again: the tick that goes through clears the line.
    const QString id = importPage->hits().at(row).id;
    clickAt(atRow);
    EXPECT_FALSE(importPage->selectedIds().contains(id));
    // Taking a tick off makes room but leaves the refusal in place, so the next click is made with
    // the line still showing.
    EXPECT_EQ(importPage->errorText(), tooMany());
    clickAt(atRow);
    EXPECT_TRUE(importPage->selectedIds().contains(id));
    EXPECT_TRUE(importPage->errorText().isEmpty());
    EXPECT_EQ(checkBoxInWindow(row), atRow);
    EXPECT_EQ(checkBoxInWindow(row + 1), atNext);
    // The next click lands on the next card.
    clickAt(atNext);
    EXPECT_FALSE(importPage->selectedIds().contains(importPage->hits().at(row + 1).id));
    // 30, less one, plus one for the same card again, less the next card: 29.
    EXPECT_EQ(importPage->selectedIds().size(), 29);
}

// The clear button hides itself once it cleared the ticks: the focus it had
// goes where the page does not scroll, so the cards stay under the pointer,
// also when the last card ticked is only partly in view.
TEST_F(ProductImportPageTest, TheClearButtonMovesNoCard)
{
    root->resize(500, 850);
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(6)));
    openImport();
    search(ImportSource::digikala, QStringLiteral("آزمایشی"));
    ASSERT_EQ(importPage->hits().size(), 6);
    QWidget* view = scroll()->viewport();
    QScrollBar* bar = scroll()->verticalScrollBar();
    // The first card below the view comes up to just above its bottom.
    const auto viewBottom = [&] { return view->mapTo(view->window(), QPoint(0, view->height())).y(); };
    int last = 0;
    // Stops at the first row whose check box lies at or below the view's bottom, or at the last of
    // the six. At least two rows must come before it, because three cards are ticked below.
    while (last < 5 && checkBoxInWindow(last).y() < viewBottom())
        ++last;
    ASSERT_GE(last, 2);
    // With the check box at y = 900 and the bottom at 850, the page scrolls on by 900 + 10 - 850 =
    // 60, which leaves the check box at 840. The scroll bar limits the value to its range, so the
    // assertion below also tells when the page could not scroll that far.
    bar->setValue(bar->value() + checkBoxInWindow(last).y() + 10 - viewBottom());
    ASSERT_TRUE(drainEvents());
    ASSERT_EQ(viewBottom() - checkBoxInWindow(last).y(), 10);
    // Ticked last, it is the list's current card, only partly in view.
    for (int row = last - 2; row <= last; ++row)
        clickAt(checkBoxInWindow(row));
    ASSERT_EQ(importPage->selectedIds().size(), 3);
    // Read after the three ticks, since only the effect of the clear button is in question, not
    // any scrolling the ticks might cause.
    const int value = bar->value();
    const QPoint first = checkBoxInWindow(last - 2);
    auto* clear = importPage->findChild<QPushButton*>(QStringLiteral("importClearSelection"));
    // Clicked through the window like the cards, so the button takes part in focus handling as it
    // would under a real pointer. Calling click() on it would not give it the focus.
    clickAt(clear->mapTo(clear->window(), clear->rect().center()));
    EXPECT_TRUE(importPage->selectedIds().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(checkBoxInWindow(last - 2), first);
}

TEST_F(ProductImportPageTest, InSelectionModeATapTogglesAndOnceEmptyATapOpensTheEditor)
{
    openImport();
    search(ImportSource::basalam, QStringLiteral("دست"));
    ASSERT_EQ(importPage->hits().size(), 4);
    // A long press (here the menu request it stands for) selects.
    const QRect first = importPage->hitList()->rowRect(0);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, first.center(), importPage->hitList()->viewport()->mapToGlobal(first.center()));
    // sendEvent returns after the event has been handled, so selection mode can be checked right
    // away. The event carries the row's centre in viewport and in global coordinates, which have
    // to name the same spot.
    QApplication::sendEvent(importPage->hitList()->viewport(), &menu);
    ASSERT_TRUE(importPage->inSelectionMode());
    clickHit(1);
    EXPECT_EQ(importPage->selectedIds(), (QStringList{QStringLiteral("84512"), QStringLiteral("84513")}));
    clickHit(1);
    clickHit(0);
    EXPECT_FALSE(importPage->inSelectionMode());
    // The tap that removed the last tick also ended selection mode. Waiting here shows that this
    // same tap did not go on to open the editor.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(editorCalls.empty());

    clickHit(1);
    // Waiting for the recorded call alone could be too early: the page has to be done with its
    // action as well before its state after the editor can be checked.
    ASSERT_TRUE(waitUntil([&] { return editorCalls.size() == 1 && !importPage->actions().isBusy(); }));
    const ProductImportDraft draft = productImportDraftFromJson(*editorCalls[0].record);
    EXPECT_EQ(draft.name, QStringLiteral("فنجان سفالی دست‌ساز"));
    EXPECT_EQ(draft.price, 185000);
    EXPECT_EQ(draft.sourceLabel, QStringLiteral("باسلام"));
    EXPECT_EQ(editorCalls[0].id, 0);
    // The editor closed without a product: the page stays with its results.
    EXPECT_FALSE(closedWith());
    EXPECT_EQ(importPage->hits().size(), 4);
}

TEST_F(ProductImportPageTest, AProductMadeInTheEditorClosesThePageWithTrue)
{
    // Makes the editor end with a saved product. The test above leaves this unset, and there the
    // page stays open.
    editorSaves = true;
    openImport();
    search(ImportSource::torob, QStringLiteral("tr7Kq2LmV9"));
    ASSERT_EQ(importPage->hits().size(), 1);
    clickHit(0);
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    ASSERT_EQ(editorCalls.size(), 1u);
    EXPECT_EQ(productImportDraftFromJson(*editorCalls[0].record).name, QStringLiteral("کیف چرم دست‌دوز زنانه"));
}

TEST_F(ProductImportPageTest, FailuresShowAsTheirOwnLine)
{
    // The search accepts a hit whose id is not a number and lists it; the refusal comes only when
    // it is tapped, and no editor opens. The reply is scripted for a single use, so the searches
    // further down get other answers.
    primary->script("GET", kDigikalaSearch,
                    Reply::json(Json{{"data", Json{{"products", Json::array({Json{{"id", "abc"}, {"title_fa", "بی‌شناسه"}}})}}}}), 1);
    openImport();
    search(ImportSource::digikala, QStringLiteral("بی"));
    ASSERT_EQ(importPage->hits().size(), 1);
    clickHit(0);
    ASSERT_TRUE(waitUntil([&] { return !importPage->errorText().isEmpty(); }));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("شناسه محصول نامعتبر است."));
    EXPECT_TRUE(editorCalls.empty());

    search(ImportSource::digikala, QStringLiteral("fail-429"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("دیجی‌کالا موقتاً درخواست را محدود کرده است. کمی بعد دوباره امتحان کنید."));
    EXPECT_TRUE(importPage->hits().isEmpty());
    search(ImportSource::digikala, QStringLiteral("هیچ‌چیز"));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("نتیجه‌ای پیدا نشد."));
    // Only spaces count as no phrase, and the line asks for one in place of the earlier "nothing
    // found".
    search(ImportSource::digikala, QStringLiteral("   "));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("عبارت جستجو را وارد کنید."));
}

TEST_F(ProductImportPageTest, WhileASearchRunsTheSearchAndTheListAreBusy)
{
    openImport();
    importPage->chooseSource(ImportSource::digikala);
    importPage->queryField()->setText(QStringLiteral("گلدان"));
    // Held before the click, so the request stays unanswered and the busy state lasts for as long
    // as the checks need it.
    const auto held = primary->hold("GET", kDigikalaSearch);
    importPage->findChild<QPushButton*>(QStringLiteral("importSearchButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return held->arrived() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return importPage->actions().isBusy(); }));
    auto* button = importPage->findChild<QPushButton*>(QStringLiteral("importSearchButton"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("در حال دریافت…"));
    EXPECT_FALSE(importPage->sourceButton(ImportSource::torob)->isEnabled());
    // Enter in the field starts no second search.
    QTest::keyClick(importPage->queryField(), Qt::Key_Return);
    held->release();
    ASSERT_TRUE(waitUntil([&] { return !importPage->actions().isBusy(); }));
    EXPECT_TRUE(button->isEnabled());
    // Counted after the page is idle again, so a second search started by the Enter key would be
    // in the count.
    EXPECT_EQ(primary->requestsTo(kDigikalaSearch).size(), 1u);
}

TEST_F(ProductImportPageTest, ABatchStopsAtItsFirstFailureAndKeepsTheSelection)
{
    // Products 1 and 3 have details to give and 2 has none, so the batch fails on its second
    // product with a 404. Product 3 would succeed if asked for, and so the missing request for it
    // shows that the batch stopped there.
    primary->script("GET", kDigikalaSearch, Reply::json(digikalaSearch(3)), 1);
    primary->script("GET", "/market/digikala/v2/product/1/", Reply::json(digikalaProduct(1)));
    primary->script("GET", "/market/digikala/v2/product/3/", Reply::json(digikalaProduct(3)));
    openImport();
    search(ImportSource::digikala, QStringLiteral("آزمایشی"));
    for (const char* id : {"1", "2", "3"})
        importPage->toggleHitSelection(QString::fromLatin1(id));
    // An unchanged depth afterwards shows that no review page was opened for the part that had
    // been fetched.
    const int depth = navigator->depth();
    importPage->continueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !importPage->errorText().isEmpty() && !importPage->actions().isBusy(); }));
    EXPECT_EQ(importPage->errorText(), QStringLiteral("دریافت اطلاعات از دیجی‌کالا ناموفق بود (404)."));
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_EQ(importPage->selectedIds().size(), 3);
    EXPECT_EQ(importPage->hits().size(), 3);
    EXPECT_TRUE(primary->requestsTo("/market/digikala/v2/product/3/").empty());
}

TEST_F(ProductImportPageTest, ABatchReviewsTheHitsInListOrderAndItsSaveClosesThePage)
{
    openImport();
    search(ImportSource::basalam, QStringLiteral("دست"));
    // Chosen last to first; reviewed in the list's order.
    for (const char* id : {"84515", "84513", "84512"})
        importPage->toggleHitSelection(QString::fromLatin1(id));
    importPage->continueButton()->click();
    // The cast gives null until the review page is the current one, which happens only after the
    // details of the chosen products have been fetched.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<catalog::CatalogImportReviewPage*>(navigator->currentPage()); }));
    auto* review = qobject_cast<catalog::CatalogImportReviewPage*>(navigator->currentPage());
    // Three of the four hits were ticked; the one left out must not turn up here.
    ASSERT_EQ(review->items().size(), 3);
    EXPECT_EQ(review->items()[0].draft.name, QStringLiteral("روسری ابریشمی دست‌دوز"));
    EXPECT_EQ(review->items()[1].draft.name, QStringLiteral("فنجان سفالی دست‌ساز"));
    EXPECT_EQ(review->items()[2].draft.name, QStringLiteral("کیف پارچه‌ای دست‌دوز"));
    EXPECT_EQ(review->title(), QStringLiteral("مرور ") + AppFormatters::integer(3) + QStringLiteral(" محصول"));
    // Busy while the review is open.
    EXPECT_TRUE(importPage->actions().isBusy());

    review->saveButton()->click();
    auto* dialog = waitForOpen<AppDialog>(QStringLiteral("saveResultDialog"));
    ASSERT_NE(dialog, nullptr);
    // The import page closes only after the result dialog has been accepted and the review has
    // ended, so the wait for its result comes after this.
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return closed->isReady(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

} // namespace
